// Offline-scene presence and chat, and the race announcement: relayed to the other players who are
// flying offline. Chat carries no token, so it is taken only on a connection whose session already
// proved that player id, and it is relayed under the server's name for the account.

#include "net/Grammar.hpp"
#include "server/account/AccountService.hpp"
#include "server/account/HandlerSupport.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"

#include <algorithm>

namespace server {

namespace {

using net::Command;

constexpr net::Field kChatText = net::toServer(Command::OFFLINE_SCENE_CHAT, "text");
constexpr net::Field kAnnouncementText = net::toServer(Command::PL_MSGA_REQ, "text");

/// How long one presence message keeps a player in the offline chat (they come every ~2 s).
constexpr UnixSeconds kPresenceSeconds = 30;

/// The sender's account when the session proved the request's player id.
std::optional<Account> sender(AccountService& s, AccountRequest& r) {
    auto id = parseInteger(trimmed(r.in, net::kPlayerId));
    if (!id || !r.session.account || *r.session.account != *id) {
        log()->debug("relay: {} for an unproven id from {}", net::name(r.command), r.conn->peerAddress());
        return std::nullopt;
    }
    return s.store().accountById(*id);
}

bool takeChatToken(AccountService& s, AccountSession& session) {
    UnixSeconds now = s.now();
    session.chatTokens =
        std::min(s.config().chatBurst, session.chatTokens + static_cast<double>(now - session.chatRefill) *
                                                                s.config().chatPerSecond);
    session.chatRefill = now;
    if (session.chatTokens < 1) return false;
    session.chatTokens -= 1;
    return true;
}

void relay(AccountService& s, AccountRequest& r, const std::string& name, const std::string& text) {
    UnixSeconds now = s.now();
    AccountSession* from = &r.session;
    s.broadcast(Command::OFFLINE_SCENE_CHAT, name + std::string(net::SEP_FIELD) + text,
                [from, now](const AccountSession& x) { return &x != from && x.offlineSceneUntil >= now; });
}

void onPresence(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return;
    r.session.offlineSceneUntil = s.now() + kPresenceSeconds;
}

void onChat(AccountService& s, AccountRequest& r) {
    const auto said = r.in.tail(kChatText);
    if (!said) return;
    auto a = sender(s, r);
    if (!a) return;
    std::string text = cleanChat(std::string(*said));
    if (text.empty() || !takeChatToken(s, r.session)) return;
    relay(s, r, a->name, text);
}

void onAnnouncement(AccountService& s, AccountRequest& r) {
    const auto said = r.in.tail(kAnnouncementText);
    if (!said) return;
    auto a = sender(s, r);
    if (!a) return;
    std::string text = cleanChat(std::string(*said));
    if (text.empty() || !takeChatToken(s, r.session)) return;
    relay(s, r, a->name, text);
    s.arenas().announce(a->name, text);
}

} // namespace

void registerRelayHandlers(AccountService& s, AccountDispatcher& d) {
    d.on(Command::OFFLINE_SCENE_MSG, [&s](AccountRequest& r) { onPresence(s, r); });
    d.on(Command::OFFLINE_SCENE_CHAT, [&s](AccountRequest& r) { onChat(s, r); });
    d.on(Command::PL_MSGA_REQ, [&s](AccountRequest& r) { onAnnouncement(s, r); });
}

} // namespace server
