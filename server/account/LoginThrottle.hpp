#pragma once
// Counts failed log-ins (and other password checks) per client address and per account within a
// sliding window; once a limit is reached further attempts are refused until old failures age out.
// Addresses are the address book's keys (an IPv6 peer by its /64); keys longer than a name or an
// address are kept as a digest, so what a client sends never decides how much is held.

#include "server/store/AccountStore.hpp"

#include <deque>
#include <string>
#include <unordered_map>

namespace server {

class LoginThrottle {
public:
    LoginThrottle(int perAddress, int perAccount, int windowSeconds)
        : perAddress_(perAddress), perAccount_(perAccount), window_(windowSeconds) {}

    /// Whether another attempt from this address (and for this account name, lower-cased) may run.
    bool allowed(const std::string& address, const std::string& accountKey, UnixSeconds now);
    void recordFailure(const std::string& address, const std::string& accountKey, UnixSeconds now);
    /// A success forgets the account's failures (not the address's).
    void recordSuccess(const std::string& accountKey);

private:
    static void expire(std::deque<UnixSeconds>& q, UnixSeconds now, int window);
    static std::string bounded(const std::string& key);
    int perAddress_, perAccount_, window_;
    std::unordered_map<std::string, std::deque<UnixSeconds>> byAddress_, byAccount_;
};

} // namespace server
