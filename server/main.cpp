// velkor-server: the reference game server (account server, four arena servers, web pages).

#include "server/ServerApp.hpp"
#include "server/account/AccountConfig.hpp"
#include "server/account/Passwords.hpp"
#include "server/core/ServerLog.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

// Checks the options first, then starts the crypto library, reads the config and builds the app,
// which either creates one account or serves until run() returns. The exit code is 2 for unusable
// options or config and 1 when crypto, account creation or startup fails; parse errors return
// CLI11's own code.
int main(int argc, char** argv) {
    server::ServerOptions options;
    options.handleSignals = true;
    std::string configPath, logLevel = "info";
    CLI::App cli{"Velkor game server"};
    cli.add_option("--bind", options.bind, "address to listen on")->capture_default_str();
    cli.add_option("--base-port", options.basePort,
                   "account port; arenas use +1..+4, the web pages +10; 0 picks free ports")
        ->capture_default_str();
    cli.add_option("--db", options.db,
                   "SQLite database file, or a PostgreSQL server as postgresql://user@host:port/dbname "
                   "(password from PGPASSWORD or ~/.pgpass)")
        ->capture_default_str();
    std::string role = "all";
    std::vector<std::string> arenaNames;
    cli.add_option("--role", role,
                   "all (one process), account, or arena (several machines on one PostgreSQL database)")
        ->check(CLI::IsMember({"all", "account", "arena"}))
        ->capture_default_str();
    // Accepts a comma-separated list, and each name is checked against the set, so the mapping
    // further down can treat whatever is left over as advanced.
    cli.add_option("--arena", arenaNames,
                   "the arena role's arenas: furball, team_furball, friendly, advanced")
        ->delimiter(',')
        ->check(CLI::IsMember({"furball", "team_furball", "friendly", "advanced"}));
    cli.add_option("--config", configPath, "JSON config file (see server/README.md)");
    cli.add_option("--log-level", logLevel, "trace, debug, info, warn, error or off")->capture_default_str();
    std::string createName, createEmail;
    // The inner call registers --email and hands it to needs(), so --create-account without an
    // address is refused while parsing.
    cli.add_option("--create-account", createName,
                   "create this account (also a reserved name) in the database and exit; the password is "
                   "read from standard input")
        ->needs(cli.add_option("--email", createEmail, "the e-mail address of --create-account"));
    // Returns from main by itself on a parse error or --help, so the code below sees only options
    // that passed their checks.
    CLI11_PARSE(cli, argc, argv);

    options.role = role == "account" ? server::ServerRole::Account
                   : role == "arena" ? server::ServerRole::Arena
                                     : server::ServerRole::All;
    if (options.role == server::ServerRole::Arena) {
        if (arenaNames.empty()) {
            std::fprintf(
                stderr,
                "velkor-server: --role arena needs --arena (furball, team_furball, friendly, advanced)\n");
            return 2;
        }
        // The named arenas replace whatever the options held by default.
        options.arenas.clear();
        for (const std::string& n : arenaNames) {
            auto k = n == "furball"        ? server::ArenaKind::Furball
                     : n == "team_furball" ? server::ArenaKind::TeamFurball
                     : n == "friendly"     ? server::ArenaKind::Friendly
                                           : server::ArenaKind::Advanced;
            // Keeps the first mention of each arena in the order given: furball,friendly,furball
            // yields Furball, Friendly.
            if (std::find(options.arenas.begin(), options.arenas.end(), k) == options.arenas.end())
                options.arenas.push_back(k);
        }
    } else if (!arenaNames.empty()) {
        // Refused rather than ignored, so nobody believes that a server in another role was
        // limited to these arenas.
        std::fprintf(stderr, "velkor-server: --arena belongs to --role arena\n");
        return 2;
    }
    if (!server::setLogLevel(logLevel)) {
        std::fprintf(stderr, "velkor-server: unknown log level '%s'\n", logLevel.c_str());
        return 2;
    }
    // A peer that goes away mid-write must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // libsodium has to be initialised before its other functions are used, so this comes ahead of
    // building the app and creating an account.
    if (!server::initCrypto()) {
        std::fprintf(stderr, "velkor-server: libsodium cannot start\n");
        return 1;
    }
    server::AccountConfig config = server::defaultAccountConfig();
    std::string error;
    // Without --config the defaults stand; a file that cannot be loaded ends the program instead
    // of falling back to them.
    if (!configPath.empty() && !server::loadAccountConfig(configPath, config, error)) {
        std::fprintf(stderr, "velkor-server: config: %s\n", error.c_str());
        return 2;
    }
    server::ServerApp app(options, config);
    // This branch returns before app.start(), so creating an account does not start the server.
    if (!createName.empty()) {
        // The password never appears on the command line, where every user of the machine sees it.
        std::string password;
        // Reads one line only. Input with Windows line ends leaves a carriage return, which would
        // otherwise become part of the password. Empty input is passed on as an empty password.
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r') password.pop_back();
        if (!app.createAccount(createName, createEmail, password, error)) {
            std::fprintf(stderr, "velkor-server: account not created: %s\n", error.c_str());
            return 1;
        }
        std::printf("velkor-server: created account %s\n", createName.c_str());
        return 0;
    }
    if (!app.start(error)) {
        std::fprintf(stderr, "velkor-server: %s\n", error.c_str());
        return 1;
    }
    // Tests and scripts read the chosen ports from this line.
    std::printf(
        "velkor-server listening account=%u web=%u furball=%u team_furball=%u friendly=%u advanced=%u\n",
        app.accountPort(), app.webPort(), app.arenaPort(server::ArenaKind::Furball),
        app.arenaPort(server::ArenaKind::TeamFurball), app.arenaPort(server::ArenaKind::Friendly),
        app.arenaPort(server::ArenaKind::Advanced));
    // Output to a pipe or file is buffered, and run() blocks next, so without the flush a waiting
    // script would not see the ports.
    std::fflush(stdout);
    app.run();
    server::log()->info("stopped");
    return 0;
}
