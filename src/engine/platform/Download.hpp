#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

/// What a download may do.
struct DownloadLimits {
    /// The transfer is stopped (and fails) once the body passes this many bytes.
    std::int64_t maxBytes = 256ll * 1024 * 1024;
    /// Certificate authorities (PEM file) to trust instead of the system's, for a server of our own.
    /// Verification of the peer and its host name always stays on.
    std::string caFile;
    /// Gives up when no connection is made within this time.
    long connectTimeoutSeconds = 15;
    /// Gives up when fewer than 1 byte per second arrives for this long.
    long stallSeconds = 30;
};

/// One file fetched from an https://, http:// or file:// address into a local file, on a thread of
/// its own (libcurl). The main thread polls `isDone`; the result is only read once it is done.
/// Redirects are followed to http(s) addresses only. Destroying a running download stops it.
class Download {
public:
    Download(std::string url, std::filesystem::path target, DownloadLimits limits = {});
    ~Download();
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    /// Whether the address has a scheme this class fetches (https, http, file).
    static bool isSupportedUrl(const std::string& url);

    bool isDone() const { return done_.load(); }
    /// True when the whole body arrived and was written to the target (valid once done).
    bool succeeded() const;
    /// Body bytes received so far.
    std::int64_t bytes() const { return bytes_.load(); }
    /// Empty on success, otherwise what went wrong (valid once done).
    std::string error() const;
    const std::string& url() const { return url_; }
    /// Blocks until done (tests and tools).
    void wait();

private:
    void run();

    std::string url_;
    std::filesystem::path target_;
    DownloadLimits limits_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<std::int64_t> bytes_{0};
    mutable std::mutex mutex_;
    bool ok_ = false;
    std::string error_;
    std::thread thread_;
};

} // namespace engine
