#pragma once
// The PostgreSQL schema in numbered steps. Each process brings the database up to the newest step it
// knows when it starts, inside one transaction under an advisory lock (so two processes starting together
// do not both create it, and a failure leaves nothing half made). A database of a newer step than the
// process knows is refused rather than guessed at.

#include "server/store/PgConnection.hpp"

#include <string>

namespace server {

/// The newest schema step this build knows.
int pgSchemaVersion();

/// Creates or upgrades the schema (to step `upTo`, the newest when 0: tests of upgrades stop earlier);
/// false with a message naming what is wrong.
bool pgMigrate(PgConnection& db, std::string& error, int upTo = 0);

} // namespace server
