// Aircraft purchases, upgrades and services: decided and charged by the server, prices from the config.

#include "net/Grammar.hpp"
#include "server/account/AccountService.hpp"
#include "server/account/AircraftCatalog.hpp"
#include "server/account/HandlerSupport.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

namespace {

using net::Command;

constexpr net::Field kPurchaseTag = net::toServer(Command::AC_PURCHASE_REQ, "aircraftTag");
constexpr net::Field kUpgradeTag = net::toServer(Command::AC_UPGRADE_REQ, "aircraftTag");
constexpr net::Field kUpgradeKind = net::toServer(Command::AC_UPGRADE_REQ, "kind");
constexpr net::Field kUpgradeLevel = net::toServer(Command::AC_UPGRADE_REQ, "level");
constexpr net::Field kUpgradeFunds = net::toServer(Command::AC_UPGRADE_REQ, "priceFunds");
constexpr net::Field kUpgradeGold = net::toServer(Command::AC_UPGRADE_REQ, "priceGold");

/// Charges funds and gold and runs `change` in one transaction; false when either is short or the
/// store fails (nothing changes then).
bool charge(AccountService& s, Account& a, std::int64_t funds, std::int64_t gold,
            const std::function<bool()>& change) {
    // Both balances are checked before the transaction opens, so a shortage never touches the
    // store.
    if (a.funds < funds || a.gold < gold) return false;
    return s.store().transaction([&] {
        // The new balances are absolute values computed from `a`, so `a` must hold the current
        // ones. `&&` stops at the first failed write and `change` runs last. `a` itself keeps the
        // old balances, which the callers rely on to explain a failure.
        return s.store().setInventory(a.id, InventoryField::Funds, a.funds - funds) &&
               s.store().setInventory(a.id, InventoryField::Gold, a.gold - gold) && change();
    });
}

// Expects at least one balance to be short, since gold is blamed by elimination. With 100 funds
// and 5 gold against a price of 500 and 2, the funds text is returned.
std::string shortOf(const Account& a, std::int64_t funds, std::int64_t gold) {
    if (a.funds < funds && a.gold < gold) return "Not enough funds and gold.";
    if (a.funds < funds) return "Not enough funds.";
    return "Not enough gold.";
}

void onPurchase(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::AC_PURCHASE_RES);
    auto reply = [&](const std::string& p) { AccountService::reply(r.conn, Command::AC_PURCHASE_RES, p); };
    if (!r.in.exact()) return reply(failed("Malformed purchase request."));
    std::string tag = trimmed(r.in, kPurchaseTag);
    auto cls = priceClass(tag);
    if (!cls) return reply(failed("Unknown aircraft."));
    for (const OwnedAircraft& o : s.store().aircraft(a->id))
        if (o.tag == tag) {
            log()->warn("economy: '{}' (id {}) tried to buy the owned {}", a->name, a->id, tag);
            return reply(failed("You already own this aircraft."));
        }
    // The price class becomes part of the setting name: class 2 reads Aircraft2Funds and
    // Aircraft2Gold. Both must be present for a sale; a price of 0 is still a price, a missing one
    // is not.
    std::string k = "Aircraft" + std::to_string(*cls);
    auto funds = s.config().gameSettingInt("Cost", k + "Funds");
    auto gold = s.config().gameSettingInt("Cost", k + "Gold");
    if (!funds || !gold) return reply(failed("This aircraft is not for sale."));
    // charge() returns the same false for two causes. Comparing the unchanged balances again tells
    // them apart: a shortage gets its own text, anything else was a store failure and gets the
    // general server error.
    if (!charge(s, *a, *funds, *gold, [&] { return s.store().addAircraft(a->id, tag); }))
        return reply(failed(a->funds < *funds || a->gold < *gold ? shortOf(*a, *funds, *gold)
                                                                 : std::string(err::SERVER_ERROR)));
    log()->info("economy: '{}' (id {}) bought {} for {} funds {} gold", a->name, a->id, tag, *funds, *gold);
    reply(std::string(net::STATUS_OK) + ";;" + tag);
}

void onUpgrade(AccountService& s, AccountRequest& r) {
    auto a = s.authenticate(r);
    if (!a) return refuseSession(r, Command::AC_UPGRADE_RES);
    auto reply = [&](const std::string& p) { AccountService::reply(r.conn, Command::AC_UPGRADE_RES, p); };
    if (!r.in.exact()) return reply(failed("Malformed upgrade request."));
    std::string tag = trimmed(r.in, kUpgradeTag);
    std::string kind = trimmed(r.in, kUpgradeKind);
    // The three numbers must parse for a SERVICE request as well, although its level is not used
    // after that.
    auto level = parseInteger(trimmed(r.in, kUpgradeLevel));
    auto shownFunds = parseInteger(trimmed(r.in, kUpgradeFunds));
    auto shownGold = parseInteger(trimmed(r.in, kUpgradeGold));
    if (!level || !shownFunds || !shownGold) return reply(failed("Malformed upgrade request."));
    std::optional<OwnedAircraft> owned;
    for (const OwnedAircraft& o : s.store().aircraft(a->id))
        if (o.tag == tag) owned = o;
    if (!owned) return reply(failed("You do not own this aircraft."));

    std::int64_t funds = 0, gold = 0;
    // Changes go into a copy, and updateAircraft inside charge() is the one place that writes it
    // back, so a refusal on the way leaves the stored aircraft as it was.
    OwnedAircraft next = *owned;
    if (kind == "SERVICE") {
        // A price of 0 doubles as the sign that no service is due. Funds stay 0 in this branch, so
        // the client must have sent 0 funds to pass the price comparison below.
        gold = serviceCostGold(owned->engineMinutes);
        if (gold == 0) return reply(failed("No maintenance needed."));
        next.engineMinutes = 0;
    } else {
        // Points into `next`, so the later write through it raises the level in the copy that gets
        // stored.
        int* lvl = kind == "ENGINE" ? &next.engine
                   : kind == "FUEL" ? &next.fuel
                   : kind == "GUNS" ? &next.guns
                                    : nullptr;
        if (!lvl) return reply(failed("Unknown upgrade."));
        if (*lvl >= 3) {
            log()->warn("economy: '{}' (id {}) asked for {} past level 3 on {}", a->name, a->id, kind, tag);
            return reply(failed("This upgrade is already at its highest level."));
        }
        // Levels are bought one at a time: an engine at level 1 accepts 2 and refuses 3. With the
        // check above, this keeps the level at 3 or lower before it enters a setting name.
        if (*level != *lvl + 1) return reply(failed("This upgrade level is not available."));
        // `lvl` is not null here, so the last branch can only mean GUNS, whose settings are named
        // Ammo. ENGINE to level 2 reads Engine2Funds and Engine2Gold.
        std::string prefix = kind == "ENGINE" ? "Engine" : kind == "FUEL" ? "Fuel" : "Ammo";
        auto f = s.config().gameSettingInt("Cost", prefix + std::to_string(*level) + "Funds");
        auto g = s.config().gameSettingInt("Cost", prefix + std::to_string(*level) + "Gold");
        if (!f || !g) return reply(failed("This upgrade is not for sale."));
        funds = *f;
        gold = *g;
        *lvl = static_cast<int>(*level);
    }
    // The client shows a price and asks for it; a different server price is never charged unseen.
    if (*shownFunds != funds || *shownGold != gold)
        return reply(failed("The price has changed. Please look at the new price and try again."));
    if (!charge(s, *a, funds, gold, [&] { return s.store().updateAircraft(a->id, next); }))
        return reply(failed(a->funds < funds || a->gold < gold ? shortOf(*a, funds, gold)
                                                               : std::string(err::SERVER_ERROR)));
    log()->info("economy: '{}' (id {}) {} on {} for {} funds {} gold", a->name, a->id, kind, tag, funds,
                gold);
    reply(std::string(net::STATUS_OK));
}

} // namespace

void registerEconomyHandlers(AccountService& s, AccountDispatcher& d) {
    d.on(Command::AC_PURCHASE_REQ, [&s](AccountRequest& r) { onPurchase(s, r); });
    d.on(Command::AC_UPGRADE_REQ, [&s](AccountRequest& r) { onUpgrade(s, r); });
}

} // namespace server
