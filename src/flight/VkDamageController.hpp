#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Template.hpp"

#include <string>

/// Damage state of a ground object (the observation balloon): total damage capped at 100, smoke
/// from 26 and fire from 56, with the effect objects kept on the object while they burn.
class VkDamageController : public engine::Component {
public:
    static constexpr int STATE_DMG_NONE = 0;
    static constexpr int STATE_DMG_DAMAGED = 1;
    static constexpr int STATE_DMG_KILLED = 2;

    bool isSmoking = false;
    bool isOnFire = false;
    int totalDamage = 0;
    int currentDmgState = STATE_DMG_NONE;

    /// Effect templates set by the author; any may be left empty.
    engine::Template smokePrefab;
    engine::Template firePrefab;
    engine::Template hitPrefab;
    engine::Template explosionPrefab;
    engine::Ref<engine::GameObject> smokeObject;
    engine::Ref<engine::GameObject> fireObject;

    bool getIsSmoking() const { return isSmoking; }
    bool getIsOnFire() const { return isOnFire; }
    /// Registers a hit; true exactly when this hit set the object on fire.
    bool setDamage(int from_id, const std::string& from, const std::string& team, const std::string& squadron,
                   int part, int amount);
    void resetDamage();
    int getDamage() const { return totalDamage; }
    void setTotalDamage(int d) { totalDamage = d; }

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void keepEffect(engine::Ref<engine::GameObject>& effect, const engine::Template& tmpl);
    void dropEffect(engine::Ref<engine::GameObject>& effect);
};
