/*
 * Tests the tool that checks which source folders may include which others. A small layer table is
 * parsed into rules, and lists of includes are then checked against them, giving one message per
 * fault. Other tests feed faulty tables to the parser and source text to the include scanner.
 * Expected messages are matched by a fragment, so the wording around it can change, but the number
 * of include faults is checked exactly.
 */
#include "tools/layercheck/LayerRules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace layercheck;

namespace {

// Each line names a folder and what it may include. Permission carries on through the listed
// folders, so world reaches engine/physics by way of flight. An entry can also be a single header:
// flight/model may use Math.hpp but nothing else of engine/core.
const char* const kTable = R"(
# lowest first
engine/core:
engine/physics: engine/core
engine/render: engine/core
flight/model: engine/core/Math.hpp
flight: flight/model engine/physics
world: flight
scenes/menu: engine/render
scenes/flight: world scenes/menu
server/core:
server: server/core
)";

LayerRules table() {
    std::vector<std::string> errors;
    LayerRules rules = parseRules(kTable, errors);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return rules;
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += s + "\n";
    return out;
}

} // namespace

TEST(LayerCheck, OneIncludeAgainstTheTable) {
    struct Case {
        const char* file;
        const char* target;
        const char* fault; // "" when allowed
    };
    // A file belongs to the most specific listed folder, so src/flight/model/VkAirfoil.cpp is
    // judged as flight/model and not as flight. The leading src/ is not part of the folder name.
    // Headers in a detail folder are open only to files of the folder that holds it.
    const Case cases[] = {
        {"src/world/VkGun.cpp", "flight/VkAircraft.hpp", ""},
        {"src/scenes/flight/VkCamera.cpp", "engine/physics/RigidBody.hpp", ""}, // through world, flight
        {"src/flight/VkAircraft.cpp", "world/VkTower.hpp",
         "flight may not include world (it is above flight)"},
        {"src/world/VkGun.cpp", "scenes/flight/VkTimeOfDay.hpp",
         "world may not include scenes/flight (it is above"},
        {"src/scenes/menu/VkDialog.cpp", "world/VkTower.hpp", "scenes/menu may not include world (not below"},
        {"src/flight/model/VkAirfoil.cpp", "engine/core/Math.hpp", ""},
        {"src/flight/model/VkAutoPilot.cpp", "engine/core/GameObject.hpp",
         "flight/model may not include engine/core"},
        {"src/flight/model/VkAutoPilot.cpp", "flight/VkAircraft.hpp",
         "flight/model may not include flight (it is above"},
        {"src/flight/VkAircraft.cpp", "flight/model/VkAirfoil.hpp", ""},
        {"src/flight/VkAircraft.cpp", "engine/core/GameObject.hpp", ""}, // through engine/physics
        {"src/flight/VkAircraft.cpp", "VkAircraft_CAMEL.hpp", ""},       // next to the file
        {"src/engine/physics/Physics.cpp", "engine/physics/detail/WorldImpl.hpp", ""},
        {"src/engine/physics/detail/WorldStep.cpp", "engine/physics/detail/WorldImpl.hpp", ""},
        {"src/flight/VkAircraft.cpp", "engine/physics/detail/WorldImpl.hpp",
         "the detail headers of engine/physics"},
        {"src/engine/core/Scene.cpp", "engine/render/Camera.hpp",
         "engine/core may not include engine/render"},
        {"src/audio/Mixer.cpp", "engine/core/Log.hpp", "folder audio is not in the layer table"},
        {"src/world/VkGun.cpp", "gadgets/Thing.hpp", "folder gadgets is not in the layer table"},
        {"server/core/Listener.cpp", "server/core/Frame.hpp", ""},
        {"server/ServerApp.cpp", "server/core/Listener.hpp", ""},
        {"server/core/Listener.cpp", "server/ServerApp.hpp",
         "server/core may not include server (it is above"},
    };
    const LayerRules rules = table();
    for (const Case& c : cases) {
        // 7 is an arbitrary line number, chosen so that the check below can find ":7" after the
        // file name in the message.
        const auto faults = checkIncludes(rules, {Include{c.file, 7, c.target}});
        if (std::string(c.fault).empty()) {
            EXPECT_TRUE(faults.empty()) << c.file << " -> " << c.target << ": " << joined(faults);
        } else {
            // Must stop here on a wrong count, because the lines below read the first fault.
            ASSERT_EQ(faults.size(), 1u) << c.file << " -> " << c.target << ": " << joined(faults);
            EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
            EXPECT_NE(faults[0].find(std::string(c.file) + ":7"), std::string::npos) << faults[0];
        }
    }
}

TEST(LayerCheck, TwoFoldersIncludingEachOtherAreNamedOnce) {
    const LayerRules rules = table();
    // The first two includes go upwards and are faults by themselves. The third is allowed by the
    // table, but it completes the pair.
    const std::vector<Include> includes = {
        {"src/flight/VkAircraft.cpp", 3, "world/VkTower.hpp"},
        {"src/flight/VkAircraftPhysics.cpp", 9, "world/VkTower.hpp"},
        {"src/world/VkTower.cpp", 4, "flight/VkAircraft.hpp"},
    };
    const auto faults = checkIncludes(rules, includes);
    // Two upward includes plus one message for the pair make three, with the pair last. That
    // message quotes the first include found in each direction, so it names VkAircraft.cpp:3 and
    // not VkAircraftPhysics.cpp:9.
    ASSERT_EQ(faults.size(), 3u) << joined(faults);
    EXPECT_NE(faults[2].find("flight and world include each other"), std::string::npos) << faults[2];
    EXPECT_NE(faults[2].find("src/flight/VkAircraft.cpp:3"), std::string::npos) << faults[2];
    EXPECT_NE(faults[2].find("src/world/VkTower.cpp:4"), std::string::npos) << faults[2];
}

TEST(LayerCheck, TableFaults) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"a:\nb: a\n", ""},
        {"a: b\nb: c\nc: a\n", "cycle"},
        {"a: a\n", "cycle a -> a"},
        {"a: nowhere\n", "a uses nowhere, which no listed folder holds"},
        {"a: b/X.hpp\n", "a uses b/X.hpp, which no listed folder holds"},
        {"just words\n", "line 1: expected `folder: entries`"},
        {"a:\n# comment\na:\n", "line 3: a twice"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        parseRules(c.text, errors);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(errors.empty()) << c.text << joined(errors);
        } else {
            ASSERT_FALSE(errors.empty()) << c.text;
            EXPECT_NE(joined(errors).find(c.error), std::string::npos) << joined(errors);
        }
    }
}

TEST(LayerCheck, ScansQuotedIncludesWithTheirLines) {
    // Spaces around the # and a comment after the include are accepted. Angle-bracket includes,
    // commented-out includes and other directives with a quoted path are left out.
    const std::string text = "#include \"a/B.hpp\"\n"
                             "#include <vector>\n"
                             "  #  include \"c/D.hpp\" // why\n"
                             "// #include \"not/Me.hpp\" is a comment\n"
                             "#define X \"e/F.hpp\"\n"
                             "#include \"Local.hpp\"\n";
    const auto got = scanIncludes("src/x/Y.cpp", text);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].target, "a/B.hpp");
    EXPECT_EQ(got[0].line, 1);
    EXPECT_EQ(got[1].target, "c/D.hpp");
    EXPECT_EQ(got[1].line, 3);
    EXPECT_EQ(got[2].target, "Local.hpp");
    EXPECT_EQ(got[2].file, "src/x/Y.cpp");
}
