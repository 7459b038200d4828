#pragma once

#include "net/Message.hpp"

#include <optional>
#include <string>

/// The race's score text from a PLAYER_RACE_SCORE_RES for "RACE1": "Top :\n", then one line per
/// entry of the overall top list (name, aircraft and time, left-aligned in columns of 12, 12 and 4),
/// of the list's first 11 lines only those of exactly three tab-separated parts. Nothing for another
/// race, a refusal or a malformed answer.
std::optional<std::string> vkRaceScoreText(const net::Incoming& in);
