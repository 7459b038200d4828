#pragma once
// The advanced arena's ground war: who owns each of the ten airfields, and the damage of every AAA gun,
// artillery piece and observation balloon. Objects are named airfield + "." + own name ("AF03.AAA01",
// "AF08.ARTY02", "AF05.OBB01"); an object destroyed (damage 100) is repaired after a set time. An
// airfield changes hands when a player of the other team lands there after all its AAA guns are down.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class GroundKind : std::uint8_t { Aaa, Arty, Balloon };

struct GroundWarConfig {
    std::vector<std::string> aaaNames{"AAA01", "AAA02", "AAA03"};
    std::vector<std::string> artyNames{"ARTY01", "ARTY02", "ARTY03"};
    std::vector<std::string> balloonNames{"OBB01"};
    std::chrono::milliseconds repairAfter{std::chrono::minutes(5)};
    /// How far (world units, horizontally) a landing may be from the airfield's centre.
    float landingRadius = 450.0f;
};

/// One line of AAA_DMG_RPT / ARTY_DMG_RPT / OBB_DMG_RPT: team;;name;;total damage;;repaired flag.
struct GroundReport {
    GroundKind kind = GroundKind::Aaa;
    std::string team;
    std::string name;
    int damage = 0;
    bool repaired = false;
};

class GroundWar {
public:
    static constexpr int AIRFIELDS = 10;
    using Millis = std::int64_t;

    explicit GroundWar(GroundWarConfig config = {});

    /// "AF01" … "AF10" → 0 … 9.
    static std::optional<int> airfieldIndex(std::string_view name);
    static std::string airfieldName(int index);
    /// Centre of an airfield in world units (x east, z north).
    static std::pair<float, float> airfieldCentre(int index);

    const std::string& owner(int airfield) const { return owners_.at(static_cast<std::size_t>(airfield)); }

    /// Adds damage to a named object of `kind`; nothing for an unknown name. `destroyedNow` is set when
    /// this hit took it to 100.
    std::optional<GroundReport> damage(GroundKind kind, std::string_view name, int amount, Millis now,
                                       bool* destroyedNow = nullptr);
    /// Objects whose repair time has come: they return to 0 damage (reports with the repaired flag).
    std::vector<GroundReport> repairDue(Millis now);

    /// AAA guns of an airfield that are not destroyed.
    int workingAaa(int airfield) const;
    /// The airfield passes to `team`; its objects are repaired for the new owner (reports returned).
    std::vector<GroundReport> takeOver(int airfield, const std::string& team);
    bool nearAirfield(int airfield, float x, float z) const;

    /// Every airfield as "AFxx||team" lines joined by "\n" (AF_UPD_RES field 1).
    std::string ownerLines() const;
    /// The current report of every object of one kind (briefing refreshes).
    std::vector<GroundReport> reports(GroundKind kind) const;

private:
    struct Object {
        GroundKind kind;
        int airfield;
        std::string name;
        int damage = 0;
        std::optional<Millis> destroyedAt;
    };
    Object* find(GroundKind kind, std::string_view name);
    GroundReport reportOf(const Object& o, bool repaired) const;

    GroundWarConfig config_;
    std::array<std::string, AIRFIELDS> owners_;
    std::vector<Object> objects_;
};

} // namespace server
