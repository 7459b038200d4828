/*
 * Keeps connection and buffered-byte counts per address key, plus a byte total over all keys,
 * behind one mutex. An entry appears on first use and is erased once both its counts are zero, so
 * the map does not grow with addresses that have left. Each successful open or reserve needs a
 * matching close or release under the same key.
 */
#include "server/core/AddressBook.hpp"

namespace server {

std::string AddressBook::keyOf(const asio::ip::address& a) {
    if (a.is_v4()) return a.to_v4().to_string();
    auto v6 = a.to_v6();
    // A mapped peer gets the same key as over plain IPv4, so it cannot gain a second allowance by
    // arriving on an IPv6 socket.
    if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    // Clears the last 8 of the 16 bytes, which leaves the 64-bit prefix.
    for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return asio::ip::address_v6(bytes).to_string() + "/64";
}

bool AddressBook::openConnection(const std::string& key) {
    std::lock_guard lock(lock_);
    Entry& e = entries_[key];
    if (e.connections >= limits_.connectionsPerAddress) {
        // The lookup above may have just created the entry, as with a limit of 0; a refusal must
        // not leave it behind.
        dropIfUnused(entries_.find(key));
        return false;
    }
    ++e.connections;
    return true;
}

void AddressBook::closeConnection(const std::string& key) {
    std::lock_guard lock(lock_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    if (it->second.connections > 0) --it->second.connections;
    dropIfUnused(it);
}

std::size_t AddressBook::connections(const std::string& key) const {
    std::lock_guard lock(lock_);
    auto it = entries_.find(key);
    return it == entries_.end() ? 0 : it->second.connections;
}

bool AddressBook::reserveBuffered(const std::string& key, std::size_t bytes) {
    std::lock_guard lock(lock_);
    Entry& e = entries_[key];
    // Both bounds are tested before either count changes, so a refusal has nothing to undo.
    // Reaching a bound exactly is allowed.
    if (e.buffered + bytes > limits_.bufferedBytesPerAddress ||
        bufferedTotal_ + bytes > limits_.bufferedBytesTotal) {
        dropIfUnused(entries_.find(key));
        return false;
    }
    e.buffered += bytes;
    bufferedTotal_ += bytes;
    return true;
}

void AddressBook::releaseBuffered(const std::string& key, std::size_t bytes) {
    std::lock_guard lock(lock_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    // Capped at what the key holds, and the total drops by the same amount, so neither unsigned
    // count can wrap below zero.
    std::size_t n = std::min(bytes, it->second.buffered);
    it->second.buffered -= n;
    bufferedTotal_ -= n;
    dropIfUnused(it);
}

std::size_t AddressBook::bufferedTotal() const {
    std::lock_guard lock(lock_);
    return bufferedTotal_;
}

void AddressBook::dropIfUnused(std::unordered_map<std::string, Entry>::iterator it) {
    if (it != entries_.end() && it->second.connections == 0 && it->second.buffered == 0) entries_.erase(it);
}

} // namespace server
