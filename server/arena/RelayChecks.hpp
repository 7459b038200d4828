#pragma once
// The layouts of the messages the arena passes from one player to the others. A relayed message is
// checked field by field (each read by its name in the command table) and bounded in size before
// anybody else receives it, so one sender cannot fill the other players' send queues or hand their
// clients junk: numbers must be finite and inside the world, teams one of the two.

#include "net/Message.hpp"

#include <cstddef>
#include <string_view>

namespace server {

/// The longest payload of AC_UPD, AC_GUN, AAA_FIRE, ARTY_FIRE or AC_DMG that is relayed; every
/// well-formed one is far shorter (a few dozen numbers and short names).
inline constexpr std::size_t kMaxRelayedPayload = 512;

/// The world: positions beyond these bounds, speeds and spins beyond these are not a flight.
inline constexpr float kWorldHalfExtent = 20000.0f;
inline constexpr float kWorldLowest = -2000.0f;
inline constexpr float kWorldHighest = 20000.0f;
inline constexpr float kMaxSpeed = 2000.0f;
inline constexpr float kMaxAngularSpeed = 200.0f;

/// The two teams an aircraft can fly for.
bool validTeam(std::string_view team);

/// AC_UPD: id; name|aircraft|team[|squad tag|squad name]; position (3); rotation (4); velocity (3);
/// angular velocity (3); inputs (4); engine 0/1; damage.
bool validUpdate(const net::Incoming& in);
/// AC_GUN: id; anything short; trigger 0/1.
bool validGun(const net::Incoming& in);
/// AAA_FIRE: id; gun name; position (3); rotation (4). ARTY_FIRE adds the burst height.
bool validFire(const net::Incoming& in);
/// AC_DMG: id; to id; to name; from id; from name; team; squadron; part; amount (numbers checked by the
/// combat rules); here the texts and the size.
bool validDamage(const net::Incoming& in);

} // namespace server
