/*
 * Keeps the password in the credential store and clears older plain copies out of the preferences.
 * Loading migrates such a copy through storePassword(), and both report a failing store through
 * one shared notice.
 */
#include "scenes/login/VkStoredLogin.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/platform/CredentialStore.hpp"

namespace VkStoredLogin {

namespace {

void sayNotRemembered(const std::string& why) {
    // Shared by loading and storing, so only the first reason in a run is logged.
    static bool said = false;
    if (said) return;
    said = true;
    engine::debugLog("The password is not remembered on this device: " + why);
}

} // namespace

std::string loadPassword() {
    if (engine::Prefs::hasKey(PASSWORD_KEY)) {
        const std::string plain = engine::Prefs::getString(PASSWORD_KEY);
        // Deleted before storing is tried, so the plain copy goes even if the store refuses it.
        engine::Prefs::deleteKey(PASSWORD_KEY);
        engine::Prefs::save();
        engine::debugLog("A password found in the plain preferences was moved out of them");
        if (!plain.empty()) storePassword(plain);
        return plain;
    }
    std::string why;
    auto stored = engine::CredentialStore::lookup(PASSWORD_KEY, &why);
    // An empty reason means nothing was stored, which is not reported.
    if (!stored && !why.empty()) sayNotRemembered(why);
    return stored.value_or("");
}

void storePassword(const std::string& password) {
    std::string why;
    if (!engine::CredentialStore::store(PASSWORD_KEY, password, &why)) sayNotRemembered(why);
}

void forget() {
    engine::CredentialStore::remove(PASSWORD_KEY);
    engine::Prefs::deleteKey(PASSWORD_KEY);
    engine::Prefs::deleteKey(NAME_KEY);
    engine::Prefs::deleteKey(EMAIL_KEY);
    engine::Prefs::save();
}

} // namespace VkStoredLogin
