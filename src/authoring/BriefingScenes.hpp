#pragma once

/// Registers the four briefings: "FriendlyBriefingScene", "FurballBriefingScene",
/// "TeamFurballBriefingScene" and "AdvancedBriefingScene".
void registerBriefingScenes();
