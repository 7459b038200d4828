/*
 * Keeps the times of recent failures in one queue per address and one per account, and compares
 * queue lengths with the limits. allowed() records nothing itself, so the caller has to report the
 * outcome through recordFailure() or recordSuccess() for the limits to work.
 */
#include "server/account/LoginThrottle.hpp"

#include <functional>

namespace server {

std::string LoginThrottle::bounded(const std::string& key) {
    constexpr std::size_t kLongest = 300; // "reset:" and the longest address
    if (key.size() <= kLongest) return key;
    return "#" + std::to_string(key.size()) + ":" + std::to_string(std::hash<std::string>{}(key));
}

// New times are appended at the back, so the oldest is in front. With a window of 60 at time 1000,
// a failure at 940 is dropped and one at 941 stays.
void LoginThrottle::expire(std::deque<UnixSeconds>& q, UnixSeconds now, int window) {
    while (!q.empty() && q.front() <= now - window) q.pop_front();
}

bool LoginThrottle::allowed(const std::string& address, const std::string& account, UnixSeconds now) {
    const std::string accountKey = bounded(account);
    // Uses find() instead of operator[], so that asking creates no entry.
    if (auto it = byAddress_.find(bounded(address)); it != byAddress_.end()) {
        expire(it->second, now, window_);
        if (static_cast<int>(it->second.size()) >= perAddress_) return false;
    }
    if (auto it = byAccount_.find(accountKey); it != byAccount_.end()) {
        expire(it->second, now, window_);
        if (static_cast<int>(it->second.size()) >= perAccount_) return false;
    }
    return true;
}

void LoginThrottle::recordFailure(const std::string& address, const std::string& account, UnixSeconds now) {
    const std::string accountKey = bounded(account);
    // Bound the memory an attacker can make us hold: drop every aged-out entry now and then.
    if (byAddress_.size() + byAccount_.size() > 100000) {
        for (auto* m : {&byAddress_, &byAccount_})
            for (auto it = m->begin(); it != m->end();) {
                expire(it->second, now, window_);
                it = it->second.empty() ? m->erase(it) : std::next(it);
            }
    }
    byAddress_[bounded(address)].push_back(now);
    // Without an account name the failure counts against the address alone.
    if (!accountKey.empty()) byAccount_[accountKey].push_back(now);
}

void LoginThrottle::recordSuccess(const std::string& account) {
    byAccount_.erase(bounded(account));
}

} // namespace server
