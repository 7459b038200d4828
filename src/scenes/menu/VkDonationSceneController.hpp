#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/MessageTarget.hpp"
#include "engine/core/Routine.hpp"

#include <string>

/// The farewell scene ("DonateScene") that the hangar's exit opens: donate (open the donation page,
/// wait 3 s, quit), show an advert (nothing), or quit at once. Its buttons send "donate", "show_ad"
/// and "exit" to OnMessage.
class VkDonationSceneController : public engine::Component, public engine::MessageTarget {
public:
    /// The donation page's address (a setting of the game).
    static inline std::string donationPage = "https://velkor.example.org/donate";
    /// Frames per second the scene asks for.
    static constexpr int TARGET_FRAME_RATE = 60;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void OnMessage(const std::string& msg) override;

    void OnDonate();
    void OnShowAd() {}
    void OnExit();

private:
    engine::Routine donateThenQuit();
};
