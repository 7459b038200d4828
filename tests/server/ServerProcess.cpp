/*
 * Runs the server executable as a child process and connects the test to it by a pipe and by its
 * exit status. The two ways of use share spawn(): start() leaves the child running and reads its
 * ports from the first line of output, until stop() signals and reaps it, while runServerToExit()
 * gathers standard error until the child ends. In both, the parent closes its copy of the pipe's
 * write end right after spawning, since a read would otherwise not see the end of file when the
 * child exits. A positive pid_ marks a child that has yet to be reaped.
 */
#include "server/ServerProcess.hpp"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace servertest {

namespace {

std::string binary() {
    return std::string(VELKOR_BINARY_DIR) + "/bin/velkor-server";
}

// A negative outFd or errFd leaves that stream as inherited from the test. closeFd is the parent's
// read end of the pipe, which the child has no use for. Returns -1 when the process could not be
// started.
pid_t spawn(const std::vector<std::string>& args, int outFd, int errFd, int closeFd) {
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&a, outFd, STDOUT_FILENO);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&a, errFd, STDERR_FILENO);
    if (closeFd >= 0) posix_spawn_file_actions_addclose(&a, closeFd);
    std::string bin = binary();
    std::vector<std::string> all{bin};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, so that vector has to be complete before this
    // loop and must outlive the posix_spawn call.
    for (auto& s : all) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, bin.c_str(), &a, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&a);
    return rc == 0 ? pid : -1;
}

} // namespace

bool ServerProcess::start(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = spawn(args, fds[1], -1, fds[0]);
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return false;
    }
    out_ = fdopen(fds[0], "r");
    char line[512];
    // Blocks until the child prints a line or closes its output. On failure here or in the parsing
    // below, pid_ stays set, so the child can still be stopped by stop() or the destructor.
    if (!out_ || !fgets(line, sizeof line, out_)) return false;
    firstLine = line;
    unsigned p[6] = {};
    if (std::sscanf(line,
                    "velkor-server listening account=%u web=%u furball=%u team_furball=%u friendly=%u "
                    "advanced=%u",
                    &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]) != 6)
        return false;
    ports = {static_cast<std::uint16_t>(p[0]), static_cast<std::uint16_t>(p[1]),
             static_cast<std::uint16_t>(p[2]), static_cast<std::uint16_t>(p[3]),
             static_cast<std::uint16_t>(p[4]), static_cast<std::uint16_t>(p[5])};
    return true;
}

int ServerProcess::stop(int sig) {
    if (pid_ <= 0) return -1;
    kill(pid_, sig);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (out_) fclose(out_);
    out_ = nullptr;
    // A child ended by the signal itself has no exit status and gives -1. Only a server that
    // handles the signal and exits gives its own code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServerProcess::~ServerProcess() {
    // SIGKILL can't be handled or ignored, so the wait in stop() comes to an end. stop() also
    // clears out_, which keeps the next line from closing it twice.
    if (pid_ > 0) stop(SIGKILL);
    if (out_) fclose(out_);
}

int runServerToExit(const std::vector<std::string>& args, std::string& err) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = spawn(args, -1, fds[1], fds[0]);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    char buf[1024];
    // The pipe is drained before waitpid. A child that writes more than the pipe holds would
    // otherwise block in its write and never exit.
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) err.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace servertest
