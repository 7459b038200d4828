#pragma once

#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionLog.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// Fresh stores for every test, a known player, and the debug lines they write.
struct SessionTest : ::testing::Test {
    std::vector<std::string> logLines;
    void SetUp() override {
        VkPlayerSettings::resetToStartValues();
        VkSessionState::resetToStartValues();
        VkPlayerSettings::PlayerId = "42";
        VkPlayerSettings::PlayerToken = "tok";
        vksession::setDebugLogSink([this](std::string_view l) { logLines.emplace_back(l); });
    }
    void TearDown() override {
        vksession::setDebugLogSink(nullptr);
        VkPlayerSettings::resetToStartValues();
        VkSessionState::resetToStartValues();
    }
    std::vector<std::string> sent;
    VkPlayerSettings::MessageSink sink() {
        return [this](const std::string& m) { sent.push_back(m); };
    }
};
