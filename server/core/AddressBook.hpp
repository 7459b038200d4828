#pragma once
// What every listener of one server knows about the addresses connected to it: how many connections
// each holds, and how many bytes of unfinished frames the connections of each address (and of all
// addresses) have buffered. One address cannot take the server's slots or its memory; IPv6 peers count
// by their /64 prefix, since one host easily has a whole one.
//
// Threads: any (the listeners count on the service thread, the socket threads reserve buffer bytes).

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include <asio/ip/address.hpp>

namespace server {

struct AddressLimits {
    std::size_t connectionsPerAddress = 256;       ///< open connections, all ports together
    std::size_t unauthenticatedPerAddress = 16;    ///< per port, not yet proved an account
    std::size_t bufferedBytesPerAddress = 4 << 20; ///< unfinished frames of one address
    std::size_t bufferedBytesTotal = 64 << 20;     ///< unfinished frames of everybody
};

class AddressBook {
public:
    explicit AddressBook(AddressLimits limits = {}) : limits_(limits) {}

    /// The key an address counts under: IPv4 (also mapped into IPv6) as is, IPv6 by its /64 prefix.
    static std::string keyOf(const asio::ip::address& a);

    const AddressLimits& limits() const { return limits_; }

    /// Counts a new connection of the key; false (nothing counted) when the key has its maximum.
    bool openConnection(const std::string& key);
    void closeConnection(const std::string& key);
    std::size_t connections(const std::string& key) const;

    /// Takes `bytes` more of the buffer budget for the key; false (nothing taken) when that would pass
    /// the key's bound or the total.
    bool reserveBuffered(const std::string& key, std::size_t bytes);
    void releaseBuffered(const std::string& key, std::size_t bytes);
    std::size_t bufferedTotal() const;

private:
    struct Entry {
        std::size_t connections = 0;
        std::size_t buffered = 0;
    };
    void dropIfUnused(std::unordered_map<std::string, Entry>::iterator it);

    AddressLimits limits_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t bufferedTotal_ = 0;
};

} // namespace server
