// The shop's ten tables: creation in a new file and the upgrade of an older one.
#pragma once

#include <QStringList>

namespace jet {
class Connection;
}

// The names of the shop's tables (creation order) and of the indexes it makes;
// the upgrade adds only tables of this list.
QStringList ShopSchemaTables();
QStringList ShopSchemaIndexes();

// Builds the ten tables and the default activity names in the new, empty file that
// adoConn points at, all in one transaction, and closes adoConn. On failure nothing
// of it stays. Throws jet::Error. The start runs it on the new file before that is
// put in place (PrepareDatabaseFile).
bool CreateDatabaseSchema();

// Brings an existing file up to the current tables and columns, in one transaction,
// and closes adoConn. Throws jet::Error; nothing of it stays then.
bool UpgradeDatabaseSchema();

// Older versions kept the SMS card password as typed in dxzc.密码. Empties the
// column, with the freed bytes overwritten in the file and the journal cut
// back, so no copy of the file holds it. Must not run inside a transaction.
// True when a password was found. Throws jet::Error.
bool WipeStoredSmsPasswords(jet::Connection& c);
