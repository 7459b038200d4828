/*
 * Holds the table of air density against height behind one shared interpolator, built on first use
 * of Instance().
 */
#include "flight/model/VkRho.hpp"

const float VkRho::rho_x[10] = {0, 5000, 10000, 15000, 20000, 25000, 30000, 35000, 40000, 45000};
const float VkRho::rho_y[10] = {23.77f, 20.48f, 17.56f, 14.96f, 12.67f, 10.66f, 8.91f, 7.38f, 5.87f, 4.62f};

VkRho::VkRho() : _interpolator(rho_x, rho_y) {}

VkRho& VkRho::Instance() {
    static VkRho instance;
    return instance;
}
