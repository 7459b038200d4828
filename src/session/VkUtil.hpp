#pragma once
// Small input helpers.

#include <string>
#include <string_view>

class VkUtil {
public:
    /// Cleans typed text before it is sent (squadron tag and name): trims white space at both ends,
    /// removes every character outside 7-bit ASCII, then every apostrophe. Input and output are UTF-8.
    static std::string sql_clean(std::string_view s);
};
