// The data module: the program's one database connection and the shop database
// file dbOffice.db in the program folder, with the 16 bytes at its start that hold
// the marker between runs and the engine's header while the program runs.
#pragma once

#include "platform/jet/jet.h"

#include <QByteArray>
#include <QString>

class TFrmdataconn {
public:
    jet::Connection adoConn;
};

// Created by the start-up (CreateDataModule) and alive until the program ends.
extern TFrmdataconn* Frmdataconn;

// Creates Frmdataconn unless it exists.
void CreateDataModule();
// Closes the connection and deletes Frmdataconn (end of program, tests).
void FreeDataModule();

// The 16 bytes at offset 0 of dbOffice.db between runs.
extern const QByteArray DatabaseFileMarker;
// The 16 bytes at offset 0 while the program runs: SQLite's own "SQLite format 3\0".
extern const QByteArray JetHeaderStart;

// Full paths in the program folder.
QString DatabaseFilePath();  // dbOffice.db
QString OldDatabaseFilePath();  // dbOffice.mdb
// Deletes a database file and its rollback journal.
void RemoveDatabaseFile(const QString& path);

// Put the marker / the header at the start of the file, in place and crash-safe
// through the small journal temp.db beside it; bytes 16 onward are never written.
// A missing file, a file whose start is neither the header nor the marker, a file
// another process holds locked and a file this process may not write are left
// alone: the result is then false. True when the file starts with the bytes
// afterwards. A failing write, flush or journal step throws os::FileError.
bool MarkDatabaseFile(const QString& path);
bool RestoreDatabaseHeader(const QString& path);

// True when the database has a user table of that name (compared upper-cased).
// Leaves adoConn open or closed as it found it.
bool TableExists(const QString& name);

// At every start, before the database is opened: first settles a rewrite of the
// start that a killed run left half done (temp.db), then takes over dbOffice.mdb, or marks
// the existing dbOffice.db, or creates a new empty database and marks it. True only
// when it created a new file. Throws when creating fails (no file is left then).
bool PrepareDatabaseFile();

// Puts the header back and opens adoConn on dbOffice.db. Throws (jet::Error or
// os::FileError) with the reason when the file is missing, not a database of this
// program, held by another process, not writable by this process, or cannot be
// opened.
void OpenDatabase();

// Closes adoConn and puts the marker back. Throws os::FileError when the rewrite fails.
void CloseDatabase();

// The start-up of the sign-in window up to the user list: the data module, the
// file, the connection and a current schema. Throws with the reason on failure.
void StartDatabase();
