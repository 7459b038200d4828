/*
 * Hands out the identity under which the renderer tracks GPU copies, and queues the ids of
 * destroyed objects until takeReleased() collects them. Ids come from an atomic counter and the
 * queue sits behind one mutex, so objects may be created and destroyed on different threads.
 */
#include "engine/render/GpuResource.hpp"

#include <atomic>
#include <mutex>

namespace engine {

namespace {

std::atomic<std::uint64_t> nextId{1};
// Both never destroyed: resources held in function statics are released during exit.
std::mutex& releasedMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
std::vector<std::uint64_t>& released() {
    static auto* ids = new std::vector<std::uint64_t>();
    return *ids;
}

} // namespace

GpuResource::GpuResource() : id_(nextId++) {}

// A copy is separate data with its own GPU copy, so it takes a fresh id.
GpuResource::GpuResource(const GpuResource& other) : id_(nextId++), version_(other.version_) {}

// The target keeps its id; the higher version makes the renderer upload the assigned contents
// again.
GpuResource& GpuResource::operator=(const GpuResource&) {
    ++version_;
    return *this;
}

GpuResource::~GpuResource() {
    std::lock_guard lock(releasedMutex());
    released().push_back(id_);
}

std::vector<std::uint64_t> GpuResource::takeReleased() {
    std::lock_guard lock(releasedMutex());
    std::vector<std::uint64_t> out;
    // Swapping empties the queue under the lock, so each id is delivered once.
    out.swap(released());
    return out;
}

} // namespace engine
