#pragma once

#include <string>

/// A float in its shortest round-trip invariant text form ("0.99", "1", "-65").
std::string vkFloatText(float v);
