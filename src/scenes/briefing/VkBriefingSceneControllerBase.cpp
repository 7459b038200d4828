/*
 * Runs a briefing's arena connection from creation to hand-over. start() creates the client; each
 * update() then lets the derived briefing prepare its view, drives the log-in, drains the received
 * messages and finishes with follow-up work and the status text. Commands enter through
 * OnMessage() and may lead to fuelStep(), which charges a unit and loads the flight, or offers an
 * advert whose completion refills the fuel and loads it. `leaving_` ties these paths together:
 * once a scene load has begun, updates and commands stop and the client is on the session's close
 * list.
 */
#include "scenes/briefing/VkBriefingSceneControllerBase.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/UiText.hpp"
#include "net/Message.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkServerAddress.hpp"
#include "session/VkSessionState.hpp"

#include <chrono>

namespace {
using net::VkTcpClient;

// Reads the system clock, so the value can jump forwards or backwards when the system time is
// changed.
std::int64_t wallMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

void VkBriefingSceneControllerBase::awake() {
    scene().setController(this);
    // A clock set before awake() is kept, which lets a replacement survive.
    if (!nowMillis) nowMillis = wallMillis;
}

void VkBriefingSceneControllerBase::start() {
    autenticationStatus = VkTcpClient::AUT_STATE_NOT;
    vkTcpClient =
        std::make_shared<VkTcpClient>(VkServerAddress::host(), VkServerAddress::arenaPort(arenaPort()));
    vkTcpClient->Start();
    if (dialogPanel) dialogPanel->setActive(false);
    if (dialogBack) dialogBack->setActive(false);
}

void VkBriefingSceneControllerBase::onDestroy() {
    // The service was given a bare pointer to this listener by Show() and Load(), so it has to let
    // go of it before the object is destroyed.
    if (advertService) advertService->forget(this);
    // A connection that is not handed over is closed here rather than left to a destructor.
    if (vkTcpClient && !leaving_) VkSessionState::vkTcpClientsToClose.push_back(vkTcpClient);
    // Releases this owner's share. The close list holds its own shared pointer, added either above
    // or by the load function that set `leaving_`.
    vkTcpClient.reset();
}

bool VkBriefingSceneControllerBase::arenaReady() const {
    return vkTcpClient && vkTcpClient->GetStatus() == VkTcpClient::CONNECTED &&
           autenticationStatus == VkTcpClient::AUT_STATE_OK;
}

std::string VkBriefingSceneControllerBase::connectionState() const {
    return std::string(VkTcpClient::statusText(vkTcpClient ? vkTcpClient->GetStatus() : VkTcpClient::FAILED));
}

void VkBriefingSceneControllerBase::sendArena(const std::string& msg) {
    if (vkTcpClient) vkTcpClient->SendMessageTcp(msg);
}

void VkBriefingSceneControllerBase::update() {
    if (leaving_ || !vkTcpClient) return;
    beforeMessages();
    // A hook or a received message can start a scene load. The flag is therefore checked again
    // before polling and before afterMessages(), so the rest of the frame does not work on a
    // client already handed over.
    if (leaving_) return;
    pollArena();
    if (leaving_) return;
    afterMessages();
    if (statusText) statusText->setText(connectionState() + statusSuffix());
}

void VkBriefingSceneControllerBase::pollArena() {
    const int status = vkTcpClient->GetStatus();
    if (status != VkTcpClient::CONNECTED) {
        // The log-in is repeated once the connection is back.
        autenticationStatus = VkTcpClient::AUT_STATE_NOT;
        return;
    }
    if (autenticationStatus == VkTcpClient::AUT_STATE_NOT) {
        // Stored before the request goes out, so later frames do not send it again while the
        // answer is pending. An answer other than OK leaves it at SENT until the connection drops.
        autenticationStatus = VkTcpClient::AUT_STATE_SENT;
        sendArena(
            net::message(net::Command::PL_REQ, {VkPlayerSettings::PlayerId, VkPlayerSettings::PlayerToken}));
    }
    // Drains the whole queue in one frame. The flag is part of the condition because a handler may
    // begin leaving, and the messages behind that one then stay unread.
    while (!leaving_) {
        auto text = vkTcpClient->NextMessage();
        if (!text) break;
        net::Drop why = net::Drop::None;
        auto in = net::Incoming::parse(*text, net::Side::ToClient, &why);
        if (!in) {
            engine::debugLog(engine::LogLevel::Debug, "briefing: dropped a " +
                                                          std::string(net::describe(why)) + " message of " +
                                                          std::to_string(text->size()) + " bytes");
            continue;
        }
        if (in->command() == net::Command::PL_RES) {
            // A repeated OK on the same connection is ignored, so onArenaLogin() runs once per
            // log-in. PL_RES is not passed to onArenaMessage(), whatever its status.
            if (in->textOr(net::toClient(net::Command::PL_RES, "status")) == "OK" &&
                autenticationStatus != VkTcpClient::AUT_STATE_OK) {
                autenticationStatus = VkTcpClient::AUT_STATE_OK;
                onArenaLogin();
            }
            continue;
        }
        onArenaMessage(*in);
    }
}

void VkBriefingSceneControllerBase::OnMessage(const std::string& msg) {
    if (leaving_) return;
    // Taken before onCommand(), so a derived briefing cannot give "back" another meaning through
    // that hook.
    if (msg == "back") return LoadHangarScene();
    if (onCommand(msg)) return;
    engine::debugLog("briefing: unknown command " + msg);
}

void VkBriefingSceneControllerBase::showMessage(const std::string& title, const std::string& text) {
    if (dialogBack) dialogBack->setActive(true);
    if (vkDialogController)
        vkDialogController->Show(
            title, text, "OK", [this] { OnModalClosed(); }, nullptr);
    else
        engine::debugLog(title + " " + text);
}

void VkBriefingSceneControllerBase::OnModalClosed() {
    if (vkDialogController) vkDialogController->Hide();
    if (dialogPanel) dialogPanel->setActive(false);
    if (dialogBack) dialogBack->setActive(false);
}

bool VkBriefingSceneControllerBase::readyToFly() {
    // Comes before the connection check because waiting cannot cure a missing flight scene, while
    // the second message asks the player to wait.
    if (!engine::SceneRegistry::has(flightSceneName())) {
        showMessage("WARNING!", "This arena's flight is not part of this build yet.");
        return false;
    }
    if (!arenaReady()) {
        std::string state = connectionState();
        if (autenticationStatus == VkTcpClient::AUT_STATE_SENT) state += ", logging in";
        showMessage("WARNING!", "The arena is not ready yet (" + state + "). Please wait a moment.");
        return false;
    }
    return true;
}

// With Fuel at 1 and a ready arena, the count becomes 0, is stored, and the flight loads as
// charged. With Fuel at 0 the same call opens the advert question instead and charges nothing.
void VkBriefingSceneControllerBase::fuelStep() {
    if (!readyToFly()) return;
    if (VkPlayerSettings::Fuel > 0) {
        VkPlayerSettings::Fuel -= 1;
        // Has to precede LoadFlightScene(): the callback sends over the arena client, which that
        // call puts on the close list.
        VkPlayerSettings::storeFuelSetting([this](const std::string& m) { sendArena(m); });
        LoadFlightScene(true);
        return;
    }
    if (dialogBack) dialogBack->setActive(true);
    if (!vkDialogController) return;
    vkDialogController->Show(
        "WARNING! No Fuel",
        "You don't have enough fuel to run. Obtain more fuel by watching an ad!\n"
        "In hangar, you may also purchase fuel by pressing the fuel icon or convert funds to gold by "
        "pressing the top bar.",
        "NO", [this] { OnModalClosed(); }, "YES", [this] { OnObtainMoreFuel(); }, nullptr);
}

void VkBriefingSceneControllerBase::OnObtainMoreFuel() {
    engine::debugLog("briefing: OnObtainMoreFuel");
    if (vkDialogController) vkDialogController->Hide();
    if (dialogPanel) dialogPanel->setActive(false);
    if (!advertService || !advertService->isSupported()) {
        engine::debugLog("briefing: no advertising service here");
        if (dialogBack) dialogBack->setActive(false);
        showMessage("WARNING! No Fuel", "No advert can be shown here. Buy fuel in the hangar.");
        return;
    }
    // The backdrop raised by fuelStep() stays up while the advert runs. The failure callbacks take
    // it down, and completion leaves the scene.
    advertService->Show(VkAdvertService::PLACEMENT_ANDROID, this);
}

void VkBriefingSceneControllerBase::OnAdLoaded(const std::string& placementId) {
    engine::debugLog("briefing: advert loaded " + placementId);
}
void VkBriefingSceneControllerBase::OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                                                     const std::string& message) {
    engine::debugLog("briefing: advert " + placementId + " failed to load: " + error + " " + message);
    if (dialogBack) dialogBack->setActive(false);
}
void VkBriefingSceneControllerBase::OnShowFailure(const std::string& placementId, const std::string& error,
                                                  const std::string& message) {
    engine::debugLog("briefing: advert " + placementId + " failed to show: " + error + " " + message);
    if (dialogBack) dialogBack->setActive(false);
}
void VkBriefingSceneControllerBase::OnShowStart(const std::string& placementId) {
    engine::debugLog("briefing: advert started " + placementId);
    // Requests the placement again while the current advert is starting, rather than when the next
    // one is wanted.
    if (advertService) advertService->Load(placementId, this);
}
void VkBriefingSceneControllerBase::OnShowClick(const std::string& placementId) {
    engine::debugLog("briefing: advert clicked " + placementId);
}
void VkBriefingSceneControllerBase::OnShowComplete(const std::string& placementId, ShowCompletion) {
    engine::debugLog("briefing: advert completed " + placementId);
    if (leaving_) return;
    // Sets the count instead of adding to it: with the default fuelAfterAdvert() it becomes 1. The
    // flight then loads as uncharged, so that unit is not deducted here.
    VkPlayerSettings::Fuel = fuelAfterAdvert();
    VkPlayerSettings::storeFuelSetting([this](const std::string& m) { sendArena(m); });
    LoadFlightScene(false);
}

void VkBriefingSceneControllerBase::LoadHangarScene() {
    if (leaving_) return;
    // Set before the hand-over, so a repeated command returns above and onDestroy() does not list
    // the client a second time.
    leaving_ = true;
    if (vkTcpClient) VkSessionState::vkTcpClientsToClose.push_back(vkTcpClient);
    engine::SceneManager::loadSceneAsync("HangarScene");
}

void VkBriefingSceneControllerBase::LoadFlightScene(bool charged) {
    if (leaving_) return;
    leaving_ = true;
    // Kept in the session state so that it outlives this controller, which goes away with its
    // scene.
    VkSessionState::fuelChargedForFlight = charged;
    if (vkTcpClient) VkSessionState::vkTcpClientsToClose.push_back(vkTcpClient);
    engine::debugLog("briefing: loading " + flightSceneName() + (charged ? " (one fuel charged)" : ""));
    engine::SceneManager::loadSceneAsync(flightSceneName());
}
