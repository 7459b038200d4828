// Version, handshake, keep-alive, log-in, registration, password reset and change, account removal.

#include "net/Grammar.hpp"
#include "server/account/AccountService.hpp"
#include "server/account/HandlerSupport.hpp"
#include "server/account/Passwords.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"

#include <memory>

namespace server {

namespace {

using net::Command;

/// What the log-in throttle counts a connection under: its address, an IPv6 peer by its /64.
std::string throttleAddress(const FramedConnection& c) {
    // Falls back to the plain peer address when the connection has no address key, so the throttle
    // is not handed an empty address whenever the peer address is known.
    return c.addressKey().empty() ? c.peerAddress() : c.addressKey();
}

// These constants are evaluated at compile time from a command and a field name, so the handlers
// below read fields by name instead of by a position written out by hand.
constexpr net::Field kLoginName = net::toServer(Command::LOGIN_REQ, "name");
constexpr net::Field kLoginEmail = net::toServer(Command::LOGIN_REQ, "email");
constexpr net::Field kLoginPassword = net::toServer(Command::LOGIN_REQ, "password");
constexpr net::Field kRegName = net::toServer(Command::REG_REQ, "name");
constexpr net::Field kRegEmail = net::toServer(Command::REG_REQ, "email");
constexpr net::Field kRegPassword = net::toServer(Command::REG_REQ, "password");
constexpr net::Field kResetEmail = net::toServer(Command::PSWRESET_REQ, "email");
constexpr net::Field kChangeEmail = net::toServer(Command::PSWCHANGE_REQ, "email");
constexpr net::Field kChangePassword = net::toServer(Command::PSWCHANGE_REQ, "newPassword");
constexpr net::Field kChangeCode = net::toServer(Command::PSWCHANGE_REQ, "resetCode");
constexpr net::Field kRemoveName = net::toServer(Command::REMOVE_REQ, "name");
constexpr net::Field kRemoveEmail = net::toServer(Command::REMOVE_REQ, "email");
constexpr net::Field kRemovePassword = net::toServer(Command::REMOVE_REQ, "password");

/// The password field and everything after it (a password may hold the separator), trimmed.
std::string passwordFrom(const net::Incoming& in, net::Field f) {
    // A missing field becomes an empty string. The trimming has to stay the same for log-in,
    // registration, removal and password change: if one of them kept the outer spaces, a password
    // set there would no longer match its hash elsewhere.
    return std::string(trim(in.tail(f).value_or("")));
}

/// Pending password jobs beyond this are refused with SERVER_BUSY rather than queued.
constexpr int kMaxPasswordJobs = 64;

// Meant for results other than Ok. The default branch covers every value not listed, so a check
// result added later is reported as USERNAME_INVALID until it gets its own case.
std::string_view nameError(NameCheck c) {
    switch (c) {
    case NameCheck::Missing:
        return err::USERNAME_MISSING;
    case NameCheck::Reserved:
        return err::USERNAME_RESERVED;
    default:
        return err::USERNAME_INVALID;
    }
}

/// Starts a password job unless the connection or the server already has too many. On refusal the
/// answer has been sent.
bool beginPasswordJob(AccountService& s, AccountRequest& r, Command res) {
    // One job per connection at a time: a second request that needs hashing is refused while the
    // first still runs, so a single connection cannot fill the shared limit.
    if (r.session.passwordJobRunning) {
        AccountService::reply(r.conn, res, failed(err::TOO_MANY_ATTEMPTS));
        return false;
    }
    // This count spans all connections. With 64 jobs pending the next request gets SERVER_BUSY,
    // and neither the flag nor the counter has been touched, so the caller just returns.
    if (s.passwordJobs >= kMaxPasswordJobs) {
        AccountService::reply(r.conn, res, failed(err::SERVER_BUSY));
        return false;
    }
    // Flag and counter are taken together, so each true result must be matched by exactly one
    // endPasswordJob. Without it the connection would stay refused and one of the 64 places would
    // stay taken.
    r.session.passwordJobRunning = true;
    ++s.passwordJobs;
    return true;
}

/// Marks the connection's job finished; the connection may be gone by then.
void endPasswordJob(AccountService& s, FramedConnection::Id id, const std::weak_ptr<FramedConnection>& weak,
                    AccountSession* session) {
    // The server-wide count drops even if the client has left, or abandoned jobs would use up the
    // limit.
    --s.passwordJobs;
    // The session is a raw pointer held across the hashing, so it is touched only after the weak
    // pointer has locked and the connection is still open.
    if (auto c = weak.lock(); c && c->isOpen() && session) session->passwordJobRunning = false;
}

/// Checks name, e-mail and password off the service thread, then calls `done(account or nothing)` there.
/// Unknown names are hashed too, so that the answer takes as long as for a known one.
void checkCredentials(AccountService& s, AccountRequest& r, Command res, std::string name, std::string email,
                      std::string password, std::function<void(std::optional<Account>)> done) {
    // Both throttle keys are worked out before the job starts, because the completion runs later
    // and must record its result under the same keys that were checked here.
    std::string address = throttleAddress(*r.conn);
    // Lower case makes spellings of one name share a count: failures for 'Bob' and 'BOB' both go
    // to 'bob'.
    std::string key = toLower(name);
    // Checked before beginPasswordJob, so a throttled attempt costs no hashing and takes no job
    // place. On this path and on a refused job the reply has already gone out and done is not
    // called.
    if (!s.throttle().allowed(address, key, s.now())) {
        log()->info("account: throttled password check for '{}' from {}", loggableName(name), address);
        AccountService::reply(r.conn, res, failed(err::TOO_MANY_ATTEMPTS));
        return;
    }
    if (!beginPasswordJob(s, r, res)) return;
    auto account = s.store().accountByName(name);
    // Shared between the worker, which writes it, and the completion, which reads it afterwards.
    // It starts false, so the hash made for an unknown name cannot turn into a match.
    auto ok = std::make_shared<bool>(false);
    // An empty hash tells the worker that there is nothing to verify against. It then computes a
    // hash whose result is dropped.
    std::string hash = account ? account->passwordHash : std::string();
    auto limits = s.config().passwordHash;
    // Held weakly, so a running job does not keep a closed connection alive.
    std::weak_ptr<FramedConnection> weak = r.conn;
    auto id = r.conn->id();
    AccountSession* session = &r.session;
    s.runOffThread(
        [ok, hash, password = std::move(password), limits] {
            if (hash.empty())
                hashPassword(password, limits);
            else
                *ok = verifyPassword(password, hash);
        },
        [&s, ok, account, email, address, key, weak, id, session, done = std::move(done)] {
            // Comes first, so the place is given back on both the match and the failure path, and
            // before done runs.
            endPasswordJob(s, id, weak, session);
            // The e-mail is compared after the hashing and its mismatch is treated like a wrong
            // password: the same delay, the same recorded failure and the same empty result. The
            // caller cannot tell which of the three values was wrong.
            bool match = *ok && account && equalsIgnoreCase(account->email, email);
            if (!match) {
                s.throttle().recordFailure(address, key, s.now());
                done(std::nullopt);
                return;
            }
            // Passes the name key alone. The address is not reported as successful, so logging in
            // to one account is not presented as clearing failures made against others from the
            // same address.
            s.throttle().recordSuccess(key);
            done(account);
        });
}

void onVersion(AccountService& s, AccountRequest& r) {
    // The status comes first, then the value after a ';;' separator; with the default settings the
    // answer ends in ';;3.1'.
    AccountService::reply(r.conn, Command::VERSION_RES,
                          std::string(net::STATUS_OK) + ";;" + s.config().version);
}

void onVersionInfo(AccountService& s, AccountRequest& r) {
    AccountService::reply(r.conn, Command::VERSION_INFO_RES,
                          std::string(net::STATUS_OK) + ";;" + s.config().versionInfo);
}

void onHandshake(AccountService& s, AccountRequest& r) {
    // A request that fails exact() is not passed to authenticate at all, and it gets the same
    // SESSION_INVALID as a failed authentication.
    auto a = r.in.exact() ? s.authenticate(r) : std::nullopt;
    if (!a) {
        AccountService::reply(r.conn, Command::PL_RES, failed(err::SESSION_INVALID));
        return;
    }
    // Set only after authentication has succeeded; a failed handshake leaves the flag as it was.
    r.session.handshaken = true;
    AccountService::reply(r.conn, Command::PL_RES,
                          std::string(net::STATUS_OK) + ";;" + a->name + ";;" + std::to_string(a->id));
}

void onLogin(AccountService& s, AccountRequest& r) {
    // An incomplete message still gets the more helpful USERNAME_MISSING if its name is empty;
    // otherwise it is reported as malformed.
    if (!r.in.complete()) {
        AccountService::reply(
            r.conn, Command::LOGIN_RES,
            failed(trimmed(r.in, kLoginName).empty() ? err::USERNAME_MISSING : err::MALFORMED_REQUEST));
        return;
    }
    std::string name = trimmed(r.in, kLoginName);
    std::string email = trimmed(r.in, kLoginEmail);
    std::string password = passwordFrom(r.in, kLoginPassword);
    if (name.empty()) {
        AccountService::reply(r.conn, Command::LOGIN_RES, failed(err::USERNAME_MISSING));
        return;
    }
    if (email.empty()) {
        AccountService::reply(r.conn, Command::LOGIN_RES, failed(err::EMAIL_MISSING));
        return;
    }
    if (password.empty()) {
        AccountService::reply(r.conn, Command::LOGIN_RES, failed(err::PASSWORD_MISSING));
        return;
    }
    // The completion runs after this handler has returned, so it takes a weak pointer and its own
    // copy of the name instead of the request, which it must not refer to.
    std::weak_ptr<FramedConnection> weak = r.conn;
    auto connId = r.conn->id();
    checkCredentials(
        s, r, Command::LOGIN_RES, name, email, password, [&s, weak, connId, name](std::optional<Account> a) {
            auto conn = weak.lock();
            // Unknown name, wrong e-mail and wrong password all arrive here as an empty account
            // and share one answer; the log line does not separate them either.
            if (!a) {
                log()->info("account: log-in refused for '{}'", loggableName(name));
                AccountService::reply(conn, Command::LOGIN_RES, failed(err::LOGIN_FAILED));
                return;
            }
            std::string token = s.issueToken(a->id);
            // An empty token means that none could be issued. The credentials were right, so the
            // client is told SERVER_ERROR, not LOGIN_FAILED.
            if (token.empty()) {
                AccountService::reply(conn, Command::LOGIN_RES, failed(err::SERVER_ERROR));
                return;
            }
            log()->info("account: '{}' (id {}) logged in", a->name, a->id);
            // The client may have left during the hashing, so conn can be null here. Logging in
            // does not set the session's handshaken flag; that is done by onHandshake.
            if (conn) conn->markAuthenticated();
            AccountService::reply(conn, Command::LOGIN_RES,
                                  std::string(net::STATUS_OK) + ";;" + std::to_string(a->id) + ";;" + token);
        });
    (void)connId;
}

void onRegister(AccountService& s, AccountRequest& r) {
    std::string name = trimmed(r.in, kRegName);
    std::string email = trimmed(r.in, kRegEmail);
    std::string password = passwordFrom(r.in, kRegPassword);
    // Captures the request by reference, so it is valid only until this handler returns. The
    // completion below therefore calls AccountService::reply with its own connection pointer.
    auto reply = [&](std::string_view e) { AccountService::reply(r.conn, Command::REG_RES, failed(e)); };
    // The checks run from cheap to costly: the form of the input, then store look-ups, then the
    // throttle, then hashing. A typing mistake or a taken name returns before the attempt is
    // counted against the address.
    if (NameCheck c = checkPlayerName(name); c != NameCheck::Ok) return reply(nameError(c));
    if (s.config().isReservedName(name)) return reply(err::USERNAME_RESERVED);
    if (email.empty()) return reply(err::EMAIL_MISSING);
    if (!validEmail(email)) return reply(err::EMAIL_INVALID);
    if (password.empty()) return reply(err::PASSWORD_MISSING);
    if (!validPassword(password)) return reply(err::PASSWORD_INVALID);
    // This look-up and the next spare a hash for names and addresses already taken. They do not
    // reserve anything; createAccount has the final word after the hashing.
    if (s.store().accountByName(name)) return reply(err::USERNAME_TAKEN);
    if (s.store().accountByEmail(email)) return reply(err::EMAIL_TAKEN);
    std::string address = throttleAddress(*r.conn);
    // There is no account to count under yet, so the account key is empty and the address carries
    // the limit.
    if (!s.throttle().allowed(address, "", s.now())) return reply(err::TOO_MANY_ATTEMPTS);
    // Registrations count against the address like failures, which bounds account creation per address.
    s.throttle().recordFailure(address, "", s.now());
    if (!beginPasswordJob(s, r, Command::REG_RES)) return;
    // The worker fills this string and the completion reads it afterwards. It stays empty if
    // hashing fails, which the completion tests for.
    auto hash = std::make_shared<std::string>();
    auto limits = s.config().passwordHash;
    std::weak_ptr<FramedConnection> weak = r.conn;
    auto id = r.conn->id();
    AccountSession* session = &r.session;
    s.runOffThread([hash, password, limits] { *hash = hashPassword(password, limits); },
                   [&s, hash, name, email, weak, id, session] {
                       endPasswordJob(s, id, weak, session);
                       auto conn = weak.lock();
                       if (hash->empty()) {
                           AccountService::reply(conn, Command::REG_RES, failed(err::SERVER_ERROR));
                           return;
                       }
                       const AccountConfig& c = s.config();
                       // Initialised by position, so the order must follow the fields of
                       // NewAccount; the starting funds, gold and fuel are easily swapped without
                       // a compile error.
                       NewAccount n{
                           name,          email,         *hash, s.now(),           c.initialFunds,
                           c.initialGold, c.initialFuel, 1,     c.initialAircraft, c.initialCurrentAircraft};
                       AccountId newId = 0;
                       // Two connections may both pass the earlier look-ups for 'Bob' while
                       // neither account exists. Whichever job finishes first gets Created and the
                       // other gets NameTaken, so all four results need an answer here.
                       switch (s.store().createAccount(n, newId)) {
                       case CreateResult::Created:
                           log()->info("account: registered '{}' (id {})", name, newId);
                           AccountService::reply(conn, Command::REG_RES, net::STATUS_OK);
                           break;
                       case CreateResult::NameTaken:
                           AccountService::reply(conn, Command::REG_RES, failed(err::USERNAME_TAKEN));
                           break;
                       case CreateResult::EmailTaken:
                           AccountService::reply(conn, Command::REG_RES, failed(err::EMAIL_TAKEN));
                           break;
                       case CreateResult::Failed:
                           AccountService::reply(conn, Command::REG_RES, failed(err::SERVER_ERROR));
                           break;
                       }
                   });
}

void onPasswordReset(AccountService& s, AccountRequest& r) {
    std::string email = trimmed(r.in, kResetEmail);
    if (email.empty())
        return AccountService::reply(r.conn, Command::PSWRESET_RES, failed(err::EMAIL_MISSING));
    if (!validEmail(email))
        return AccountService::reply(r.conn, Command::PSWRESET_RES, failed(err::EMAIL_INVALID));
    std::string address = throttleAddress(*r.conn);
    UnixSeconds now = s.now();
    // The 'reset:' prefix keeps these counts apart from log-in failures, which use the bare name,
    // and from code entries, which use 'code:'. Asking for many mails therefore does not use up
    // the account's log-in attempts under its name.
    if (!s.throttle().allowed(address, "reset:" + toLower(email), now))
        return AccountService::reply(r.conn, Command::PSWRESET_RES, failed(err::TOO_MANY_ATTEMPTS));
    // Every well-formed request is counted, whether or not a mail follows, so an unknown address
    // meets the limit just as a known one does.
    s.throttle().recordFailure(address, "reset:" + toLower(email), now);
    // The answer is the same whether or not the address belongs to an account.
    if (auto a = s.store().accountByEmail(email)) {
        auto old = s.store().resetCode(a->id);
        const AccountConfig& c = s.config();
        // The issue time is not stored, so it is derived from the expiry. With a lifetime of 30
        // minutes, a code expiring at 11800 was issued at 11800 - 1800 = 10000.
        UnixSeconds issued =
            old ? old->expires - static_cast<UnixSeconds>(c.resetCodeLifetimeMinutes) * 60 : 0;
        // With the default interval of 60 seconds, a code issued at 10000 blocks a new one at
        // 10045 and allows it at 10060. A blocked request leaves the old code valid and still
        // answers OK below.
        if (!old || now - issued >= c.resetRequestIntervalSeconds) {
            std::string code = newResetCode();
            // Only a digest goes to the store, while the plain code goes into the mail. The final
            // 0 starts the new code with no attempts used.
            s.store().putResetCode({a->id, secretDigest(code),
                                    now + static_cast<UnixSeconds>(c.resetCodeLifetimeMinutes) * 60, 0});
            s.mail().send(a->email, "Velkor password reset",
                          "Hello " + a->name +
                              ",\n\nsomebody asked to reset the password of your Velkor account.\n"
                              "Your reset code is: " +
                              code +
                              "\n\nEnter it with your new password in the log-in screen"
                              " and press Change Password. The code is valid for " +
                              std::to_string(c.resetCodeLifetimeMinutes) +
                              " minutes and works once.\nIf you did not ask for this, ignore this mail.",
                          now);
            log()->info("account: reset code mailed for id {}", a->id);
        }
    }
    AccountService::reply(r.conn, Command::PSWRESET_RES, net::STATUS_OK);
}

void onPasswordChange(AccountService& s, AccountRequest& r) {
    auto reply = [&](std::string_view e) {
        AccountService::reply(r.conn, Command::PSWCHANGE_RES, failed(e));
    };
    if (!r.in.complete()) return reply(err::MALFORMED_REQUEST);
    // The e-mail is read from the front and the code from the back; whatever lies between them is
    // the password. If a separator in the password splits the message into mail, p1, p2 and 1234,
    // the code is 1234 and the password runs from p1 through p2.
    std::string email = trimmed(r.in, kChangeEmail);
    // The code is the last field, so a password may hold the separator.
    std::string code = trimmed(r.in, kChangeCode.fromEnd());
    std::string password(trim(r.in.span(kChangePassword, kChangePassword.fromEnd()).value_or("")));
    if (email.empty()) return reply(err::EMAIL_MISSING);
    if (!validPassword(password)) return reply(err::PASSWORD_INVALID);
    std::string address = throttleAddress(*r.conn);
    UnixSeconds now = s.now();
    // Wrong codes are counted per e-mail address in addition to the attempts stored with the code,
    // so requesting a fresh code does not reset this count.
    std::string key = "code:" + toLower(email);
    if (!s.throttle().allowed(address, key, now)) return reply(err::TOO_MANY_ATTEMPTS);
    auto a = s.store().accountByEmail(email);
    auto rc = a ? s.store().resetCode(a->id) : std::nullopt;
    // No account, no code and a used-up code share one answer. With the default limit of 5, a code
    // with five counted attempts is refused even when it is entered correctly.
    if (!a || !rc || rc->attempts >= s.config().resetCodeMaxAttempts) {
        s.throttle().recordFailure(address, key, now);
        return reply(err::CODE_INVALID);
    }
    // The expiry second itself already counts as expired. The stale code is deleted, so a later
    // try finds none and gets CODE_INVALID instead.
    if (rc->expires <= now) {
        s.store().removeResetCode(a->id);
        return reply(err::CODE_EXPIRED);
    }
    // The store holds a digest, so the entered code is hashed the same way before comparing. A
    // mismatch is counted twice, on the code itself and in the throttle.
    if (!digestEquals(rc->codeHash, secretDigest(code))) {
        s.store().countResetAttempt(a->id);
        s.throttle().recordFailure(address, key, now);
        return reply(err::CODE_INVALID);
    }
    // The code is used up together with the new password, so a refusal (busy, a failed write) keeps it.
    if (!beginPasswordJob(s, r, Command::PSWCHANGE_RES)) return;
    auto hash = std::make_shared<std::string>();
    auto limits = s.config().passwordHash;
    std::weak_ptr<FramedConnection> weak = r.conn;
    auto id = r.conn->id();
    AccountSession* session = &r.session;
    AccountId account = a->id;
    // Remembers which code was approved, so the completion can tell whether it is still the
    // current one.
    std::string codeHash = rc->codeHash;
    s.runOffThread([hash, password, limits] { *hash = hashPassword(password, limits); },
                   [&s, hash, weak, id, session, account, codeHash] {
                       endPasswordJob(s, id, weak, session);
                       auto conn = weak.lock();
                       if (hash->empty()) {
                           AccountService::reply(conn, Command::PSWCHANGE_RES, failed(err::SERVER_ERROR));
                           return;
                       }
                       // Another change with the same code may have finished while this one hashed.
                       bool stillValid = false;
                       // The code is checked again in the same transaction that changes the
                       // password, and && stops at the first failing step. If two requests with
                       // one code are hashing, the first to finish removes it and the second finds
                       // nothing. A code reissued meanwhile has another digest and fails too.
                       bool ok = s.store().transaction([&] {
                           auto current = s.store().resetCode(account);
                           stillValid = current && current->codeHash == codeHash;
                           // Every session of the old password ends.
                           return stillValid && s.store().setPasswordHash(account, *hash) &&
                                  s.store().removeResetCode(account) && s.store().removeTokens(account);
                       });
                       // stillValid separates the two failures: false means the code was used or
                       // replaced, true means that a write failed.
                       if (!ok) {
                           AccountService::reply(conn, Command::PSWCHANGE_RES,
                                                 failed(stillValid ? err::SERVER_ERROR : err::CODE_INVALID));
                           return;
                       }
                       // Runs after the transaction has succeeded, so a failed change leaves the
                       // running sessions alone.
                       s.endSessions(account);
                       log()->info("account: password changed for id {}", account);
                       AccountService::reply(conn, Command::PSWCHANGE_RES, net::STATUS_OK);
                   });
}

void onRemove(AccountService& s, AccountRequest& r) {
    if (!r.in.complete()) {
        AccountService::reply(r.conn, Command::REMOVE_RES, failed(err::MALFORMED_REQUEST));
        return;
    }
    // An empty e-mail or password has no answer of its own here; both go on to checkCredentials
    // and end as LOGIN_FAILED unless they match.
    std::string name = trimmed(r.in, kRemoveName);
    std::string email = trimmed(r.in, kRemoveEmail);
    std::string password = passwordFrom(r.in, kRemovePassword);
    if (name.empty()) {
        AccountService::reply(r.conn, Command::REMOVE_RES, failed(err::USERNAME_MISSING));
        return;
    }
    std::weak_ptr<FramedConnection> weak = r.conn;
    checkCredentials(s, r, Command::REMOVE_RES, name, email, password, [&s, weak](std::optional<Account> a) {
        auto conn = weak.lock();
        if (!a) {
            AccountService::reply(conn, Command::REMOVE_RES, failed(err::LOGIN_FAILED));
            return;
        }
        // The squad is left first, while the account still exists, and a failure there skips the
        // removal. Both steps share one transaction, so they must succeed together.
        bool ok = s.store().transaction([&] { return leaveSquad(s, *a) && s.store().removeAccount(a->id); });
        if (!ok) {
            AccountService::reply(conn, Command::REMOVE_RES, failed(err::SERVER_ERROR));
            return;
        }
        // State kept outside the transaction is dropped only once the removal has succeeded; after
        // a failure the account carries on with its economy records and sessions.
        s.economy().forget(a->id);
        s.endSessions(a->id);
        log()->info("account: removed '{}' (id {})", a->name, a->id);
        AccountService::reply(conn, Command::REMOVE_RES, net::STATUS_OK);
    });
}

} // namespace

// The handlers hold the service by reference, so it must outlive the dispatcher's use of them.
void registerAccountHandlers(AccountService& s, AccountDispatcher& d) {
    d.on(Command::VERSION_REQ, [&s](AccountRequest& r) { onVersion(s, r); });
    d.on(Command::VERSION_INFO_REQ, [&s](AccountRequest& r) { onVersionInfo(s, r); });
    // Registered with an empty body: the ping is a known command that gets no answer from here.
    d.on(Command::PING_REQ, [](AccountRequest&) {});
    d.on(Command::PL_REQ, [&s](AccountRequest& r) { onHandshake(s, r); });
    d.on(Command::LOGIN_REQ, [&s](AccountRequest& r) { onLogin(s, r); });
    d.on(Command::REG_REQ, [&s](AccountRequest& r) { onRegister(s, r); });
    d.on(Command::PSWRESET_REQ, [&s](AccountRequest& r) { onPasswordReset(s, r); });
    d.on(Command::PSWCHANGE_REQ, [&s](AccountRequest& r) { onPasswordChange(s, r); });
    d.on(Command::REMOVE_REQ, [&s](AccountRequest& r) { onRemove(s, r); });
}

} // namespace server
