// The shop's ten tables: creation in a new file and the upgrade of an older one.
#pragma once

// Builds the ten tables and the default activity names in the new, empty file, all
// in one transaction, and closes adoConn. On failure nothing of it stays; a file
// left without any table is deleted so that the next start creates it again. Throws
// jet::Error.
bool CreateDatabaseSchema();

// Brings an existing file up to the current tables and columns, in one transaction,
// and closes adoConn. Throws jet::Error; nothing of it stays then.
bool UpgradeDatabaseSchema();
