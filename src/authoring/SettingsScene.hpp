#pragma once

/// Registers "SettingsScene": the page buttons down the left, one page shown at a time (player,
/// squad with its four sub-pages, controls, graphics, sound, scores, developer), at 1280x720 with
/// its dialog, returning to "HangarScene".
void registerSettingsScene();
