/*
 * Checks that text is escaped on its way into HTML and that raw web requests get the right status
 * line, by passing the request text straight to the respond function.
 */
#include "server/store/SqliteAccountStore.hpp"
#include "server/web/Html.hpp"
#include "server/web/WebServer.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(Html, EscapesEverySpecialCharacter) {
    EXPECT_EQ(htmlEscape("<a href=\"x\">Tom & 'Jerry'</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;");
    // The table function escapes headers and cells itself, so callers hand it raw text.
    EXPECT_EQ(htmlTable({"<h>"}, {{"<c>"}}),
              "<table>\n<tr><th>&lt;h&gt;</th></tr>\n<tr><td>&lt;c&gt;</td></tr>\n</table>");
}

TEST(WebServer, RequestLines) {
    // An in-memory SQLite database, gone when `store` is destroyed.
    SqliteAccountStore store(":memory:");
    struct {
        const char* request;
        const char* status;
    } cases[] = {
        {"GET /scores HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /squad?sort=1 HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /integritetspolicygeneral.html HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /../../etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"DELETE /scores HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"garbage\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    // rfind with position 0 matches only at the start of the reply, so 0 means that the reply
    // begins with the expected status.
    for (const auto& c : cases)
        EXPECT_EQ(WebServer::respond(c.request, store).rfind(c.status, 0), 0u) << c.request;
}

} // namespace
} // namespace server
