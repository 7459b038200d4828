/*
 * Turns a request path into a finished HTML page. renderPage picks a builder, which reads the
 * store if it needs data, and wraps its markup with htmlPage. Nothing is cached here, so each
 * request for the scores or squadrons queries the store again.
 */
#include "server/web/WebPages.hpp"

#include "server/web/Html.hpp"

namespace server {

namespace {

std::string privacyPage() {
    return htmlPage(
        "Velkor privacy policy",
        "<p>This game server keeps what it needs to run your account and nothing more:</p>\n<ul>"
        "<li>your player name, which other players see in the game and on the score pages;</li>"
        "<li>your e-mail address, used only for password recovery and, when you switch notifications"
        " on, squadron invitations and mailing lists;</li>"
        "<li>a one-way hash of your password (the password itself is never stored);</li>"
        "<li>your inventory, settings, flight logs, race times and squadron membership.</li></ul>\n"
        "<p>Nothing is sold or shared with third parties. Removing your account in the log-in screen"
        " deletes all of this from the server at once.</p>\n"
        "<p>Log files hold connection addresses and account numbers for security and are kept no"
        " longer than needed to operate the service.</p>");
}

// Names and tags go into the rows as plain text because htmlTable escapes them; escaping here as
// well would show entities to the reader. Cell order must follow the header list below, as nothing
// checks that they match.
std::string scoresPage(AccountStore& store) {
    std::vector<std::vector<std::string>> rows;
    int n = 0;
    for (const PlayerScore& p : store.topPlayers(100))
        rows.push_back({std::to_string(++n), p.name, p.squadTag, std::to_string(p.rank),
                        std::to_string(p.score), std::to_string(p.missions), std::to_string(p.airKills),
                        std::to_string(p.groundKills)});
    return htmlPage(
        "Velkor scores",
        htmlTable({"Nr", "Name", "Squad", "Rank", "Score", "Missions", "Air kills", "Ground kills"}, rows));
}

std::string squadPage(AccountStore& store) {
    std::vector<std::vector<std::string>> rows;
    // Numbers rows from 1 in the order the store returns them; equal scores still get different
    // numbers.
    int n = 0;
    for (const SquadScore& q : store.squadScores(100))
        rows.push_back({std::to_string(++n), q.tag, q.name, q.commander, std::to_string(q.members),
                        std::to_string(q.score)});
    return htmlPage("Velkor squadrons", htmlTable({"Nr", "Tag", "Name", "CO", "Members", "Score"}, rows));
}

} // namespace

// Paths are compared exactly, including case: "/scores/" or "/scores?x=1" yields nullopt, so the
// caller must strip any query first.
std::optional<std::string> renderPage(std::string_view path, AccountStore& store) {
    if (path == "/integritetspolicygeneral.html") return privacyPage();
    if (path == "/scores") return scoresPage(store);
    if (path == "/squad") return squadPage(store);
    return std::nullopt;
}

} // namespace server
