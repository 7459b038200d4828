// Squadrons: create, invitations, joining and leaving, members, CO/XO promotion, removal, mailing
// list, scores. Fees and the minimum rank come from the Cost section of the game settings.

#include "net/Grammar.hpp"
#include "server/account/AccountService.hpp"
#include "server/account/HandlerSupport.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

namespace {

using net::Command;

// The field positions are fixed at compile time from the message layouts; a handler passes them to
// the request to get its text.
constexpr net::Field kCreateTag = net::toServer(Command::CREATE_SQUAD_REQ, "tag");
constexpr net::Field kCreateName = net::toServer(Command::CREATE_SQUAD_REQ, "name");
constexpr net::Field kJoinSquad = net::toServer(Command::PLAYER_JOIN_SQUAD_REQ, "squadron");
constexpr net::Field kMembersSquad = net::toServer(Command::SQUAD_MEMBERS_REQ, "squadronName");
constexpr net::Field kInvitePlayer = net::toServer(Command::SQUAD_INVITE_REQ, "playerName");
/// SQUAD_SET_CO_REQ and SQUAD_SET_XO_REQ share one layout.
constexpr net::Field kRolePlayer = net::toServer(Command::SQUAD_SET_CO_REQ, "playerName");
// onSetRole reads the player name through kRolePlayer for both commands. Should the layouts ever
// differ in that position, the build stops here.
static_assert(kRolePlayer.index == net::toServer(Command::SQUAD_SET_XO_REQ, "playerName").index);
constexpr net::Field kRemovePlayer = net::toServer(Command::SQUAD_REMOVE_PLAYER_REQ, "playerName");

// A missing setting counts as 0, which means no fee, or for the rank a minimum of 0.
std::int64_t cost(AccountService& s, const char* key) {
    return s.config().gameSettingInt("Cost", key).value_or(0);
}

// True implies that the squad is set; onInvite and onMailList rely on this when they dereference
// it afterwards.
bool isOfficer(const Account& a) {
    return a.squad && (a.squadRole == "CO" || a.squadRole == "XO");
}

/// The named player, when they are in the same squadron as `a`.
std::optional<Account> memberByName(AccountService& s, const Account& a, const std::string& name) {
    auto t = s.store().accountByName(name);
    // The test of a.squad matters because two empty optionals compare equal: without it, two
    // players who are both in no squad would count as members of the same one.
    if (!t || !a.squad || t->squad != a.squad) return std::nullopt;
    return t;
}

// Meant to run inside a transaction together with what is being paid for: false ends the caller's
// chain of steps. A fee of 0 succeeds without a write.
bool payGold(AccountService& s, Account& a, std::int64_t gold) {
    if (gold == 0) return true;
    if (a.gold < gold || !s.store().setInventory(a.id, InventoryField::Gold, a.gold - gold)) return false;
    // Changed only after the store has accepted the new balance.
    a.gold -= gold;
    return true;
}

// Runs through its checks from the message itself to the player's means to the names already in
// use, so each refusal has its own text. Only then does it open a transaction. The creator becomes
// CO of the new squad.
void onCreate(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::CREATE_SQUAD_RES);
    // Binds the connection and response command, so that each early return can send its answer and
    // leave in one statement.
    auto reply = [&](const std::string& p) { AccountService::reply(r.conn, Command::CREATE_SQUAD_RES, p); };
    if (!r.in.exact()) return reply(failed("Malformed request."));
    std::string tag = trimmed(r.in, kCreateTag), name = trimmed(r.in, kCreateName);
    if (!validSquadTag(tag)) return reply(failed("The tag must be 2 to 6 letters, digits, '_' or '-'."));
    if (!validSquadName(name))
        return reply(failed("The name must be 3 to 24 characters without ; : | < > \\ or '."));
    std::int64_t funds = cost(s, "CreateSquadFunds"), gold = cost(s, "CreateSquadGold"),
                 rank = cost(s, "CreateSquadRank");
    if (a->rank < rank) return reply(failed("You need a rank of " + std::to_string(rank) + " or more."));
    // The transaction below subtracts the fees without looking again, so this check is what keeps
    // the written balances from going below zero.
    if (a->funds < funds || a->gold < gold) return reply(failed("Not enough funds or gold."));
    if (s.store().squadByTag(tag)) return reply(failed("That tag is taken."));
    if (s.store().squadByName(name)) return reply(failed("That name is taken."));
    // Creation, leaving the old squad, payment and the new membership belong together; the first
    // step that fails makes the lambda return false and the player is told that creation failed.
    bool ok = s.store().transaction([&] {
        auto id = s.store().createSquad(tag, name, s.now());
        // The old squad is left before the new membership is set, so that leaving can't act on the
        // new one. The call is made without testing whether the creator is in a squad at all.
        if (!id || !leaveSquad(s, *a)) return false;
        // New totals are written, not differences: with 5000 funds and a fee of 2000, the store
        // receives 3000.
        return s.store().setInventory(a->id, InventoryField::Funds, a->funds - funds) &&
               s.store().setInventory(a->id, InventoryField::Gold, a->gold - gold) &&
               s.store().setMembership(a->id, *id, "CO");
    });
    if (!ok) return reply(failed("The squad could not be created."));
    log()->info("squad: '{}' (id {}) created [{}] {}", a->name, a->id, tag, name);
    reply(std::string(net::STATUS_OK) + ";;" + tag + ";;" + name);
}

void onInvitations(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::PLAYER_INVITE_RES);
    std::string out(net::STATUS_OK);
    // Each name brings its own separator, so no invitations give a bare "OK" and two give
    // "OK;;Red;;Blue".
    for (const Squad& q : s.store().invitesOf(a->id)) out += ";;" + q.name;
    AccountService::reply(r.conn, Command::PLAYER_INVITE_RES, out);
}

// An invitation is required and is used up by joining. The fee is charged in the same transaction
// that moves the player from any old squad to the new one.
void onJoin(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::PLAYER_JOIN_SQUAD_RES);
    auto reply = [&](const std::string& p) {
        AccountService::reply(r.conn, Command::PLAYER_JOIN_SQUAD_RES, p);
    };
    if (!r.in.exact()) return reply(failed("Malformed request."));
    // An unknown squad and a missing invitation get the same answer, so the reply doesn't reveal
    // whether a squad of that name exists.
    auto q = s.store().squadByName(trimmed(r.in, kJoinSquad));
    if (!q || !s.store().hasInvite(q->id, a->id))
        return reply(failed("You have no invitation from that squad."));
    std::int64_t gold = cost(s, "JoinSquadGold");
    // payGold checks the balance again; testing it here gives the player the specific reason
    // instead of the general failure text.
    if (a->gold < gold) return reply(failed("Not enough gold."));
    bool ok = s.store().transaction([&] {
        // The && chain fixes the order and stops at the first failure. Membership comes last so
        // that leaveSquad deals with the old squad; the empty role marks a plain member.
        return leaveSquad(s, *a) && s.store().removeInvite(q->id, a->id) && payGold(s, *a, gold) &&
               s.store().setMembership(a->id, q->id, "");
    });
    if (!ok) return reply(failed("Joining failed."));
    log()->info("squad: '{}' (id {}) joined [{}]", a->name, a->id, q->tag);
    reply(std::string(net::STATUS_OK) + ";;" + q->tag + ";;" + q->name);
}

void onLeave(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::PLAYER_LEAVE_SQUAD_RES);
    if (!a->squad)
        return AccountService::reply(r.conn, Command::PLAYER_LEAVE_SQUAD_RES,
                                     failed("You are not in a squad."));
    // leaveSquad runs in a transaction here as it does for joining, creating and removal, so its
    // changes belong to one unit.
    if (!s.store().transaction([&] { return leaveSquad(s, *a); }))
        return AccountService::reply(r.conn, Command::PLAYER_LEAVE_SQUAD_RES,
                                     failed("Leaving the squad failed."));
    AccountService::reply(r.conn, Command::PLAYER_LEAVE_SQUAD_RES, net::STATUS_OK);
}

// Answers for the sender's own squad only; a name in the request serves as a check and not as a
// lookup.
void onMembers(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::SQUAD_MEMBERS_RES);
    auto q = a->squad ? s.store().squadById(*a->squad) : std::nullopt;
    // Member lists go to members only.
    const auto named = r.in.text(kMembersSquad);
    // The name is optional. When present, it must match the player's squad, ignoring case and
    // surrounding white space; when absent, the player's own squad is listed.
    if (!q || (named && !equalsIgnoreCase(trim(*named), q->name)))
        return AccountService::reply(r.conn, Command::SQUAD_MEMBERS_RES,
                                     failed("You are not a member of that squad."));
    // A heading and one line per member, with the role in brackets if there is one: "[ABC] Alpha",
    // then "pilot1 (CO)", then "pilot2".
    std::string text = "[" + q->tag + "] " + q->name + "\n";
    for (const SquadMember& m : s.store().squadMembers(q->id))
        text += m.name + (m.role.empty() ? std::string() : " (" + m.role + ")") + "\n";
    AccountService::reply(r.conn, Command::SQUAD_MEMBERS_RES, std::string(net::STATUS_OK) + ";;" + text);
}

// Lets an officer invite a player by name for a fee. The invited player's membership is untouched
// here; it changes when they join, where the stored invitation is looked up again.
void onInvite(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::SQUAD_INVITE_RES);
    auto reply = [&](const std::string& p) { AccountService::reply(r.conn, Command::SQUAD_INVITE_RES, p); };
    if (!r.in.exact()) return reply(failed("Malformed request."));
    // Must come before the uses of *a->squad below, as it also guarantees that the sender has a
    // squad.
    if (!isOfficer(*a)) return reply(failed("Only the CO or the XO may invite players."));
    std::string name = trimmed(r.in, kInvitePlayer);
    auto t = s.store().accountByName(name);
    if (!t) return reply(failed("There is no player of that name."));
    // The sender's squad is known to be set here, so equality really means the same squad and not
    // two players without one.
    if (t->squad == a->squad) return reply(failed("That player is already in your squad."));
    // Stops a second invitation from being charged for while the first is still open.
    if (s.store().hasInvite(*a->squad, t->id)) return reply(failed("That player is already invited."));
    std::int64_t gold = cost(s, "InviteSquadGold");
    if (a->gold < gold) return reply(failed("Not enough gold."));
    auto q = s.store().squadById(*a->squad);
    // Payment comes first and the invitation follows only if it succeeded; both are in one
    // transaction so that the fee is tied to the invitation.
    bool ok = s.store().transaction(
        [&] { return payGold(s, *a, gold) && s.store().addInvite(*a->squad, t->id, s.now()); });
    if (!ok || !q) return reply(failed("The invitation failed."));
    // The mail is an extra: it goes only to players whose preference is "ON", and its result is
    // not examined, so the invitation stands whether or not it is sent.
    if (t->emailNotification == "ON")
        s.mail().send(t->email, "Velkor squad invitation",
                      "Hello " + t->name + ",\n\n" + a->name + " invites you to the squad [" + q->tag + "] " +
                          q->name + ".\nJoin it in the game under Settings, Squad, Join.",
                      s.now());
    log()->info("squad: '{}' invited '{}' to [{}]", a->name, t->name, q->tag);
    reply(std::string(net::STATUS_OK) + ";;" + t->name + ";;" + q->name);
}

// Serves both promotion commands: `res` selects the response command and `role` is "CO" or "XO".
// Only the current CO gets past the checks, and the target must be another member of the same
// squad.
void onSetRole(AccountService& s, AccountRequest& r, Command res, const std::string& role) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, res);
    auto reply = [&](const std::string& p) { AccountService::reply(r.conn, res, p); };
    if (!r.in.exact()) return reply(failed("Malformed request."));
    if (!a->squad || a->squadRole != "CO") return reply(failed("Only the CO may do this."));
    auto t = memberByName(s, *a, trimmed(r.in, kRolePlayer));
    if (!t) return reply(failed("That player is not in your squad."));
    // Without this, a CO naming themselves would be set to CO and then cleared by the second step,
    // or be made XO, and the squad would have no CO.
    if (t->id == a->id) return reply(failed("You already command the squad."));
    bool ok = s.store().transaction([&] {
        // Command is handed over: the target becomes CO and the sender a plain member, both in one
        // transaction, so the squad is not left with two COs or none. Another player who is XO
        // keeps that role.
        if (role == "CO")
            return s.store().setMembership(t->id, a->squad, "CO") &&
                   s.store().setMembership(a->id, a->squad, "");
        // One XO at a time: the previous one steps down.
        for (const SquadMember& m : s.store().squadMembers(*a->squad))
            if (m.role == "XO" && !s.store().setMembership(m.id, a->squad, "")) return false;
        // Set after the loop, so a target who already was XO is cleared and then restored, ending
        // with the same role.
        return s.store().setMembership(t->id, a->squad, "XO");
    });
    if (!ok) return reply(failed("The change failed."));
    log()->info("squad {}: '{}' made '{}' {}", *a->squad, a->name, t->name, role);
    reply(std::string(net::STATUS_OK));
}

// Covers both removing another member and removing oneself. The target is looked up within the
// sender's squad, so a sender without a squad is turned away at that point.
void onRemovePlayer(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::SQUAD_REMOVE_PLAYER_RES);
    auto reply = [&](const std::string& p) {
        AccountService::reply(r.conn, Command::SQUAD_REMOVE_PLAYER_RES, p);
    };
    if (!r.in.exact()) return reply(failed("Malformed request."));
    auto t = memberByName(s, *a, trimmed(r.in, kRemovePlayer));
    if (!t) return reply(failed("That player is not in your squad."));
    // Compared by id and not by the typed name, which may differ from the stored one in spelling.
    bool self = t->id == a->id;
    // The CO may remove anybody, the XO plain members; everybody may remove themselves.
    bool allowed = self || a->squadRole == "CO" || (a->squadRole == "XO" && t->squadRole.empty());
    if (!allowed) return reply(failed("You may only remove yourself."));
    // Acts on the target's account, not the sender's, through the same helper that serves a
    // voluntary departure.
    if (!s.store().transaction([&] { return leaveSquad(s, *t); }))
        return reply(failed("The removal failed."));
    log()->info("squad: '{}' removed '{}'", a->name, t->name);
    reply(std::string(net::STATUS_OK));
}

// Mails the list to the officer who asks; the reply itself carries only the outcome and no
// addresses.
void onMailList(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::SQUAD_MAIL_LIST_RES);
    if (!isOfficer(*a))
        return AccountService::reply(r.conn, Command::SQUAD_MAIL_LIST_RES,
                                     failed("Only the CO or the XO may ask for it."));
    // Each list is a mail (and a run of the mail command): not one per click.
    auto last = s.squadListMailed.find(a->id);
    // The time is kept per account, so the CO and the XO each have their own wait. With an
    // interval of 600 s and a list mailed at 1000, a request at 1500 is refused and one at 1600
    // goes through.
    if (last != s.squadListMailed.end() && s.now() - last->second < s.config().squadMailIntervalSeconds)
        return AccountService::reply(
            r.conn, Command::SQUAD_MAIL_LIST_RES,
            failed("The list was mailed a short while ago; please try again later."));
    auto q = s.store().squadById(*a->squad);
    std::string body = "Members of [" + (q ? q->tag : std::string()) + "] " + (q ? q->name : std::string()) +
                       " who accept mail:\n\n";
    // Members appear only if they accept mail, except for the requester, who is listed regardless
    // since the mail goes to that same address.
    for (const SquadMember& m : s.store().squadMembers(*a->squad))
        if (m.emailNotification == "ON" || m.id == a->id) body += m.name + " <" + m.email + ">\n";
    // A result of 0 counts as a failure, and the function returns before the time is recorded, so
    // a failed attempt doesn't make the officer wait.
    if (s.mail().send(a->email, "Velkor squad mailing list", body, s.now()) == 0)
        return AccountService::reply(r.conn, Command::SQUAD_MAIL_LIST_RES,
                                     failed("The list could not be mailed."));
    s.squadListMailed[a->id] = s.now();
    AccountService::reply(r.conn, Command::SQUAD_MAIL_LIST_RES, net::STATUS_OK);
}

// Asks the store for three squads and keeps the order it returns. Each entry starts with a line
// break, as in "OK;;", then "Red;;120" on the next line.
void onScores(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::SQUAD_SCORES_RES);
    std::string out = std::string(net::STATUS_OK) + ";;";
    for (const SquadScore& q : s.store().squadScores(3))
        out += "\n" + q.name + ";;" + std::to_string(q.score);
    AccountService::reply(r.conn, Command::SQUAD_SCORES_RES, out);
}

} // namespace

// Connects each squad command to its handler. The lambdas hold the service by reference, so it
// must outlive them; the two promotion commands share onSetRole and differ only in the response
// command and role they pass.
void registerSquadHandlers(AccountService& s, AccountDispatcher& d) {
    d.on(Command::CREATE_SQUAD_REQ, [&s](AccountRequest& r) { onCreate(s, r); });
    d.on(Command::PLAYER_INVITE_REQ, [&s](AccountRequest& r) { onInvitations(s, r); });
    d.on(Command::PLAYER_JOIN_SQUAD_REQ, [&s](AccountRequest& r) { onJoin(s, r); });
    d.on(Command::PLAYER_LEAVE_SQUAD_REQ, [&s](AccountRequest& r) { onLeave(s, r); });
    d.on(Command::SQUAD_MEMBERS_REQ, [&s](AccountRequest& r) { onMembers(s, r); });
    // Nothing in the client reads an answer; the request only has to be accepted.
    d.on(Command::SQUAD_DETAILS_REQ, [&s](AccountRequest& r) { s.authenticate(r); });
    d.on(Command::SQUAD_INVITE_REQ, [&s](AccountRequest& r) { onInvite(s, r); });
    d.on(Command::SQUAD_SET_CO_REQ,
         [&s](AccountRequest& r) { onSetRole(s, r, Command::SQUAD_SET_CO_RES, "CO"); });
    d.on(Command::SQUAD_SET_XO_REQ,
         [&s](AccountRequest& r) { onSetRole(s, r, Command::SQUAD_SET_XO_RES, "XO"); });
    d.on(Command::SQUAD_REMOVE_PLAYER_REQ, [&s](AccountRequest& r) { onRemovePlayer(s, r); });
    d.on(Command::SQUAD_MAIL_LIST_REQ, [&s](AccountRequest& r) { onMailList(s, r); });
    d.on(Command::SQUAD_SCORES_REQ, [&s](AccountRequest& r) { onScores(s, r); });
}

} // namespace server
