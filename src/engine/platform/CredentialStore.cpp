/*
 * Stores, reads and removes secrets in the desktop's Secret Service through libsecret's blocking
 * calls. Each operation first checks for a session bus, then names the secret by one schema
 * attribute and passes any GError to a helper that turns it into the caller's text and frees it.
 * Nothing is cached here, so a lookup asks the service again each time.
 */
#include "engine/platform/CredentialStore.hpp"

#include <cstdlib>
#include <filesystem>
#include <libsecret/secret.h>

namespace engine {

namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.velkor.Credentials",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &s;
}

/// Without a session bus there is no Secret Service; checking first keeps the library from trying
/// to start a bus of its own.
bool sessionBusPresent(std::string* error) {
    // An address that is set but empty counts as absent, and the check moves on to the socket in
    // the runtime directory.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)) return true;
    }
    if (error) *error = "no desktop session bus, so no secret store (Secret Service) is running";
    return false;
}

void take(GError* gerror, std::string* error) {
    if (!gerror) return;
    if (error) *error = std::string("the desktop's secret store refused: ") + gerror->message;
    g_error_free(gerror);
}

} // namespace

bool CredentialStore::store(std::string_view key, std::string_view secret, std::string* error) {
    if (!sessionBusPresent(error)) return false;
    // libsecret takes null-terminated strings, which a string_view does not promise.
    const std::string k(key), s(secret);
    GError* gerror = nullptr;
    const gboolean ok =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, ("Velkor " + k).c_str(), s.c_str(),
                                   nullptr, &gerror, "key", k.c_str(), nullptr);
    take(gerror, error);
    return ok;
}

std::optional<std::string> CredentialStore::lookup(std::string_view key, std::string* error) {
    if (!sessionBusPresent(error)) return std::nullopt;
    const std::string k(key);
    GError* gerror = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &gerror, "key", k.c_str(), nullptr);
    take(gerror, error);
    if (!found) return std::nullopt;
    // The result is libsecret's own allocation, so it is copied first and then freed with the
    // matching call.
    std::string out(found);
    secret_password_free(found);
    return out;
}

bool CredentialStore::remove(std::string_view key, std::string* error) {
    if (!sessionBusPresent(error)) return false;
    const std::string k(key);
    GError* gerror = nullptr;
    secret_password_clear_sync(schema(), nullptr, &gerror, "key", k.c_str(), nullptr);
    // Clearing a key that has no secret returns false without an error, so success is judged by
    // the error alone.
    const bool ok = gerror == nullptr;
    take(gerror, error);
    return ok;
}

} // namespace engine
