#pragma once
// A private desktop session for credential tests: a session bus of its own (dbus-daemon) and an
// unlocked GNOME Keyring serving the Secret Service on it, both stopped with the object. The process's
// DBUS_SESSION_BUS_ADDRESS points at that bus while the object lives.

#include <string>
#include <sys/types.h>

namespace testsupport {

class SecretServiceSession {
public:
    SecretServiceSession();
    ~SecretServiceSession();
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;

    /// Whether the bus and the keyring run (false where the programs are not installed).
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

private:
    pid_t bus_ = -1;
    pid_t keyring_ = -1;
    std::string home_;
    bool ok_ = false;
    std::string why_;
};

} // namespace testsupport
