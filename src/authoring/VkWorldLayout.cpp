/*
 * Reads the world layout from JSON into plain structs and keeps one shared copy of the built-in
 * text. Small helpers convert vectors, single places and lists of places, and signal bad data by
 * exceptions that parse turns into a false result. The lookups search the finished lists by name.
 */
#include "authoring/VkWorldLayout.hpp"

#include "engine/core/Log.hpp"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

engine::Vec3 vec3(const json& j) {
    // Throws the library's own exception type, so that the catch in parse handles it like a
    // missing key or a wrong type.
    if (!j.is_array() || j.size() != 3) throw json::type_error::create(302, "expected [x, y, z]", &j);
    return engine::Vec3(j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>());
}

VkWorldPlace place(const json& j) {
    VkWorldPlace p;
    p.name = j.at("name").get<std::string>();
    p.position = vec3(j.at("position"));
    // Name and position are required, as at() throws without them; a missing heading means 0.
    p.heading = j.value("heading", 0.0f);
    return p;
}

std::vector<VkWorldPlace> places(const json& j, const char* key) {
    std::vector<VkWorldPlace> out;
    // A missing key gives an empty list, not an error.
    if (j.contains(key))
        for (const json& e : j.at(key)) out.push_back(place(e));
    return out;
}

} // namespace

const VkWorldPlace* VkAirfieldLayout::spawnPoint(std::string_view spawnName) const {
    // The first match wins. The pointer leads into the vector, so it holds only while spawnPoints
    // is not changed.
    for (const VkWorldPlace& p : spawnPoints)
        if (p.name == spawnName) return &p;
    return nullptr;
}

const VkAirfieldLayout* VkWorldLayout::airfield(std::string_view name) const {
    for (const VkAirfieldLayout& a : airfields)
        if (a.name == name) return &a;
    return nullptr;
}

bool VkWorldLayout::parse(std::string_view text, VkWorldLayout& out, std::string* error) {
    // The JSON library reports faults by exceptions; they stop here.
    try {
        const json doc = json::parse(text);
        // Filled separately and moved to `out` as the last step, so a fault halfway through cannot
        // leave a half-read layout there.
        VkWorldLayout layout;
        const json& world = doc.at("world");
        layout.halfSize = world.at("halfSize").get<float>();
        layout.detailHalfSize = world.at("detailHalfSize").get<float>();
        layout.missionAreaSize = world.at("missionAreaSize").get<float>();
        layout.waterLevel = world.at("waterLevel").get<float>();
        for (const json& a : doc.at("airfields")) {
            VkAirfieldLayout af;
            af.name = a.at("name").get<std::string>();
            af.team = a.at("team").get<std::string>();
            af.tower = vec3(a.at("tower"));
            const json& r = a.at("runway");
            af.runway.center = vec3(r.at("center"));
            af.runway.length = r.at("length").get<float>();
            af.runway.width = r.at("width").get<float>();
            af.runway.heading = r.value("heading", 0.0f);
            af.balloon = place(a.at("balloon"));
            af.artillery = places(a, "artillery");
            af.aaa = places(a, "aaa");
            af.spawnPoints = places(a, "spawnPoints");
            layout.airfields.push_back(std::move(af));
        }
        if (doc.contains("raceGates"))
            for (const json& g : doc.at("raceGates")) {
                VkRaceGateLayout gate;
                gate.name = g.at("name").get<std::string>();
                gate.position = vec3(g.at("position"));
                gate.heading = g.value("heading", 0.0f);
                gate.width = g.value("width", 40.0f);
                gate.height = g.value("height", 25.0f);
                layout.raceGates.push_back(std::move(gate));
            }
        out = std::move(layout);
        return true;
    } catch (const json::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

const VkWorldLayout& vkWorldLayout() {
    // Built on the first call and kept for the whole run, so pointers into it stay valid. After a
    // failed parse, l keeps its default sizes and has no airfields or gates.
    static const VkWorldLayout layout = [] {
        VkWorldLayout l;
        std::string error;
        if (!VkWorldLayout::parse(vkWorldLayoutText(), l, &error))
            engine::debugLog("VkWorldLayout: the built-in world layout is broken: " + error);
        return l;
    }();
    return layout;
}
