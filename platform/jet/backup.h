// Whole-database copies through SQLite's online backup: a consistent copy of an
// open connection into a file, and a file's database into an open connection.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/jet/jet.h"

namespace jet {

// Writes the database of `conn` (opened when closed) to `path`. The copy is made
// in a scratch file beside `path` and renamed over it only when complete, so a
// failure leaves an existing file as it was. Throws Error with the reason.
void backupToFile(Connection& conn, const QString& path);

// Replaces the whole database of `conn` (opened when closed) with the one in
// `path`, which is opened read-only and never changed. All or nothing: on a
// failure the connection's data stays as it was. Must not run inside a
// transaction. Throws Error with the reason.
void restoreFromFile(Connection& conn, const QString& path);

// Opens `path` read-only, checks that it is a sound SQLite database (quick
// check) and returns the names of its user tables. Throws Error when the file
// is missing, not a database or damaged.
QStringList databaseFileTables(const QString& path);

}  // namespace jet
