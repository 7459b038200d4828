// The hangar's menu commands, the maintenance check, fuel for gold, funds to gold, adverts and scene loads.
#include "scenes/hangar/VkHangarSceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/platform/Browser.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>
#include <map>

namespace {

using PS = VkPlayerSettings;

// A failed open only goes to the log, where what stands for the page; the hangar carries on and
// the player is shown nothing.
void open(const std::string& url, const char* what) {
    std::string error;
    if (!engine::Browser::openUrl(url, &error)) engine::debugLog(std::string(what) + " not opened: " + error);
}

} // namespace

// Switches the bottom bars so that at most one is active: each bar that exists is set active
// exactly when it is the one passed in. A null level changes the display without touching the
// stored "MenuLevel", which start() uses when it has no stored sub-menu to restore.
void VkHangarSceneController::showBar(engine::GameObject* bar, const char* level) {
    for (engine::GameObject* b : {bottomBarMain, bottomBarLevel1, bottomBarOffline, bottomBarOnline})
        if (b) b->setActive(b == bar);
    if (level) {
        engine::Prefs::setString("MenuLevel", level);
        engine::Prefs::save();
    }
}

// Works the level out from which bar is active, so there is no separate state to keep in step with
// showBar(). The strings are the same ones OnMessage() accepts and "MenuLevel" stores; with none
// of the three sub-bars active the answer is the main level.
std::string VkHangarSceneController::shownBar() const {
    if (bottomBarLevel1 && bottomBarLevel1->activeSelf()) return "level_1";
    if (bottomBarOffline && bottomBarOffline->activeSelf()) return "offline_play";
    if (bottomBarOnline && bottomBarOnline->activeSelf()) return "online_play";
    return "level_main";
}

// Central dispatcher for menu commands given as strings. Besides the menu itself, start() sends
// the stored "MenuLevel" through here to reopen a bar, and autoStartStep() sends "online_furball"
// and "online_team_furball", so renaming a command means changing those callers and the stored
// preference values too. An unknown command is logged and otherwise ignored.
void VkHangarSceneController::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
    static const std::map<std::string, std::string> practise{{"practise_easy", "easy"},
                                                             {"practise_normal", "normal"},
                                                             {"practise_hard", "hard"},
                                                             {"practise_duel11", "duel11"},
                                                             {"practise_duel12", "duel12"}};
    if (msg == "level_main" || msg == "back_level_1") {
        showBar(bottomBarMain, "level_main");
    } else if (msg == "level_1" || msg == "back_offline_play" || msg == "back_online_play") {
        showBar(bottomBarLevel1, "level_1");
    } else if (msg == "offline_play") {
        showBar(bottomBarOffline, "offline_play");
    } else if (msg == "online_play") {
        showBar(bottomBarOnline, "online_play");
    } else if (auto it = practise.find(msg); it != practise.end()) {
        // "MenuLevel" is set to the bar the flight was started from, so that the next start()
        // opens the hangar on that bar again. The online commands below do the same with
        // "online_play".
        engine::Prefs::setString("MenuLevel", "offline_play");
        engine::Prefs::setString("PractiseLevel", it->second);
        engine::Prefs::save();
        startWithMaintenance("TargetDronesScene", "practise");
    } else if (msg == "experimental") {
        engine::Prefs::setString("MenuLevel", "offline_play");
        engine::Prefs::setString("PractiseLevel", "easy");
        engine::Prefs::save();
        startWithMaintenance("ExScene", "practise");
    } else if (msg == "online_friendly") {
        engine::Prefs::setString("MenuLevel", "online_play");
        load("FriendlyBriefingScene");
    } else if (msg == "online_furball") {
        engine::Prefs::setString("MenuLevel", "online_play");
        const auto& r = furballRegulars;
        if (std::find(r.begin(), r.end(), PS::PlayerName) != r.end()) load("FurballBriefingScene");
        startWithMaintenance("FurballBriefingScene", "furball");
    } else if (msg == "online_team_furball") {
        engine::Prefs::setString("MenuLevel", "online_play");
        startWithMaintenance("TeamFurballBriefingScene", "team_furball");
    } else if (msg == "online_advanced") {
        engine::Prefs::setString("MenuLevel", "online_play");
        load("AdvancedBriefingScene");
    } else if (msg == "sel_prev_ac" || msg == "sel_next_ac") {
        // An empty result means there is no aircraft to choose from, and the choice stays as it
        // was. Otherwise ShowAircraft() runs before the choice is stored, because it can replace a
        // type it doesn't know by "PUP_TRN".
        const std::string next = neighbourAircraft(msg == "sel_prev_ac" ? -1 : 1);
        if (next.empty()) return;
        PS::CurrentAircraft = next;
        ShowAircraft();
        // The server keeps the choice too (it must be an aircraft the player owns).
        if (PS::PlayerToken != "UnknownToken") PS::storeCurrentAircraftSetting(*vkTcpClientAccountServer);
    } else if (msg == "change") {
        load("SelectAircraftScene");
    } else if (msg == "shop") {
        load("PurchaseAircraftScene");
    } else if (msg == "upgrade") {
        load("UpgradeScene");
    } else if (msg == "settings") {
        load("SettingsScene");
    } else if (msg == "get_fuel") {
        engine::debugLog("HangarScene dialog: Get Fuel");
        show(dialogBack, true);
        if (!vkDialogController) return;
        // More than 1 means at least the 2 gold that OnModalGetFuel() takes; the price, the 5 fuel
        // and the dialog text have to be changed together in both places.
        if (PS::Gold > 1)
            vkDialogController->Show(
                "Get Fuel",
                "You need 2 Gold to obtain 5 more fuel!\nYour current fuel status is: " +
                    std::to_string(PS::Fuel),
                "NO", [this] { OnModalClosed(); }, "YES", [this] { OnModalGetFuel(); }, nullptr);
        else
            vkDialogController->Show(
                "Get Fuel", "You need 2 Gold to obtain 5 more fuel!", "OK", [this] { OnModalClosed(); },
                nullptr);
    } else if (msg == "convert") {
        engine::debugLog("HangarScene dialog: Convert Funds");
        show(dialogBack, true);
        if (!vkDialogController) return;
        // The same limit of 200 is tested again in OnModalConvertFunds(), which does the booking;
        // change both together with the texts.
        if (PS::Funds >= 200)
            vkDialogController->Show(
                "Convert Funds", "Convert 200 funds to 1 gold?", "NO", [this] { OnModalClosed(); }, "YES",
                [this] { OnModalConvertFunds(); }, nullptr);
        else
            vkDialogController->Show(
                "Convert Funds",
                "You may convert 200 funds to 1 gold, but you only have " + std::to_string(PS::Funds) +
                    ". Obtain more funds by getting kills online or bying more funds.",
                "OK", [this] { OnModalClosed(); }, nullptr);
    } else if (msg == "exit") {
        load("DonateScene");
    } else if (msg == "base") {
        load("BaseScene");
    } else if (msg == "help") {
        OnHelp();
    } else if (msg == "paypal") {
        OnPaypal();
    } else if (msg == "discord") {
        OnDiscord();
    } else if (msg == "login") {
        OnLoginAgain();
    }
}

// Steps through the owned aircraft as a ring. If the current aircraft isn't in the list, the first
// one is returned whatever the step; an empty list gives an empty string.
std::string VkHangarSceneController::neighbourAircraft(int step) {
    const auto& list = PS::AircraftList;
    if (list.empty()) return "";
    auto it = std::find(list.begin(), list.end(), PS::CurrentAircraft);
    if (it == list.end()) return list.front();
    const int n = static_cast<int>(list.size());
    const int i = static_cast<int>(it - list.begin());
    // In C++ the remainder of a negative number is negative, so n is added before the second
    // remainder. With 3 aircraft, index 0 and step -1 this gives (-1 + 3) % 3 = 2, the last one;
    // index 2 and step 1 gives 0.
    return list[static_cast<std::size_t>(((i + step) % n + n) % n)];
}

// An aircraft without an entry in engineMinutes counts as not due, and one at exactly
// MAINTENANCE_MINUTES isn't due yet either.
bool VkHangarSceneController::maintenanceDue() {
    auto it = PS::engineMinutes.find(PS::CurrentAircraft);
    return it != PS::engineMinutes.end() && it->second > MAINTENANCE_MINUTES;
}

// Loads the scene at once unless the current aircraft is due for maintenance. The kind decides
// which name list can skip the warning and which callback continues after it, so a new kind needs
// its own branch in both places.
void VkHangarSceneController::startWithMaintenance(const std::string& sceneName, const std::string& kind) {
    if (!maintenanceDue()) {
        load(sceneName);
        return;
    }
    // The built-in pilots of the arenas keep flying: their engine time starts again.
    if ((kind == "furball" && isAutoFurballName(PS::PlayerName)) ||
        (kind == "team_furball" && isAutoTeamFurballName(PS::PlayerName))) {
        // Nothing is loaded by this call. With the minutes back at 1 the next request passes
        // maintenanceDue(); for an automatic start that request comes after onOnlineMap() has
        // armed the arena's flag again.
        PS::engineMinutes[PS::CurrentAircraft] = 1;
        return;
    }
    engine::debugLog("HangarScene dialog: Warning (maintenance)");
    show(dialogBack, true);
    if (!vkDialogController) return;
    using Callback = VkDialogController::Callback;
    // The warning doesn't forbid the flight: its OK callback goes on to the scene. Neither the
    // dialog nor these callbacks reset the engine minutes, so a later start with the same minutes
    // warns again.
    Callback then = kind == "furball"        ? Callback([this] { OnModalStartFurball(); })
                    : kind == "team_furball" ? Callback([this] { OnModalStartTeamFurball(); })
                                             : Callback([this] { OnModalStartTargetdrones(); });
    vkDialogController->Show("Warning", "Your aircraft needs maintenance.", "OK", std::move(then), nullptr);
}

void VkHangarSceneController::OnModalStartTargetdrones() {
    // The dialog and its backdrop are taken down before the load is asked for, so that the menu is
    // usable again if the scene can't be loaded. The two callbacks below keep the same order.
    OnModalClosed();
    load("TargetDronesScene");
}

void VkHangarSceneController::OnModalStartFurball() {
    OnModalClosed();
    load("FurballBriefingScene");
}

void VkHangarSceneController::OnModalStartTeamFurball() {
    OnModalClosed();
    load("TeamFurballBriefingScene");
}

// --- fuel and gold ---

void VkHangarSceneController::OnModalGetFuel() {
    OnModalClosed();
    // The dialog stays open over many frames while update() goes on handling server messages, so
    // the gold seen when the question was asked may have changed. The check is repeated before
    // anything is booked.
    if (PS::Gold < 2) return;
    // With 7 gold and 0 fuel this leaves 5 gold and 5 fuel. The new figures appear on the labels
    // at once, both are sent to the account server, and rereadSettings() then asks for the
    // server's own figures.
    PS::Gold -= 2;
    PS::Fuel += 5;
    PS::storeFuelSetting(*vkTcpClientAccountServer);
    PS::storeGoldSetting(*vkTcpClientAccountServer);
    rereadSettings();
}

void VkHangarSceneController::OnModalConvertFunds() {
    OnModalClosed();
    // Checked again for the same reason as the gold in OnModalGetFuel(). With 450 funds and 3 gold
    // the booking leaves 250 funds and 4 gold; with 199 funds nothing happens beyond closing the
    // dialog.
    if (PS::Funds < 200) return;
    PS::Funds -= 200;
    PS::Gold += 1;
    PS::storeFundsSetting(*vkTcpClientAccountServer);
    PS::storeGoldSetting(*vkTcpClientAccountServer);
    rereadSettings();
}

// Common way out of the hangar's dialogs: hides the dialog together with its backdrop. It is also
// where a failed advert load gets another try, since OnAdFailedToLoad() leaves ad_loaded false and
// doesn't ask again itself.
void VkHangarSceneController::OnModalClosed() {
    if (vkDialogController) vkDialogController->Hide();
    show(dialogBack, false);
    if (!ad_loaded && advertService && advertService->isInitialized())
        advertService->Load(VkAdvertService::PLACEMENT_ANDROID, this);
}

void VkHangarSceneController::showMessage(const std::string& title, const std::string& text) {
    show(dialogBack, true);
    if (vkDialogController)
        vkDialogController->Show(
            title, text, "OK", [this] { OnModalClosed(); }, nullptr);
    else
        engine::debugLog(title + ": " + text);
}

void VkHangarSceneController::OnHelp() {
    open(helpPage, "the forum's tutorial");
}

void VkHangarSceneController::OnPaypal() {
    open(donationPage, "the donation page");
}

void VkHangarSceneController::OnDiscord() {
    open(chatInvitation, "the chat invitation");
}

// --- adverts ---

void VkHangarSceneController::offerAdvertWhenOutOfFuel() {
    // Called from update() every frame, so these flags decide how often the question appears.
    // ad_showing keeps it from coming back after "No Thanks", which closes the dialog but leaves
    // the flag set. While settling_ holds a flight report, the offer waits.
    if (PS::Fuel >= 1 || !ad_loaded || ad_showing || settling_) return;
    // Marked as shown only when the offer is really on screen (a question never covers a dialog).
    if ((vkDialogController && vkDialogController->isOpen()) || (dialogBack && dialogBack->activeSelf()))
        return;
    if (!vkDialogController) return;
    vkDialogController->Show(
        "WARNING! No Fuel",
        std::string("You don't have enough fuel to run. Obtain more fuel by watching an ad!") +
            " You may also purchase fuel by pressing the fuel icon.\nConvert funds to gold by pressing the "
            "top "
            "bar.",
        "No Thanks", [this] { OnModalClosed(); }, "Show Ad", [this] { OnObtainMoreFuelAdd(); }, nullptr);
    // If the dialog didn't open, ad_showing is still false and the next frame tries again; setting
    // it earlier would lose the offer for this visit.
    if (!vkDialogController->isOpen()) return;
    engine::debugLog("HangarScene dialog: WARNING! No Fuel");
    ad_showing = true;
    show(dialogBack, true);
}

void VkHangarSceneController::OnObtainMoreFuelAdd() {
    // Hides the dialog directly instead of through OnModalClosed(), so the only thing asked of the
    // advert service here is to show the advert.
    if (vkDialogController) vkDialogController->Hide();
    show(dialogBack, false);
    if (!advertService) return;
    // Set before Show(), so that a failure reported from within the call can clear it again. While
    // it is set, the release notes and the flight school reminder hold back.
    advertOnScreen_ = true;
    advertService->Show(VkAdvertService::PLACEMENT_ANDROID, this);
}

void VkHangarSceneController::OnInitializationComplete() {
    engine::debugLog("adverts: initialised");
    // First load after an initialisation started by awake(). If the service was already
    // initialised, start() makes this request instead.
    if (advertService) advertService->Load(VkAdvertService::PLACEMENT_ANDROID, this);
}

void VkHangarSceneController::OnInitializationFailed(const std::string& error, const std::string& message) {
    engine::debugLog("adverts: initialisation failed: " + error + " - " + message);
}

void VkHangarSceneController::OnAdLoaded(const std::string& placementId) {
    engine::debugLog("adverts: loaded " + placementId);
    // One of the conditions offerAdvertWhenOutOfFuel() waits for; the question isn't put before
    // there is an advert to show.
    ad_loaded = true;
}

void VkHangarSceneController::OnAdFailedToLoad(const std::string& placementId, const std::string& error,
                                               const std::string& message) {
    engine::debugLog("adverts: " + placementId + " not loaded: " + error + " - " + message);
}

void VkHangarSceneController::OnShowFailure(const std::string& placementId, const std::string& error,
                                            const std::string& message) {
    engine::debugLog("adverts: " + placementId + " not shown: " + error + " - " + message);
    // Only the on-screen flag is cleared, which lets waiting dialogs through again. ad_showing
    // stays set, so the failed advert isn't offered again straight away.
    advertOnScreen_ = false;
}

void VkHangarSceneController::OnShowStart(const std::string& placementId) {
    engine::debugLog("adverts: showing " + placementId);
}

void VkHangarSceneController::OnShowClick(const std::string& placementId) {
    engine::debugLog("adverts: clicked " + placementId);
}

void VkHangarSceneController::OnShowComplete(const std::string& placementId, ShowCompletion) {
    engine::debugLog("adverts: completed " + placementId);
    // The refill is the server's to grant (it allows a few an hour): the figures read back say.
    PS::Fuel = 1;
    PS::storeFuelSetting(*vkTcpClientAccountServer);
    // The advert is used up, so ad_loaded stays false until the Load() below reports success, and
    // clearing ad_showing lets a later empty tank bring up a new offer.
    ad_loaded = false;
    ad_showing = false;
    advertOnScreen_ = false;
    rereadSettings();
    if (advertService) advertService->Load(VkAdvertService::PLACEMENT_ANDROID, this);
}

// --- scene loads ---

void VkHangarSceneController::load(const std::string& sceneName) {
    // The first request wins and later ones are dropped while it runs. A double click, or
    // "online_furball" asking twice for a name in furballRegulars, therefore starts one load.
    if (loading_) return;
    loading_ = true;
    startRoutine(waitForLoad(sceneName));
}

// Takes the name by value because the coroutine can go on after load() has returned, when a
// reference to the caller's string might no longer be valid.
engine::Routine VkHangarSceneController::waitForLoad(std::string sceneName) {
    engine::AsyncOperation op = engine::SceneManager::loadSceneAsync(sceneName);
    if (!op.isDone()) co_await op;
    if (op.failed()) {
        engine::debugLog("HangarScene: " + sceneName + " could not be loaded; the hangar stays");
        // Only a failure frees the menu for another load. After a success loading_ stays true, so
        // nothing else can be started while the hangar gives way to the new scene.
        loading_ = false;
    }
}
