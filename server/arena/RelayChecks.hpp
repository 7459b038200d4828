#pragma once
// The layouts of the messages the arena passes from one player to the others. A relayed message is
// checked field by field and bounded in size before anybody else receives it, so one sender cannot fill
// the other players' send queues or hand their clients junk.

#include <cstddef>
#include <string_view>

namespace server {

/// The longest payload of AC_UPD, AC_GUN, AAA_FIRE, ARTY_FIRE or AC_DMG that is relayed; every
/// well-formed one is far shorter (a few dozen numbers and short names).
inline constexpr std::size_t kMaxRelayedPayload = 512;

/// AC_UPD: id; name|aircraft|team[|squad tag|squad name]; position (3); rotation (4); velocity (3);
/// angular velocity (3); inputs (4); engine 0/1; damage.
bool validUpdate(std::string_view payload);
/// AC_GUN: id; anything short; trigger 0/1.
bool validGun(std::string_view payload);
/// AAA_FIRE: id; gun name; position (3); rotation (4). ARTY_FIRE adds the burst height.
bool validFire(std::string_view payload, bool artillery);
/// AC_DMG: id; to id; to name; from id; from name; team; squadron; part; amount (numbers checked by the
/// combat rules); here the texts and the size.
bool validDamage(std::string_view payload);

} // namespace server
