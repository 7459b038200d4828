#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// Identity of data that the renderer mirrors on the GPU (meshes, textures). The renderer uploads
/// lazily by id and version; when the owner goes away its id is queued so the renderer frees the GPU
/// copy on its own thread, with its context current.
class GpuResource {
public:
    std::uint64_t gpuId() const { return id_; }
    /// Bumped by markChanged(); the renderer uploads again when it differs from its copy.
    std::uint64_t version() const { return version_; }
    void markChanged() { ++version_; }

    /// Ids of resources destroyed since the last call (taken by the renderer).
    static std::vector<std::uint64_t> takeReleased();

protected:
    GpuResource();
    GpuResource(const GpuResource&);
    GpuResource& operator=(const GpuResource&);
    ~GpuResource();

private:
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

} // namespace engine
