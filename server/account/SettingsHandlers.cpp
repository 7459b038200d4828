// Player settings (read and update, one value per message) and the game-settings table.

#include "net/Grammar.hpp"
#include "server/account/AccountService.hpp"
#include "server/account/AircraftCatalog.hpp"
#include "server/account/HandlerSupport.hpp"
#include "server/account/SettingsText.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

namespace {

using net::Command;

// These three fields are resolved by name at compile time, so the update handler reads them
// without searching the message layout on each request.
constexpr net::Field kSection = net::toServer(Command::PLAYER_SETTINGS_UPDATE_REQ, "section");
constexpr net::Field kKey = net::toServer(Command::PLAYER_SETTINGS_UPDATE_REQ, "key");
constexpr net::Field kValue = net::toServer(Command::PLAYER_SETTINGS_UPDATE_REQ, "value");

// Matching is exact and case-sensitive. An empty result is not yet a refusal: the caller goes on
// to try the other keys of the Player section.
std::optional<InventoryField> inventoryKey(const std::string& key) {
    if (key == "Funds") return InventoryField::Funds;
    if (key == "Gold") return InventoryField::Gold;
    if (key == "Fuel") return InventoryField::Fuel;
    if (key == "Rank") return InventoryField::Rank;
    return std::nullopt;
}

std::int64_t inventoryValue(const Account& a, InventoryField f) {
    return inventoryOf(a, f);
}

// The account that authentication yields is the one the payload is built from; without one, the
// refusal goes out under the same response command.
void onSettings(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::PLAYER_SETTINGS_RES);
    AccountService::reply(r.conn, Command::PLAYER_SETTINGS_RES, settingsPayload(s, *a));
}

// Checks the session first, then the shape of the message, and leaves the decision itself to
// applySettingsUpdate. Success is answered with the bare status; the reason text of a decision
// reaches the client only when it is a refusal.
void onSettingsUpdate(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::PLAYER_SETTINGS_UPDATE_RES);
    if (!r.in.exact()) {
        AccountService::reply(r.conn, Command::PLAYER_SETTINGS_UPDATE_RES, failed(err::MALFORMED_REQUEST));
        return;
    }
    auto d = s.applySettingsUpdate(*a, std::string(r.in.textOr(kSection)), std::string(r.in.textOr(kKey)),
                                   std::string(r.in.textOr(kValue)));
    AccountService::reply(r.conn, Command::PLAYER_SETTINGS_UPDATE_RES,
                          d.accepted ? std::string(net::STATUS_OK) : failed(d.reason));
}

// The table comes from the configuration, so it is the same for every player; authentication only
// decides whether it is sent. An empty table still yields the status and its field separator.
void onGameSettings(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::GAME_SETTINGS_RES);
    std::string out(net::STATUS_OK);
    out += net::SEP_FIELD;
    bool first = true;
    for (const GameSetting& g : s.config().gameSettings) {
        // Written before each row except the first, so the text has no trailing line separator.
        if (!first) out += net::SEP_LINE;
        first = false;
        out += g.section;
        out += net::SEP_COLUMN;
        out += g.key;
        out += net::SEP_COLUMN;
        out += g.value;
    }
    AccountService::reply(r.conn, Command::GAME_SETTINGS_RES, out);
}

} // namespace

// Tries the current aircraft first, then the Player section, then the stored preferences. The
// Player block returns on every path, so a Player key can't end up among the generic settings.
// Where this method changes a field of the account itself, the store is written first, so a failed
// write leaves the account object as it was.
Economy::Decision AccountService::applySettingsUpdate(Account& a, const std::string& section,
                                                      const std::string& key, const std::string& rawValue) {
    std::string value(trim(rawValue));
    UnixSeconds t = now();
    // Shared exit for refusals: it logs section and key through loggable() because they are client
    // text, and returns the same reason to the caller. The refused value is left out of the log
    // line.
    auto refuse = [&](std::string reason) {
        log()->warn("settings: refused {};;{} for '{}' (id {}): {}", loggable(section), loggable(key), a.name,
                    a.id, reason);
        return Economy::Decision{false, std::move(reason)};
    };
    // Only a tag among the player's own aircraft is accepted. Any other key of the Current section
    // falls through to the last line and is refused as not a client value.
    if (section == "Current" && key == "Aircraft") {
        for (const OwnedAircraft& ac : store_.aircraft(a.id))
            if (ac.tag == value) {
                if (!store_.setCurrentAircraft(a.id, value)) return refuse("store failed");
                a.currentAircraft = value;
                return {true, "current aircraft"};
            }
        return refuse("aircraft not owned");
    }
    if (section == "Player") {
        // Funds, Gold, Fuel and Rank arrive as the new total and not as a difference, so the
        // economy has to judge whether the step from the old value is acceptable.
        if (auto f = inventoryKey(key)) {
            auto v = parseInteger(value);
            if (!v) return refuse("not an integer");
            // Read ahead of the update so that the log lines can show the old value beside the
            // requested one.
            std::int64_t before = inventoryValue(a, *f);
            auto d = economy_.absoluteUpdate(a, *f, *v, t);
            // Refusals are logged here and not through refuse(), because the line needs both
            // amounts. An accepted value equal to the old one leaves no log entry.
            if (!d.accepted)
                log()->warn("economy: refused {} {} -> {} for '{}' (id {}): {}", key, before, *v, a.name,
                            a.id, d.reason);
            else if (before != *v)
                log()->info("economy: {} {} -> {} for '{}' (id {}): {}", key, before, *v, a.name, a.id,
                            d.reason);
            return d;
        }
        if (key == "EmailNotification") {
            // The comparison is case-sensitive, and the squad mail code tests for exactly "ON", so
            // a value such as "on" must not be stored.
            if (value != "ON" && value != "OFF") return refuse("must be ON or OFF");
            if (!store_.setPlayerText(a.id, key, value)) return refuse("store failed");
            a.emailNotification = value;
            return {true, "preference"};
        }
        // Progress values are judged by the economy too, but a refusal goes through refuse() so
        // that it is logged with the section and key.
        if (key == "FlightSchool" || key == "Challanges") {
            auto d = economy_.progressUpdate(a, key, value, t);
            if (!d.accepted) return refuse(d.reason);
            return d;
        }
        // SquadTag, SquadName and SquadRole end here: they are sent to the client in the settings
        // text, but can't be set by it.
        return refuse("not a client value");
    }
    // The normalised text is what gets stored, not the client's spelling: a camera scale of "0,5"
    // is kept as "0.50".
    if (auto norm = normalisePreference(section, key, value)) {
        if (!store_.putSetting(a.id, {section, key, *norm})) return refuse("store failed");
        return {true, "preference"};
    }
    // Normalising fails both for an unknown key and for a bad value; asking isPreference again
    // tells the two apart in the reason.
    return refuse(isPreference(section, key) ? "value out of range" : "not a client value");
}

// The handlers capture the service by reference, so it must outlive the dispatcher's use of them.
void registerSettingsHandlers(AccountService& s, AccountDispatcher& d) {
    d.on(Command::PLAYER_SETTINGS_REQ, [&s](AccountRequest& r) { onSettings(s, r); });
    d.on(Command::PLAYER_SETTINGS_UPDATE_REQ, [&s](AccountRequest& r) { onSettingsUpdate(s, r); });
    d.on(Command::GAME_SETTINGS_REQ, [&s](AccountRequest& r) { onGameSettings(s, r); });
}

} // namespace server
