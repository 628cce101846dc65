#include "dbtest.h"

#include "db/schema.h"

#include <QFileInfo>

namespace {

const QStringList kTenTables = {"dxzc",     "cydx", "DRBG", "hkjl", "KhGHS",
                                "userinfo", "ypck", "hdmc", "zjsz", "ypRk"};

class DbConnTest : public DbTest {
protected:
    // A shop file from a full start, with one repayment note to recognise it by,
    // closed and marked as a clean exit leaves it.
    void buildShopFile(const QString& tag)
    {
        StartDatabase();
        db().execute(QStringLiteral("insert into hkjl (bz) values (?)"), {tag});
        CloseDatabase();
    }
    QStringList notes() { return rows(QStringLiteral("select bz from hkjl order by ID")); }
};

TEST_F(DbConnTest, MarkerAndHeaderAreTheExpectedBytes)
{
    EXPECT_EQ(DatabaseFileMarker, QByteArray("Gccwbhynhveg&nrl"));
    EXPECT_EQ(JetHeaderStart, QByteArray("SQLite format 3\0", 16));
}

TEST_F(DbConnTest, MarkAndRestoreChangeOnlyTheFirst16Bytes)
{
    buildFile(dbPath(),
              {"create table t(x TEXT)", "insert into t values ('some data to keep')"},
              /*marked=*/false);
    const QByteArray original = readAll(dbPath());
    ASSERT_EQ(original.left(16), JetHeaderStart);

    EXPECT_TRUE(MarkDatabaseFile(dbPath()));
    const QByteArray marked = readAll(dbPath());
    EXPECT_EQ(marked.left(16), DatabaseFileMarker);
    EXPECT_EQ(marked.mid(16), original.mid(16));

    EXPECT_TRUE(RestoreDatabaseHeader(dbPath()));
    EXPECT_EQ(readAll(dbPath()), original);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // A missing file is skipped, not created.
    EXPECT_FALSE(MarkDatabaseFile(path("none.db")));
    EXPECT_FALSE(QFileInfo::exists(path("none.db")));
}

TEST_F(DbConnTest, FirstStartCreatesTheShopFileAndExitMarksIt)
{
    EXPECT_TRUE(PrepareDatabaseFile());
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
    OpenDatabase();
    EXPECT_TRUE(CreateDatabaseSchema());

    EXPECT_EQ(db().tableNames(), kTenTables);
    EXPECT_TRUE(TableExists(QStringLiteral("HDMC")));
    EXPECT_TRUE(TableExists(QStringLiteral("hdmc")));
    EXPECT_TRUE(TableExists(QStringLiteral("YPRK")));
    EXPECT_FALSE(TableExists(QStringLiteral("sqlite_sequence")));
    EXPECT_FALSE(TableExists(QStringLiteral("sqlite_master")));
    EXPECT_FALSE(TableExists(QStringLiteral("hdmc2")));

    CloseDatabase();
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // The next start finds the file and does not create it again.
    EXPECT_FALSE(PrepareDatabaseFile());
}

TEST_F(DbConnTest, OldFileNameIsTakenOverWhenAlone)
{
    buildShopFile(QStringLiteral("old"));
    ASSERT_TRUE(QFile::rename(dbPath(), path("dbOffice.mdb")));

    EXPECT_FALSE(PrepareDatabaseFile());
    EXPECT_FALSE(QFileInfo::exists(path("dbOffice.mdb")));
    OpenDatabase();
    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_EQ(notes(), QStringList{"old"});
    CloseDatabase();
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
}

TEST_F(DbConnTest, OldFileNameIsLeftAloneWhenTheNewOneExists)
{
    buildShopFile(QStringLiteral("new"));
    ASSERT_TRUE(QFile::rename(dbPath(), path("new.keep")));
    buildShopFile(QStringLiteral("old"));
    ASSERT_TRUE(QFile::rename(dbPath(), path("dbOffice.mdb")));
    ASSERT_TRUE(QFile::rename(path("new.keep"), dbPath()));
    const QByteArray mdb = readAll(path("dbOffice.mdb"));

    StartDatabase();
    EXPECT_EQ(notes(), QStringList{"new"});
    CloseDatabase();
    EXPECT_EQ(readAll(path("dbOffice.mdb")), mdb);
}

TEST_F(DbConnTest, StaleScratchFileIsGoneAfterStartAndExit)
{
    writeAll(tempPath(), "left over by a crashed run");
    StartDatabase();
    CloseDatabase();
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // A crashed run leaves the header at the start and perhaps a scratch file.
    buildShopFile(QStringLiteral("kept"));
    ASSERT_TRUE(RestoreDatabaseHeader(dbPath()));
    writeAll(tempPath(), "left over by a crashed run");
    StartDatabase();
    EXPECT_EQ(notes(), QStringList{"kept"});
    CloseDatabase();
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
}

struct ForeignFile {
    const char* name;
    QByteArray bytes;
    friend void PrintTo(const ForeignFile& f, std::ostream* os) { *os << f.name; }
};

class DbForeignFileTest : public DbConnTest, public ::testing::WithParamInterface<ForeignFile> {};

TEST_P(DbForeignFileTest, IsNeverModifiedAndFailsToOpen)
{
    const QByteArray bytes = GetParam().bytes;
    writeAll(dbPath(), bytes);

    EXPECT_FALSE(PrepareDatabaseFile());
    EXPECT_THROW(OpenDatabase(), jet::Error);
    EXPECT_EQ(readAll(dbPath()), bytes);
    EXPECT_NO_THROW(CloseDatabase());
    EXPECT_EQ(readAll(dbPath()), bytes);
    EXPECT_THROW(StartDatabase(), jet::Error);
    EXPECT_EQ(readAll(dbPath()), bytes);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

QByteArray randomBytes()
{
    QByteArray b(8192, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 7919 + 13) % 251);
    return b;
}

QByteArray jetFileStart()
{
    QByteArray b("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    b.append(4076, '\0');
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DbForeignFileTest,
    ::testing::Values(ForeignFile{"random", randomBytes()}, ForeignFile{"empty", QByteArray()},
                      ForeignFile{"jet", jetFileStart()},
                      ForeignFile{"shortText", QByteArray("hello")}),
    [](const ::testing::TestParamInfo<ForeignFile>& info) { return std::string(info.param.name); });

TEST_F(DbConnTest, FileHeldByAnotherProcessIsNeverModified)
{
    buildShopFile(QStringLiteral("mine"));

    // Another copy runs: the file holds the header and is locked by its engine.
    ASSERT_TRUE(RestoreDatabaseHeader(dbPath()));
    const QByteArray running = readAll(dbPath());
    {
        LockHolder other(dbPath(), LockHolder::Sqlite);
        ASSERT_TRUE(other.locked());
        EXPECT_FALSE(PrepareDatabaseFile());
        EXPECT_THROW(OpenDatabase(), jet::Error);
        EXPECT_NO_THROW(CloseDatabase());
        EXPECT_EQ(readAll(dbPath()), running);
    }

    // A marked file that some other program holds a lock on.
    ASSERT_TRUE(MarkDatabaseFile(dbPath()));
    const QByteArray marked = readAll(dbPath());
    {
        LockHolder other(dbPath(), LockHolder::Fcntl);
        ASSERT_TRUE(other.locked());
        EXPECT_THROW(StartDatabase(), jet::Error);
        EXPECT_EQ(readAll(dbPath()), marked);
    }

    // Once released the file is whole and opens.
    StartDatabase();
    EXPECT_EQ(notes(), QStringList{"mine"});
    CloseDatabase();
}

TEST_F(DbConnTest, InterruptedRewriteLeavesAWholeFile)
{
    buildShopFile(QStringLiteral("safe"));
    for (os::RewriteStep failing : {os::RewriteStep::Copy, os::RewriteStep::Write,
                                    os::RewriteStep::Sync, os::RewriteStep::Rename}) {
        SCOPED_TRACE(int(failing));
        os::setRewriteFaultHook([failing](os::RewriteStep s) { return s != failing; });

        // At start: the header cannot be put back; the marked file stays as it was.
        const QByteArray marked = readAll(dbPath());
        EXPECT_THROW(OpenDatabase(), os::FileError);
        EXPECT_EQ(readAll(dbPath()), marked);
        EXPECT_FALSE(QFileInfo::exists(tempPath()));

        // At exit: the marker cannot be written; the file keeps the header, whole.
        os::setRewriteFaultHook(nullptr);
        OpenDatabase();
        db().close();
        const QByteArray running = readAll(dbPath());
        os::setRewriteFaultHook([failing](os::RewriteStep s) { return s != failing; });
        EXPECT_THROW(CloseDatabase(), os::FileError);
        EXPECT_EQ(readAll(dbPath()), running);
        EXPECT_FALSE(QFileInfo::exists(tempPath()));

        // The next start mends it.
        os::setRewriteFaultHook(nullptr);
        StartDatabase();
        EXPECT_EQ(notes(), QStringList{"safe"});
        CloseDatabase();
    }
}

}  // namespace
