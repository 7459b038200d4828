#pragma once
// Small pieces the account handler families share.

#include "server/account/AccountService.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace server {

/// "FAILED;;" + error: a refusal whose last field is the text the client shows.
std::string failed(std::string_view error);
/// A field's text without surrounding blanks; empty when it is missing.
std::string trimmed(const net::Incoming& in, net::Field f);
/// The full PLAYER_SETTINGS_RES payload of an account.
std::string settingsPayload(AccountService& s, const Account& a);
/// Takes the account out of its squadron. A leaving CO hands command to the XO, or else to the
/// longest-serving member (lowest account id); an empty squadron is dissolved.
bool leaveSquad(AccountService& s, Account& a);
/// Answers a request whose id and token did not prove an account.
void refuseSession(AccountRequest& r, net::Command res);

} // namespace server
