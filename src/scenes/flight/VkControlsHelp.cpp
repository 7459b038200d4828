/*
 * Supplies the fixed text of the controls page, built without reading any settings, so it must be
 * edited by hand when a key or an aiming aid changes.
 */
#include "scenes/flight/VkControlsHelp.hpp"

std::string vkControlsHelpText() {
    // The literals join into one string with nothing between them, so each needs its own line end.
    // The 150 units quoted below equal VkCombatSight's default aimDistance.
    return "Stick: arrows (Up nose down, Down nose up), mouse on the right stick, gamepad left stick\n"
           "Rudder: , and .   left stick sideways, gamepad right stick\n"
           "Fire: Space, FIRE button, gamepad A or right trigger\n"
           "Throttle: A more, Z less   Trim: S nose down, X nose up\n"
           "View: Q next view, W look back / next padlock target\n"
           "Map: M or tap it   Pause: P (gamepad Back)   Menu: Escape (Start)\n"
           "Dialogs: Return or A the lit button, Escape or B the first one, arrows move\n"
           "Menu: arrows or d-pad move the frame, Return or A press, Backspace or B close\n"
           "\n"
           "The flight starts trimmed to hold its height at this throttle.\n"
           "Aim with the ring in the chase view or the ring sight in the cockpit:\n"
           " the guns hit where they point 150 units ahead; every third round is a tracer.\n"
           "Red tags and brackets are enemies, yellow friends; the red arrow\n"
           " points to the closest enemy. The log names your hits and who hits you.\n";
}
