/*
 * Reads and writes zip archives through libzip. ContentBundle::open loads the whole file into
 * data_ and opens the archive over that buffer, so names and read work from memory and the file
 * may be renamed or deleted meanwhile. Both size limits, for the file and for one entry, are
 * tested before memory is allocated. writeContentBundle is the separate writing side and goes
 * straight to a path.
 */
#include "engine/platform/ContentBundle.hpp"

#include <fstream>
#include <system_error>
#include <zip.h>

namespace engine {

namespace {
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}
} // namespace

std::unique_ptr<ContentBundle> ContentBundle::open(const std::filesystem::path& file, std::string* error,
                                                   std::int64_t maxFileBytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        setError(error, "cannot read " + file.string());
        return nullptr;
    }
    if (static_cast<std::int64_t>(size) > maxFileBytes) {
        setError(error, file.string() + " is larger than " + std::to_string(maxFileBytes) + " bytes");
        return nullptr;
    }
    std::unique_ptr<ContentBundle> bundle(new ContentBundle());
    // Sized once and then left alone: the archive keeps pointing into this buffer, so resizing it
    // later would leave libzip with a dangling pointer.
    bundle->data_.resize(size);
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bundle->data_.data()), static_cast<std::streamsize>(size))) {
        setError(error, "cannot read " + file.string());
        return nullptr;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the buffer, which stays owned by data_.
    zip_source_t* source = zip_source_buffer_create(bundle->data_.data(), bundle->data_.size(), 0, &zerr);
    if (!source) {
        setError(error, std::string("cannot open ") + file.string() + ": " + zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        return nullptr;
    }
    bundle->archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!bundle->archive_) {
        // A failed open does not take over the source, so it is freed here; after a successful one
        // it belongs to the archive. The message is built before zip_error_fini, since its text
        // may live in zerr.
        zip_source_free(source);
        setError(error, file.string() + " is not a content bundle: " + zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        return nullptr;
    }
    zip_error_fini(&zerr);
    return bundle;
}

ContentBundle::~ContentBundle() {
    // Runs before the members are destroyed, so data_ still exists while the archive closes.
    // archive_ is null when open gave up early.
    if (archive_) zip_discard(archive_);
}

std::vector<std::string> ContentBundle::names() const {
    std::vector<std::string> out;
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
            out.emplace_back(name);
    return out;
}

std::optional<std::vector<std::uint8_t>> ContentBundle::read(const std::string& name,
                                                             std::int64_t maxBytes) const {
    zip_stat_t st;
    zip_stat_init(&st);
    // Raw encoding compares the stored bytes unconverted, so a string from names() finds its
    // entry.
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0 || zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return std::nullopt;
    // The stated size decides the allocation below, so an entry without one, or above maxBytes, is
    // turned away first; exactly maxBytes passes.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > static_cast<zip_uint64_t>(maxBytes)) return std::nullopt;
    zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> bytes(st.size);
    zip_int64_t got = bytes.empty() ? 0 : zip_fread(f, bytes.data(), bytes.size());
    // A byte past the stated size means the entry lies about its size.
    std::uint8_t extra = 0;
    const bool overlong = zip_fread(f, &extra, 1) > 0;
    zip_fclose(f);
    // A short read, a read error (-1) and surplus data all give nullopt; a partial entry is not
    // handed out.
    if (got != static_cast<zip_int64_t>(bytes.size()) || overlong) return std::nullopt;
    return bytes;
}

bool writeContentBundle(const std::filesystem::path& file,
                        const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries,
                        std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    int zerr = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!z) {
        setError(error, "cannot create " + file.string());
        return false;
    }
    for (const auto& [name, bytes] : entries) {
        // The bytes are not copied: libzip reads them during zip_close, so entries must stay
        // unchanged until then.
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        // Once added, the source belongs to the archive; if adding fails it is still ours to free.
        // A repeated name replaces the earlier entry.
        if (!s || zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (s) zip_source_free(s);
            setError(error, "cannot add " + name + " to " + file.string() + ": " + zip_strerror(z));
            zip_discard(z);
            return false;
        }
    }
    // The archive is written here. On failure zip_close leaves z open, so it has to be discarded,
    // after its error text was read.
    if (zip_close(z) != 0) {
        setError(error, "cannot write " + file.string() + ": " + zip_strerror(z));
        zip_discard(z);
        return false;
    }
    return true;
}

} // namespace engine
