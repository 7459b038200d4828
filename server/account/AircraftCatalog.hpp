#pragma once
// The nine aircraft types the server sells, with the era text that decides their price class the way
// the purchase scene does: "Early" → class 1, "Mid" → class 2, anything else → class 3.

#include <optional>
#include <span>
#include <string_view>

namespace server {

struct AircraftType {
    std::string_view tag;
    std::string_view description;
};

/// Every type in the shop's fixed order.
std::span<const AircraftType> aircraftTypes();
/// Whether the text is one of the nine type tags.
bool isAircraftTag(std::string_view tag);
/// Price class 1..3 of a tag, or nothing for an unknown tag.
std::optional<int> priceClass(std::string_view tag);

} // namespace server
