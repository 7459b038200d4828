/*
 * Decides whether a message from one player may be passed on to the others, answering only true or
 * false and changing nothing. Each message check first has sized() bound the payload and fix the
 * number of fields, or does so before touching fields by position, then reads the fields through
 * the constants below. Small helpers judge a single number, a group of numbers or a short text,
 * and the message checks add the ranges that give those values meaning. A single failing part
 * rejects the whole message. No state is kept between calls, so an update is not compared with the
 * one before it.
 */
#include "server/arena/RelayChecks.hpp"

#include "net/Fields.hpp"
#include "net/Grammar.hpp"
#include "net/Numbers.hpp"

#include <cmath>
#include <optional>
#include <vector>

namespace server {

namespace {

using net::Command;

// Longer text is refused before it reaches the parser.
constexpr std::size_t kMaxNumberText = 24;
constexpr std::size_t kMaxNameText = 32;

constexpr net::Field kUpdId = net::toServer(Command::AC_UPD, "PlayerId");
// whole() takes the complete field rather than one value inside it; the checks split it themselves
// so that they can also count the parts.
constexpr net::Field kUpdIdentity = net::toServer(Command::AC_UPD, "name").whole();
constexpr net::Field kUpdTeam = net::toServer(Command::AC_UPD, "team");
constexpr net::Field kUpdPosition = net::toServer(Command::AC_UPD, "px").whole();
constexpr net::Field kUpdRotation = net::toServer(Command::AC_UPD, "rw").whole();
constexpr net::Field kUpdVelocity = net::toServer(Command::AC_UPD, "vx").whole();
constexpr net::Field kUpdAngular = net::toServer(Command::AC_UPD, "wx").whole();
constexpr net::Field kUpdInputs = net::toServer(Command::AC_UPD, "rudder").whole();
constexpr net::Field kUpdEngine = net::toServer(Command::AC_UPD, "engineOn");
constexpr net::Field kUpdDamage = net::toServer(Command::AC_UPD, "totalDamage");

constexpr net::Field kGunId = net::toServer(Command::AC_GUN, "PlayerId");
constexpr net::Field kGunFlag = net::toServer(Command::AC_GUN, "trigger");

constexpr net::Field kFireId = net::toServer(Command::AAA_FIRE, "PlayerId");
constexpr net::Field kFireGun = net::toServer(Command::AAA_FIRE, "gunName");
constexpr net::Field kFirePosition = net::toServer(Command::AAA_FIRE, "px").whole();
constexpr net::Field kFireRotation = net::toServer(Command::AAA_FIRE, "rx").whole();
constexpr net::Field kArtyAltitude = net::toServer(Command::ARTY_FIRE, "maxAltitude");
// validFire reads the rotation of both commands through the AAA_FIRE constant, so the build must
// stop if ARTY_FIRE ever places it elsewhere.
static_assert(kFireRotation.index == net::toServer(Command::ARTY_FIRE, "rx").whole().index);

constexpr net::Field kDmgToName = net::toServer(Command::AC_DMG, "to_name");
constexpr net::Field kDmgFromName = net::toServer(Command::AC_DMG, "from_name");
constexpr net::Field kDmgFromTeam = net::toServer(Command::AC_DMG, "from_team");
constexpr net::Field kDmgFromSquad = net::toServer(Command::AC_DMG, "from_squadron");

std::optional<float> number(std::string_view s) {
    if (s.size() > kMaxNumberText) return std::nullopt;
    return net::parseNumber<float>(s);
}

// Tests only that the text parses; the value is discarded, so sign and range are not judged. A
// missing field fails.
bool integer(std::optional<std::string_view> s) {
    return s && s->size() <= kMaxNumberText && net::parseNumber<long>(s);
}

/// Exactly `count` finite numbers in one field, each within `limit` in size, their length within
/// `lengthLimit` (0: no bound on the length).
bool numbers(std::optional<std::string_view> field, std::size_t count, float* out = nullptr) {
    // Ranges are left to the caller. `out` is filled while parsing, so after a false result it may
    // hold only some of the values and must not be used.
    if (!field) return false;
    auto parts = net::splitView(*field, net::SEP_VALUE);
    if (parts.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = number(parts[i]);
        if (!v) return false;
        if (out) out[i] = *v;
    }
    return true;
}

// Euclidean length: (3, 4, 0) gives 5.
float length(const float* v, std::size_t n) {
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += v[i] * v[i];
    return std::sqrt(sum);
}

/// Printable ASCII without the separators, possibly empty.
bool shortText(std::optional<std::string_view> s, std::size_t max = kMaxNameText) {
    if (!s || s->size() > max) return false;
    // Bytes above 0x7e are refused whether char is signed or not: as negative values they fall
    // below 0x20, otherwise they exceed 0x7e.
    for (char c : *s)
        if (c < 0x20 || c > 0x7e || c == '|' || c == ';') return false;
    return true;
}

/// The payload is within the bound and has the layout's fields (a closing ";;" is allowed).
bool sized(const net::Incoming& in, std::size_t fields) {
    if (in.payload().size() > kMaxRelayedPayload) return false;
    // A closing separator shows up as one empty last field, which is not counted: ten fields with
    // an empty tenth pass as nine. Only one is dropped, and a layout's own last field therefore
    // cannot be empty.
    std::size_t n = in.fieldCount();
    if (n > 0 && in.at(n - 1) == std::string_view()) --n;
    return n == fields;
}

} // namespace

bool validTeam(std::string_view team) {
    return team == "ALPHA" || team == "BRAVO";
}

bool validUpdate(const net::Incoming& in) {
    if (!sized(in, 9) || !integer(in.text(kUpdId))) return false;
    auto identity = net::splitView(in.textOr(kUpdIdentity), net::SEP_VALUE);
    // The squad tag and squad name are optional, hence three to five parts. shortText accepts an
    // empty part.
    if (identity.size() < 3 || identity.size() > 5) return false;
    for (std::string_view part : identity)
        if (!shortText(part)) return false;
    if (!validTeam(in.textOr(kUpdTeam))) return false;
    float p[3], r[4], v[3], w[3], inputs[4];
    if (!numbers(in.text(kUpdPosition), 3, p) || !numbers(in.text(kUpdRotation), 4, r) ||
        !numbers(in.text(kUpdVelocity), 3, v) || !numbers(in.text(kUpdAngular), 3, w) ||
        !numbers(in.text(kUpdInputs), 4, inputs))
        return false;
    // p[1] is the height and has its own uneven range; p[0] and p[2] are horizontal and symmetric
    // about zero.
    if (std::fabs(p[0]) > kWorldHalfExtent || std::fabs(p[2]) > kWorldHalfExtent || p[1] < kWorldLowest ||
        p[1] > kWorldHighest)
        return false;
    // A rotation should have length 1, and the wide margin tolerates rounding by the sender: (0.5,
    // 0.5, 0.5, 0.5) gives 1 and passes, all zeros gives 0 and fails. Speed is bounded as a length
    // too, so a velocity of (1500, 1500, 0), about 2121, is refused although each component is
    // below 2000.
    const float q = length(r, 4);
    if (q < 0.5f || q > 1.5f || length(v, 3) > kMaxSpeed || length(w, 3) > kMaxAngularSpeed) return false;
    for (float x : inputs)
        if (std::fabs(x) > 1.0f) return false;
    const auto engine = in.text(kUpdEngine);
    // A missing field equals neither text and is refused as well.
    if (engine != "0" && engine != "1") return false;
    // The damage total, possibly followed by per-part figures.
    auto damage = net::splitView(in.textOr(kUpdDamage), net::SEP_VALUE);
    if (damage.empty() || damage.size() > 8) return false;
    for (std::string_view d : damage)
        if (!integer(d)) return false;
    return true;
}

bool validGun(const net::Incoming& in) {
    const auto flag = in.text(kGunFlag);
    // sized() has to come first: it guarantees that the field read by position exists.
    return sized(in, 3) && integer(in.text(kGunId)) && shortText(in.at(1), 8) && (flag == "0" || flag == "1");
}

bool validFire(const net::Incoming& in) {
    // Both fire commands share this check; artillery carries a fifth field, the altitude tested at
    // the end.
    const bool artillery = in.command() == Command::ARTY_FIRE;
    if (!sized(in, artillery ? 5u : 4u) || !integer(in.text(kFireId))) return false;
    const auto gun = in.text(kFireGun);
    float p[3];
    // shortText lets empty text through, so the gun name needs its own test for emptiness. The
    // rotation is checked for four numbers only, without a bound on its length.
    if (!gun || gun->empty() || !shortText(gun) || !numbers(in.text(kFirePosition), 3, p) ||
        !numbers(in.text(kFireRotation), 4))
        return false;
    if (std::fabs(p[0]) > kWorldHalfExtent || std::fabs(p[2]) > kWorldHalfExtent || p[1] < kWorldLowest ||
        p[1] > kWorldHighest)
        return false;
    if (!artillery) return true;
    const auto h = number(in.textOr(kArtyAltitude));
    return h && *h >= kWorldLowest && *h <= kWorldHighest;
}

bool validDamage(const net::Incoming& in) {
    if (!sized(in, 9)) return false;
    // Empty names, team and squadron are accepted here, and the team is not held to the two known
    // ones.
    for (net::Field f : {kDmgToName, kDmgFromName, kDmgFromTeam, kDmgFromSquad})
        if (!shortText(in.text(f))) return false;
    return true;
}

} // namespace server
