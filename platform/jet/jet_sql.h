// Internal statement helpers shared by the .cpp files of platform/jet.
#pragma once

#include <QString>
#include <QVariantList>

#include "platform/jet/jet.h"

struct sqlite3;
struct sqlite3_stmt;

namespace jet::detail {

// A damage that a statement of a Connection found: from then on the connection
// writes nothing more (Connection::noteDamage).
class FoundDamage : public Error {
public:
    using Error::Error;
};

// Throws Error with SQLite's message; a damage report goes to the handle's
// Connection (Connection::noteDamage) and is thrown as FoundDamage.
[[noreturn]] void throwDb(sqlite3* db, int rc);
// The Connection that owns an open handle, or nullptr.
Connection* connectionOf(sqlite3* db);
// What a refused write says: the file is damaged, nothing more is written, and
// where to turn; SQLite's words of the damage in brackets.
QString damageRefusal(const QString& words);
// The same for the statement that found the damage, which may have been a read.
QString damageFound(const QString& words);
// Throws, unrun (finalizing it), a statement that would write through a
// connection that found its file damaged.
void refuseWriteIfDamaged(sqlite3* db, sqlite3_stmt* st);
// Binds the values in order; throws Error when the count does not match.
void bindParams(sqlite3* db, sqlite3_stmt* st, const QVariantList& params);
// Prepares exactly one statement; trailing SQL other than blanks, ';' and
// comments is an Error.
sqlite3_stmt* prepareOne(sqlite3* db, const QString& sql);
// Call before stepping a statement. Qt's string code may leave the upper halves
// of the AVX registers dirty; until they are cleared, every SSE instruction of
// the SQLite library (built for plain x86-64) waits on them, which made a large
// load half as slow again.
void clearUpperVectorState();

}  // namespace jet::detail
