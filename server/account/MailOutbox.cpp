/*
 * Stores a mail first and then, if a command and a runner are set, pipes it to that command on a
 * worker. The returned id therefore says that the mail is queued, not that it was delivered; the
 * sent mark comes later from the done callback.
 */
#include "server/account/MailOutbox.hpp"

#include "server/core/ServerLog.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace server {

std::int64_t MailOutbox::send(const std::string& recipient, const std::string& subject,
                              const std::string& body, UnixSeconds now) {
    std::int64_t id = store_.queueMail({0, now, recipient, subject, body, false});
    if (id == 0) {
        log()->error("mail outbox: could not queue a mail");
        return 0;
    }
    if (config_.mailCommand.empty() || !runner_) return id;
    auto argv = config_.mailCommand;
    auto message = std::make_shared<std::string>(compose(config_.mailFrom, recipient, subject, body));
    // The job writes this flag and the done callback reads it after send() may have returned, so
    // both share ownership of it.
    auto ok = std::make_shared<bool>(false);
    runner_([argv, message, ok] { *ok = deliver(argv, *message); },
            [this, id, ok] {
                if (*ok)
                    store_.markMailSent(id);
                else
                    log()->warn("mail outbox: mail {} not delivered by the mail command", id);
            });
    return id;
}

std::string MailOutbox::compose(const std::string& from, const std::string& to, const std::string& subject,
                                const std::string& body) {
    return "From: " + from + "\nTo: " + to + "\nSubject: " + subject +
           "\nContent-Type: text/plain; charset=utf-8\n\n" + body + "\n";
}

bool MailOutbox::deliver(const std::vector<std::string>& argv, const std::string& message) {
    if (argv.empty()) return false;
    int fds[2];
    // Close-on-exec keeps the child from inheriting the write end; if it held one, its standard
    // input would never reach end of file. The dup2 copy on standard input does not carry the
    // flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's read end closed, a write fails once the command has gone, instead of
    // blocking on a full pipe.
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return false;
    }
    // A command that stops reading must not kill the server with SIGPIPE (ignored process-wide).
    std::size_t off = 0;
    while (off < message.size()) {
        ssize_t n = write(fds[1], message.data() + off, message.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
    }
    // Must come before waitpid: a command that reads to end of file would otherwise never exit.
    close(fds[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return off == message.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace server
