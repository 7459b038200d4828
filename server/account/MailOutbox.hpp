#pragma once
// Mail the server sends (password reset codes, squadron mailing lists, invitations). Every mail is kept
// in the store's outbox table; when the config names a mail command (sendmail-style, e.g.
// ["/usr/sbin/sendmail", "-t", "-i"]) it is also run, without a shell, with the mail on its standard input.

#include "server/account/AccountConfig.hpp"
#include "server/store/AccountStore.hpp"

#include <functional>
#include <string>
#include <vector>

namespace server {

class MailOutbox {
public:
    /// `offThread(job, done)` runs job on a worker and done on the service thread.
    using Runner = std::function<void(std::function<void()>, std::function<void()>)>;

    MailOutbox(AccountStore& store, const AccountConfig& config) : store_(store), config_(config) {}
    void setRunner(Runner r) { runner_ = std::move(r); }

    /// Queues the mail; the recipient must already be a validated address (no line breaks).
    std::int64_t send(const std::string& recipient, const std::string& subject, const std::string& body,
                      UnixSeconds now);

    /// The full message text handed to the mail command.
    static std::string compose(const std::string& from, const std::string& to, const std::string& subject,
                               const std::string& body);
    /// Runs argv (no shell) with `message` on its standard input; true when it exits with status 0.
    static bool deliver(const std::vector<std::string>& argv, const std::string& message);

private:
    AccountStore& store_;
    const AccountConfig& config_;
    Runner runner_;
};

} // namespace server
