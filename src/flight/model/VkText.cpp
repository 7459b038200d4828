/*
 * Formats floats through to_chars, which writes no terminator, hence res.ptr.
 */
#include "flight/model/VkText.hpp"

#include <charconv>

std::string vkFloatText(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}
