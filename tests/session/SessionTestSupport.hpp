/*
 * Gives the session tests a fixture that resets the static stores before and after each test, so
 * no value leaks into the next one.
 */
#pragma once

#include "engine/core/Log.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// Fresh stores for every test, a known player, and the debug lines they write.
struct SessionTest : ::testing::Test {
    engine::LogCapture log;
    void SetUp() override {
        VkPlayerSettings::resetToStartValues();
        VkSessionState::resetToStartValues();
        VkPlayerSettings::PlayerId = "42";
        VkPlayerSettings::PlayerToken = "tok";
        engine::setLogToStdout(false);
    }
    void TearDown() override {
        engine::setLogToStdout(true);
        VkPlayerSettings::resetToStartValues();
        VkSessionState::resetToStartValues();
    }
    std::vector<std::string> sent;
    // The returned function keeps a pointer to the fixture and must not outlive the test.
    VkPlayerSettings::MessageSink sink() {
        return [this](const std::string& m) { sent.push_back(m); };
    }
};
