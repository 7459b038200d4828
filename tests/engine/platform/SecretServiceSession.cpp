/*
 * Brings up a session bus and a keyring daemon as child processes and points this process's
 * environment at them, so that code looking for the Secret Service finds this one. The
 * constructor's order matters: the fresh HOME and the bus address must be in the environment
 * before the keyring starts, because the child inherits both. It then polls the bus until the
 * service name has an owner. A step that fails leaves its reason in why_ and ok_ false, and the
 * destructor ends whatever had been started by then.
 */
#include "SecretServiceSession.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

/// Starts a program with its stdin and stdout on pipes (either may be null); returns its pid.
pid_t spawnPiped(std::vector<std::string> args, int* stdinFd, int* stdoutFd) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (stdinFd && pipe(in) != 0) return -1;
    if (stdoutFd && pipe(out) != 0) return -1;
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    if (stdinFd) {
        posix_spawn_file_actions_adddup2(&a, in[0], 0);
        // The child must not hold the write end of its own stdin, or it would wait for more input
        // even after the parent has closed its copy.
        posix_spawn_file_actions_addclose(&a, in[1]);
    } else {
        posix_spawn_file_actions_addopen(&a, 0, "/dev/null", O_RDONLY, 0);
    }
    if (stdoutFd) {
        posix_spawn_file_actions_adddup2(&a, out[1], 1);
        posix_spawn_file_actions_addclose(&a, out[0]);
    } else {
        posix_spawn_file_actions_addopen(&a, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &a, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&a);
    if (stdinFd) {
        close(in[0]);
        *stdinFd = in[1];
    }
    if (stdoutFd) {
        // While the parent still held this write end, its reads would block instead of ending when
        // the child exits.
        close(out[1]);
        *stdoutFd = out[0];
    }
    return rc == 0 ? pid : -1;
}

// Ends a child and reaps it, so no zombie is left. The guard matters because kill with 0 or -1
// signals whole groups of processes; setting the pid to -1 makes a second call do nothing.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

SecretServiceSession::SecretServiceSession() {
    // The keyring keeps its files below HOME: a fresh one per session.
    char tmpl[] = "/tmp/velkor-keyring-XXXXXX";
    if (!mkdtemp(tmpl)) {
        why_ = "no temporary folder";
        return;
    }
    home_ = tmpl;
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");

    int out = -1;
    bus_ = spawnPiped({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, nullptr, &out);
    if (bus_ <= 0) {
        why_ = "dbus-daemon did not start";
        return;
    }
    // Read byte by byte up to the newline: the daemon keeps running with its stdout open, so
    // waiting for end of file would hang.
    std::string address;
    char c = 0;
    while (read(out, &c, 1) == 1 && c != '\n') address += c;
    close(out);
    if (address.empty()) {
        why_ = "dbus-daemon gave no address";
        return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    int in = -1;
    keyring_ = spawnPiped({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, &in,
                          nullptr);
    if (keyring_ <= 0) {
        why_ = "gnome-keyring-daemon did not start";
        return;
    }
    const char password[] = "velkor-test-keyring";
    (void)!write(in, password, sizeof password - 1);
    // End of file tells the daemon that the password is complete; the write above left out the
    // terminating zero.
    close(in);
    // The service name appears on the bus once the keyring is ready.
    for (int i = 0; i < 200; ++i) {
        int probe = -1;
        pid_t p = spawnPiped({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                              "string:org.freedesktop.secrets"},
                             nullptr, &probe);
        std::string reply;
        char buf[256];
        ssize_t n;
        while ((n = read(probe, buf, sizeof buf)) > 0) reply.append(buf, static_cast<std::size_t>(n));
        close(probe);
        if (p > 0) waitpid(p, nullptr, 0);
        if (reply.find("boolean true") != std::string::npos) {
            ok_ = true;
            return;
        }
        // 200 tries with 25 ms between them give the keyring about 5 seconds, plus the time the
        // probes take.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    why_ = "the keyring never appeared on the bus";
}

SecretServiceSession::~SecretServiceSession() {
    // The keyring goes first, while its bus still runs; its files are removed after both have
    // exited.
    stop(keyring_);
    stop(bus_);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::error_code ec;
    if (!home_.empty()) std::filesystem::remove_all(home_, ec);
}

} // namespace testsupport
