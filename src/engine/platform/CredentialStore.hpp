#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The platform's protected credential storage: the desktop's Secret Service (through libsecret),
/// reached over the session bus. Where none runs, nothing is stored and every call reports why, so
/// callers can say in plain words that the password is not remembered.
class CredentialStore {
public:
    /// Stores `secret` under `key` (replacing an older one); false with `error` set when it cannot.
    static bool store(std::string_view key, std::string_view secret, std::string* error = nullptr);
    /// The secret under `key`: nothing when there is none or no store (then `error` says why).
    static std::optional<std::string> lookup(std::string_view key, std::string* error = nullptr);
    /// Removes the secret under `key`; true when nothing is left under it.
    static bool remove(std::string_view key, std::string* error = nullptr);
};

} // namespace engine
