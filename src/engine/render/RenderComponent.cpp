#include "engine/render/RenderComponent.hpp"

#include <algorithm>

#include "engine/core/Scene.hpp"

namespace engine {

/// The renderer's lists of one scene: its enabled render components by kind. The scene deletes
/// its objects before its services, so every component can still unlist itself.
class RenderLists : public SceneService {
public:
    std::array<std::vector<RenderComponent*>, static_cast<std::size_t>(RenderKind::Count)> byKind;
};

RenderComponent::~RenderComponent() {
    unlist();
}

void RenderComponent::onEnable() {
    unlist();
    listedIn_ = &scene().service<RenderLists>();
    listedIn_->byKind[static_cast<std::size_t>(kind_)].push_back(this);
}

void RenderComponent::onDisable() {
    unlist();
}

void RenderComponent::unlist() {
    if (!listedIn_) return;
    auto& list = listedIn_->byKind[static_cast<std::size_t>(kind_)];
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    listedIn_ = nullptr;
}

const std::vector<RenderComponent*>& RenderComponent::listed(const Scene& scene, RenderKind kind) {
    static const std::vector<RenderComponent*> none;
    const RenderLists* lists = scene.findService<RenderLists>();
    return lists ? lists->byKind[static_cast<std::size_t>(kind)] : none;
}

} // namespace engine
