#include "db/dataconn.h"

#include "db/schema.h"
#include "platform/os/filestart.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TFrmdataconn* Frmdataconn = nullptr;

const QByteArray DatabaseFileMarker = QByteArrayLiteral("Gccwbhynhveg&nrl");
const QByteArray JetHeaderStart = QByteArray("SQLite format 3", 16);  // with its zero byte

namespace {

const QString kJournalName = QStringLiteral("temp.db");

jet::Connection& conn()
{
    CreateDataModule();
    return Frmdataconn->adoConn;
}

QString journalOf(const QString& path)
{
    return QFileInfo(path).dir().filePath(kJournalName);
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

}  // namespace

void CreateDataModule()
{
    if (!Frmdataconn)
        Frmdataconn = new TFrmdataconn;
}

void FreeDataModule()
{
    delete Frmdataconn;  // the connection closes itself
    Frmdataconn = nullptr;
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
    if (QFileInfo::exists(mdb)) {
        // Fails when dbOffice.db exists too; that file is then the one used.
        QFile::rename(mdb, db);
        MarkDatabaseFile(db);
        return false;
    }
    if (QFileInfo::exists(db)) {
        MarkDatabaseFile(db);
        return false;
    }

    jet::Connection& c = conn();
    c.close();
    try {
        c.setDatabaseName(db);
        c.open(true);
        // SQLite writes nothing to a new file until asked to; this puts page 1,
        // and with it the header, on disk.
        c.execute(QStringLiteral("PRAGMA user_version=0"));
        c.close();
        if (!MarkDatabaseFile(db))
            throw jet::Error(QStringLiteral("The new database file \"%1\" could not be marked.").arg(db));
    } catch (...) {
        c.close();
        RemoveDatabaseFile(db);
        throw;
    }
    return true;
}

void OpenDatabase()
{
    const QString db = DatabaseFilePath();
    jet::Connection& c = conn();
    c.close();
    if (!QFileInfo::exists(db))
        throw jet::Error(QStringLiteral("The database file \"%1\" does not exist.").arg(db));
    if (!RestoreDatabaseHeader(db)) {
        if (os::isFileLocked(db))
            throw jet::Error(QStringLiteral("The database file \"%1\" is in use by another program.").arg(db));
        if (!os::isFileWritable(db))
            throw jet::Error(QStringLiteral("The database file \"%1\" cannot be opened for writing.").arg(db));
        throw jet::Error(QStringLiteral("\"%1\" is not a database file of this program.").arg(db));
    }
    c.setDatabaseName(db);
    c.open();
}

void CloseDatabase()
{
    if (Frmdataconn)
        Frmdataconn->adoConn.close();
    MarkDatabaseFile(DatabaseFilePath());
}

void StartDatabase()
{
    CreateDataModule();
    const bool created = PrepareDatabaseFile();
    OpenDatabase();
    if (created)
        CreateDatabaseSchema();
    else
        UpgradeDatabaseSchema();
}
