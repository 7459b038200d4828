#include "LoopbackHttps.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

// Starts a program found through PATH with its streams on /dev/null. Without `background` it waits
// and returns the exit code, or -1 if the start failed or a signal ended the program. With it, the
// call returns at once and the caller must reap the child.
int run(std::vector<std::string> args, const std::filesystem::path& cwd, pid_t* background) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Changes the folder of the child alone. s_server -WWW serves files relative to its working
    // directory, so this decides what is served.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    if (background) {
        *background = pid;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. The
// port isn't reserved once the socket closes.
std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

LoopbackHttps::LoopbackHttps(std::filesystem::path root) : root_(std::move(root)) {
    // Beside the served folder, not inside it: www gets www-tls, so the key isn't served.
    const auto dir = root_.parent_path() / (root_.filename().string() + "-tls");
    std::filesystem::create_directories(dir);
    cert_ = dir / "cert.pem";
    key_ = dir / "key.pem";
    if (run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
             "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
             key_.string(), "-out", cert_.string()},
            dir, nullptr) != 0)
        return;
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
        const std::uint16_t port = freeLoopbackPort();
        pid_t pid = -1;
        if (run({"openssl", "s_server", "-quiet", "-WWW", "-accept", "127.0.0.1:" + std::to_string(port),
                 "-cert", cert_.string(), "-key", key_.string()},
                root_, &pid) != 0)
            return;
        // Waits up to about 4 seconds, 200 times 20 ms, for the server to listen.
        for (int i = 0; i < 200; ++i) {
            if (accepts(port)) {
                pid_ = pid;
                port_ = port;
                break;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break; // the port was taken meanwhile
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid_ <= 0) {
            ::kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
}

LoopbackHttps::~LoopbackHttps() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(cert_.parent_path(), ec);
}

std::string LoopbackHttps::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

} // namespace testsupport
