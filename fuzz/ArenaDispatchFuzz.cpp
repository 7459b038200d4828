// The arena's dispatcher on arbitrary messages from three logged-in players, in each kind of arena:
// nothing crashes, and nothing relayed to another player is larger than its layout allows.
#include "server/arena/ArenaRoom.hpp"
#include "server/arena/RelayChecks.hpp"

#include "net/Grammar.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

using namespace server;

struct Link : ArenaLink {
    ArenaRoom* room = nullptr;
    bool send(ConnId, const SharedFrame& frame) override {
        const std::string_view text = frame.text();
        // Relayed flight traffic keeps its bound; only the server's own lists may be long.
        for (const char* c : {"AC_UPD::", "AC_GUN::", "AAA_FIRE::", "ARTY_FIRE::", "AC_DMG::"})
            if (text.substr(0, std::strlen(c)) == c && text.size() > kMaxRelayedPayload + 16) std::abort();
        return true;
    }
    void close(ConnId conn, std::string_view) override {
        if (room) room->onClose(conn);
    }
};

struct Accounts : ArenaAccounts {
    std::optional<Identity> verify(std::string_view id, std::string_view token) override {
        static const std::map<std::string, Identity> known = {
            {"1;;tok1", {1, "anna", "HAT", "Hat in the Ring"}},
            {"2;;tok2", {2, "bert", "", ""}},
            {"3;;tok3", {3, "carl", "HAT", "Hat in the Ring"}}};
        auto it = known.find(std::string(id) + ";;" + std::string(token));
        if (it == known.end()) return std::nullopt;
        return it->second;
    }
    std::string settingsUpdate(std::int64_t, const net::Incoming&) override { return "OK"; }
    int gameTimeMinutes() const override { return 600; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const ArenaKind kinds[] = {ArenaKind::Furball, ArenaKind::TeamFurball, ArenaKind::Friendly,
                                      ArenaKind::Advanced};
    Link link;
    Accounts accounts;
    MemoryArenaScoreStore scores;
    std::int64_t now = 1000;
    ArenaRoom room(
        kinds[data[0] % 4], link, accounts, scores, {}, [&] { return now; }, [] { return 1798000000; });
    link.room = &room;
    for (ConnId c = 1; c <= 3; ++c) {
        room.onOpen(c);
        if (data[0] & (4 << c)) continue; // sometimes a player stays unauthenticated
        room.onMessage(c, "PL_REQ::" + std::to_string(c) + ";;tok" + std::to_string(c));
    }
    // One message per line; the first byte of a line picks the sender and moves the clock.
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        const auto pick = static_cast<unsigned char>(line[0]);
        now += pick % 50 * 20;
        room.onMessage(1 + pick % 3, line.substr(1));
        if (pick % 17 == 0) room.tick();
    }
    for (ConnId c = 1; c <= 3; ++c) room.onClose(c);
    return 0;
}
