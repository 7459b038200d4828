#pragma once

#include "engine/platform/ContentBundle.hpp"
#include "engine/platform/Download.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {

/// Checks a bundle's contents before it is served or cached; false with a reason refuses it.
using BundleValidator = std::function<bool(const ContentBundle& bundle, std::string& why)>;

/// One bundle asked for by address and version: served from the device's bundle cache when that
/// address and version are stored there and still open and validate, otherwise downloaded to a
/// temporary file that enters the cache only after it opened and validated. Poll `isDone` once a
/// frame; the finishing work (opening, validating, moving into the cache) happens in that call.
class BundleRequest {
public:
    ~BundleRequest();
    BundleRequest(const BundleRequest&) = delete;
    BundleRequest& operator=(const BundleRequest&) = delete;

    bool isDone();
    /// The opened bundle once done and successful (taken once).
    std::unique_ptr<ContentBundle> takeBundle() { return std::move(bundle_); }
    bool succeeded() const { return done_ && error_.empty(); }
    /// Served from the device cache without any network traffic.
    bool fromCache() const { return fromCache_; }
    /// Bytes downloaded (0 for a cache hit).
    std::int64_t downloadedBytes() const;
    /// Empty on success; otherwise why the bundle was not served.
    const std::string& error() const { return error_; }
    const std::string& url() const { return url_; }

private:
    friend class BundleCache;
    BundleRequest() = default;
    void finish(std::string error);

    std::string url_;
    std::uint32_t crc_ = 0;
    std::filesystem::path file_;
    std::filesystem::path part_;
    BundleValidator validator_;
    std::unique_ptr<Download> download_;
    std::unique_ptr<ContentBundle> bundle_;
    std::int64_t bytes_ = 0;
    bool done_ = false;
    bool fromCache_ = false;
    std::string error_;
};

/// The device's bundle cache: one file per address and version in `<data dir>/bundles/`.
class BundleCache {
public:
    static std::filesystem::path folder();
    /// Where the bundle of this address and version is kept.
    static std::filesystem::path fileFor(const std::string& url, std::uint32_t version);
    /// Asks for a bundle. `crc` 0 demands no checksum; otherwise the file's CRC-32 must match.
    static std::unique_ptr<BundleRequest> request(const std::string& url, std::uint32_t version,
                                                  std::uint32_t crc, BundleValidator validator,
                                                  const DownloadLimits& limits = {});
    /// Whether that address and version are stored.
    static bool isCached(const std::string& url, std::uint32_t version);
    /// Empties the cache; the next requests download again.
    static void clear();
};

/// CRC-32 (IEEE) of a file's bytes; 0 when it cannot be read.
std::uint32_t fileCrc32(const std::filesystem::path& file);

} // namespace engine
