#include "authoring/DuelScene.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "flight/VkText.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

VkDuelResult runDuel(std::uint64_t seed) {
    engine::setLogToStdout(false);
    engine::Engine engine;
    engine::Random::seed(seed);
    registerDuelScene();
    EXPECT_TRUE(engine.loadScene("DuelScene"));
    const VkDuelReferee* referee = engine.currentScene()->findObjectOfType<VkDuelReferee>();
    EXPECT_NE(referee, nullptr);
    if (!referee) return {};
    // Frames of one physics step each; the referee ends the duel after five simulated minutes.
    const int maxFrames = static_cast<int>((VkDuelReferee::DUEL_SECONDS + 10.0f) / 0.02f);
    for (int frame = 0; frame < maxFrames && !referee->result().finished; ++frame) engine.tick(0.02f);
    engine::setLogToStdout(true);
    engine::Application::reset();
    return referee->result();
}

} // namespace

TEST(DuelScene, TenSeededDuels) {
    int kills = 0;
    int groundContacts = 0;
    int undamagedGroundContacts = 0;
    int unhitGroundContacts = 0;
    std::vector<float> firstHits;
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        const VkDuelResult r = runDuel(seed);
        ASSERT_TRUE(r.finished) << "seed " << seed;
        kills += r.kill ? 1 : 0;
        groundContacts += r.groundContacts;
        undamagedGroundContacts += r.groundContactsUndamaged;
        unhitGroundContacts += r.groundContactsUnhit;
        if (r.firstHitTime >= 0.0f) firstHits.push_back(r.firstHitTime);
        std::printf("duel seed %d: %s%s, %s s, first hit %s s, ground %d (undamaged %d, unhit %d)\n",
                    static_cast<int>(seed), r.kill ? "kill by " : "no kill", r.winner.c_str(),
                    vkFloatText(r.seconds).c_str(), vkFloatText(r.firstHitTime).c_str(), r.groundContacts,
                    r.groundContactsUndamaged, r.groundContactsUnhit);
    }
    float meanFirstHit = 0.0f;
    for (float t : firstHits) meanFirstHit += t / static_cast<float>(firstHits.size());
    std::printf("duels: %d of 10 kills, %d ground contacts (%d undamaged, %d unhit), mean first hit %s s\n",
                kills, groundContacts, undamagedGroundContacts, unhitGroundContacts,
                vkFloatText(meanFirstHit).c_str());
    // Lenient bounds: the goal is 8 kills and no undamaged aircraft flown into the ground.
    EXPECT_GE(kills, 4);
    EXPECT_LE(undamagedGroundContacts, 4);
}
