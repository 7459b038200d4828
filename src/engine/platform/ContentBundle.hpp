#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace engine {

/// A content bundle: a zip archive held in memory, whose entries are read by their exact names.
/// Nothing is ever extracted to disk, so an entry's name cannot reach outside the bundle.
class ContentBundle {
public:
    /// Opens a bundle file of at most `maxFileBytes`; nothing (with `error` set) when the file is
    /// missing, too large or not an archive.
    static std::unique_ptr<ContentBundle> open(const std::filesystem::path& file, std::string* error,
                                               std::int64_t maxFileBytes = 256ll * 1024 * 1024);
    ~ContentBundle();
    ContentBundle(const ContentBundle&) = delete;
    ContentBundle& operator=(const ContentBundle&) = delete;

    /// Every entry name, in archive order.
    std::vector<std::string> names() const;
    /// The bytes of the entry named exactly `name`; nothing when there is none, it is larger than
    /// `maxBytes` once unpacked, or it does not unpack.
    std::optional<std::vector<std::uint8_t>> read(const std::string& name,
                                                  std::int64_t maxBytes = 64ll * 1024 * 1024) const;

private:
    ContentBundle() = default;
    std::vector<std::uint8_t> data_;
    ::zip* archive_ = nullptr;
};

/// Writes a bundle: the named entries, deflated, into `file` (replaced). False with `error` set when
/// it cannot. The content packer's side of ContentBundle.
bool writeContentBundle(const std::filesystem::path& file,
                        const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries,
                        std::string* error);

} // namespace engine
