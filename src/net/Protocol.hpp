/*
 * Expands one macro table three times, into the Command enumeration, the text constants in
 * net::cmd and the array kCommands, so a command added as one row appears in all three. The
 * enumeration and the array share the row order, so info() uses a command's number as an index,
 * and name() reads the text from the row it finds. commandFromName() goes the other way, from a
 * received text to a Command, whose row then gives its direction, connection and payload layouts.
 * The table data is constant, so threads can read it without a lock.
 */
#pragma once
// The one table of every wire command. Client scenes and the server name commands only through
// net::cmd::* (text) or net::Command (enum); no other file spells a command name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace net {

/// Which way a command travels.
enum class Dir : std::uint8_t {
    // Rows marked this way leave the client layout "". The suffix of a name does not settle the
    // direction: AC_RES ends like an answer, yet it is a ToServer row, so code must go by this
    // value and not by _REQ or _RES.
    ToServer, ///< client to server only
    // Rows marked this way leave the server layout "". Not each of them answers a request of the
    // same stem: KILL, INFO and GAME_TIME have no _REQ row, so a client must be ready for them
    // without having asked.
    ToClient, ///< server to client only
    // These rows fill in both layouts, and the two can differ. In OFFLINE_SCENE_CHAT the text is
    // field 2 on the way to the server, after PlayerId and PlayerName, but field 1 on the way
    // back, after senderName. In AC_DMG the positions agree and only the first field changes, from
    // PlayerId to senderId.
    Both,     ///< sent by clients and relayed or answered by the server under the same name
};

/// Which connection carries a command.
enum class Link : std::uint8_t {
    // Many requests here open with PlayerId;;PlayerToken, which puts their own first value at
    // field 2, such as aircraftTag in AC_PURCHASE_REQ.
    Account, ///< the account server (port 54020)
    // Requests to an arena open with PlayerId alone or are a constant such as "BRIEFING", so
    // positions learned from account rows do not carry over: in PL_LANDED_REQ field 1 is already
    // playerName.
    Arena,   ///< an arena server (ports 54021-54024)
    // A request and its answer may differ in this column: PL_MSGA_REQ is marked Both, while
    // PL_MSGA_RES is marked Arena.
    Both,    ///< either connection
};

/// Every command: X(NAME, Dir, Link, fields to the server, fields to the client).
/// Field lists are written as the payload is: names joined by ";;", "|" inside a list field,
/// constants in quotes, "..." for a free-form tail; "" where the command does not travel that way.
/// A trailing ";;" means the sender ends the payload with the separator; " | " (with blanks) separates
/// alternative layouts, such as success and refusal.
#define VELKOR_NET_COMMANDS(X)                                                                               \
    X(PL_REQ, ToServer, Both, "PlayerId;;PlayerToken", "")                                                   \
    X(PL_RES, ToClient, Both, "", "status;;field;;field")                                                    \
    X(AUT_RES, ToClient, Both, "", "...")                                                                    \
    X(PING_REQ, ToServer, Both, "\"KEEP_ALIVE\"", "")                                                        \
    X(GAME_TIME, ToClient, Both, "", "minutesSinceMidnight")                                                 \
    X(VERSION_REQ, ToServer, Account, "\"UNKNOWN\";;\"UNKNOWN\"", "")                                        \
    X(VERSION_RES, ToClient, Account, "", "status;;version")                                                 \
    X(VERSION_INFO_REQ, ToServer, Account, "\"UNKNOWN\";;\"UNKNOWN\"", "")                                   \
    X(VERSION_INFO_RES, ToClient, Account, "", "status;;text")                                               \
    X(LOGIN_REQ, ToServer, Account, "name;;email;;password", "")                                             \
    X(LOGIN_RES, ToClient, Account, "", "status;;PlayerId;;PlayerToken | status;;...;;errorText")            \
    X(REG_REQ, ToServer, Account, "name;;email;;password", "")                                               \
    X(REG_RES, ToClient, Account, "", "status | status;;...;;errorText")                                     \
    X(PSWRESET_REQ, ToServer, Account, "email", "")                                                          \
    X(PSWRESET_RES, ToClient, Account, "", "status | status;;...;;errorText")                                \
    X(PSWCHANGE_REQ, ToServer, Account, "email;;newPassword;;resetCode", "")                                 \
    X(PSWCHANGE_RES, ToClient, Account, "", "status | status;;...;;errorText")                               \
    X(REMOVE_REQ, ToServer, Account, "name;;email;;password", "")                                            \
    X(REMOVE_RES, ToClient, Account, "", "status;;... | status;;...;;errorText")                             \
    X(PLAYER_SETTINGS_REQ, ToServer, Account, "PlayerId;;PlayerToken", "")                                   \
    X(PLAYER_SETTINGS_RES, ToClient, Account, "", "status;;settingsLines(section;;key;;value\\n...)")        \
    X(PLAYER_SETTINGS_UPDATE_REQ, ToServer, Both, "PlayerId;;PlayerToken;;section;;key;;value", "")          \
    X(PLAYER_SETTINGS_UPDATE_RES, ToClient, Both, "", "...")                                                 \
    X(GAME_SETTINGS_REQ, ToServer, Account, "PlayerId;;PlayerToken", "")                                     \
    X(GAME_SETTINGS_RES, ToClient, Account, "", "status;;table(section\\tkey\\tvalue\\n...)")                \
    X(ONLINE_MAP_INFO, ToClient, Account, "", "arena;;playerCount")                                          \
    X(PLAYER_LOG_REQ, ToServer, Account, "PlayerId;;PlayerToken", "")                                        \
    X(PLAYER_LOG_RES, ToClient, Account, "",                                                                 \
      "status;;startTime;;missions;;time;;score;;rank;;airKills;;groundKills")                               \
    X(PLAYER_MISSIONLOG_ADD_REQ, ToServer, Account,                                                          \
      "PlayerId;;PlayerToken;;scene;;aircraft;;duration;;airState;;damageState;;score;;airKillCount;;"       \
      "groundKillCount",                                                                                     \
      "")                                                                                                    \
    X(AC_PURCHASE_REQ, ToServer, Account, "PlayerId;;PlayerToken;;aircraftTag", "")                          \
    X(AC_PURCHASE_RES, ToClient, Account, "", "status;;aircraftTag | status;;message")                       \
    X(AC_UPGRADE_REQ, ToServer, Account,                                                                     \
      "PlayerId;;PlayerToken;;aircraftTag;;kind;;level;;priceFunds;;priceGold", "")                          \
    X(AC_UPGRADE_RES, ToClient, Account, "", "status | status;;message")                                     \
    X(CREATE_SQUAD_REQ, ToServer, Account, "PlayerId;;PlayerToken;;tag;;name", "")                           \
    X(CREATE_SQUAD_RES, ToClient, Account, "", "status;;field;;squadronName | status;;message")              \
    X(PLAYER_INVITE_REQ, ToServer, Account, "PlayerId;;PlayerToken", "")                                     \
    X(PLAYER_INVITE_RES, ToClient, Account, "", "status;;squadron;;...")                                     \
    X(PLAYER_JOIN_SQUAD_REQ, ToServer, Account, "PlayerId;;PlayerToken;;squadron", "")                       \
    X(PLAYER_JOIN_SQUAD_RES, ToClient, Account, "", "status;;tag;;name | status;;message")                   \
    X(PLAYER_LEAVE_SQUAD_REQ, ToServer, Account, "PlayerId;;PlayerToken", "")                                \
    X(PLAYER_LEAVE_SQUAD_RES, ToClient, Account, "", "status | status;;message")                             \
    X(SQUAD_DETAILS_REQ, ToServer, Account, "PlayerId;;PlayerToken", "")                                     \
    X(SQUAD_MEMBERS_REQ, ToServer, Account, "PlayerId;;PlayerToken;;squadronName", "")                       \
    X(SQUAD_MEMBERS_RES, ToClient, Account, "", "status;;memberList")                                        \
    X(SQUAD_INVITE_REQ, ToServer, Account, "PlayerId;;PlayerToken;;playerName", "")                          \
    X(SQUAD_INVITE_RES, ToClient, Account, "", "status;;field;;field | status;;message")                     \
    X(SQUAD_MAIL_LIST_REQ, ToServer, Account, "PlayerId;;PlayerToken", "")                                   \
    X(SQUAD_MAIL_LIST_RES, ToClient, Account, "", "status | status;;message")                                \
    X(SQUAD_REMOVE_PLAYER_REQ, ToServer, Account, "PlayerId;;PlayerToken;;playerName", "")                   \
    X(SQUAD_REMOVE_PLAYER_RES, ToClient, Account, "", "status | status;;message")                            \
    X(SQUAD_SCORES_REQ, ToServer, Account, "PlayerId;;PlayerToken", "")                                      \
    X(SQUAD_SCORES_RES, ToClient, Account, "", "status;;lines(squadron;;score\\n...)")                       \
    X(SQUAD_SET_CO_REQ, ToServer, Account, "PlayerId;;PlayerToken;;playerName", "")                          \
    X(SQUAD_SET_CO_RES, ToClient, Account, "", "status | status;;message")                                   \
    X(SQUAD_SET_XO_REQ, ToServer, Account, "PlayerId;;PlayerToken;;playerName", "")                          \
    X(SQUAD_SET_XO_RES, ToClient, Account, "", "status | status;;message")                                   \
    X(SCORES_REQ, ToServer, Arena, "PlayerId", "")                                                           \
    X(SCORES_RES, ToClient, Arena, "", "entries(name;;kills;;deaths<br>...)")                                \
    X(CURR_SCORES_REQ, ToServer, Arena, "PlayerId", "")                                                      \
    X(CURR_SCORES_RES, ToClient, Arena, "", "entries(name;;kills;;extra<br>...)")                            \
    X(TEAM_INFO_REQ, ToServer, Arena, "PlayerId", "")                                                        \
    X(TEAM_INFO_RES, ToClient, Arena, "", "status;;alphaPlayers;;bravoPlayers")                              \
    X(PLAYER_RACE_SCORE_REQ, ToServer, Account, "PlayerId;;PlayerToken;;race;;CurrentAircraft", "")          \
    X(PLAYER_RACE_SCORE_RES, ToClient, Account, "",                                                          \
      "status;;race;;bestTime;;top10Aircraft(name\\taircraft\\ttime\\n...);;top10("                          \
      "name\\taircraft\\ttime\\n...)")                                                                       \
    X(PLAYER_RACE_SCORE_ADD_REQ, ToServer, Account,                                                          \
      "PlayerId;;PlayerToken;;race;;aircraftName;;elapsedMillis;;timeText", "")                              \
    X(PLAYER_RACE_SCORE_ADD_RES, ToClient, Account, "", "status;;race;;timeText | status;;message")          \
    X(AC_UPD_REQ, ToServer, Arena, "\"BRIEFING\" | \"FRIENDLY_BRIEFING\"", "")                               \
    X(AF_UPD_REQ, ToServer, Arena, "\"BRIEFING\"", "")                                                       \
    X(OBB_UPD_REQ, ToServer, Arena, "\"BRIEFING\"", "")                                                      \
    X(ARTY_UPD_REQ, ToServer, Arena, "\"BRIEFING\"", "")                                                     \
    X(AC_UPD, Both, Arena,                                                                                   \
      "PlayerId;;name|aircraft|team|squadTag|squadName;;px|py|pz;;rw|rx|ry|rz;;vx|vy|vz;;wx|wy|wz;;"         \
      "rudder|elevator|aileron|throttle;;engineOn;;totalDamage;;",                                           \
      "senderId;;name|aircraft|team|squadTag|squadName;;px|py|pz;;rw|rx|ry|rz;;vx|vy|vz;;wx|wy|wz;;"         \
      "rudder|elevator|aileron|throttle;;engineOn;;totalDamage;;")                                           \
    X(AC_GUN, Both, Arena, "PlayerId;;\"1\";;trigger", "senderId;;ignored;;trigger")                         \
    X(AC_DMG, Both, Arena,                                                                                   \
      "PlayerId;;to_id;;to_name;;from_id;;from_name;;from_team;;from_squadron;;part;;amount",                \
      "senderId;;to_id;;to_name;;from_id;;from_name;;from_team;;from_squadron;;part;;amount")                \
    X(AAA_FIRE, Both, Arena, "PlayerId;;gunName;;px|py|pz;;rx|ry|rz|rw",                                     \
      "senderId;;gunName;;px|py|pz;;rx|ry|rz|rw")                                                            \
    X(ARTY_FIRE, Both, Arena, "PlayerId;;gunName;;px|py|pz;;rx|ry|rz|rw;;maxAltitude",                       \
      "senderId;;gunName;;px|py|pz;;rx|ry|rz|rw;;maxAltitude")                                               \
    X(AAA_DMG, ToServer, Arena,                                                                              \
      "PlayerId;;to_id;;to_name;;from_id;;from_name;;from_team;;from_squadron;;part;;amount", "")            \
    X(ARTY_DMG, ToServer, Arena,                                                                             \
      "PlayerId;;to_id;;to_name;;from_id;;from_name;;from_team;;from_squadron;;part;;amount", "")            \
    X(OBB_DMG, ToServer, Arena,                                                                              \
      "PlayerId;;to_id;;to_name;;from_id;;from_name;;from_team;;from_squadron;;part;;amount", "")            \
    X(AAA_DMG_RPT, ToClient, Arena, "", "team;;gunName;;totalDamage;;repaired")                              \
    X(ARTY_DMG_RPT, ToClient, Arena, "", "team;;gunName;;totalDamage;;repaired")                             \
    X(OBB_DMG_RPT, ToClient, Arena, "", "team;;airfield.balloon;;totalDamage;;repaired")                     \
    X(AF_UPD_RES, ToClient, Arena, "", "status;;lines(airfield||team\\n...)")                                \
    X(PL_JOIN, ToClient, Arena, "", "id;;name;;aircraft;;team;;...")                                         \
    X(PL_LEFT, ToClient, Arena, "", "id;;name")                                                              \
    X(PL_LANDED_REQ, ToServer, Arena, "PlayerId;;playerName;;team;;airfield;;airfieldTeam", "")              \
    X(PL_LANDED_RES, ToClient, Arena, "", "status;;airfield | status;;text")                                 \
    X(PL_LAG_WARN_REQ, ToServer, Arena, "PlayerId;;PlayerName;;warning", "")                                 \
    X(PL_MSGA_REQ, ToServer, Both, "PlayerId;;PlayerName;;text;;", "")                                       \
    X(PL_MSGA_RES, ToClient, Arena, "", "name;;text")                                                        \
    X(PL_MSGS_REQ, ToServer, Arena, "PlayerId;;PlayerName;;CurrentSquadronName;;text;;", "")                 \
    X(PL_MSGS_RES, ToClient, Arena, "", "name;;squadronName;;text")                                          \
    X(PL_MSGT_REQ, ToServer, Arena, "PlayerId;;PlayerName;;CurrentTeam;;text;;", "")                         \
    X(PL_MSGT_RES, ToClient, Arena, "", "name;;team;;text")                                                  \
    X(INFO, ToClient, Arena, "", "text")                                                                     \
    X(KILL, ToClient, Arena, "", "killerName;;victim;;...")                                                  \
    X(KILL_GRND, ToClient, Arena, "", "killerName;;object;;...")                                             \
    X(SCORE, ToClient, Arena, "", "line0\\nline1\\nline2")                                                   \
    X(AC_RES, ToServer, Arena,                                                                               \
      "PlayerId;;PlayerName;;minutes;;airState;;damageState;;airKills;;groundKills;;", "")                   \
    X(OFFLINE_SCENE_MSG, ToServer, Account, "PlayerId;;PlayerToken;;scene;;\"PLAYER_NAME\";;PlayerName", "") \
    X(OFFLINE_SCENE_CHAT, Both, Account, "PlayerId;;PlayerName;;text", "senderName;;text")

// The row macro for kCommands pastes the table's second column onto VELKOR_NET_DIR_, so Both
// becomes VELKOR_NET_DIR_Both and then ::net::Dir::Both. A new Dir value needs its own line here;
// without one the pasted name stays an undeclared identifier and kCommands does not compile.
// Unlike the row macros, these are not undefined after use, so they stay visible to whatever
// includes this header.
#define VELKOR_NET_DIR_ToServer ::net::Dir::ToServer
#define VELKOR_NET_DIR_ToClient ::net::Dir::ToClient
#define VELKOR_NET_DIR_Both ::net::Dir::Both

/// Every command as an enumeration, in table order.
enum class Command : std::uint16_t {
// Keeps only the first column of each row and adds a comma, so the values count up from 0 in table
// order: PL_REQ is 0, PL_RES 1, AUT_RES 2 and PING_REQ 3. A row inserted in the middle renumbers
// the ones below it. Messages carry the command's text, so the wire does not notice, but a number
// stored elsewhere would then mean another command.
#define VELKOR_NET_ENUM(name, dir, link, toServer, toClient) name,
    VELKOR_NET_COMMANDS(VELKOR_NET_ENUM)
#undef VELKOR_NET_ENUM
};

/// One row of the table.
struct CommandInfo {
    // The rows are initialised by position, so the order of these members must match the row macro
    // below. The last two have the same type: swapping them here alone would still compile and
    // would exchange the two layouts of each command.
    Command id;
    std::string_view name;
    // Incoming::parse takes the receiving side and is declared to report Drop::WrongWay for a
    // command that does not travel there. Marking a row with the wrong direction therefore affects
    // which messages reach a handler, not just the documentation.
    Dir dir;
    // Incoming::parse is given a Side but no Link, so a check of the connection has to use this
    // value in code that knows which connection it is reading.
    Link link;
    // Positions count from 0 across the ";;" separators. In AC_DMG, PlayerId is 0, to_id is 1,
    // part is 7 and amount is 8, which is the number the example for Incoming::problem() quotes. A
    // "|" without blanks stays inside one field, so the name, aircraft, team and squadron values
    // of AC_UPD together are field 1.
    std::string_view toServerFields; ///< payload layout client -> server ("" when not sent that way)
    // Where a row has alternatives, their order matters: Incoming::complete() and exact() are
    // declared to count against the first one. For LOGIN_RES that is
    // status;;PlayerId;;PlayerToken, three fields, so the refusal layout must stay second. The
    // "\\n" and "\\t" in the table are a backslash and a letter in this text, not a real line
    // break or tab.
    std::string_view toClientFields; ///< payload layout server -> client ("" when not sent that way)
};

/// The command texts, e.g. net::cmd::PING_REQ == "PING_REQ".
namespace cmd {
// The constant's name and its text come from the same token through #name, so they cannot drift
// apart. inline lets the header be included in many source files while the program keeps one
// definition of each constant.
#define VELKOR_NET_NAME(name, dir, link, toServer, toClient) inline constexpr std::string_view name = #name;
// Each expansion ends in its own semicolon, so the rows follow one another without a separator.
// Using a name twice in the table is a redefinition and stops the build, which is why
// commandFromName() can fill its map without meeting a duplicate.
VELKOR_NET_COMMANDS(VELKOR_NET_NAME)
#undef VELKOR_NET_NAME
} // namespace cmd

// The element type and length are deduced from the rows, so adding a command needs no count to be
// updated. The row for AC_GUN becomes CommandInfo{Command::AC_GUN, "AC_GUN", ::net::Dir::Both,
// Link::Arena, ...}, followed by its two layouts. The rows must come from the same table as the
// enumeration, in the same order, because info() does not compare the id of the row it picks.
inline constexpr std::array kCommands = {
#define VELKOR_NET_ROW(name, dir, link, toServer, toClient)                                                  \
    CommandInfo{Command::name, #name, VELKOR_NET_DIR_##dir, Link::link, toServer, toClient},
    VELKOR_NET_COMMANDS(VELKOR_NET_ROW)
#undef VELKOR_NET_ROW
};

// Valid Command values run from 0 to kCommandCount - 1, which suits arrays indexed by command and
// loops over all of them.
inline constexpr std::size_t kCommandCount = kCommands.size();

/// The table row of a command.
constexpr const CommandInfo& info(Command c) {
    // The index is not range-checked, so c must be a real enumerator and not a number cast from
    // outside; received text should come through commandFromName(), which yields only table
    // entries. PING_REQ has the value 3 and so picks the fourth row. The reference points into
    // kCommands and stays valid for the whole program.
    return kCommands[static_cast<std::size_t>(c)];
}

/// The command's text.
constexpr std::string_view name(Command c) {
    // The view refers to a string literal, not to any received text, so what Incoming::name()
    // returns outlives the message it was called on. Passing it to commandFromName() gives c back.
    return info(c).name;
}

/// The command of a text, or nothing for an unknown text (exact, case-sensitive).
std::optional<Command> commandFromName(std::string_view text);

/// Well-known constant payloads and ports.
inline constexpr std::string_view KEEP_ALIVE = "KEEP_ALIVE";
inline constexpr std::string_view STATUS_OK = "OK";
/// The constant key field of OFFLINE_SCENE_MSG before the player's name.
inline constexpr std::string_view PLAYER_NAME_KEY = "PLAYER_NAME";
/// The game's version text: what VERSION_RES answers and what the log-in scene shows.
inline constexpr std::string_view GAME_VERSION = "3.1";
inline constexpr std::int32_t ACCOUNT_SERVER_PORT = 54020;
// This and the next three are the consecutive ports 54021 to 54024 that Link::Arena covers. The
// table does not tell them apart, so a command meant for just one kind of arena cannot be marked
// as such there.
inline constexpr std::int32_t FURBALL_SERVER_PORT = 54021;
inline constexpr std::int32_t TEAM_FURBALL_SERVER_PORT = 54022;
inline constexpr std::int32_t FRIENDLY_SERVER_PORT = 54023;
inline constexpr std::int32_t ADVANCED_SERVER_PORT = 54024;

} // namespace net
