/*
 * Copies whole SQLite databases between an open Connection and files on disk, and inspects a
 * database file without changing it. FileDb owns a second sqlite3 handle to a file. copyDatabase
 * runs one unbounded backup step between two handles, and works in either direction: from the
 * connection into a scratch file for backupToFile, and from a file into the connection for
 * restoreFromFile. backupToFile renames the scratch file over the target only after its handle has
 * closed. databaseFileTables runs quick_check before it lists any tables.
 */
#include "platform/jet/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace jet {

namespace {

// A connection of our own to another file, closed on every path.
class FileDb {
public:
    // On failure the message comes from the handle when SQLite allocated one, and from the code
    // otherwise. The partial handle is then closed before the throw. A busy timeout of 0 makes a
    // locked file fail at once with SQLITE_BUSY instead of waiting.
    FileDb(const QString& path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw Error(msg, rc);
        }
        sqlite3_busy_timeout(db_, 0);
    }
    ~FileDb() { sqlite3_close_v2(db_); }
    FileDb(const FileDb&) = delete;
    FileDb& operator=(const FileDb&) = delete;
    sqlite3* handle() const { return db_; }

    // Closes now, so that the file is complete before it is renamed.
    void close()
    {
        // Plain sqlite3_close reports SQLITE_BUSY while statements remain, instead of deferring
        // the close. db_ is kept on failure so that the destructor still closes it.
        const int rc = sqlite3_close(db_);
        if (rc != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errstr(rc)), rc);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Copies the main database of `from` into the main database of `to` in one step.
// SQLite rolls the destination back when the step fails.
void copyDatabase(sqlite3* to, sqlite3* from)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        throw Error(QString::fromUtf8(sqlite3_errmsg(to)), sqlite3_errcode(to));
    // A page count of -1 copies every page in one step. SQLITE_OK here would mean pages remain,
    // and in that case the finish code is what gets reported.
    const int step = sqlite3_backup_step(b, -1);
    const int finish = sqlite3_backup_finish(b);
    if (step != SQLITE_DONE) {
        const int code = step == SQLITE_OK ? finish : step;
        throw Error(QString::fromUtf8(sqlite3_errstr(code)), code);
    }
    if (finish != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(to)), finish);
}

void openIfClosed(Connection& conn)
{
    // Both copy directions use conn.handle() directly, so the connection must be open first.
    if (!conn.connected())
        conn.open();
}

}  // namespace

void backupToFile(Connection& conn, const QString& path)
{
    openIfClosed(conn);
    const QFileInfo target(path);
    // For example, "/data/shop.db" gives "/data/.shop.db.<32 hex digits>.part". It sits in the
    // same directory, so the rename stays on one filesystem, and the random part keeps concurrent
    // backups apart.
    const QString scratch = target.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    try {
        FileDb dest(scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
        copyDatabase(dest.handle(), conn.handle());
        // The scratch file is closed before the rename, so the renamed file is already complete.
        dest.close();
        // On POSIX, std::rename replaces an existing target in one step.
        if (std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData()) != 0)
            throw Error(QStringLiteral("无法替换文件“%1”（%2）").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        // On any failure the scratch file and its rollback journal are removed, and the same
        // exception is rethrown.
        QFile::remove(scratch);
        QFile::remove(scratch + QStringLiteral("-journal"));
        throw;
    }
}

void restoreFromFile(Connection& conn, const QString& path)
{
    // A missing file is reported with SQLITE_CANTOPEN before any handle is opened.
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("文件“%1”不存在").arg(path), SQLITE_CANTOPEN);
    openIfClosed(conn);
    if (conn.inTransaction())
        throw Error(QStringLiteral("a transaction is open"), SQLITE_MISUSE);
    FileDb src(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    copyDatabase(conn.handle(), src.handle());
    // The whole file is new: a damage found in the old one no longer holds.
    conn.clearDamage();
}

QStringList databaseFileTables(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("文件“%1”不存在").arg(path), SQLITE_CANTOPEN);
    FileDb db(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    auto fail = [&db](int rc) {
        throw Error(QString::fromUtf8(sqlite3_errmsg(db.handle())), rc);
    };

    sqlite3_stmt* st = nullptr;
    // quick_check yields the single row "ok" for a sound file, and otherwise one row per problem
    // found. Those rows are joined into the SQLITE_CORRUPT error below.
    int rc = sqlite3_prepare_v2(db.handle(), "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    QStringList problems;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        fail(rc);
    if (problems != QStringList{QStringLiteral("ok")})
        throw Error(problems.join(QStringLiteral("; ")), SQLITE_CORRUPT);

    QStringList tables;
    // SQLite's own tables such as sqlite_sequence are left out. The backslash escape makes the
    // underscore literal rather than a LIKE wildcard.
    rc = sqlite3_prepare_v2(db.handle(),
                            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                            -1, &st, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        fail(rc);
    return tables;
}

}  // namespace jet
