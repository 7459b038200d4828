/*
 * Shared building blocks for the handlers: refusal texts, trimmed field reads, the settings
 * payload, and leaving a squad. Leaving has effects in two places, since it updates the stored
 * membership and then the caller's Account so that both agree.
 */
#include "server/account/HandlerSupport.hpp"

#include "net/Grammar.hpp"
#include "server/account/SettingsText.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

std::string failed(std::string_view error) {
    return std::string("FAILED") + std::string(net::SEP_FIELD) + std::string(error);
}

std::string trimmed(const net::Incoming& in, net::Field f) {
    return std::string(trim(in.textOr(f)));
}

std::string settingsPayload(AccountService& s, const Account& a) {
    auto aircraft = s.store().aircraft(a.id);
    auto settings = s.store().settings(a.id);
    SettingsView v{a, aircraft, settings, {}, {}};
    if (a.squad)
        if (auto sq = s.store().squadById(*a.squad)) {
            v.squadTag = sq->tag;
            v.squadName = sq->name;
        }
    return settingsText(v);
}

bool leaveSquad(AccountService& s, Account& a) {
    if (!a.squad) return true;
    // Kept aside because both fields are cleared below, while the succession still needs them.
    SquadId squad = *a.squad;
    std::string role = a.squadRole;
    if (!s.store().setMembership(a.id, std::nullopt, "")) return false;
    a.squad.reset();
    a.squadRole.clear();
    // Read after the leaver's membership was removed, so an empty list means that nobody is left.
    auto members = s.store().squadMembers(squad);
    if (members.empty()) {
        if (!s.store().removeSquad(squad)) return false;
        log()->info("squad {} dissolved", squad);
        return true;
    }
    if (role != "CO") return true;
    const SquadMember* next = nullptr;
    for (const SquadMember& m : members)
        if (m.role == "XO") next = &m;
    // Without an XO the lowest id wins: of members 12, 7 and 9, number 7 takes over.
    if (!next)
        for (const SquadMember& m : members)
            if (!next || m.id < next->id) next = &m;
    if (!s.store().setMembership(next->id, squad, "CO")) return false;
    log()->info("squad {}: '{}' takes command", squad, next->name);
    return true;
}

void refuseSession(AccountRequest& r, net::Command res) {
    AccountService::reply(r.conn, res, failed(err::SESSION_INVALID));
}

} // namespace server
