#include "engine/render/RenderComponent.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Scene.hpp"

namespace engine {

namespace {

using Lists = std::array<std::vector<RenderComponent*>, static_cast<std::size_t>(RenderKind::Count)>;

std::unordered_map<const Scene*, Lists>& registry() {
    // Never destroyed: components of a scene that outlives main may still unlist themselves.
    static auto* map = new std::unordered_map<const Scene*, Lists>();
    return *map;
}

} // namespace

RenderComponent::~RenderComponent() {
    unlist();
}

void RenderComponent::onEnable() {
    unlist();
    listedIn_ = &scene();
    registry()[listedIn_][static_cast<std::size_t>(kind_)].push_back(this);
}

void RenderComponent::onDisable() {
    unlist();
}

void RenderComponent::unlist() {
    if (!listedIn_) return;
    auto it = registry().find(listedIn_);
    if (it != registry().end()) {
        auto& list = it->second[static_cast<std::size_t>(kind_)];
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        bool empty =
            std::all_of(it->second.begin(), it->second.end(), [](const auto& l) { return l.empty(); });
        if (empty) registry().erase(it);
    }
    listedIn_ = nullptr;
}

const std::vector<RenderComponent*>& RenderComponent::listed(const Scene& scene, RenderKind kind) {
    static const std::vector<RenderComponent*> none;
    auto it = registry().find(&scene);
    return it == registry().end() ? none : it->second[static_cast<std::size_t>(kind)];
}

} // namespace engine
