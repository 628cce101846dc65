// A look at what a database file holds, taken without writing anything: before a
// file is marked, opened or replaced, the program knows whether it is empty, its
// own, someone else's or damaged.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/jet/jet.h"

namespace jet {

struct FileContents {
    QStringList tables;    // user tables, in creation order
    QStringList indexes;   // indexes made by a statement (not a key's own)
    QStringList others;    // views and triggers
    bool anyRows = false;  // some table holds a row, as far as could be read
    QString damage;        // SQLite's words when a table could not be read; empty when sound
};

// Reads `path` read-only as it stands on disk: nothing is written to the file or
// beside it, and a rollback journal is neither applied nor removed. Where the file
// starts with `seenStart`, those bytes read as `asStart` (as long), so a file whose
// header is kept elsewhere between runs can be read in place. Reads the schema and
// the first row of every table. Throws Error when the schema cannot be read:
// NOTADB or CORRUPT for a damaged file, CANTOPEN when it cannot be opened.
FileContents inspectFile(const QString& path, const QByteArray& seenStart = {}, const QByteArray& asStart = {});

// The same through an open connection (whose journal SQLite has applied). A damage
// found here makes the connection write nothing more (Connection::damage).
FileContents inspect(Connection& c);

// The size in pages a hot rollback journal beside `path` would roll the file back
// to; -1 when there is no hot journal, kJournalNotAFile when something other than
// a regular file stands at its name (a pipe, a link, a device): that is looked at
// without blocking and without following the link, and SQLite must not open it.
constexpr qint64 kJournalNotAFile = -2;
qint64 journalRollbackPages(const QString& path);

}  // namespace jet
