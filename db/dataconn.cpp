#include "db/dataconn.h"

#include "db/schema.h"
#include "platform/jet/inspect.h"
#include "platform/os/filestart.h"
#include "platform/os/paths.h"
#include "platform/os/syserror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

TFrmdataconn* Frmdataconn = nullptr;

const QByteArray DatabaseFileMarker = QByteArrayLiteral("Gccwbhynhveg&nrl");
const QByteArray JetHeaderStart = QByteArray("SQLite format 3", 16);  // with its zero byte

const QStringList ShopDatabaseTables = {QStringLiteral("userinfo"), QStringLiteral("ypck"), QStringLiteral("ypRk")};

namespace {

const QString kJournalName = QStringLiteral("temp.db");

// This run put the header back on the file (or made it): the exit marks it again.
// A file the start refused is never marked.
bool startRestored = false;

std::function<bool(CreateStep)>& createHook()
{
    static std::function<bool(CreateStep)> hook;
    return hook;
}

void reached(CreateStep step)
{
    if (createHook() && !createHook()(step))
        throw jet::Error(QStringLiteral("创建数据库文件失败（第%1步）").arg(int(step) + 1));
}

jet::Connection& conn()
{
    CreateDataModule();
    return Frmdataconn->adoConn;
}

QString journalOf(const QString& path)
{
    return QFileInfo(path).dir().filePath(kJournalName);
}

QString scratchOf(const QString& path)
{
    return path + QStringLiteral(".new");
}

// A file another process holds, or one this process may not write, is never
// touched; OpenDatabase refuses it with the reason.
bool mayWrite(const QString& path)
{
    return !os::isFileLocked(path) && os::isFileWritable(path);
}

// Finishes a rewrite of the start that a killed run left half done, or drops a
// journal that is damaged or not about this file.
void settleInterruptedRewrite(const QString& path)
{
    if (QFileInfo::exists(path) && !mayWrite(path))
        return;
    os::recoverFileStart(path, journalOf(path));
}

// Writes `bytes` over the start only of a file that is ours (header or marker),
// that no other process holds and that this process may write.
bool writeFileStart(const QString& path, const QByteArray& bytes)
{
    if (!QFileInfo::exists(path) || !mayWrite(path))
        return false;
    const QString journal = journalOf(path);
    os::recoverFileStart(path, journal);
    const QByteArray start = os::readFileStart(path, bytes.size());
    if (start == bytes)
        return true;
    if (start != JetHeaderStart && start != DatabaseFileMarker)
        return false;
    os::rewriteFileStart(path, bytes, journal);
    return true;
}

// What a file is, found without writing to it.
struct Look {
    enum Kind {
        Missing,
        Unmade,           // no bytes, no table, or only the shop's own tables with no row: made anew
        Shop,             // holds the shop's tables
        NotOurs,          // starts with neither the header nor the marker
        Foreign,          // a database without the shop's tables
        Unreadable,       // its tables cannot be read (code, words)
        JournalNotAFile,  // a pipe, link or device stands at its journal's name
    } kind = Missing;
    QStringList missing;
    int code = 0;
    QString words;
    bool hotJournal = false;  // SQLite rolls it back at the open
};

bool allIn(const QStringList& names, const QStringList& ours)
{
    for (const QString& n : names)
        if (!ours.contains(n, Qt::CaseInsensitive))
            return false;
    return true;
}

// Nothing but the shop's own tables and indexes (SQLite's internal ones aside):
// what a first start of an older version left when it was killed. Any other
// table, index, view or trigger is someone else's.
bool onlyShopSchema(const jet::FileContents& contents)
{
    return allIn(contents.tables, ShopSchemaTables()) && allIn(contents.indexes, ShopSchemaIndexes())
           && contents.others.isEmpty();
}

Look lookAt(const QString& path)
{
    Look look;
    const QFileInfo info(path);
    if (!info.exists())
        return look;
    // A pipe, socket or device is no database; reading one may block for ever.
    if (!info.isFile()) {
        look.kind = Look::NotOurs;
        return look;
    }
    // SQLite would open it as a hot journal by name, and block on a pipe.
    const qint64 rollback = jet::journalRollbackPages(path);
    if (rollback == jet::kJournalNotAFile) {
        look.kind = Look::JournalNotAFile;
        return look;
    }
    // A file in WAL mode may hold its rows in the -wal file beside it.
    const bool walBeside = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
    if (info.size() == 0) {
        look.kind = walBeside ? Look::NotOurs : Look::Unmade;
        return look;
    }
    const QByteArray head = os::readFileStart(path, 20);
    if (!head.startsWith(JetHeaderStart) && !head.startsWith(DatabaseFileMarker)) {
        look.kind = Look::NotOurs;
        return look;
    }
    look.hotJournal = rollback >= 0;
    // The file as it was before the interrupted transaction has one page at most:
    // the schema's own, so no table.
    if (rollback >= 0 && rollback <= 1) {
        look.kind = Look::Unmade;
        return look;
    }
    jet::FileContents contents;
    try {
        contents = jet::inspectFile(path, DatabaseFileMarker, JetHeaderStart);
    } catch (const jet::Error& e) {
        look.kind = Look::Unreadable;
        look.code = e.code();
        look.words = e.message();
        return look;
    }
    look.missing = MissingShopTables(contents.tables);
    const bool wal = head.size() >= 20 && (head[18] == 2 || head[19] == 2);
    if (look.missing.isEmpty())
        look.kind = Look::Shop;
    else if (onlyShopSchema(contents) && !contents.anyRows && !look.hotJournal && !wal && !walBeside)
        look.kind = Look::Unmade;
    else
        look.kind = Look::Foreign;
    return look;
}

QString notOursText(const QString& path, const QStringList& missing = {})
{
    QString text = QStringLiteral("“%1”不是本程序的数据库文件").arg(path);
    if (!missing.isEmpty())
        text += QStringLiteral("（缺少表：%1）").arg(missing.join(QStringLiteral("、")));
    return text + QStringLiteral("，程序没有改动它。");
}

QString journalNotAFileText(const QString& path)
{
    return QStringLiteral("“%1-journal”不是普通文件，不能作为数据库的日志打开；程序没有打开数据库，也没有改动任何文件。")
        .arg(path);
}

// A file left by a first start killed before its tables were made and filled
// holds nothing: it goes, so the start makes the file anew.
void discardIfUnmade(const QString& path)
{
    if (QFileInfo::exists(path) && mayWrite(path) && lookAt(path).kind == Look::Unmade)
        RemoveDatabaseFile(path);
}

// The new file with every table, made under a scratch name and renamed into place.
void createDatabaseFile(const QString& path)
{
    const QString scratch = scratchOf(path);
    jet::Connection& c = conn();
    c.close();
    try {
        RemoveDatabaseFile(scratch);
        c.setDatabaseName(scratch);
        c.open(true);
        reached(CreateStep::Opened);
        CreateDatabaseSchema();
        reached(CreateStep::Tables);
        if (!MarkDatabaseFile(scratch))
            throw jet::Error(QStringLiteral("新的数据库文件“%1”无法写入开头标记").arg(scratch));
        reached(CreateStep::Marked);
        // Without its file any journal is stale, and it must not be applied to the new one.
        QFile::remove(path + QStringLiteral("-journal"));
        if (QFileInfo::exists(path))
            throw jet::Error(QStringLiteral("数据库文件“%1”已经存在").arg(path));
        if (::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData()) != 0)
            throw jet::Error(QStringLiteral("无法把“%1”改名为“%2”：%3").arg(scratch, path, os::systemErrorText(errno)));
        os::syncFolder(path);
        reached(CreateStep::Placed);
    } catch (...) {
        c.close();
        if (!QFileInfo::exists(path))
            RemoveDatabaseFile(scratch);
        throw;
    }
}

}  // namespace

void setCreateHook(std::function<bool(CreateStep)> hook)
{
    createHook() = std::move(hook);
}

QStringList MissingShopTables(const QStringList& tables)
{
    QStringList missing;
    for (const QString& t : ShopDatabaseTables)
        if (!tables.contains(t, Qt::CaseInsensitive))
            missing << t;
    return missing;
}

void CreateDataModule()
{
    if (!Frmdataconn)
        Frmdataconn = new TFrmdataconn;
}

void FreeDataModule()
{
    delete Frmdataconn;  // the connection closes itself
    Frmdataconn = nullptr;
    startRestored = false;
}

QString DatabaseFilePath()
{
    return os::inProgramFolder(QStringLiteral("dbOffice.db"));
}

QString OldDatabaseFilePath()
{
    return os::inProgramFolder(QStringLiteral("dbOffice.mdb"));
}

void RemoveDatabaseFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

bool MarkDatabaseFile(const QString& path)
{
    return writeFileStart(path, DatabaseFileMarker);
}

bool RestoreDatabaseHeader(const QString& path)
{
    return writeFileStart(path, JetHeaderStart);
}

bool TableExists(const QString& name)
{
    jet::Connection& c = conn();
    const bool wasOpen = c.connected();
    if (!wasOpen)
        c.open();
    bool found = false;
    try {
        const QString wanted = name.toUpper();
        for (const QString& t : c.tableNames()) {
            if (t.toUpper() == wanted) {
                found = true;
                break;
            }
        }
    } catch (...) {
        if (!wasOpen)
            c.close();
        throw;
    }
    if (!wasOpen)
        c.close();
    return found;
}

bool PrepareDatabaseFile()
{
    const QString db = DatabaseFilePath();
    const QString mdb = OldDatabaseFilePath();
    settleInterruptedRewrite(db);
    // A creation killed before its file was put in place.
    RemoveDatabaseFile(scratchOf(db));
    discardIfUnmade(db);
    if (QFileInfo::exists(mdb)) {
        // Fails when dbOffice.db exists too; that file is then the one used.
        QFile::rename(mdb, db);
        discardIfUnmade(db);
    }
    if (QFileInfo::exists(db)) {
        // A crashed run left the header: marked again only once it is known to be
        // a shop file, so another program's database is never written.
        if (mayWrite(db) && os::readFileStart(db, JetHeaderStart.size()) == JetHeaderStart
            && lookAt(db).kind == Look::Shop)
            MarkDatabaseFile(db);
        return false;
    }
    createDatabaseFile(db);
    return true;
}

void OpenDatabase()
{
    const QString db = DatabaseFilePath();
    jet::Connection& c = conn();
    c.close();
    c.clearDamage();
    if (!QFileInfo::exists(db))
        throw jet::Error(QStringLiteral("数据库文件“%1”不存在。").arg(db));
    if (!QFileInfo(db).isFile())
        throw jet::Error(notOursText(db));
    if (os::isFileLocked(db))
        throw jet::Error(QStringLiteral("数据库文件“%1”正被其他程序使用。").arg(db));
    if (!os::isFileWritable(db))
        throw jet::Error(QStringLiteral("数据库文件“%1”不能写入：本账户没有写入它的权限。").arg(db));
    const Look look = lookAt(db);
    switch (look.kind) {
    case Look::Shop:
        break;
    case Look::Unreadable:
        // With a hot journal the file as it stands may be mid-transaction: SQLite
        // rolls it back at the open, and the look after it decides.
        if (look.hotJournal)
            break;
        throw jet::Error(look.words, look.code);
    case Look::Foreign:
        throw jet::Error(notOursText(db, look.missing));
    case Look::JournalNotAFile:
        throw jet::Error(journalNotAFileText(db));
    case Look::Missing:
    case Look::Unmade:
    case Look::NotOurs:
        throw jet::Error(notOursText(db));
    }
    if (!RestoreDatabaseHeader(db))
        throw jet::Error(notOursText(db));
    startRestored = true;
    c.setDatabaseName(db);
    c.open();
    // Reads the tables' first and last rows; a damaged page there keeps the
    // connection from writing.
    const QStringList missing = MissingShopTables(jet::inspect(c).tables);
    if (!missing.isEmpty()) {
        c.close();
        throw jet::Error(notOursText(db, missing));
    }
}

QString DatabaseDamage()
{
    return Frmdataconn ? Frmdataconn->adoConn.damage() : QString();
}

void CloseDatabase()
{
    if (Frmdataconn) {
        Frmdataconn->adoConn.close();
        // Final: a statement run after the shut-down (by work still unwinding)
        // must not open the file again behind the marker. OpenDatabase names it anew.
        Frmdataconn->adoConn.setDatabaseName(QString());
    }
    if (!startRestored)
        return;
    MarkDatabaseFile(DatabaseFilePath());
    startRestored = false;
}

void StartDatabase()
{
    CreateDataModule();
    const bool created = PrepareDatabaseFile();
    OpenDatabase();
    if (!DatabaseDamage().isEmpty())
        throw jet::Error(DatabaseDamage(), SQLITE_CORRUPT);
    if (!created)
        UpgradeDatabaseSchema();
}
