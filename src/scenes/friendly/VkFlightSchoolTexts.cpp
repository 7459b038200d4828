/*
 * Holds the wording that the friendly arena shows in its dialogs. The challenge and race
 * introductions are constants shared by the whole program, while the lesson texts are filled in
 * per instance because their welcomes carry the lesson's name. Several texts describe things the
 * arena controller sets up or waits for, so wording and controller have to change together.
 */
#include "scenes/friendly/VkFlightSchoolTexts.hpp"

namespace {
// One wording for the closing part of all three lessons. As a namespace-scope string it is built
// during static initialisation, so no VkFlightSchoolTexts may be constructed by another file's
// static initialiser, which could run earlier.
const std::string kAwarded = "Congratulation you are awarded 2 gold for the effort.";
} // namespace

// "Here" means AF01: the controller sets the selected airfield to AF01 when this challenge is
// chosen, before it places the aircraft.
const std::string VkFlightSchoolTexts::ch_01_01 =
    "Welcome to challange 1.\nThe familiarization and navigation flight.\n"
    "Take off and land at AF02-AF10 and land back here to complete the challange.\n"
    "Challange 1 is also a cross country race!";

// Ends in a question because the dialog offers NO, which just closes it, and YES, which opens the
// score list.
const std::string VkFlightSchoolTexts::af04_race_message =
    "Welcome to AF04 and the air racing course.\n"
    "Fly through the Start/Finish gate to start the clock, then fly 3 laps through Gates 1-5 and "
    "back through the Start/Finish gate.\n"
    "The full score list is on the score pages of the hangar.\n"
    "Do you want to see the current scores?";

// The texts of all three lessons are built whichever one is selected, and each welcome gets the
// same name: with "lesson_2" even fs_01_01 reads "flight school lesson_2". An empty name is
// accepted and leaves nothing before the full stop.
VkFlightSchoolTexts::VkFlightSchoolTexts(const std::string& lesson) {
    fs_01_01 = "Welcome to flight school " + lesson +
               ".\n\nTo the left you have the throttle control flashing.\n"
               "More throttle makes the aircraft climb, less makes it sink.\n"
               "In a dog fight you use the throttle to hold the aircraft at its \"corner velocity\", "
               "the speed at which it turns best.\nMove the throttle to continue.";
    fs_01_02 = "To the right of the throttle control you have the elevator trim.\n"
               "Trim up puts the nose down and trim down puts the nose up, so the aircraft flies level "
               "without you holding the stick.\nMove the trim to continue.";
    fs_01_03 = "You use the stick to control roll and pitch of the aircraft.\n"
               "With pad control the stick is the joystick pad on the right of the screen; with tilt "
               "control you tilt the device.\n"
               "To recalibrate the tilt, use the button left of the fire button.";
    fs_01_04 = "As devices are different and people have different preferences the sensitivity of the "
               "controls are adjustable.\n"
               "Tap the cog wheel, then Settings and Sensitivity.\n"
               "\"P\" sets the pitch, \"R\" the roll and \"E\" the expo of the stick.\n"
               "The settings are stored per control mode and aircraft.";
    fs_01_05_1 = "This concludes the first Velkor Flight School Lesson.\n"
                 "Experiment with the control sensitivity as this is very important to get the aircraft "
                 "to fly at it's best.\n";
    fs_01_05_2 = kAwarded;

    fs_02_01 = "Welcome to flight school " + lesson +
               ".\n\nIn this lesson we will adress navigation, landing and take off.\n"
               "The red arrow points to the closest enemy.\n"
               "On the map you are white, enemies are red, friendlies yellow, friendly airfields blue "
               "and enemy airfields black.\n"
               "Tapping the map zooms it, and the last tap hides it.";
    // AF01 must stay the airfield named here, as the controller's OnMessage() looks for that name
    // in the log text while it waits for the landing.
    fs_02_02 = "Your task is to find the airfield AF01 on the map, navigate to it and land close to the "
               "tower.\n"
               "Approach at 55-56 mph and touch down at 40-45 mph.\n"
               "Brake with throttle zero and the stick pulled back.\n"
               "Landing repairs, refuels and rearms the aircraft.";
    fs_02_03 = "Great you have landed on airfield AF01.\nNow it's time for a take off.\n"
               "Open the throttle gently; on the ground the ailerons are coupled to the rudder, so you "
               "steer with the stick.\nDo not go too fast on the ground.";
    fs_02_04_1 =
        "This concludes this Velkor Flight School Lesson.\nPractise navigation, landing and take off.\n";
    fs_02_04_2 = kAwarded;

    // The loitering aircraft is the one createLessonDrone() puts up for lesson 3, 500 units along
    // z from the player.
    fs_03_01 = "Welcome to flight school " + lesson +
               ".\n\nNow we are going through the view system.\n"
               "Scale and field of view of the camera are set under Settings, View, Camera.\n"
               "An aircraft loiters ahead of you to look at.";
    fs_03_02 = "Normally Velkor starts in third person view.\nYou can pan around in this view by dragging on "
               "the screen.";
    fs_03_03 = "Thera is also a \"Tower\" view.\n"
               "The camera stands still and follows you, as when flying a radio-controlled model.\n"
               "Settings, View, Tower switches to it, and the same button back to the chase view.";
    fs_03_04 = "Below the map you have two buttons.\n"
               "The left button cycles third person, cockpit and padlock view.\n"
               "The right button looks back, or changes the padlock target.";
    fs_03_05 = "Some last things before we end this lesson.\n"
               "The padlock view has its own scale and field of view.\n"
               "Sweep up and down on the screen to zoom in the padlock view.";
    fs_03_06_1 = "Pheew! This concludes this Velkor Flight School Lesson.\nThe Velkor view system.\n";
    fs_03_06_2 = kAwarded;
}
