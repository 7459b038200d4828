// The credential store against a real Secret Service (GNOME Keyring on a session bus of the test's
// own), and without any session bus at all.
#include "SecretServiceSession.hpp"

#include "engine/platform/CredentialStore.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(CredentialStore, WithoutASessionBusNothingIsStoredAndTheReasonIsGiven) {
    // D-Bus clients can fall back to the bus socket in XDG_RUNTIME_DIR, so unsetting the address
    // alone might still reach a session.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
    std::string why;
    EXPECT_FALSE(engine::CredentialStore::store("Password", "x-secret", &why));
    EXPECT_NE(why.find("no secret store"), std::string::npos) << why;
    // Emptied so that the last check sees the reason lookup gives, not the one left by store.
    why.clear();
    EXPECT_FALSE(engine::CredentialStore::lookup("Password", &why));
    EXPECT_FALSE(why.empty());
}

TEST(CredentialStore, StoresLooksUpReplacesAndRemovesInTheDesktopsSecretService) {
    // Has to live until the end of the test, as the calls below talk to the service it provides.
    testsupport::SecretServiceSession session;
    if (!session.ok()) GTEST_SKIP() << "no Secret Service to test against: " << session.why();
    std::string why;
    EXPECT_FALSE(engine::CredentialStore::lookup("Password", &why)) << why;
    ASSERT_TRUE(engine::CredentialStore::store("Password", "first-secret", &why)) << why;
    EXPECT_EQ(engine::CredentialStore::lookup("Password", &why), "first-secret") << why;
    // Storing under the same key replaces the first value, and the spaces and semicolons must come
    // back unchanged.
    ASSERT_TRUE(engine::CredentialStore::store("Password", "second secret;; with separators", &why)) << why;
    EXPECT_EQ(engine::CredentialStore::lookup("Password", &why), "second secret;; with separators");
    EXPECT_FALSE(engine::CredentialStore::lookup("Other", &why));
    EXPECT_TRUE(engine::CredentialStore::remove("Password", &why)) << why;
    EXPECT_FALSE(engine::CredentialStore::lookup("Password", &why));
}

} // namespace
