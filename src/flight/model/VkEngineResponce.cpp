/*
 * Holds the table of engine power against height behind one shared interpolator, built on the
 * first call of Instance().
 */
#include "flight/model/VkEngineResponce.hpp"

const float VkEngineResponce::eng_x[6] = {0, 5000, 10000, 15000, 20000, 25000};
const float VkEngineResponce::eng_y[6] = {1.0f, 0.9f, 0.8f, 0.55f, 0.3f, 0.2f};

VkEngineResponce::VkEngineResponce() : _interpolator(eng_x, eng_y) {}

VkEngineResponce& VkEngineResponce::Instance() {
    static VkEngineResponce instance;
    return instance;
}
