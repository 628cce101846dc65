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

const QString kScratchName = QStringLiteral("temp.db");

jet::Connection& conn()
{
    CreateDataModule();
    return Frmdataconn->adoConn;
}

// Writes `bytes` over the start only of a file that is ours (header or marker)
// and that no other process holds.
bool writeFileStart(const QString& path, const QByteArray& bytes)
{
    if (!QFileInfo::exists(path))
        return false;
    const QByteArray start = os::readFileStart(path, bytes.size());
    if (start == bytes)
        return true;
    if (start != JetHeaderStart && start != DatabaseFileMarker)
        return false;
    if (os::isFileLocked(path))
        return false;
    const QString scratch = QFileInfo(path).dir().filePath(kScratchName);
    os::rewriteFileStart(path, bytes, scratch);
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
