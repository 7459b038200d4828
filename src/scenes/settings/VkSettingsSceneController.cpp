/*
 * Runs the settings scene: button messages arrive in OnMessage, which switches pages, changes
 * local settings or sends squadron requests through the account link. Answers come back to the
 * handlers set up in awake(), which write the player's squadron tag, name and role into
 * VkPlayerSettings and then call refreshSquadPages() to redraw what depends on them. update()
 * repaints the remaining texts from shared state, drives the link and, once logged in, sends the
 * requests marked by fetchInvites and fetchSquadStuff. The scores answer in turn leads to the
 * request for squadron members.
 */
#include "scenes/settings/VkSettingsSceneController.hpp"

#include "content/VkAssetBundleDownloader.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/platform/BundleCache.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiDropdown.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "net/Grammar.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "scenes/settings/VkChatColors.hpp"
#include "session/VkLoginExchange.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkServerAddress.hpp"
#include "session/VkSessionState.hpp"
#include "session/VkUtil.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

using net::Command;

namespace {

// A price that is not in the game settings reads as empty text, so a page shows a gap there until
// the table arrives and the pages are refreshed.
std::string cost(const char* key) {
    return VkSessionState::getGameSetting("Cost", key).value_or("");
}

// Any other role, including the empty one of a plain member or of a player without a squadron, is
// not an officer.
bool isOfficer() {
    return VkPlayerSettings::CurrentSquadronRole == "CO" || VkPlayerSettings::CurrentSquadronRole == "XO";
}

// A field the answer does not have reads as empty, so handlers can ask for the error text of a
// short answer without checking the count first.
std::string field(const net::Incoming& in, std::size_t i) {
    return std::string(in.at(i).value_or(""));
}

std::string withoutEveryOk(std::string_view payload) {
    std::string text(payload);
    // After an erase the search resumes at the same index, because the rest of the text has moved
    // up to it: "OK;;OK;;Hawks" becomes "Hawks". The mark is removed wherever it stands, not only
    // at the front.
    for (auto at = text.find("OK;;"); at != std::string::npos; at = text.find("OK;;", at)) text.erase(at, 4);
    return text;
}

bool sameName(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts are needed since std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// The handlers are registered here, apart from start(), which starts the account link whose
// answers they take.
void VkSettingsSceneController::awake() {
    scene().setController(this);
    registerHandlers();
}

std::string VkSettingsSceneController::inputProblem(const std::string& text, std::size_t maxLength) {
    // The limit is inclusive and counts bytes, not letters: in UTF-8 a tag of four two-byte
    // letters has size 8 and exceeds a limit of 6.
    if (text.size() > maxLength) return "It may have at most " + std::to_string(maxLength) + " characters.";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Semicolons are refused because ";;" separates the fields of a payload. Bytes from 0x80
        // up pass, so UTF-8 letters are accepted.
        if (u < 0x20 || u == 0x7F || c == ';' || c == ':' || c == '|' || c == '<' || c == '>' || c == '\\')
            return "It may not hold ; : | < > \\ or control characters.";
    }
    return "";
}

// Removes the status marks, then walks the text line by line and keeps the lines that split into
// exactly two fields. "OK;;Hawks;;120" gives a row with "Hawks" and "120", each padded to ten
// characters.
std::string VkSettingsSceneController::topSquadsText(std::string_view payload) {
    const std::string text = withoutEveryOk(payload);
    std::string out = "Top 3 scoring squads:\n";
    std::size_t start = 0;
    // The count is of lines read, not rows written, so a line of another shape uses up one of the
    // four.
    for (int line = 0; line < 4 && start <= text.size(); ++line) {
        // When no newline is left, find returns npos and min turns it into the text's size. The
        // last line then runs to the end, and start becomes size + 1, which ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const auto fields = net::fields(std::string_view(text).substr(start, end - start));
        if (fields.size() == 2) {
            // snprintf stops at 63 characters and the terminator, so a very long squadron name is
            // cut rather than written past the buffer.
            char row[64];
            std::snprintf(row, sizeof row, "%-10s %-10s\n", std::string(fields[0]).c_str(),
                          std::string(fields[1]).c_str());
            out += row;
        }
        start = end + 1;
    }
    return out;
}

// In these answers field 0 is the status and the later fields carry data or an error text. A
// handler that changes the squadron writes VkPlayerSettings first and calls refreshSquadPages()
// afterwards, since that method reads the new values from there.
void VkSettingsSceneController::registerHandlers() {
    account_.on(Command::PLAYER_SETTINGS_RES, [this](const net::Incoming& in) {
        if (field(in, 0) == net::STATUS_OK) {
            VkPlayerSettings::update(in.payload());
            refreshSquadPages();
        } else {
            // The error text is taken from the last field, however many fields precede it.
            showMessage(
                "Player Setting",
                "Something went wrong fetching your settings! The following error message was provided: " +
                    field(in, in.fieldCount() - 1));
        }
    });
    account_.on(Command::GAME_SETTINGS_RES, [this](const net::Incoming& in) {
        // The page texts quote prices from this table, so they are rebuilt when an update reports
        // success.
        if (VkSessionState::updateGameSettings(in.payload())) refreshSquadPages();
    });
    account_.on(Command::CREATE_SQUAD_RES, [this](const net::Incoming& in) {
        // The field count is part of the test: a failure has two fields and a success three. An
        // answer of another shape shows no message, but the settings are still requested below.
        if (in.fieldCount() == 2 && field(in, 0) == "FAILED") {
            showMessage("Create Squad Failed", field(in, 1));
        } else if (in.fieldCount() == 3 && field(in, 0) == net::STATUS_OK) {
            // The creator commands the new squadron: the pages follow before the settings come back.
            VkPlayerSettings::CurrentSquadronTag = field(in, 1);
            VkPlayerSettings::CurrentSquadronName = field(in, 2);
            VkPlayerSettings::CurrentSquadronRole = "CO";
            refreshSquadPages();
            showMessage("Create Squad", "Your squad " + field(in, 2) + "\nwere created.");
            showSquadPage("manage_squad_page");
            // update() turns this flag into a scores request, and the scores answer then asks for
            // the members under the new squadron name.
            fetchSquadStuff = true;
        }
        // Sent after a failure as well, so the local player settings are read back from the server
        // whatever the outcome.
        account_.sendRequest(Command::PLAYER_SETTINGS_REQ);
    });
    account_.on(Command::SQUAD_INVITE_RES, [this](const net::Incoming& in) {
        if (in.fieldCount() == 2 && field(in, 0) == "FAILED") {
            showMessage("Squad Invite Failed", field(in, 1));
        } else if (in.fieldCount() == 3 && field(in, 0) == net::STATUS_OK) {
            showMessage("Squad Invite", "An invite has been sent to " + nameInput() + ".");
            showSquadPage("manage_squad_page");
        }
        account_.sendRequest(Command::PLAYER_SETTINGS_REQ);
    });
    account_.on(Command::SQUAD_SET_CO_RES, [this](const net::Incoming& in) {
        if (field(in, 0) == net::STATUS_OK) {
            // The player has given up command, so the role is emptied at once. The refresh then
            // disables the name input, and the settings answer brings the role the server holds.
            VkPlayerSettings::CurrentSquadronRole = "";
            refreshSquadPages();
            showMessage("Squad Set CO",
                        "You have set a new CO for the squad. For this to take full effect both "
                        "players need to restart VK3.");
            account_.sendRequest(Command::PLAYER_SETTINGS_REQ);
        } else {
            showMessage("Squad Set CO Failed", field(in, 1));
        }
    });
    // Unlike a new CO, a new XO changes no local role, so neither a refresh nor a settings request
    // follows.
    account_.on(Command::SQUAD_SET_XO_RES, [this](const net::Incoming& in) {
        if (field(in, 0) == net::STATUS_OK)
            showMessage("Squad Set XO",
                        "You have set a new XO for the squad. For this to take full effect both "
                        "players need to restart VK3.");
        else
            showMessage("Squad Set XO Failed", field(in, 1));
    });
    account_.on(Command::SQUAD_REMOVE_PLAYER_RES, [this](const net::Incoming& in) {
        if (field(in, 0) == net::STATUS_OK) {
            // Removing oneself is leaving.
            if (sameName(nameInput(), VkPlayerSettings::PlayerName)) {
                // All three are cleared before the refresh and before askSquadMembers() at the
                // end, which sees the empty name and writes the "not member" text without asking
                // the server.
                VkPlayerSettings::CurrentSquadronTag.clear();
                VkPlayerSettings::CurrentSquadronName.clear();
                VkPlayerSettings::CurrentSquadronRole.clear();
                refreshSquadPages();
            }
            showMessage("Squad Remove Player", "The player was removed.");
            account_.sendRequest(Command::PLAYER_SETTINGS_REQ);
        } else {
            showMessage("Squad Remove Player Failed", field(in, 1));
        }
        // Runs after success and failure alike, so the member list on the information page is
        // fetched again.
        askSquadMembers();
    });
    account_.on(Command::SQUAD_MAIL_LIST_RES, [this](const net::Incoming& in) {
        if (field(in, 0) == net::STATUS_OK)
            showMessage("Squad Request Mail List",
                        "A mail list has been sent to your registered email adress.");
        else
            showMessage("Squad Request Mail List Failed", field(in, 1));
        askSquadMembers();
    });
    account_.on(Command::PLAYER_LEAVE_SQUAD_RES, [this](const net::Incoming& in) {
        if (field(in, 0) == net::STATUS_OK) {
            // The name is copied before it is cleared, because the farewell message still needs
            // it.
            const std::string former = VkPlayerSettings::CurrentSquadronName;
            VkPlayerSettings::CurrentSquadronTag.clear();
            VkPlayerSettings::CurrentSquadronName.clear();
            VkPlayerSettings::CurrentSquadronRole.clear();
            refreshSquadPages();
            showMessage("Leave Squad", "You have left the squad " + former);
            account_.sendRequest(Command::PLAYER_SETTINGS_REQ);
        } else {
            showMessage("Leave Squad Failed", field(in, 1));
        }
        askSquadMembers();
    });
    account_.on(Command::PLAYER_INVITE_RES, [this](const net::Incoming& in) {
        // An answer without OK, or with no squadron after it, leaves the present options as they
        // are. Otherwise the list is replaced, with field 1 as the first option.
        if (in.fieldCount() < 2 || field(in, 0) != net::STATUS_OK || !squadInviteDropdown) return;
        squadInviteDropdown->options.clear();
        for (std::size_t i = 1; i < in.fieldCount(); ++i)
            squadInviteDropdown->options.push_back(field(in, i));
        squadInviteDropdown->setValueWithoutNotify(0);
    });
    account_.on(Command::PLAYER_JOIN_SQUAD_RES, [this](const net::Incoming& in) {
        if (in.fieldCount() < 2) return;
        if (field(in, 0) == "FAILED") {
            showMessage("Join Squad Failed", field(in, 1));
        } else if (field(in, 0) == net::STATUS_OK) {
            // With the options emptied, "join_squad" returns early until another invitation answer
            // fills the list.
            if (squadInviteDropdown) {
                squadInviteDropdown->options.clear();
                squadInviteDropdown->setValueWithoutNotify(0);
            }
            VkPlayerSettings::CurrentSquadronTag = field(in, 1);
            VkPlayerSettings::CurrentSquadronName = field(in, 2);
            // A player who joins starts without a role, so the refresh shows the manage page in
            // its form for ordinary members.
            VkPlayerSettings::CurrentSquadronRole = "";
            refreshSquadPages();
            showMessage("Join Squad", "You have sucessfully joined squad [" +
                                          VkPlayerSettings::CurrentSquadronTag + "] " +
                                          VkPlayerSettings::CurrentSquadronName + ".");
            showSquadPage("manage_squad_page");
            fetchSquadStuff = true;
            account_.sendRequest(Command::PLAYER_SETTINGS_REQ);
        }
    });
    account_.on(Command::SQUAD_SCORES_RES, [this](const net::Incoming& in) {
        // rfind with position 0 can match only at the front, so this is a prefix test that does
        // not search the whole payload.
        if (in.payload().rfind("OK;;", 0) != 0) return;
        topScoringSquadText = topSquadsText(in.payload());
        if (!VkPlayerSettings::CurrentSquadronName.empty())
            askSquadMembers();
        else
            squadMembersText = "\nYou are not member of a squad.\n";
    });
    account_.on(Command::SQUAD_MEMBERS_RES, [this](const net::Incoming& in) {
        // A list that arrives after the player has left is dropped; otherwise it would replace the
        // "not member" text.
        if (in.payload().rfind("OK;;", 0) != 0 || VkPlayerSettings::CurrentSquadronName.empty()) return;
        squadMembersText = "\n\nYou are member of:\n" + withoutEveryOk(in.payload());
    });
}

void VkSettingsSceneController::start() {
    engine::debugLog("Start SettingsScene");
    account_.start();
    if (playerButton) playerButton->gameObject().setActive(true);
    fetchInvites = true;
    if (chatAllPanel) chatAllPanel->color = vkchat::stored(vkchat::ALL_KEY, vkchat::ALL_DEFAULT);
    if (chatTeamPanel) chatTeamPanel->color = vkchat::stored(vkchat::TEAM_KEY, vkchat::TEAM_DEFAULT);
    if (chatSquadPanel) chatSquadPanel->color = vkchat::stored(vkchat::SQUAD_KEY, vkchat::SQUAD_DEFAULT);
    // Sliders that are not set are skipped. The direct call after the loop gives the picker its
    // first colour, before any slider has moved.
    for (engine::UiSlider* s : {redSlider, greenSlider, blueSlider})
        if (s) s->onValueChanged.addListener([this](float) { OnColorSliderChanged(); });
    OnColorSliderChanged();
    if (squadInviteDropdown) {
        squadInviteDropdown->options.clear();
        squadInviteDropdown->setValueWithoutNotify(0);
    }
    // refreshSquadPages() compares squadMembersText with this exact literal, so the spelling must
    // stay the same in both places.
    topScoringSquadText = "pending...";
    squadMembersText = "pending...";
    // Only a mark: update() sends the request once the account link is authenticated.
    fetchSquadStuff = true;
    refreshSquadPages();
    showPage("player");
}

// Rebuilds the texts from the present prices, squadron and role and asks the server for nothing,
// so it has to be called after each change to one of them.
void VkSettingsSceneController::refreshSquadPages() {
    if (createSquadPageText)
        createSquadPageText->setText(
            "Create new Squad.\nThe cost to create a new squadron is " + cost("CreateSquadFunds") +
            " funds " + cost("CreateSquadGold") + " gold " + "and you need a rank of " +
            cost("CreateSquadRank") + " or more. You will automatically " +
            "assigned as squadron leader and be assigned to this squadron. Manage your squadron at the "
            "<Squad><Manage>  page.");
    const bool officer = isOfficer();
    if (manageSquadPageText)
        manageSquadPageText->setText(
            officer ? "Manage Squad.\nCost to invite a new member:\n" + cost("InviteSquadGold") + " gold."
                    : "Manage Squad.\nOnly the CO (Commanding Officer) or the XO (Next "
                      "in command) may invite new players.");
    if (inputFieldManageSquad) inputFieldManageSquad->interactable = officer;
    if (joinSquadPageText)
        joinSquadPageText->setText(
            "Join Squad.\nSelect a squad in the drop down list. Then use the join button. This will make you "
            "a "
            "meber of the selected squad and ev. old squad membership will be removed.\n" +
            std::string("Joining a squad cost ") + cost("JoinSquadGold") + " gold.");
    // While the text is still "pending..." it is left alone, so the page does not claim that there
    // is no squadron before the server has answered.
    if (VkPlayerSettings::CurrentSquadronName.empty() && squadMembersText != "pending...")
        squadMembersText = "\nYou are not member of a squad.\n";
}

void VkSettingsSceneController::showPage(const std::string& page) {
    page_ = page;
    const std::pair<const char*, engine::GameObject*> pages[] = {
        {"player", playerObject},      {"squad", squadObject}, {"controls", controlsObject},
        {"graphics", graphicsObject},  {"sound", soundObject}, {"misc", scoresObject},
        {"developer", developerObject}};
    // Exactly the object whose name matches is active, and a name outside the table would hide
    // them all.
    for (const auto& [name, object] : pages)
        if (object) object->setActive(page == name);
    for (const auto& [name, picture] : pageButtons)
        if (picture) picture->color = name == page ? shownPageButtonColor : pageButtonColor;
    // squadPage_ outlives a change of page, so returning to the squad page reopens the sub-page
    // last shown.
    if (page == "squad") showSquadPage(squadPage_);
}

void VkSettingsSceneController::showSquadPage(const std::string& page) {
    // showPage() passes squadPage_ itself, so this can be a self-assignment, which std::string
    // allows.
    squadPage_ = page;
    const std::pair<const char*, engine::GameObject*> pages[] = {{"info_squad_page", infoSquadPage},
                                                                 {"create_squad_page", createSquadPage},
                                                                 {"join_squad_page", joinSquadPage},
                                                                 {"manage_squad_page", manageSquadPage}};
    for (const auto& [name, object] : pages)
        if (object) object->setActive(page == name);
}

// Repaints the texts from shared state on each call, so a branch of OnMessage only has to change a
// value and the label follows. The account link is updated after the painting, so what it changes
// appears with the next call.
void VkSettingsSceneController::update() {
    using P = VkPlayerSettings;
    if (toggleUppgradesText)
        toggleUppgradesText->setText(P::useUppgrades ? "Stop using upgrades" : "Use upgrades");
    if (infoSquadPageText) infoSquadPageText->setText(topScoringSquadText + squadMembersText);
    // The list is logged only when it differs from the last one logged, not on each update. Line
    // breaks become spaces and the text is cut at 200 characters to keep it on one log line.
    if (squadMembersText != loggedMembers_) {
        loggedMembers_ = squadMembersText;
        std::string line = squadMembersText;
        std::replace(line.begin(), line.end(), '\n', ' ');
        engine::debugLog("SettingsScene squad members:" + line.substr(0, 200));
    }
    if (playerEmailNotificationButtonText)
        playerEmailNotificationButtonText->setText("EMAIL " + P::EmailNotification);
    if (controlModeText)
        controlModeText->setText(
            std::string("Controls: ") + (P::currentControlMode == P::CONTROL_MODE_PAD ? "stick" : "tilt") +
            "   Layout: " + (P::currentGuiMode == P::GUI_MODE_STD ? "standard" : "advanced"));
    if (graphicsText)
        graphicsText->setText(std::string("Frame rate shown: ") + (VkSessionState::showFps ? "yes" : "no") +
                              "\nLog lines in flight: " + std::to_string(VkSessionState::logRows));
    if (playerFlightLog) {
        const std::string& log = VkSessionState::playerFlightLog;
        // An empty log, or one that still holds the name of the request, counts as not yet
        // received.
        if (!log.empty() && log != net::name(Command::PLAYER_LOG_REQ)) {
            std::string text = "Flight log:\nName  " + P::PlayerName + "\nTeam  " + P::CurrentTeam +
                               "\nSquad " + P::CurrentSquadronName;
            if (isOfficer()) text += " Role " + P::CurrentSquadronRole;
            playerFlightLog->setText(text + "\n\n" + log);
        } else {
            playerFlightLog->setText("Fetching flight log...");
        }
    }
    if (statusText) statusText->setText(account_.statusLine());

    // The state is read before and after account_.update(), so the game settings are requested
    // only when that call completes the login, not on each later update.
    const bool wasAuthenticated = account_.authenticated();
    account_.update();
    if (!account_.authenticated()) return;
    // The page texts price from a table read on this visit.
    if (!wasAuthenticated) account_.sendRequest(Command::GAME_SETTINGS_REQ);
    // At most one of the two marked requests goes out per update, invitations first. A mark set
    // while offline stays set, because the method returns above until the link is authenticated.
    if (fetchInvites) {
        fetchInvites = false;
        account_.sendRequest(Command::PLAYER_INVITE_REQ);
    } else if (fetchSquadStuff) {
        fetchSquadStuff = false;
        account_.sendRequest(Command::SQUAD_SCORES_REQ);
    }
}

void VkSettingsSceneController::lateUpdate() {
    account_.lateUpdate();
}

// Reads the field at the moment of the call. A missing field gives the empty string, which the
// callers in OnMessage treat as no name typed.
std::string VkSettingsSceneController::nameInput() const {
    return inputFieldManageSquad ? vkTrim(inputFieldManageSquad->text()) : std::string();
}

void VkSettingsSceneController::askSquadMembers() {
    // Without a squadron the answer is known, so the text is written here and no request is sent.
    if (VkPlayerSettings::CurrentSquadronName.empty()) {
        squadMembersText = "\nYou are not member of a squad.\n";
        return;
    }
    // Offline the old text simply stays.
    if (account_.authenticated())
        account_.sendRequest(Command::SQUAD_MEMBERS_REQ, {VkPlayerSettings::CurrentSquadronName});
}

// Dispatches on the button's message; an unknown one is only logged. Squadron requests are sent
// only while authenticated, whereas page changes and local settings work offline too.
void VkSettingsSceneController::OnMessage(const std::string& msg) {
    engine::debugLog("OnMessage " + msg);
    const bool online = account_.authenticated();
    if (msg == "back") {
        // loading_ is not reset, so a second press during the asynchronous load does not start
        // another one.
        if (loading_) return;
        loading_ = true;
        engine::SceneManager::loadSceneAsync("HangarScene");
    } else if (msg == "player" || msg == "squad" || msg == "controls" || msg == "graphics" ||
               msg == "sound" || msg == "misc" || msg == "developer") {
        showPage(msg);
    } else if (msg == "info_squad_page" || msg == "create_squad_page" || msg == "join_squad_page" ||
               msg == "manage_squad_page") {
        // Sub-page messages count only while the squad page is shown; squadPage_ stays unchanged
        // otherwise.
        if (page_ == "squad") showSquadPage(msg);
    } else if (msg == "email_notification") {
        // Any value other than "ON", an empty one included, turns to "ON".
        VkPlayerSettings::EmailNotification = VkPlayerSettings::EmailNotification == "ON" ? "OFF" : "ON";
        VkPlayerSettings::storePlayerMiscSettings([this](const std::string& m) { account_.send(m); });
    } else if (msg == "set_chat_all_color") {
        setChatColor(vkchat::ALL_KEY, chatAllPanel);
    } else if (msg == "set_chat_team_color") {
        setChatColor(vkchat::TEAM_KEY, chatTeamPanel);
    } else if (msg == "set_chat_squad_color") {
        setChatColor(vkchat::SQUAD_KEY, chatSquadPanel);
    } else if (msg == "create_squad") {
        if (!online) return;
        const std::string tag =
            VkUtil::sql_clean(inputFieldCreateSquadTag ? inputFieldCreateSquadTag->text() : "");
        const std::string name =
            VkUtil::sql_clean(inputFieldCreateSquadName ? inputFieldCreateSquadName->text() : "");
        // The cleaned texts go back into the fields before the checks, so the player sees exactly
        // what is judged and sent.
        if (inputFieldCreateSquadTag) inputFieldCreateSquadTag->setText(tag);
        if (inputFieldCreateSquadName) inputFieldCreateSquadName->setText(name);
        if (tag.empty() || name.empty())
            return showMessage("Create Squad Error", "Tag or name cannot by empty.");
        // The tag is checked first, and a problem there hides one in the name. A tag of seven
        // characters gives "The tag: It may have at most 6 characters."
        const std::string problem =
            !inputProblem(tag, MAX_SQUAD_TAG).empty()     ? "The tag: " + inputProblem(tag, MAX_SQUAD_TAG)
            : !inputProblem(name, MAX_SQUAD_NAME).empty() ? "The name: " + inputProblem(name, MAX_SQUAD_NAME)
                                                          : "";
        if (!problem.empty()) return showMessage("Create Squad Error", problem);
        account_.sendRequest(Command::CREATE_SQUAD_REQ, {tag, name});
    } else if (msg == "squad_invite" || msg == "squad_set_co" || msg == "squad_set_xo") {
        const std::string title = msg == "squad_invite" ? "Squad Invite Error" : "Squad Set XO Error";
        const std::string name = nameInput();
        if (name.empty()) return showMessage(title, "Input playername.");
        if (const std::string p = inputProblem(name, MAX_PLAYER_NAME); !p.empty())
            return showMessage(title, "The player name: " + p);
        // The login is tested after the input, so a player who is offline still learns about a
        // missing or unusable name.
        if (!online) return;
        account_.sendRequest(msg == "squad_invite"   ? Command::SQUAD_INVITE_REQ
                             : msg == "squad_set_co" ? Command::SQUAD_SET_CO_REQ
                                                     : Command::SQUAD_SET_XO_REQ,
                             {name});
    } else if (msg == "squad_remove_player") {
        const std::string name = nameInput();
        if (name.empty()) return showMessage("Squad Remove Player Error", "Input playername.");
        if (const std::string p = inputProblem(name, MAX_PLAYER_NAME); !p.empty())
            return showMessage("Squad Remove Player Error", "The player name: " + p);
        // Nothing is sent yet: the request waits for YES, which runs OnModalRemoveFromSquad().
        // Without a dialog controller there is no way to confirm, so nothing happens.
        if (vkDialogController)
            vkDialogController->Show(
                "Squad Remove Player",
                "As CO or XO you are allowed to remove other squad members otherwise you can remove yourself "
                "from "
                "the squad.  Do you want to remove player " +
                    name,
                "YES", [this] { OnModalRemoveFromSquad(); }, "NO", [this] { OnModalClosed(); }, guiObjects);
    } else if (msg == "squad_mail_list") {
        if (vkDialogController)
            vkDialogController->Show(
                "Squad Mail List",
                "As CO or XO you are allowed get a mail list of your squadron.  The list will be mailed to "
                "you by "
                "the system to the email adress provided at registering.",
                "YES", [this] { OnModalRequestMailList(); }, "NO", [this] { OnModalClosed(); }, guiObjects);
    } else if (msg == "squad_leave") {
        if (online) account_.sendRequest(Command::PLAYER_LEAVE_SQUAD_REQ);
    } else if (msg == "squad_details") {
        if (online) account_.sendRequest(Command::SQUAD_DETAILS_REQ);
    } else if (msg == "join_squad") {
        // The request names the selected option, so it needs a dropdown with at least one entry.
        if (!online || !squadInviteDropdown || squadInviteDropdown->options.empty()) return;
        account_.sendRequest(Command::PLAYER_JOIN_SQUAD_REQ, {squadInviteDropdown->valueText()});
    } else if (msg == "clear_version_history") {
        engine::Prefs::setString("LastVersionInfo", "");
        engine::Prefs::save();
    } else if (msg == "clear_texture_caches") {
        // Downloads are held in two places, and both are emptied so that neither can supply an old
        // texture.
        engine::BundleCache::clear();
        VkAssetBundleDownloader::clearCache();
        showMessage("Texture Caches",
                    "The downloaded terrain textures were removed. The next start of the game "
                    "downloads them again.");
    } else if (msg == "toggle_upgrades") {
        // Changes the value in memory only; no store function is called here, unlike for the
        // control and GUI modes.
        VkPlayerSettings::useUppgrades = !VkPlayerSettings::useUppgrades;
    } else if (msg == "control_mode") {
        VkPlayerSettings::currentControlMode =
            VkPlayerSettings::currentControlMode == VkPlayerSettings::CONTROL_MODE_PAD
                ? VkPlayerSettings::CONTROL_MODE_TILT
                : VkPlayerSettings::CONTROL_MODE_PAD;
        // The store function gets a callback that sends its message through this scene's account
        // link.
        VkPlayerSettings::storeControlModeSetting([this](const std::string& m) { account_.send(m); });
    } else if (msg == "gui_mode") {
        VkPlayerSettings::currentGuiMode = VkPlayerSettings::currentGuiMode == VkPlayerSettings::GUI_MODE_STD
                                               ? VkPlayerSettings::GUI_MODE_ADV
                                               : VkPlayerSettings::GUI_MODE_STD;
        VkPlayerSettings::storeGuiModeSetting([this](const std::string& m) { account_.send(m); });
    } else if (msg == "toggle_fps") {
        VkSessionState::showFps = !VkSessionState::showFps;
    } else if (msg == "log_rows") {
        // Steps through 1 to 6 and wraps: 3 % 6 + 1 is 4, and 6 % 6 + 1 is 1.
        VkSessionState::logRows = VkSessionState::logRows % 6 + 1;
    } else if (msg == "discord_web") {
        openWeb(DISCORD_URL);
    } else if (msg == "scores_web") {
        openWeb(VkServerAddress::webUrl("/scores"));
    } else if (msg == "squad_web") {
        openWeb(VkServerAddress::webUrl("/squad"));
    } else if (msg == "win_zip") {
        openWeb(WIN_ZIP_URL);
    }
}

void VkSettingsSceneController::openWeb(const std::string& url) {
    std::string error;
    // A page that cannot be opened leaves only a log line with the reason; the player gets no
    // dialog.
    if (!engine::Browser::openUrl(url, &error)) engine::debugLog("page not opened: " + url + " " + error);
}

void VkSettingsSceneController::setChatColor(const char* key, engine::UiImage* panel) {
    if (!key || !colorPickerPanel) return;
    const std::string html = vkchat::toHtml(colorPickerPanel->color);
    engine::Prefs::setString(key, html);
    engine::Prefs::save();
    // The panel takes its colour from the stored text, not from the picker, so it shows the
    // rounded value that will be read back: 0.5 becomes "80", about 0.502. The dereference holds
    // because toHtml() writes the form fromHtml() accepts.
    if (panel) panel->color = *vkchat::fromHtml(html);
}

void VkSettingsSceneController::OnColorSliderChanged() {
    if (!colorPickerPanel) return;
    // A slider that is not set counts as 0, and alpha stays 1 because the stored text has no place
    // for it.
    colorPickerPanel->color =
        engine::Vec4(redSlider ? redSlider->value() : 0.0f, greenSlider ? greenSlider->value() : 0.0f,
                     blueSlider ? blueSlider->value() : 0.0f, 1.0f);
}

// Shared end of the dialogs opened here: it hides the dialog and makes guiObjects active again, so
// the other modal methods call it first.
void VkSettingsSceneController::OnModalClosed() {
    if (vkDialogController) vkDialogController->Hide();
    if (guiObjects) guiObjects->setActive(true);
}

void VkSettingsSceneController::OnModalRemoveFromSquad() {
    OnModalClosed();
    // The login is tested again because it can be lost while the dialog is open. The name is read
    // again from the input field, not from the question shown.
    if (account_.authenticated()) account_.sendRequest(Command::SQUAD_REMOVE_PLAYER_REQ, {nameInput()});
}

void VkSettingsSceneController::OnModalRequestMailList() {
    OnModalClosed();
    if (account_.authenticated()) account_.sendRequest(Command::SQUAD_MAIL_LIST_REQ);
}

void VkSettingsSceneController::showMessage(const std::string& title, const std::string& text) {
    // Without a dialog controller the message goes to the log, so callers need no check of their
    // own.
    if (!vkDialogController) {
        engine::debugLog(title + ": " + text);
        return;
    }
    vkDialogController->Show(
        title, text, "OK", [this] { OnModalClosed(); }, guiObjects);
}

void VkSettingsSceneController::onDestroy() {
    engine::debugLog("SettingsScene destroyed");
    account_.handOver();
}
