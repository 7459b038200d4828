#pragma once

/// Registers "SelectAircraftScene", "PurchaseAircraftScene" and "UpgradeScene": the aircraft list,
/// the purchase stand with its nine parking places and the workshop stand, each at 1280x720 with
/// its dialog, returning to "HangarScene".
void registerShopScenes();
