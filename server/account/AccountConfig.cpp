/*
 * Produces the account server's settings by laying a JSON text over values the caller already
 * holds. defaultAccountConfig() supplies the base, loadAccountConfig() reads a file and hands its
 * text to parseAccountConfig(), and that overwrites only what the text names before checking the
 * result. Problems inside the parser are thrown and turned into a false return with a message in
 * one place. The game settings stay a list of section, key and text value, searched by the lookup
 * methods.
 */
#include "server/account/AccountConfig.hpp"

#include "server/account/Validation.hpp"

#include "net/Grammar.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <sodium.h>

namespace server {

namespace {

// Values are texts even where they are numbers; gameSettingInt() converts on request. Each config
// gets its own copy of the table, so overrides from a file never change these defaults.
const GameSetting kDefaultGameSettings[] = {
    {"Cost", "Aircraft1Funds", "2000"},   {"Cost", "Aircraft1Gold", "10"},
    {"Cost", "Aircraft2Funds", "1000"},   {"Cost", "Aircraft2Gold", "5"},
    {"Cost", "Aircraft3Funds", "4000"},   {"Cost", "Aircraft3Gold", "20"},
    {"Cost", "Engine2Funds", "500"},      {"Cost", "Engine2Gold", "2"},
    {"Cost", "Engine3Funds", "1000"},     {"Cost", "Engine3Gold", "5"},
    {"Cost", "Fuel2Funds", "300"},        {"Cost", "Fuel2Gold", "1"},
    {"Cost", "Fuel3Funds", "600"},        {"Cost", "Fuel3Gold", "3"},
    {"Cost", "Ammo2Funds", "400"},        {"Cost", "Ammo2Gold", "2"},
    {"Cost", "Ammo3Funds", "800"},        {"Cost", "Ammo3Gold", "4"},
    {"Cost", "CreateSquadFunds", "2000"}, {"Cost", "CreateSquadGold", "10"},
    {"Cost", "CreateSquadRank", "3"},     {"Cost", "InviteSquadGold", "1"},
    {"Cost", "JoinSquadGold", "1"},       {"Upgrade", "Engine2", "10"},
    {"Upgrade", "Engine3", "10"},         {"Upgrade", "Fuel2", "25"},
    {"Upgrade", "Fuel3", "25"},           {"Upgrade", "Ammo2", "25"},
    {"Upgrade", "Ammo3", "25"},           {"Upgrade", "Firerate2", "10"},
    {"Upgrade", "Firerate3", "10"},
};

using nlohmann::json;

// A missing key leaves the field as it was, which is how defaults survive. A key of the wrong
// kind, such as a text for a number, makes get() throw, and parseAccountConfig() reports it. Lists
// are replaced whole, not merged.
template <class T> void take(const json& j, const char* key, T& out) {
    if (j.contains(key)) out = j.at(key).get<T>();
}

std::string asText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number()) {
        char buf[64];
        // Writes the shortest text that reads back as the same number, without regard to the
        // locale. That takes at most 24 characters for a double, so the buffer cannot run out and
        // the error code needs no check.
        auto r = std::to_chars(buf, buf + sizeof buf, v.get<double>());
        return std::string(buf, r.ptr);
    }
    throw std::runtime_error("game-settings values must be numbers or texts");
}

// These characters and sequences act as separators, so a text holding one would be taken apart
// where the settings are read back. A single semicolon or colon is fine: "a;b" passes and "a;;b"
// does not.
bool safeTableText(const std::string& s) {
    return s.find('\t') == std::string::npos && s.find('\n') == std::string::npos &&
           s.find(net::SEP_FIELD) == std::string::npos && s.find(net::SEP_COMMAND) == std::string::npos;
}

} // namespace

// Sets just the parts that come from the table above and from libsodium; the other fields keep the
// values the struct itself gives them.
AccountConfig defaultAccountConfig() {
    AccountConfig c;
    c.gameSettings.assign(std::begin(kDefaultGameSettings), std::end(kDefaultGameSettings));
    c.passwordHash = {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
    return c;
}

// Section and key must match exactly, including case. The first matching line wins, and nullopt
// means there is none.
std::optional<std::string> AccountConfig::gameSetting(const std::string& section,
                                                      const std::string& key) const {
    for (const GameSetting& g : gameSettings)
        if (g.section == section && g.key == key) return g.value;
    return std::nullopt;
}

// Converts at each call, so the default "2000" comes back as 2000. An absent setting gives
// nullopt, and callers have to handle it.
std::optional<std::int64_t> AccountConfig::gameSettingInt(const std::string& section,
                                                          const std::string& key) const {
    auto v = gameSetting(section, key);
    if (!v) return std::nullopt;
    return parseInteger(*v);
}

// Case does not matter, so an entry "Anna" also covers a player called "anna". With an empty list
// nobody is an administrator.
bool AccountConfig::isAdmin(const std::string& name) const {
    for (const std::string& a : admins)
        if (equalsIgnoreCase(a, name)) return true;
    return false;
}

// Writes straight into the caller's config as it goes, so after a false return some fields may
// already hold new values and the config should not be used. Keys it does not know are ignored.
bool parseAccountConfig(const std::string& text, AccountConfig& c, std::string& error) {
    try {
        json j = json::parse(text);
        if (!j.is_object()) throw std::runtime_error("the config must be a JSON object");
        take(j, "version", c.version);
        take(j, "versionInfo", c.versionInfo);
        if (j.contains("gameSettings")) {
            // Sections and keys given here replace the default value or add a line.
            for (auto& [section, keys] : j.at("gameSettings").items()) {
                for (auto& [key, value] : keys.items()) {
                    std::string v = asText(value);
                    // All three texts come from the file, names as well as value, so each is
                    // checked before any of them enters the list.
                    if (!safeTableText(section) || !safeTableText(key) || !safeTableText(v))
                        throw std::runtime_error(
                            "game-settings texts may not hold tabs, line ends, ';;' or '::'");
                    bool replaced = false;
                    // A match is changed in place and keeps its position: {"Cost": {"Fuel2Funds":
                    // 350}} turns that line's "300" into "350". The loop goes on after a match, so
                    // repeated lines would all get the new value.
                    for (GameSetting& g : c.gameSettings)
                        if (g.section == section && g.key == key) g.value = v, replaced = true;
                    // A pair that matched nothing goes to the end of the list, after the defaults.
                    if (!replaced) c.gameSettings.push_back({section, key, v});
                }
            }
        }
        if (j.contains("initialInventory")) {
            const json& inv = j.at("initialInventory");
            take(inv, "funds", c.initialFunds);
            take(inv, "gold", c.initialGold);
            take(inv, "fuel", c.initialFuel);
            take(inv, "aircraft", c.initialAircraft);
            take(inv, "currentAircraft", c.initialCurrentAircraft);
        }
        take(j, "admins", c.admins);
        take(j, "tokenLifetimeMinutes", c.tokenLifetimeMinutes);
        take(j, "tokensPerAccount", c.tokensPerAccount);
        take(j, "resetCodeLifetimeMinutes", c.resetCodeLifetimeMinutes);
        take(j, "resetCodeMaxAttempts", c.resetCodeMaxAttempts);
        take(j, "resetRequestIntervalSeconds", c.resetRequestIntervalSeconds);
        if (j.contains("passwordHash")) {
            const json& p = j.at("passwordHash");
            // A passwordHash object without a preset reads as the empty text and selects
            // interactive, replacing whatever limits the config held before.
            std::string preset = p.value("preset", "");
            if (preset == "minimum")
                c.passwordHash = {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
            else if (preset == "moderate")
                c.passwordHash = {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
            else if (preset == "interactive" || preset.empty())
                c.passwordHash = {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
            else
                throw std::runtime_error("passwordHash.preset must be interactive, moderate or minimum");
            // Read after the preset so that single limits can override it: "moderate" with its own
            // memLimit keeps moderate's opsLimit.
            take(p, "opsLimit", c.passwordHash.opsLimit);
            take(p, "memLimit", c.passwordHash.memLimit);
            // Tested on the final pair, whether preset or given. libsodium refuses to hash below
            // these limits, so a bad value stops the load here instead of failing the first
            // password.
            if (c.passwordHash.opsLimit < crypto_pwhash_OPSLIMIT_MIN ||
                c.passwordHash.memLimit < crypto_pwhash_MEMLIMIT_MIN)
                throw std::runtime_error("passwordHash limits are below libsodium's minimum");
        }
        take(j, "hashThreads", c.hashThreads);
        take(j, "socketThreads", c.socketThreads);
        take(j, "mailCommand", c.mailCommand);
        take(j, "mailFrom", c.mailFrom);
        take(j, "rankScores", c.rankScores);
        // An empty JSON list converts without error, so it has to be refused separately.
        if (c.rankScores.empty()) throw std::runtime_error("rankScores may not be empty");
        take(j, "messagesPerSecond", c.messagesPerSecond);
        take(j, "messageBurst", c.messageBurst);
        take(j, "maxSendQueueBytes", c.maxSendQueueBytes);
        take(j, "unauthenticatedTimeoutSeconds", c.unauthenticatedTimeoutSeconds);
        take(j, "idleTimeoutSeconds", c.idleTimeoutSeconds);
        take(j, "maxConnections", c.maxConnections);
        take(j, "firstFrameTimeoutSeconds", c.firstFrameTimeoutSeconds);
        take(j, "maxConnectionsPerAddress", c.maxConnectionsPerAddress);
        take(j, "maxUnauthenticatedPerAddress", c.maxUnauthenticatedPerAddress);
        take(j, "maxBufferedBytesPerAddress", c.maxBufferedBytesPerAddress);
        take(j, "maxBufferedBytes", c.maxBufferedBytes);
        take(j, "squadMailIntervalSeconds", c.squadMailIntervalSeconds);
        take(j, "durability", c.durability);
        // The spelling must be exact. ServerApp::openSqlite() compares with "full" and takes
        // anything else as the weaker mode, so a typing error such as "Full" would otherwise lower
        // the durability silently.
        if (c.durability != "full" && c.durability != "normal")
            throw std::runtime_error("durability must be full or normal");
        take(j, "chatPerSecond", c.chatPerSecond);
        take(j, "chatBurst", c.chatBurst);
        take(j, "loginFailuresPerAddress", c.loginFailuresPerAddress);
        take(j, "loginFailuresPerAccount", c.loginFailuresPerAccount);
        take(j, "loginThrottleSeconds", c.loginThrottleSeconds);
        take(j, "rewardCreditSeconds", c.rewardCreditSeconds);
        take(j, "fuelRefundSeconds", c.fuelRefundSeconds);
        take(j, "practiceKillsPerMinute", c.practiceKillsPerMinute);
        take(j, "maxFlightMinutes", c.maxFlightMinutes);
        take(j, "challengeRepeatMinutes", c.challengeRepeatMinutes);
        take(j, "race1MinimumSeconds", c.race1MinimumSeconds);
        take(j, "challenge1MinimumSeconds", c.challenge1MinimumSeconds);
        take(j, "raceReportGraceSeconds", c.raceReportGraceSeconds);
        take(j, "adFuelPerHour", c.adFuelPerHour);
        take(j, "adFuelValues", c.adFuelValues);
        // ServerApp copies this and the next two values into the arena rules when it is
        // constructed, so they must be loaded before that.
        take(j, "arenaRepairSeconds", c.arenaRepairSeconds);
        take(j, "arenaUpdatesPerSecond", c.arenaUpdatesPerSecond);
        take(j, "arenaLandingRadius", c.arenaLandingRadius);
        take(j, "gameTimeIntervalSeconds", c.gameTimeIntervalSeconds);
        take(j, "arenaInfoIntervalSeconds", c.arenaInfoIntervalSeconds);
        take(j, "gameTimeSpeed", c.gameTimeSpeed);
        take(j, "gameTimeOffsetMinutes", c.gameTimeOffsetMinutes);
        auto holdsSeparator = [](const std::string& t) {
            return t.find(net::SEP_FIELD) != std::string::npos ||
                   t.find(net::SEP_COMMAND) != std::string::npos;
        };
        // Looks at the final values, whether they came from this text or were already in the
        // config. Tabs and line ends are allowed here, unlike in the game settings.
        if (holdsSeparator(c.version) || holdsSeparator(c.versionInfo))
            throw std::runtime_error("version texts may not hold ';;' or '::'");
        // The rate must be above 0, while the other two accept their bound: a burst of 1 and a
        // queue of 4096 bytes pass, a queue of 4095 does not.
        if (c.messagesPerSecond <= 0 || c.messageBurst < 1 || c.maxSendQueueBytes < 4096)
            throw std::runtime_error("connection limits too small");
    } catch (const std::exception& e) {
        // Reached by the JSON library's errors as well as the exceptions thrown above, so the
        // message can come from either.
        error = e.what();
        return false;
    }
    return true;
}

// The config passed in is the base the file is laid over, so it should hold the defaults
// beforehand. An unreadable path leaves it untouched, and an empty file fails in the parser
// because empty text is not JSON.
bool loadAccountConfig(const std::string& path, AccountConfig& config, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseAccountConfig(text.str(), config, error);
}

} // namespace server
