// The data module: the program's one database connection and the shop database
// file dbOffice.db in the program folder, with the 16 bytes at its start that hold
// the marker between runs and the engine's header while the program runs.
#pragma once

#include "platform/jet/jet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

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

// The tables every shop file holds, whatever version wrote it: the upgrade adds
// the others to an older file but never these.
extern const QStringList ShopDatabaseTables;
// Those of ShopDatabaseTables that `tables` lacks (compared without case).
QStringList MissingShopTables(const QStringList& tables);

// At every start, before the database is opened: first settles a rewrite of the
// start that a killed run left half done (temp.db), then takes over dbOffice.mdb,
// or marks the existing dbOffice.db once it is known to be a shop file, or creates
// a new one. A file that holds no bytes, no table, or only tables and indexes of
// the shop's own schema with no row (a first start killed early by an older
// version) is made anew; any other file is never replaced, and one that is not a
// shop file, or has something other than a regular file at dbOffice.db-journal,
// is neither marked nor written. A new file is made whole, with its tables, under a scratch
// name and then renamed into place, so dbOffice.db is whole or absent. True only
// when it created a new file. Throws when creating fails (no file is left then).
bool PrepareDatabaseFile();

// Puts the header back and opens adoConn on dbOffice.db, having first checked,
// without writing, that the file is a shop file. Throws jet::Error with the reason
// (Chinese) when the file is missing, held by another process, not writable by
// this process or not a shop file, or when its journal's name holds something
// other than a regular file (SQLite is then not opened on it); with SQLite's code (NOTADB, CORRUPT, ...) when
// it cannot be opened; os::FileError when the header cannot be put back. A file
// that opens but has a damaged page leaves adoConn open and writing nothing more
// (DatabaseDamage).
void OpenDatabase();

// SQLite's words when the open database was found damaged; empty while sound.
QString DatabaseDamage();

// Closes adoConn for good (a later statement on it throws instead of opening
// the file again; OpenDatabase opens it anew) and puts the marker back on a
// file this run opened. Throws os::FileError when the rewrite fails.
void CloseDatabase();

// The start-up of the sign-in window up to the user list: the data module, the
// file, the connection and a current schema. Throws with the reason on failure;
// jet::Error with SQLITE_CORRUPT, and no upgrade, when the file is damaged.
void StartDatabase();

// Where a new database file stands while it is made: its scratch file created and
// open, its tables made, marked, put in place. Test hook: called
// after each step; returning false makes the creation fail there (the hook may
// also end the process there, as a crash would). nullptr removes it.
enum class CreateStep { Opened, Tables, Marked, Placed };
void setCreateHook(std::function<bool(CreateStep)> hook);
