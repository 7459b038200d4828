/*
 * Serves content bundles from files on disk and downloads those that are not there or no longer
 * pass. BundleCache::request answers at once from a stored file, or starts a download into a part
 * file beside the final name. BundleRequest::isDone then drives the rest: once the download ends,
 * it checks the part file, renames it into place and prunes other versions. Stored and downloaded
 * files pass through the same openChecked, so a file is held to the checksum and validator of the
 * request at hand.
 */
#include "engine/platform/BundleCache.hpp"

#include "engine/core/DataDir.hpp"
#include "engine/core/Log.hpp"

#include <array>
#include <fmt/format.h>
#include <fstream>
#include <unistd.h>

namespace engine {

namespace {

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    // Hashed as unsigned: a negative char would be sign-extended and flip the upper bits, giving
    // non-ASCII addresses a different file name where char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string urlKey(const std::string& url) {
    return fmt::format("{:016x}", fnv1a(url));
}

void removeQuietly(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
}

/// Opens and validates a bundle file; empty text on success.
std::string openChecked(const std::filesystem::path& file, std::uint32_t crc,
                        const BundleValidator& validator, std::unique_ptr<ContentBundle>& out) {
    // An unreadable file gives 0 from fileCrc32, which cannot equal the non-zero crc asked for
    // here, so it is refused too.
    if (crc != 0 && fileCrc32(file) != crc) return "checksum does not match";
    std::string why;
    auto bundle = ContentBundle::open(file, &why);
    if (!bundle) return why;
    // Empty text means success to the callers, so a validator that refuses without a reason gets
    // one here.
    if (validator && !validator(*bundle, why)) return why.empty() ? "its contents were refused" : why;
    out = std::move(bundle);
    return {};
}

} // namespace

std::uint32_t fileCrc32(const std::filesystem::path& file) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Eight shifts, one per bit. For i = 128 the set bit reaches the bottom after seven,
            // and the eighth gives t[128] = 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    std::uint32_t crc = 0xFFFFFFFFu;
    char buf[65536];
    // The last, short read sets the stream's fail state but still delivers bytes, hence the gcount
    // test: 70000 bytes come as 65536 and then 4464.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            crc = table[(crc ^ static_cast<unsigned char>(buf[i])) & 0xFF] ^ (crc >> 8);
        if (!in) break;
    }
    return crc ^ 0xFFFFFFFFu;
}

// The download is dropped before its target file is removed. part_ is empty for a cache hit and
// after a bundle was taken in, so a stored file is not touched.
BundleRequest::~BundleRequest() {
    download_.reset();
    if (!part_.empty()) removeQuietly(part_);
}

std::int64_t BundleRequest::downloadedBytes() const {
    return download_ ? download_->bytes() : bytes_;
}

void BundleRequest::finish(std::string error) {
    error_ = std::move(error);
    done_ = true;
}

bool BundleRequest::isDone() {
    if (done_) return true;
    if (!download_ || !download_->isDone()) return false;
    // Size and error are copied out because the download is dropped before the file is checked and
    // moved; downloadedBytes answers from bytes_ from then on.
    bytes_ = download_->bytes();
    const bool ok = download_->succeeded();
    const std::string failure = download_->error();
    download_.reset();
    if (!ok) {
        removeQuietly(part_);
        finish(failure);
        return true;
    }
    std::string why = openChecked(part_, crc_, validator_, bundle_);
    if (!why.empty()) {
        removeQuietly(part_);
        finish("refused: " + why);
        return true;
    }
    std::error_code ec;
    std::filesystem::rename(part_, file_, ec);
    if (ec) {
        // Served from memory all the same; only the next start has to fetch it again.
        debugWarning("bundle cache: cannot store " + file_.string() + ": " + ec.message());
        removeQuietly(part_);
    }
    part_.clear();
    // Older versions of the same address are of no further use.
    const std::string prefix = file_.filename().string().substr(0, 17);
    // The prefix is the 16 hex digits of the address plus the underscore. Any other version goes,
    // higher or lower than this one, while part files stay because their extension is not
    // ".bundle".
    for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path(), ec))
        if (entry.path() != file_ && entry.path().filename().string().rfind(prefix, 0) == 0 &&
            entry.path().extension() == ".bundle")
            removeQuietly(entry.path());
    finish({});
    return true;
}

std::filesystem::path BundleCache::folder() {
    return DataDir::path() / "bundles";
}

std::filesystem::path BundleCache::fileFor(const std::string& url, std::uint32_t version) {
    // Version 3 becomes "<16 hex digits>_v3.bundle". isDone relies on this layout when it prunes,
    // so change both together.
    return folder() / (urlKey(url) + "_v" + std::to_string(version) + ".bundle");
}

bool BundleCache::isCached(const std::string& url, std::uint32_t version) {
    std::error_code ec;
    return std::filesystem::is_regular_file(fileFor(url, version), ec);
}

std::unique_ptr<BundleRequest> BundleCache::request(const std::string& url, std::uint32_t version,
                                                    std::uint32_t crc, BundleValidator validator,
                                                    const DownloadLimits& limits) {
    std::unique_ptr<BundleRequest> r(new BundleRequest());
    r->url_ = url;
    r->crc_ = crc;
    r->file_ = fileFor(url, version);
    r->validator_ = std::move(validator);
    std::error_code ec;
    // A stored copy that fails the checks is deleted and control falls through to the download, as
    // if it had not been there.
    if (std::filesystem::is_regular_file(r->file_, ec)) {
        std::string why = openChecked(r->file_, crc, r->validator_, r->bundle_);
        if (why.empty()) {
            r->fromCache_ = true;
            r->finish({});
            return r;
        }
        debugWarning("bundle cache: dropping the stored copy of " + url + " (" + why +
                     "); fetching it again");
        removeQuietly(r->file_);
    }
    if (!Download::isSupportedUrl(url)) {
        r->finish("unsupported address \"" + url + "\" (only https://, http:// and file://)");
        return r;
    }
    std::filesystem::create_directories(folder(), ec);
    if (ec) {
        r->finish("cannot create " + folder().string());
        return r;
    }
    // Being in the same folder keeps the later rename within one file system, and the process id
    // keeps two running processes off each other's part file.
    r->part_ = r->file_;
    r->part_ += ".part" + std::to_string(::getpid());
    r->download_ = std::make_unique<Download>(url, r->part_, limits);
    return r;
}

void BundleCache::clear() {
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
}

} // namespace engine
