/*
 * Fetches one address into a local file with libcurl on a worker thread that the constructor
 * starts. During the transfer the write callback checks the size limit, writes the body and
 * advances the byte count, while the progress callback watches the cancel flag. The outcome is
 * stored under the mutex and only then is the done flag raised, so a caller polls that flag before
 * reading the result. Destruction raises the cancel flag and joins the thread.
 */
#include "engine/platform/Download.hpp"

#include <cstdio>
#include <curl/curl.h>

namespace engine {

namespace {

// Lent to both curl callbacks; it points into the Download and lives on the worker's stack, so it
// must outlast curl_easy_perform.
struct Sink {
    std::FILE* file = nullptr;
    const DownloadLimits* limits = nullptr;
    std::atomic<std::int64_t>* bytes = nullptr;
    std::atomic<bool>* cancel = nullptr;
    bool tooBig = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    const std::int64_t total = sink->bytes->load() + static_cast<std::int64_t>(n);
    // The check comes before the write: with a limit of 100 and 90 bytes written, a block of 20
    // makes 110 and none of it reaches the file. A total of exactly 100 passes.
    if (total > sink->limits->maxBytes) {
        sink->tooBig = true;
        return 0; // stops the transfer
    }
    if (std::fwrite(data, 1, n, sink->file) != n) return 0;
    sink->bytes->store(total);
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Sink*>(user)->cancel->load() ? 1 : 0;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool hasPrefixNoCase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Runs in the constructor before its thread starts; the local static makes it happen once even
// when downloads are created at the same time.
void initCurlOnce() {
    static const bool ready = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)ready;
}

} // namespace

bool Download::isSupportedUrl(const std::string& url) {
    return hasPrefixNoCase(url, "https://") || hasPrefixNoCase(url, "http://") ||
           hasPrefixNoCase(url, "file://");
}

Download::Download(std::string url, std::filesystem::path target, DownloadLimits limits)
    : url_(std::move(url)), target_(std::move(target)), limits_(std::move(limits)) {
    initCurlOnce();
    thread_ = std::thread([this] { run(); });
}

Download::~Download() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

bool Download::succeeded() const {
    std::lock_guard lock(mutex_);
    return ok_;
}

std::string Download::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void Download::wait() {
    if (thread_.joinable()) thread_.join();
}

void Download::run() {
    std::string failure;
    bool ok = false;
    // Checked before fopen, whose "wb" mode would already empty an existing target.
    if (!isSupportedUrl(url_)) {
        failure = "unsupported address (only https://, http:// and file://)";
    } else if (std::FILE* file = std::fopen(target_.c_str(), "wb"); !file) {
        failure = "cannot write " + target_.string();
    } else {
        Sink sink{file, &limits_, &bytes_, &cancel_};
        CURL* curl = curl_easy_init();
        char message[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http,file");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https,http");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!limits_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, limits_.caFile.c_str());
        // Refuses an announced size over the limit up front; writeBody catches a body whose length
        // was not announced.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits_.connectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits_.stallSeconds);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
        const CURLcode rc = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        // Closing flushes buffered bytes, so a full disk may show up only here.
        const bool closed = std::fclose(file) == 0;
        // Tested first because a stop in writeBody reaches curl as a mere write error.
        if (sink.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
            failure = "larger than the limit of " + std::to_string(limits_.maxBytes) + " bytes";
        } else if (rc != CURLE_OK) {
            failure = message[0] ? message : curl_easy_strerror(rc);
        } else if (!closed) {
            failure = "cannot write " + target_.string();
        } else {
            ok = true;
        }
    }
    {
        std::lock_guard lock(mutex_);
        ok_ = ok;
        error_ = failure;
    }
    done_ = true;
}

} // namespace engine
