// What the start does with the file it finds: a file that holds nothing but what a
// first start killed early left is made anew, a file with rows is never replaced,
// a file of another program (or one with no regular file as its journal) is never
// written, and a damaged one is written no more.
#include "dbtest.h"

#include "db/schema.h"
#include "platform/jet/inspect.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kUserinfo[] =
    "create table userinfo (userId TEXT COLLATE NOCASE PRIMARY KEY,userPass TEXT,userName TEXT)";

class StartFile : public DbTest {
protected:
    QStringList notes() { return rows(QStringLiteral("select bz from hkjl order by ID")); }

    // A whole shop with one repayment note, closed as a clean exit leaves it.
    void buildShop(const QString& note)
    {
        StartDatabase();
        db().execute(QStringLiteral("insert into hkjl (bz) values (?)"), {note});
        CloseDatabase();
    }

    // A new shop holds the ten tables and the 13 default activities.
    void expectNewShop()
    {
        EXPECT_EQ(db().tableNames().size(), 10);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from hdmc")), QStringList{"13"});
        EXPECT_EQ(rows(QStringLiteral("select count(*) from hkjl")), QStringList{"0"});
    }

    // What is in the folder besides the database: no scratch file, journal or copy.
    QStringList others() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("dbOffice.db"));
        return names;
    }

    // The file that an older version's first start left when killed in the
    // transaction that made the tables: one empty page and the hot journal of
    // that transaction.
    void buildKilledCreation(const QString& p)
    {
        {
            jet::Connection c;
            c.setDatabaseName(p);
            c.open(true);
            c.execute(QStringLiteral("PRAGMA user_version=0"));
        }
        ASSERT_EQ(inChild([&] {
                      jet::Connection c;
                      c.setDatabaseName(p);
                      c.open();
                      c.beginTransaction();
                      c.execute(QString::fromLatin1(kUserinfo));
                      c.execute(QStringLiteral("insert into userinfo (userId) values ('x')"));
                      ::_exit(kKilledAtStep);
                      return 0;
                  }),
                  kKilledAtStep);
        // Killed before its commit: the journal's header is not yet valid, the
        // file untouched.
        ASSERT_TRUE(QFileInfo::exists(p + "-journal"));
        ASSERT_EQ(jet::journalRollbackPages(p), -1);
        ASSERT_EQ(QFileInfo(p).size(), 4096);
    }

    // The same killed in its commit, after the journal was made valid, while the
    // new pages were written: SQLite would roll the file back to its one page.
    void buildKilledCommit(const QString& p)
    {
        buildKilledCreation(p);
        QFile journal(p + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::ReadWrite));
        // The magic and the record count (page 1) that the commit writes first.
        journal.write(QByteArray::fromHex("d9d505f920a163d700000001"));
        journal.close();
        ASSERT_EQ(jet::journalRollbackPages(p), 1);
        QFile file(p);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(200);
        file.write(QByteArray(4096 * 2, '\x33'));
        file.close();

        // SQLite itself: a copy of both opens as one empty page.
        const QString copy = path("copy.db");
        ASSERT_TRUE(QFile::copy(p, copy));
        ASSERT_TRUE(QFile::copy(p + "-journal", copy + "-journal"));
        {
            jet::Connection c;
            c.setDatabaseName(copy);
            c.open();
            EXPECT_EQ(c.tableNames(), QStringList{});
        }
        EXPECT_EQ(QFileInfo(copy).size(), 4096);
        RemoveDatabaseFile(copy);
    }

    static bool sameFiles(const QString& a, const QString& b)
    {
        // Compared by a tool of the system, not by our own reading.
        return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}) == 0;
    }
};

// Files that hold nothing of a shop.
enum class Unmade {
    ZeroBytes,
    ZeroBytesWithAJournal,
    OneEmptyPage,
    OneEmptyPageMarked,
    OneEmptyPageWithItsJournal,
    OneEmptyPageWithItsJournalMarked,
    KilledInItsCommit,
    ShopTablesWithoutRows,
};

class UnmadeFile : public StartFile, public ::testing::WithParamInterface<std::pair<const char*, Unmade>> {
protected:
    void build()
    {
        const QString p = dbPath();
        switch (GetParam().second) {
        case Unmade::ZeroBytes:
            writeAll(p, QByteArray());
            break;
        case Unmade::ZeroBytesWithAJournal:
            writeAll(p, QByteArray());
            writeAll(p + "-journal", QByteArray(512, '\x01'));
            break;
        case Unmade::OneEmptyPage:
        case Unmade::OneEmptyPageMarked:
            buildFile(p, {"PRAGMA user_version=0"}, GetParam().second == Unmade::OneEmptyPageMarked);
            ASSERT_EQ(QFileInfo(p).size(), 4096);
            break;
        case Unmade::OneEmptyPageWithItsJournal:
        case Unmade::OneEmptyPageWithItsJournalMarked:
            buildKilledCreation(p);
            if (GetParam().second == Unmade::OneEmptyPageWithItsJournalMarked) {
                ASSERT_TRUE(MarkDatabaseFile(p));
            }
            break;
        case Unmade::KilledInItsCommit:
            buildKilledCommit(p);
            break;
        case Unmade::ShopTablesWithoutRows:
            // Some of the shop's tables, one of its indexes, and SQLite's own
            // sqlite_sequence, as a first start of an older version left them.
            buildFile(p,
                      {"create table dxzc(ID INTEGER PRIMARY KEY AUTOINCREMENT, 序列号 TEXT)",
                       QString::fromLatin1(kUserinfo),
                       "create table ypck(ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品名称 TEXT, 合计 REAL)",
                       "create index ypck_product on ypck(商品名称, 合计)"},
                      false);
            break;
        }
    }
};

TEST_P(UnmadeFile, StartsAsANewShop)
{
    build();
    ASSERT_TRUE(QFileInfo::exists(dbPath()));

    EXPECT_TRUE(PrepareDatabaseFile());
    OpenDatabase();
    expectNewShop();
    EXPECT_FALSE(QFileInfo::exists(dbPath() + "-journal"));
    CloseDatabase();
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
    EXPECT_EQ(others(), QStringList{});

    // The second start takes it as it is.
    StartDatabase();
    db().execute(QStringLiteral("insert into hkjl (bz) values ('kept')"));
    CloseDatabase();
    EXPECT_FALSE(PrepareDatabaseFile());
    OpenDatabase();
    EXPECT_EQ(notes(), QStringList{"kept"});
    CloseDatabase();
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnmadeFile,
    ::testing::Values(std::pair{"ZeroBytes", Unmade::ZeroBytes},
                      std::pair{"ZeroBytesWithAJournal", Unmade::ZeroBytesWithAJournal},
                      std::pair{"OneEmptyPage", Unmade::OneEmptyPage},
                      std::pair{"OneEmptyPageMarked", Unmade::OneEmptyPageMarked},
                      std::pair{"OneEmptyPageWithItsJournal", Unmade::OneEmptyPageWithItsJournal},
                      std::pair{"OneEmptyPageWithItsJournalMarked", Unmade::OneEmptyPageWithItsJournalMarked},
                      std::pair{"KilledInItsCommit", Unmade::KilledInItsCommit},
                      std::pair{"ShopTablesWithoutRows", Unmade::ShopTablesWithoutRows}),
    [](const auto& info) { return std::string(info.param.first); });

TEST_F(StartFile, AFileWithRowsIsNeverReplaced)
{
    buildShop(QStringLiteral("one"));
    const auto startAndRead = [&] {
        EXPECT_FALSE(PrepareDatabaseFile());
        OpenDatabase();
        const QStringList n = notes();
        CloseDatabase();
        return n;
    };
    EXPECT_EQ(startAndRead(), QStringList{"one"});

    // A crashed run left the header.
    ASSERT_TRUE(RestoreDatabaseHeader(dbPath()));
    EXPECT_EQ(startAndRead(), QStringList{"one"});

    // A save killed before its commit left its journal, the file untouched.
    ASSERT_EQ(inChild([&] {
                  StartDatabase();
                  db().beginTransaction();
                  db().execute(QStringLiteral("insert into hkjl (bz) values ('lost')"));
                  db().execute(QStringLiteral("delete from userinfo"));
                  ::_exit(kKilledAtStep);
                  return 0;
              }),
              kKilledAtStep);
    ASSERT_TRUE(QFileInfo::exists(dbPath() + "-journal"));
    EXPECT_EQ(startAndRead(), QStringList{"one"});

    // A file whose tables are all empty is a shop of its own: kept.
    StartDatabase();
    for (const QString& t : db().tableNames())
        db().execute(QStringLiteral("delete from ") + t);
    CloseDatabase();
    const QByteArray bare = readAll(dbPath());
    EXPECT_FALSE(PrepareDatabaseFile());
    OpenDatabase();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from hdmc")), QStringList{"0"});
    CloseDatabase();
    EXPECT_EQ(readAll(dbPath()).mid(16), bare.mid(16));
}

// A first start killed at each step of making the file leaves either no
// dbOffice.db or a whole one; the next start gives a whole shop either way.
TEST_F(StartFile, FirstStartKilledAtAnyStepLeavesNoHalfFile)
{
    for (CreateStep step : {CreateStep::Opened, CreateStep::Tables, CreateStep::Marked, CreateStep::Placed}) {
        SCOPED_TRACE(int(step));
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(f));
        const int code = inChild([step] {
            setCreateHook([step](CreateStep s) {
                if (s == step)
                    ::_exit(kKilledAtStep);
                return true;
            });
            StartDatabase();
            return 0;
        });
        ASSERT_EQ(code, kKilledAtStep);
        if (step == CreateStep::Placed) {
            EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
        } else {
            EXPECT_FALSE(QFileInfo::exists(dbPath()));
        }

        StartDatabase();
        expectNewShop();
        CloseDatabase();
        EXPECT_EQ(others(), QStringList{});
    }
}

// Another program's SQLite file named dbOffice.db: never marked, opened or written,
// with its header (as that program leaves it) or with the marker an older version
// of this program wrote over it. Empty tables of its own make it no less its own.
struct ForeignDatabase {
    const char* name;
    QStringList statements;
    QString missing;
};

class AnotherProgramsDatabase : public StartFile, public ::testing::WithParamInterface<ForeignDatabase> {};

TEST_P(AnotherProgramsDatabase, StaysByteForByte)
{
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        QFile::remove(dbPath());
        buildFile(dbPath(), GetParam().statements, marked);
        ASSERT_TRUE(QFile::copy(dbPath(), path("as-found")));

        EXPECT_FALSE(PrepareDatabaseFile());
        try {
            OpenDatabase();
            ADD_FAILURE() << "opened";
        } catch (const jet::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("“%1”不是本程序的数据库文件（缺少表：%2），程序没有改动它。")
                                       .arg(dbPath(), GetParam().missing));
            EXPECT_EQ(jet::userText(e), e.message());
        }
        EXPECT_NO_THROW(CloseDatabase());
        EXPECT_THROW(StartDatabase(), jet::Error);
        CloseDatabase();
        EXPECT_TRUE(sameFiles(dbPath(), path("as-found")));
        EXPECT_EQ(others(), QStringList{"as-found"});
        QFile::remove(path("as-found"));
    }
}

const QString kAllMissing = QStringLiteral("userinfo、ypck、ypRk");

INSTANTIATE_TEST_SUITE_P(
    Files, AnotherProgramsDatabase,
    ::testing::Values(
        ForeignDatabase{"ATableWithARow", {"create table notes(t TEXT)", "insert into notes values ('theirs')"},
                        kAllMissing},
        ForeignDatabase{"TwoEmptyTables", {"create table notes(x text)", "create table ypck_old(y)"}, kAllMissing},
        ForeignDatabase{"AnEmptyTableBesideShopTables",
                        {"create table hdmc(ID INTEGER PRIMARY KEY AUTOINCREMENT, 活动名称 TEXT)",
                         "create table dxzc(ID INTEGER PRIMARY KEY AUTOINCREMENT, 序列号 TEXT)",
                         "create table notes(x text)"},
                        kAllMissing},
        ForeignDatabase{"AnIndexOfItsOwnOnAShopTable",
                        {"create table hdmc(ID INTEGER PRIMARY KEY AUTOINCREMENT, 活动名称 TEXT)",
                         "create index theirs on hdmc(活动名称)"},
                        kAllMissing},
        ForeignDatabase{"AViewAndNoTable", {"create view v as select 1 as one"}, kAllMissing}),
    [](const auto& info) { return std::string(info.param.name); });

// Something that is not a regular file at dbOffice.db-journal (a pipe would block
// a plain open; a link points at some other file): the start neither hangs, nor
// opens it as a journal, nor lets SQLite open it; it says why and changes nothing.
enum class JournalName { Pipe, Link };

struct PlantedJournal {
    const char* name;
    JournalName journal;
    bool shop;  // beside a shop with a row, else beside a file of no bytes
};

class AJournalThatIsNoFile : public StartFile, public ::testing::WithParamInterface<PlantedJournal> {
protected:
    // Ends the test program if the start hangs, so a regression fails.
    struct Watchdog {
        Watchdog() { ::alarm(60); }
        ~Watchdog() { ::alarm(0); }
    };
};

TEST_P(AJournalThatIsNoFile, IsRefusedWithoutBlockingAndLeftAsItIs)
{
    const PlantedJournal c = GetParam();
    if (c.shop)
        buildShop(QStringLiteral("one"));
    else
        writeAll(dbPath(), QByteArray());
    const QString journal = dbPath() + "-journal";
    const QByteArray journalName = QFile::encodeName(journal);
    // The link's target reads as a hot journal that would roll the file back to
    // one empty page.
    const QString target = path("elsewhere");
    const QByteArray targetBytes = QByteArray::fromHex("d9d505f920a163d7000000010000000000000001") + QByteArray(492, '\0');
    if (c.journal == JournalName::Pipe) {
        ASSERT_EQ(::mkfifo(journalName.constData(), 0600), 0);
    } else {
        writeAll(target, targetBytes);
        ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere"), journal));
    }
    ASSERT_TRUE(QFile::copy(dbPath(), path("as-found")));
    const QString reason =
        QStringLiteral("“%1-journal”不是普通文件，不能作为数据库的日志打开；程序没有打开数据库，也没有改动任何文件。")
            .arg(dbPath());

    const Watchdog watchdog;
    EXPECT_FALSE(PrepareDatabaseFile());
    try {
        OpenDatabase();
        ADD_FAILURE() << "opened";
    } catch (const jet::Error& e) {
        EXPECT_EQ(jet::userText(e), reason);
    }
    EXPECT_FALSE(db().connected());
    CloseDatabase();
    EXPECT_THROW(StartDatabase(), jet::Error);
    EXPECT_FALSE(db().connected());
    CloseDatabase();

    EXPECT_TRUE(sameFiles(dbPath(), path("as-found")));
    struct stat st {};
    ASSERT_EQ(::lstat(journalName.constData(), &st), 0);
    if (c.journal == JournalName::Pipe) {
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else {
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(readAll(target), targetBytes);
    }
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Journals, AJournalThatIsNoFile,
    ::testing::Values(PlantedJournal{"PipeBesideAShop", JournalName::Pipe, true},
                      PlantedJournal{"PipeBesideAFileOfNoBytes", JournalName::Pipe, false},
                      PlantedJournal{"LinkBesideAShop", JournalName::Link, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe standing at dbOffice.db itself: a plain open would wait for a writer for
// ever. It is not a database: refused, and left where it is.
TEST_F(StartFile, APipeInPlaceOfTheFileIsRefusedWithoutBlocking)
{
    const QByteArray name = QFile::encodeName(dbPath());
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    ::alarm(60);  // a hang ends the test program, so it fails

    EXPECT_FALSE(PrepareDatabaseFile());
    try {
        OpenDatabase();
        ADD_FAILURE() << "opened";
    } catch (const jet::Error& e) {
        EXPECT_EQ(jet::userText(e), QStringLiteral("“%1”不是本程序的数据库文件，程序没有改动它。").arg(dbPath()));
    }
    EXPECT_FALSE(db().connected());
    CloseDatabase();
    ::alarm(0);

    struct stat st {};
    ASSERT_EQ(::lstat(name.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

// A shop file with a damaged page: the start says so and writes nothing into it
// (no default texts, no upgrade, no new rows); reads still work, so a backup can
// be put back. The exit leaves it as it was found.
TEST_F(StartFile, ADamagedFileIsWrittenNoMore)
{
    // The first start's file: the second start would add the default texts.
    StartDatabase();
    db().execute(QStringLiteral("insert into hkjl (bz) values ('one')"));
    const int page = rows(QStringLiteral("select rootpage from sqlite_master where name='hkjl'")).value(0).toInt();
    CloseDatabase();
    ASSERT_GT(page, 1);
    QByteArray bytes = readAll(dbPath());
    bytes.replace((page - 1) * 4096, 4096, QByteArray(4096, '\x55'));
    writeAll(dbPath(), bytes);

    try {
        StartDatabase();
        ADD_FAILURE() << "started";
    } catch (const jet::Error& e) {
        EXPECT_TRUE(jet::isDamage(e.code()));
        EXPECT_EQ(jet::userText(e), QStringLiteral("数据库文件已损坏（database disk image is malformed）"));
    }
    EXPECT_EQ(DatabaseDamage(), QStringLiteral("database disk image is malformed"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from cydx")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from hdmc")), QStringList{"13"});

    // Writes are refused, unrun, also in a transaction and after a new open.
    for (const char* sql : {"insert into ypck (商品名称) values ('笔')", "update hdmc set 备注='x'",
                            "create table t(x)"}) {
        try {
            db().execute(QString::fromUtf8(sql));
            ADD_FAILURE() << sql;
        } catch (const jet::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库文件已损坏，为保护其中的数据，程序不再向它写入任何内容")))
                << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("“数据还原”")));
        }
    }
    // A transaction for writes does not even begin, also after a new open.
    db().close();
    EXPECT_THROW(jet::Transaction tx(db()), jet::Error);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from hdmc")), QStringList{"13"});

    CloseDatabase();
    EXPECT_EQ(readAll(dbPath()), bytes);
    EXPECT_EQ(others(), QStringList{});
}

// A file whose first page is damaged cannot be opened at all; the start refuses it
// unchanged, with SQLite's code for a damaged file.
TEST_F(StartFile, AFileWithADamagedFirstPageIsRefusedUnchanged)
{
    buildShop(QStringLiteral("one"));
    QByteArray bytes = readAll(dbPath());
    bytes.replace(16, 84, QByteArray(84, '\x7f'));
    writeAll(dbPath(), bytes);

    EXPECT_FALSE(PrepareDatabaseFile());
    try {
        OpenDatabase();
        ADD_FAILURE() << "opened";
    } catch (const jet::Error& e) {
        EXPECT_TRUE(jet::isDamage(e.code())) << e.what();
        EXPECT_TRUE(jet::userText(e).startsWith(QStringLiteral("数据库文件已损坏（"))) << e.what();
    }
    EXPECT_FALSE(db().connected());
    CloseDatabase();
    EXPECT_EQ(readAll(dbPath()), bytes);
    EXPECT_EQ(others(), QStringList{});
}

}  // namespace
