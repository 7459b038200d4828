/*
 * Turns the whole object once, then on each update only the disc, by an angle scaled with frame
 * time; without a disc nothing spins.
 */
#include "world/VkWindMillController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"

void VkWindMillController::start() {
    transform().rotate(engine::Vec3(0.0f, static_cast<float>(engine::Random::range(0, 360)), 0.0f), false);
}

void VkWindMillController::update() {
    if (disc) disc->transform().rotate(engine::Vec3(25.0f * engine::Time::deltaTime(), 0.0f, 0.0f), true);
}
