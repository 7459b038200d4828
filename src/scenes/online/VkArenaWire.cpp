/*
 * Translates between the arena's message text and the structs the flight works with. Outgoing
 * builders strip separators from names and write numbers with a fixed count of decimals. Incoming
 * parsers pick fields by the constants below, check each step and return nothing at the first bad
 * value, so a caller never receives a half-filled struct. Several of them also explain the refusal
 * through an optional `why` text. Two helpers at the end prepare typed chat lines and score text.
 */
#include "scenes/online/VkArenaWire.hpp"

#include "net/Fields.hpp"
#include "net/Grammar.hpp"
#include "session/VkNumberText.hpp"

#include <cctype>
#include <cmath>
#include <vector>

namespace vkarena {

namespace {

using net::Command;

// Field positions are looked up by name at compile time. A field marked whole() is read as a
// complete "|" list and is named after its first value.
constexpr net::Field kUpdSender = net::toClient(Command::AC_UPD, "senderId");
// The list holds name, type, team, squadron tag and squadron name, in the order updateMessage
// writes them.
constexpr net::Field kUpdIdentity = net::toClient(Command::AC_UPD, "name").whole();
constexpr net::Field kUpdPosition = net::toClient(Command::AC_UPD, "px").whole();
// Here the quaternion starts with w, while the burst messages below start with x; the two parsers
// pass their values on in different orders for that reason.
constexpr net::Field kUpdRotation = net::toClient(Command::AC_UPD, "rw").whole();
constexpr net::Field kUpdVelocity = net::toClient(Command::AC_UPD, "vx").whole();
constexpr net::Field kUpdAngular = net::toClient(Command::AC_UPD, "wx").whole();
constexpr net::Field kUpdInputs = net::toClient(Command::AC_UPD, "rudder").whole();
constexpr net::Field kUpdEngine = net::toClient(Command::AC_UPD, "engineOn");
constexpr net::Field kUpdDamage = net::toClient(Command::AC_UPD, "totalDamage");

constexpr net::Field kGunSender = net::toClient(Command::AC_GUN, "senderId");
constexpr net::Field kGunTrigger = net::toClient(Command::AC_GUN, "trigger");

constexpr net::Field kDmgToId = net::toClient(Command::AC_DMG, "to_id");
constexpr net::Field kDmgToName = net::toClient(Command::AC_DMG, "to_name");
constexpr net::Field kDmgFromId = net::toClient(Command::AC_DMG, "from_id");
constexpr net::Field kDmgFromName = net::toClient(Command::AC_DMG, "from_name");
constexpr net::Field kDmgFromTeam = net::toClient(Command::AC_DMG, "from_team");
constexpr net::Field kDmgFromSquad = net::toClient(Command::AC_DMG, "from_squadron");
constexpr net::Field kDmgPart = net::toClient(Command::AC_DMG, "part");
constexpr net::Field kDmgAmount = net::toClient(Command::AC_DMG, "amount");

constexpr net::Field kFireSender = net::toClient(Command::AAA_FIRE, "senderId");
constexpr net::Field kFireGun = net::toClient(Command::AAA_FIRE, "gunName");
constexpr net::Field kFirePosition = net::toClient(Command::AAA_FIRE, "px").whole();
constexpr net::Field kFireRotation = net::toClient(Command::AAA_FIRE, "rx").whole();
constexpr net::Field kArtyAltitude = net::toClient(Command::ARTY_FIRE, "maxAltitude");
// parseBurst reads both AAA_FIRE and ARTY_FIRE with the AAA_FIRE constants. The build stops if the
// rotation's index ever differs between the two commands.
static_assert(kFireRotation.index == net::toClient(Command::ARTY_FIRE, "rx").whole().index);

constexpr net::Field kRptTeam = net::toClient(Command::AAA_DMG_RPT, "team");
constexpr net::Field kRptName = net::toClient(Command::AAA_DMG_RPT, "gunName");
constexpr net::Field kRptDamage = net::toClient(Command::AAA_DMG_RPT, "totalDamage");
constexpr net::Field kRptRepaired = net::toClient(Command::AAA_DMG_RPT, "repaired");
// parseGroundReport likewise serves both report commands with one set of constants, so the index
// of the repaired field must agree.
static_assert(kRptRepaired.index == net::toClient(Command::OBB_DMG_RPT, "repaired").index);

// Accepts a null `why` from callers that want no reason. It returns void, so the parsers write
// `return fail(...), std::nullopt`, where the comma discards the call's result and yields the
// empty optional.
void fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

std::string F4(float v) {
    return vknum::formatFixed(v, 4);
}
// Control inputs go out with one decimal, so they travel in steps of 0.1; positions, rotations and
// speeds use four.
std::string F1(float v) {
    return vknum::formatFixed(v, 1);
}

/// Exactly `n` finite numbers of one "|" field.
bool numbers(std::optional<std::string_view> field, float* out, std::size_t n) {
    if (!field) return false;
    const auto parts = net::splitView(*field, net::SEP_VALUE);
    // Too many values are refused just like too few, so a list of four never passes as a position.
    if (parts.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = number(parts[i]);
        if (!v) return false;
        // Values ahead of a bad one are already written, so `out` may be used only after a true
        // result.
        out[i] = *v;
    }
    return true;
}

// The limits themselves are still inside. x and z share one symmetric extent, while the height has
// its own lowest and highest value.
bool inWorld(engine::Vec3 p) {
    return std::fabs(p.x) <= WORLD_HALF_EXTENT && std::fabs(p.z) <= WORLD_HALF_EXTENT &&
           p.y >= WORLD_LOWEST && p.y <= WORLD_HIGHEST;
}

/// A unit quaternion from four read values, or nothing when they are far from one.
std::optional<engine::Quat> unitRotation(float w, float x, float y, float z) {
    // The constructor takes w first. Rounding to four decimals shifts the length slightly, so
    // anything from 0.5 to 1.5 is accepted and normalized: 0.7071 twice has length 0.99999. An
    // all-zero rotation is refused before normalize could divide by zero.
    const engine::Quat q(w, x, y, z);
    const float len = glm::length(q);
    if (!std::isfinite(len) || len < 0.5f || len > 1.5f) return std::nullopt;
    return glm::normalize(q);
}

// A missing field and a text that is not a whole number both come back empty, so callers need a
// single test.
std::optional<int> integerOf(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    const auto v = vknum::parseInt(*text);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace

std::optional<float> number(std::string_view text) {
    // The invariant form only: a "," would be another culture's number.
    if (text.empty() || text.size() > 32 || text.find(',') != std::string_view::npos) return std::nullopt;
    const auto v = vknum::parseDecimal(text);
    // Infinity and NaN are refused here, so the range checks in the parsers work on finite values.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Offending characters are removed, not replaced: "A|B;;C" becomes "ABC". Single ';' and ':' go
// too, since two neighbouring fields or characters could otherwise form a separator.
std::string fieldSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The unsigned value keeps bytes of 0x80 and above, as in UTF-8 names; as negative chars
        // they would count as below 0x20 and be dropped.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '|' || c == ';' || c == ':') continue;
        out.push_back(c);
    }
    return out;
}

// Writes the groups in the order parseUpdate names them, with ";;" between fields and "|" inside
// them. A position of (500, 80, -500) becomes "500.0000|80.0000|-500.0000".
std::string updateMessage(std::string_view playerId, const AircraftState& s) {
    const engine::Quat q = glm::normalize(s.rotation);
    std::string identity = fieldSafe(s.name) + "|" + fieldSafe(s.type) + "|" + fieldSafe(s.team) + "|" +
                           fieldSafe(s.squadTag) + "|" + fieldSafe(s.squadName);
    std::string p;
    p.reserve(256);
    p += playerId;
    p += ";;" + identity;
    p += ";;" + F4(s.position.x) + "|" + F4(s.position.y) + "|" + F4(s.position.z);
    p += ";;" + F4(q.w) + "|" + F4(q.x) + "|" + F4(q.y) + "|" + F4(q.z);
    p += ";;" + F4(s.velocity.x) + "|" + F4(s.velocity.y) + "|" + F4(s.velocity.z);
    p += ";;" + F4(s.angularVelocity.x) + "|" + F4(s.angularVelocity.y) + "|" + F4(s.angularVelocity.z);
    p += ";;" + F1(s.rudder) + "|" + F1(s.elevator) + "|" + F1(s.aileron) + "|" + F1(s.throttle);
    p += std::string(";;") + (s.engineOn ? "1" : "0");
    p += ";;" + std::to_string(s.totalDamage) + ";;";
    return net::message(Command::AC_UPD, p);
}

// Checks run from the sender id to the damage, and the first failure ends the parse. Rotation is
// repaired by normalizing and inputs by clamping; other values out of range reject the whole
// update.
std::optional<AircraftState> parseUpdate(const net::Incoming& in, std::string* why) {
    AircraftState s;
    const auto id = integerOf(in.text(kUpdSender));
    if (!id) return fail(why, "no sender id"), std::nullopt;
    s.id = *id;
    const auto identity = in.text(kUpdIdentity);
    if (!identity) return fail(why, "no identity"), std::nullopt;
    const auto who = net::split(*identity, net::SEP_VALUE);
    // Name, type and team are required. The squadron tag and name may be absent and then keep
    // their defaults.
    if (who.size() < 3) return fail(why, "identity without name, type and team"), std::nullopt;
    s.name = who[0];
    s.type = who[1];
    s.team = who[2];
    if (who.size() > 3) s.squadTag = who[3];
    if (who.size() > 4) s.squadName = who[4];
    if (s.name.empty() || s.name.size() > 64) return fail(why, "bad name"), std::nullopt;
    float v[4];
    if (!numbers(in.text(kUpdPosition), v, 3)) return fail(why, "bad position"), std::nullopt;
    s.position = engine::Vec3(v[0], v[1], v[2]);
    if (!inWorld(s.position)) return fail(why, "position outside the world"), std::nullopt;
    if (!numbers(in.text(kUpdRotation), v, 4)) return fail(why, "bad rotation"), std::nullopt;
    const auto q = unitRotation(v[0], v[1], v[2], v[3]);
    if (!q) return fail(why, "rotation is not a unit quaternion"), std::nullopt;
    s.rotation = *q;
    if (!numbers(in.text(kUpdVelocity), v, 3)) return fail(why, "bad velocity"), std::nullopt;
    s.velocity = engine::Vec3(v[0], v[1], v[2]);
    // The limit applies to the length of the vector, not to each axis.
    if (glm::length(s.velocity) > MAX_SPEED) return fail(why, "velocity out of range"), std::nullopt;
    if (!numbers(in.text(kUpdAngular), v, 3)) return fail(why, "bad angular velocity"), std::nullopt;
    s.angularVelocity = engine::Vec3(v[0], v[1], v[2]);
    if (glm::length(s.angularVelocity) > MAX_ANGULAR_SPEED)
        return fail(why, "angular velocity out of range"), std::nullopt;
    if (!numbers(in.text(kUpdInputs), v, 4)) return fail(why, "bad inputs"), std::nullopt;
    // A slightly excessive input is no reason to lose the update: a rudder of 1.3 is taken as 1.
    // The throttle has no negative half, so it is held between 0 and 1.
    s.rudder = glm::clamp(v[0], -1.0f, 1.0f);
    s.elevator = glm::clamp(v[1], -1.0f, 1.0f);
    s.aileron = glm::clamp(v[2], -1.0f, 1.0f);
    s.throttle = glm::clamp(v[3], 0.0f, 1.0f);
    // The engine flag and the damage are the first "|" values of their fields.
    const auto engine = in.text(kUpdEngine);
    if (!engine) return fail(why, "no engine flag"), std::nullopt;
    // Without a '|' find returns npos and substr keeps the whole text, so "1" and "1|x" both give
    // "1".
    const std::string_view engineFlag = engine->substr(0, engine->find('|'));
    if (engineFlag != "0" && engineFlag != "1") return fail(why, "bad engine flag"), std::nullopt;
    s.engineOn = engineFlag == "1";
    const auto damageField = in.text(kUpdDamage);
    if (!damageField) return fail(why, "no damage"), std::nullopt;
    const auto damage = integerOf(damageField->substr(0, damageField->find('|')));
    if (!damage || *damage < 0 || *damage > 100000) return fail(why, "bad damage"), std::nullopt;
    s.totalDamage = *damage;
    return s;
}

std::string gunMessage(std::string_view playerId, bool firing) {
    return net::message(Command::AC_GUN, {playerId, "1", firing ? "1" : "0"});
}

std::optional<GunState> parseGun(const net::Incoming& in) {
    const auto id = integerOf(in.text(kGunSender));
    const auto trigger = in.text(kGunTrigger);
    // The trigger must be exactly "0" or "1"; any other text gives no state instead of counting as
    // not firing.
    if (!id || !trigger || (*trigger != "0" && *trigger != "1")) return std::nullopt;
    return GunState{*id, *trigger == "1"};
}

// The four target kinds share one field layout and differ only in the command. Another type yields
// nothing, so there is no message to send.
std::optional<std::string> damageMessage(std::string_view playerId, const VkDamageItem& d) {
    Command c;
    switch (d.type) {
    case VkDamageItem::AIRCRAFT:
        c = Command::AC_DMG;
        break;
    case VkDamageItem::AAA:
        c = Command::AAA_DMG;
        break;
    case VkDamageItem::ARTY:
        c = Command::ARTY_DMG;
        break;
    case VkDamageItem::OBB:
        c = Command::OBB_DMG;
        break;
    default:
        return std::nullopt;
    }
    return net::message(c, {playerId, std::to_string(d.to_id), fieldSafe(d.to_name),
                            std::to_string(d.from_id), fieldSafe(d.from_name), fieldSafe(d.from_team),
                            fieldSafe(d.from_squadron), std::to_string(d.part), std::to_string(d.amount)});
}

std::optional<VkDamageItem> parseDamage(const net::Incoming& in, std::string* why) {
    VkDamageItem d;
    const auto toId = integerOf(in.text(kDmgToId));
    const auto fromId = integerOf(in.text(kDmgFromId));
    const auto part = integerOf(in.text(kDmgPart));
    const auto amount = integerOf(in.text(kDmgAmount));
    // A problem noted by the incoming message itself is reported in preference to the general
    // text.
    if (!toId || !fromId || !part || !amount)
        return fail(why, in.problem().empty() ? "a number does not parse" : in.problem()), std::nullopt;
    // Accepts 1 to 1000; zero and negative amounts are refused, so a hit cannot restore health.
    if (*amount <= 0 || *amount > 1000) return fail(why, "amount out of range"), std::nullopt;
    d.type = VkDamageItem::AIRCRAFT;
    d.to_id = *toId;
    // Names, team and squadron are read with textOr and never cause a refusal here; only the four
    // numbers are required.
    d.to_name = std::string(in.textOr(kDmgToName));
    d.from_id = *fromId;
    d.from_name = std::string(in.textOr(kDmgFromName));
    d.from_team = std::string(in.textOr(kDmgFromTeam));
    d.from_squadron = std::string(in.textOr(kDmgFromSquad));
    d.part = *part;
    d.amount = *amount;
    return d;
}

std::optional<Burst> parseBurst(const net::Incoming& in, std::string* why) {
    Burst b;
    // The command decides the kind of burst, and with it whether an altitude is read at the end.
    b.artillery = in.command() == Command::ARTY_FIRE;
    const auto id = integerOf(in.text(kFireSender));
    if (!id) return fail(why, "no sender id"), std::nullopt;
    b.id = *id;
    const auto gun = in.text(kFireGun);
    if (!gun || gun->empty()) return fail(why, "no gun name"), std::nullopt;
    b.gun = std::string(*gun);
    float v[4];
    if (!numbers(in.text(kFirePosition), v, 3)) return fail(why, "bad position"), std::nullopt;
    b.position = engine::Vec3(v[0], v[1], v[2]);
    if (!inWorld(b.position)) return fail(why, "position outside the world"), std::nullopt;
    if (!numbers(in.text(kFireRotation), v, 4)) return fail(why, "bad rotation"), std::nullopt;
    // These messages carry x, y, z, w, so the fourth value is passed first: "0|0|0|1" is the
    // unrotated orientation.
    const auto q = unitRotation(v[3], v[0], v[1], v[2]);
    if (!q) return fail(why, "rotation is not a unit quaternion"), std::nullopt;
    b.rotation = *q;
    // Only artillery carries a maximum altitude, which must lie within the world's height limits.
    // For AAA the field is not read and the default stays.
    if (b.artillery) {
        const auto alt = in.text(kArtyAltitude);
        const auto h = alt ? number(*alt) : std::nullopt;
        if (!h || *h < WORLD_LOWEST || *h > WORLD_HIGHEST) return fail(why, "bad altitude"), std::nullopt;
        b.maxAltitude = *h;
    }
    return b;
}

std::optional<GroundReport> parseGroundReport(const net::Incoming& in) {
    GroundReport r;
    const auto team = in.text(kRptTeam);
    const auto name = in.text(kRptName);
    const auto damage = integerOf(in.text(kRptDamage));
    const auto repaired = in.text(kRptRepaired);
    // The name may not be empty because it tells which gun or balloon is meant; an empty team is
    // let through.
    if (!team || !name || name->empty() || !damage || !repaired) return std::nullopt;
    r.team = std::string(*team);
    r.name = std::string(*name);
    r.totalDamage = *damage;
    // Any text other than "1" means not repaired.
    r.repaired = *repaired == "1";
    return r;
}

namespace {
/// A chat word that cannot end the text early: control bytes go, and a run of ':' or ';' becomes
/// one, so neither "::" nor ";;" survives.
std::string chatSafe(std::string_view word) {
    std::string out;
    for (char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) continue;
        // The comparison is with the last character kept, so two colons parted only by a removed
        // control byte also collapse. "a:::b" becomes "a:b", while ":;" stays because its
        // characters differ.
        if ((c == ':' || c == ';') && !out.empty() && out.back() == c) continue;
        out.push_back(c);
    }
    return out;
}
} // namespace

// Splits the line at whitespace and joins all words but the first with single blanks. "/all  hello
// there" gives "hello there " with a blank at the end; a line of one word gives an empty text.
std::string chatText(std::string_view typedLine) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < typedLine.size()) {
        while (i < typedLine.size() && std::isspace(static_cast<unsigned char>(typedLine[i]))) ++i;
        std::size_t j = i;
        while (j < typedLine.size() && !std::isspace(static_cast<unsigned char>(typedLine[j]))) ++j;
        // Trailing whitespace leaves j equal to i, and no empty word is stored.
        if (j > i) words.emplace_back(typedLine.substr(i, j - i));
        i = j;
    }
    std::string text;
    for (std::size_t w = 1; w < words.size(); ++w) {
        // A word of separators alone would leave a double blank; it is dropped with them.
        const std::string safe = chatSafe(words[w]);
        if (!safe.empty()) text += safe + " ";
    }
    return text;
}

// The result has exactly three lines whatever the payload holds: missing lines stay empty and a
// fourth is dropped. A single line "a" becomes "a" followed by two line breaks.
std::string scoreText(std::string_view payload) {
    const auto lines = net::split(payload, net::SEP_LINE);
    std::string out;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i) out += "\n";
        if (i < lines.size()) out += lines[i];
    }
    return out;
}

} // namespace vkarena
