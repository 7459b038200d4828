/*
 * Holds the fixed aircraft table and derives each type's price class from the wording of its
 * description.
 */
#include "server/account/AircraftCatalog.hpp"

namespace server {

namespace {

// Editing a description can change a price, because priceClass searches this text: PUP_TRN
// contains "Mid" and lands in class 2.
constexpr AircraftType kTypes[] = {
    {"PUP_TRN", "British Mid War Fighter/Trainer"},
    {"PUP", "British Mid War Fighter"},
    {"FOKE", "German Early War Fighter"},
    {"DH2", "British Early War Fighter"},
    {"ALBD3", "German Mid War Fighter"},
    {"SE5A", "British Late War Fighter"},
    {"FOKD7", "German Late War Fighter"},
    {"CAMEL", "British Late War Fighter"},
    {"FOKDR1", "German Late War Fighter"},
};

} // namespace

std::span<const AircraftType> aircraftTypes() {
    return kTypes;
}

bool isAircraftTag(std::string_view tag) {
    return priceClass(tag).has_value();
}

std::optional<int> priceClass(std::string_view tag) {
    // Tags must match exactly, including case; an unknown one falls through to nullopt, which
    // isAircraftTag reports as false.
    for (const AircraftType& t : kTypes) {
        if (t.tag != tag) continue;
        if (t.description.find("Early") != std::string_view::npos) return 1;
        if (t.description.find("Mid") != std::string_view::npos) return 2;
        return 3;
    }
    return std::nullopt;
}

} // namespace server
