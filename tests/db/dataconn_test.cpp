/*
 * Tests the shop database's start and exit: PrepareDatabaseFile creates the file or takes over an
 * old one, OpenDatabase puts SQLite's header back in place of the 16-byte marker and opens it, and
 * CloseDatabase writes the marker again; StartDatabase is used where a whole start is wanted. Each
 * test runs in DbTest's fresh folder and reads raw bytes to check that only the first 16 bytes
 * change, that the scratch file tempPath() is gone after each step, and that the rows survive.
 * Forked children from inChild stand for crashed runs, LockHolder for other running copies, and
 * the rewrite fault hook fails or kills one chosen step of the rewrite.
 */
#include "dbtest.h"

#include "db/schema.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <sys/stat.h>

namespace {

// The ten tables a first start creates, in the order db().tableNames() reports them; their mixed
// case is compared exactly, while TableExists below ignores case.
const QStringList kTenTables = {"dxzc",     "cydx", "DRBG", "hkjl", "KhGHS",
                                "userinfo", "ypck", "hdmc", "zjsz", "ypRk"};

// Fixture for the connection tests; the helpers only use the one data module that DbTest creates
// and frees around each test.
class DbConnTest : public DbTest {
protected:
    // A shop file from a full start, with one repayment note to recognise it by,
    // closed and marked as a clean exit leaves it.
    void buildShopFile(const QString& tag)
    {
        StartDatabase();
        // The tag is bound as a parameter; later tests read it back through notes() to tell which
        // of two files was the one opened.
        db().execute(QStringLiteral("insert into hkjl (bz) values (?)"), {tag});
        CloseDatabase();
    }
    // Ordering by ID gives the notes in the order they were inserted, so lists like {"one", "two"}
    // compare exactly.
    QStringList notes() { return rows(QStringLiteral("select bz from hkjl order by ID")); }
};

// The header literal is given an explicit length so its trailing zero byte counts: without the 16
// a QByteArray from a literal stops at the zero and holds 15 bytes.
TEST_F(DbConnTest, MarkerAndHeaderAreTheExpectedBytes)
{
    EXPECT_EQ(DatabaseFileMarker, QByteArray("Gccwbhynhveg&nrl"));
    EXPECT_EQ(JetHeaderStart, QByteArray("SQLite format 3\0", 16));
}

TEST_F(DbConnTest, MarkAndRestoreChangeOnlyTheFirst16Bytes)
{
    // marked=false leaves the file with SQLite's own header, so its first 16 bytes can be checked
    // against the header constant before any marking.
    buildFile(dbPath(),
              {"create table t(x TEXT)", "insert into t values ('some data to keep')"},
              /*marked=*/false);
    const QByteArray original = readAll(dbPath());
    ASSERT_EQ(original.left(16), JetHeaderStart);

    EXPECT_TRUE(MarkDatabaseFile(dbPath()));
    const QByteArray marked = readAll(dbPath());
    EXPECT_EQ(marked.left(16), DatabaseFileMarker);
    // Everything from byte 16 onward is untouched by marking.
    EXPECT_EQ(marked.mid(16), original.mid(16));

    EXPECT_TRUE(RestoreDatabaseHeader(dbPath()));
    // Restoring gives back the identical file, byte for byte, and removes its scratch file once
    // done.
    EXPECT_EQ(readAll(dbPath()), original);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // A missing file is skipped, not created.
    EXPECT_FALSE(MarkDatabaseFile(path("none.db")));
    EXPECT_FALSE(QFileInfo::exists(path("none.db")));
}

TEST_F(DbConnTest, FirstStartCreatesTheShopFileAndExitMarksIt)
{
    // True here means the file was created, on a folder that held no shop file.
    EXPECT_TRUE(PrepareDatabaseFile());
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
    // No leftover from creating the file under a temporary name.
    EXPECT_FALSE(QFileInfo::exists(dbPath() + ".new"));
    OpenDatabase();

    EXPECT_EQ(db().tableNames(), kTenTables);
    EXPECT_TRUE(TableExists(QStringLiteral("HDMC")));
    EXPECT_TRUE(TableExists(QStringLiteral("hdmc")));
    EXPECT_TRUE(TableExists(QStringLiteral("YPRK")));
    // SQLite's internal tables are not treated as shop tables, and a near name such as hdmc2 does
    // not match.
    EXPECT_FALSE(TableExists(QStringLiteral("sqlite_sequence")));
    EXPECT_FALSE(TableExists(QStringLiteral("sqlite_master")));
    EXPECT_FALSE(TableExists(QStringLiteral("hdmc2")));

    CloseDatabase();
    // CloseDatabase writes the marker after the engine has let go of the file, and no scratch file
    // stays.
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // The next start finds the file and does not create it again.
    EXPECT_FALSE(PrepareDatabaseFile());
}

TEST_F(DbConnTest, OldFileNameIsTakenOverWhenAlone)
{
    buildShopFile(QStringLiteral("old"));
    // Only the old name dbOffice.mdb exists now; PrepareDatabaseFile returns false because it
    // renamed rather than created, and the old name is gone afterwards.
    ASSERT_TRUE(QFile::rename(dbPath(), path("dbOffice.mdb")));

    EXPECT_FALSE(PrepareDatabaseFile());
    EXPECT_FALSE(QFileInfo::exists(path("dbOffice.mdb")));
    OpenDatabase();
    // The schema upgrade runs on the taken-over file and its note is still there.
    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_EQ(notes(), QStringList{"old"});
    CloseDatabase();
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
}

TEST_F(DbConnTest, OldFileNameIsLeftAloneWhenTheNewOneExists)
{
    // The new-name file is parked as new.keep while the old one is built, because buildShopFile
    // always writes dbPath().
    buildShopFile(QStringLiteral("new"));
    ASSERT_TRUE(QFile::rename(dbPath(), path("new.keep")));
    buildShopFile(QStringLiteral("old"));
    ASSERT_TRUE(QFile::rename(dbPath(), path("dbOffice.mdb")));
    ASSERT_TRUE(QFile::rename(path("new.keep"), dbPath()));
    const QByteArray mdb = readAll(path("dbOffice.mdb"));

    StartDatabase();
    EXPECT_EQ(notes(), QStringList{"new"});
    CloseDatabase();
    // With both names present the start uses dbOffice.db, and the .mdb file keeps every byte.
    EXPECT_EQ(readAll(path("dbOffice.mdb")), mdb);
}

TEST_F(DbConnTest, StaleScratchFileIsGoneAfterStartAndExit)
{
    // The scratch file holds arbitrary text rather than a journal; a full start and exit must
    // still remove it.
    writeAll(tempPath(), "left over by a crashed run");
    StartDatabase();
    CloseDatabase();
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // A crashed run leaves the header at the start and perhaps a scratch file.
    buildShopFile(QStringLiteral("kept"));
    // RestoreDatabaseHeader puts the file in the state a running or crashed program leaves, with
    // the engine's header at the start.
    ASSERT_TRUE(RestoreDatabaseHeader(dbPath()));
    writeAll(tempPath(), "left over by a crashed run");
    StartDatabase();
    EXPECT_EQ(notes(), QStringList{"kept"});
    CloseDatabase();
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
}

// One file that is not a shop file; PrintTo makes gtest print its name instead of its bytes.
struct ForeignFile {
    const char* name;
    QByteArray bytes;
    friend void PrintTo(const ForeignFile& f, std::ostream* os) { *os << f.name; }
};

class DbForeignFileTest : public DbConnTest, public ::testing::WithParamInterface<ForeignFile> {};

// For such a file every entry point refuses: no creation, jet::Error on open and on a full start,
// and the bytes compared after each call are the ones written.
TEST_P(DbForeignFileTest, IsNeverModifiedAndFailsToOpen)
{
    const QByteArray bytes = GetParam().bytes;
    writeAll(dbPath(), bytes);

    EXPECT_FALSE(PrepareDatabaseFile());
    EXPECT_THROW(OpenDatabase(), jet::Error);
    EXPECT_EQ(readAll(dbPath()), bytes);
    // A close after a failed open does not throw and does not mark the foreign file.
    EXPECT_NO_THROW(CloseDatabase());
    EXPECT_EQ(readAll(dbPath()), bytes);
    EXPECT_THROW(StartDatabase(), jet::Error);
    EXPECT_EQ(readAll(dbPath()), bytes);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

// 8192 bytes where byte i is (i * 7919 + 13) % 251, so byte 0 is 13 and byte 1 is 7932 % 251 =
// 151; every byte is below 251 and the content is the same on each call.
QByteArray randomBytes()
{
    QByteArray b(8192, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 7919 + 13) % 251);
    return b;
}

QByteArray jetFileStart()
{
    // The explicit length 20 keeps the embedded zero bytes (4 bytes, 15 letters, one zero); 4076
    // zeros pad it to 4096 bytes, and neither the marker nor the SQLite header starts it.
    QByteArray b("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    b.append(4076, '\0');
    return b;
}

// Three foreign files; "shortText" is only 5 bytes, shorter than the 16 bytes a rewrite would
// replace, and each name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Files, DbForeignFileTest,
    ::testing::Values(ForeignFile{"random", randomBytes()}, ForeignFile{"jet", jetFileStart()},
                      ForeignFile{"shortText", QByteArray("hello")}),
    [](const ::testing::TestParamInfo<ForeignFile>& info) { return std::string(info.param.name); });

TEST_F(DbConnTest, FileHeldByAnotherProcessIsNeverModified)
{
    buildShopFile(QStringLiteral("mine"));

    // Another copy runs: the file holds the header and is locked by its engine.
    ASSERT_TRUE(RestoreDatabaseHeader(dbPath()));
    const QByteArray running = readAll(dbPath());
    {
        // This holder takes SQLite's exclusive lock, which needs the file to carry the header,
        // hence the restore just before.
        LockHolder other(dbPath(), LockHolder::Sqlite);
        ASSERT_TRUE(other.locked());
        // A locked file is not marked by the preparation, and the failed open and the close leave
        // every byte as the other copy has it.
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

// The shut-down's close is final: work still unwinding after it (a statement
// after the program's end) neither opens the file again nor writes it, also
// when the marker could not be put back (the file keeps the engine's header).
TEST_F(DbConnTest, NoStatementOpensTheFileAfterTheShutDown)
{
    // Three ways a run ends; after each, a statement must throw instead of reopening, the
    // connection must stay closed, the bytes must be exactly what the close left, and no SQLite
    // rollback journal file may appear.
    const struct {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"marked", [] { CloseDatabase(); }},
        {"the marker write failed",
         [] {
             // The hook returns true to let a step go on and false to fail it, so here only the
             // Write of the marker fails and CloseDatabase throws FileError.
             os::setRewriteFaultHook([](os::RewriteStep s) { return s != os::RewriteStep::Write; });
             EXPECT_THROW(CloseDatabase(), os::FileError);
             os::setRewriteFaultHook(nullptr);
         }},
        {"another program held the file",
         [this] {
             // A foreign fcntl lock is held for the whole close; this close is expected to return
             // without throwing.
             LockHolder other(dbPath(), LockHolder::Fcntl);
             ASSERT_TRUE(other.locked());
             CloseDatabase();
         }},
    };
    buildShopFile(QStringLiteral("kept"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartDatabase();
        c.close();
        // Taken after the close, so the following failed statement is checked against whatever
        // that close left, marker or header.
        const QByteArray closed = readAll(dbPath());
        EXPECT_THROW(db().execute(QStringLiteral("insert into hkjl (bz) values ('after the end')")), jet::Error);
        EXPECT_FALSE(db().connected());
        EXPECT_EQ(readAll(dbPath()), closed);
        EXPECT_FALSE(QFileInfo::exists(dbPath() + QStringLiteral("-journal")));
    }
    // After all three endings a normal start still finds the note, so none of them broke the file.
    StartDatabase();
    EXPECT_EQ(notes(), QStringList{"kept"});
    CloseDatabase();
}

TEST_F(DbConnTest, FailedRewriteLeavesAWholeFile)
{
    buildShopFile(QStringLiteral("safe"));
    // The only two starts a whole file may have after any failure: marker or header, never a mix
    // of the two.
    const QList<QByteArray> starts = {DatabaseFileMarker, JetHeaderStart};
    for (os::RewriteStep failing : {os::RewriteStep::Journal, os::RewriteStep::Write,
                                    os::RewriteStep::Sync, os::RewriteStep::Remove}) {
        SCOPED_TRACE(int(failing));
        // Only the chosen step fails; the same hook form is used for the failing open and for the
        // failing close.
        os::setRewriteFaultHook([failing](os::RewriteStep s) { return s != failing; });

        // At start: the header cannot be put back.
        const QByteArray marked = readAll(dbPath());
        EXPECT_THROW(OpenDatabase(), os::FileError);
        QByteArray now = readAll(dbPath());
        // Whatever failed, the bytes from 16 on are those from before the open.
        EXPECT_EQ(now.mid(16), marked.mid(16));
        EXPECT_TRUE(starts.contains(now.left(16)));

        // At exit: the marker cannot be written.
        os::setRewriteFaultHook(nullptr);
        OpenDatabase();
        // Closing only the connection leaves the header in place, so running holds the bytes just
        // before the exit's marker rewrite.
        db().close();
        const QByteArray running = readAll(dbPath());
        os::setRewriteFaultHook([failing](os::RewriteStep s) { return s != failing; });
        EXPECT_THROW(CloseDatabase(), os::FileError);
        now = readAll(dbPath());
        EXPECT_EQ(now.mid(16), running.mid(16));
        EXPECT_TRUE(starts.contains(now.left(16)));

        // The next start mends it.
        os::setRewriteFaultHook(nullptr);
        // Without the hook the next start settles any journal the failure left and opens the file
        // with its note.
        StartDatabase();
        EXPECT_EQ(notes(), QStringList{"safe"});
        CloseDatabase();
        EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
        EXPECT_FALSE(QFileInfo::exists(tempPath()));
    }
}

// Where a killed start or exit stopped: before the given step of the rewrite, or
// (no step) right after the rewrite was done.
struct KillPoint {
    const char* name;
    // Empty means the kill comes right after the rewrite finished rather than before one of its
    // steps.
    std::optional<os::RewriteStep> before;
    // Whether tempPath() still exists after the kill.
    bool journalLeft;
};

// Runs each kill point against a start and against an exit, then checks that a normal start
// recovers.
class DbKilledRun : public DbConnTest, public ::testing::WithParamInterface<KillPoint> {
protected:
    // The next start opens the file with every row, finds no journal, and the exit
    // after it leaves the marker.
    void expectNextStartWhole(const QStringList& wanted)
    {
        StartDatabase();
        EXPECT_FALSE(QFileInfo::exists(tempPath()));
        // After the start the file carries SQLite's header, so the open restored it and any
        // journal was settled.
        EXPECT_EQ(readAll(dbPath()).left(16), JetHeaderStart);
        EXPECT_EQ(notes(), wanted);
        // The connection is closed without marking so the bytes before CloseDatabase can be
        // compared with those after it: only the first 16 may differ.
        db().close();
        const QByteArray running = readAll(dbPath());
        CloseDatabase();
        const QByteArray marked = readAll(dbPath());
        EXPECT_EQ(marked.left(16), DatabaseFileMarker);
        EXPECT_EQ(marked.mid(16), running.mid(16));
        EXPECT_FALSE(QFileInfo::exists(tempPath()));
    }
};

TEST_P(DbKilledRun, AtStartLosesNothing)
{
    const KillPoint p = GetParam();
    buildShopFile(QStringLiteral("one"));
    // A clean exit left the marker; a crashed run left the header, which the
    // start first marks.
    for (bool crashedBefore : {false, true}) {
        SCOPED_TRACE(crashedBefore);
        if (crashedBefore) {
            // The file is put back to the header state so the start must first mark it, adding a
            // rewrite before the open's own rewrite.
            ASSERT_TRUE(RestoreDatabaseHeader(dbPath()));
        }
        const QByteArray before = readAll(dbPath());

        // The child's hook ends it with kKilledAtStep at the chosen step; without a step the child
        // prepares, restores the header by hand as a finished rewrite would, and returns
        // kKilledAtStep itself, so the parent's check is the same.
        const int code = inChild([&] {
            if (p.before)
                killBefore(*p.before);
            PrepareDatabaseFile();
            if (!p.before) {
                RestoreDatabaseHeader(dbPath());
                return kKilledAtStep;
            }
            OpenDatabase();
            return 0;
        });
        // Any other code means the child ran past the kill point or failed before it.
        ASSERT_EQ(code, kKilledAtStep);
        EXPECT_EQ(QFileInfo::exists(tempPath()), p.journalLeft);
        // A kill at any point leaves the file's bytes after the first 16 unchanged.
        EXPECT_EQ(readAll(dbPath()).mid(16), before.mid(16));

        expectNextStartWhole({"one"});
    }
}

TEST_P(DbKilledRun, AtExitLosesNothing)
{
    const KillPoint p = GetParam();
    buildShopFile(QStringLiteral("one"));

    // The child starts, adds "two", closes the connection and copies the running file to
    // running.db before the exit's rewrite, so that copy is the reference for what survives the
    // kill.
    const int code = inChild([&] {
        StartDatabase();
        db().execute(QStringLiteral("insert into hkjl (bz) values ('two')"));
        db().close();
        if (!QFile::copy(dbPath(), path("running.db")))
            return 1;
        if (p.before)
            killBefore(*p.before);
        CloseDatabase();
        // With no step CloseDatabase completes and the child returns kKilledAtStep itself,
        // standing for a kill right after the marker was written.
        return p.before ? 0 : kKilledAtStep;
    });
    ASSERT_EQ(code, kKilledAtStep);
    EXPECT_EQ(QFileInfo::exists(tempPath()), p.journalLeft);
    EXPECT_EQ(readAll(dbPath()).mid(16), readAll(path("running.db")).mid(16));

    expectNextStartWhole({"one", "two"});
}

// A journal is left only by kills after it was written and before its removal; a kill before the
// journal or after the rewrite leaves none.
INSTANTIATE_TEST_SUITE_P(
    Points, DbKilledRun,
    ::testing::Values(KillPoint{"BeforeTheJournal", os::RewriteStep::Journal, false},
                      KillPoint{"JournalWritten", os::RewriteStep::Write, true},
                      KillPoint{"BytesWritten", os::RewriteStep::Sync, true},
                      KillPoint{"BytesFlushed", os::RewriteStep::Remove, true},
                      KillPoint{"JournalRemoved", std::nullopt, false}),
    [](const ::testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

TEST_F(DbConnTest, StaleJournalFromAnOlderRunIsSettledFirst)
{
    buildShopFile(QStringLiteral("one"));
    const QByteArray oldCopy = readAll(dbPath());

    // An exit killed once its journal was on disk.
    const int code = inChild([&] {
        StartDatabase();
        killBefore(os::RewriteStep::Write);
        CloseDatabase();
        return 0;
    });
    ASSERT_EQ(code, kKilledAtStep);
    const QByteArray oldJournal = readAll(tempPath());
    ASSERT_FALSE(oldJournal.isEmpty());
    StartDatabase();
    db().execute(QStringLiteral("insert into hkjl (bz) values ('two')"));
    CloseDatabase();

    // A journal of some other file.
    const QString other = path("other.bin");
    // A rewrite of an unrelated 100-byte file, killed before Write, leaves a journal that
    // describes other.bin; it is read and then removed.
    writeAll(other, QByteArray(100, 'o'));
    ASSERT_EQ(inChild([&] {
                  killBefore(os::RewriteStep::Write);
                  os::rewriteFileStart(other, QByteArray(16, 'n'), tempPath());
                  return 0;
              }),
              kKilledAtStep);
    const QByteArray otherJournal = readAll(tempPath());
    ASSERT_TRUE(QFile::remove(tempPath()));

    // Stale scratch contents the start must drop without applying: an outdated journal, one for
    // another file, half a journal, a full copy of the earlier shop file and plain text.
    const QList<std::pair<const char*, QByteArray>> stale = {
        {"journal of an older run", oldJournal},
        {"journal of another file", otherJournal},
        {"torn journal", oldJournal.left(oldJournal.size() / 2)},
        {"scratch copy of an older version", oldCopy},
        {"text", "left over by a crashed run"},
    };
    for (const auto& [name, bytes] : stale) {
        SCOPED_TRACE(name);
        // With the marker (clean exit) and with the header (crashed run).
        for (bool crashed : {false, true}) {
            if (crashed) {
                ASSERT_TRUE(RestoreDatabaseHeader(dbPath()));
            }
            const QByteArray before = readAll(dbPath());
            writeAll(tempPath(), bytes);
            // The file exists, so nothing is created; the stale scratch file is removed and the
            // bytes from 16 on stay as they were.
            EXPECT_FALSE(PrepareDatabaseFile());
            EXPECT_FALSE(QFileInfo::exists(tempPath()));
            EXPECT_EQ(readAll(dbPath()).mid(16), before.mid(16));
            OpenDatabase();
            EXPECT_EQ(notes(), (QStringList{"one", "two"}));
            CloseDatabase();
            // Each round ends with the marker, so the next round's crashed case starts from a
            // marked file again.
            EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
        }
    }
}

TEST_F(DbConnTest, LinkedDatabaseFileStaysALinkAndGetsTheSaves)
{
    buildShopFile(QStringLiteral("one"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString target = path("data/shop.db");
    ASSERT_TRUE(QFile::rename(dbPath(), target));
    // The link target is relative and resolves from the link's own folder to data/shop.db.
    ASSERT_TRUE(QFile::link(QStringLiteral("data/shop.db"), dbPath()));

    for (const char* note : {"two", "three"}) {
        StartDatabase();
        db().execute(QStringLiteral("insert into hkjl (bz) values (?)"), {QString::fromLatin1(note)});
        CloseDatabase();
        EXPECT_TRUE(QFileInfo(dbPath()).isSymLink());
        // symLinkTarget gives the absolute path, which equals target, so the link was neither
        // replaced by a file nor pointed elsewhere.
        EXPECT_EQ(QFileInfo(dbPath()).symLinkTarget(), target);
        EXPECT_EQ(readAll(target).left(16), DatabaseFileMarker);
        EXPECT_FALSE(QFileInfo::exists(tempPath()));
    }

    // The saves are in the real file.
    ASSERT_TRUE(QFile::remove(dbPath()));
    ASSERT_TRUE(QFile::rename(target, dbPath()));
    StartDatabase();
    EXPECT_EQ(notes(), (QStringList{"one", "two", "three"}));
    CloseDatabase();
}

TEST_F(DbConnTest, FileThatCannotBeWrittenIsRefusedUnchanged)
{
    buildShopFile(QStringLiteral("one"));
    const QByteArray file = QFile::encodeName(dbPath());
    // Run by a second user where the tests run as root (root may write any file);
    // the folder stays writable for that user, so only the file refuses.
    const uid_t otherUser = 65534;
    // The folder is opened to everyone so a scratch file could be made there, while mode 0444
    // leaves the file itself read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);

    for (bool crashed : {false, true}) {
        SCOPED_TRACE(crashed);
        if (crashed) {
            // A crashed run left the header.
            ASSERT_EQ(::chmod(file.constData(), 0644), 0);
            ASSERT_TRUE(RestoreDatabaseHeader(dbPath()));
            ASSERT_EQ(::chmod(file.constData(), 0444), 0);
        }
        const QByteArray before = readAll(dbPath());
        // Child codes: 0 when the open fails with the expected message, 1 when the preparation
        // throws, 2 for another jet error, 3 when the open succeeds; without root the child runs
        // as the current user, for whom 0444 also refuses writing.
        const int code = inChild(
            [&] {
                // The preparation leaves the file for the open to refuse, which
                // the sign-in window reports as the open failing.
                try {
                    PrepareDatabaseFile();
                } catch (...) {
                    return 1;
                }
                try {
                    OpenDatabase();
                } catch (const jet::Error& e) {
                    // The message must carry the program's wording for a file that cannot be
                    // written.
                    return e.message().contains(QStringLiteral("不能写入")) ? 0 : 2;
                }
                return 3;
            },
            otherUser);
        EXPECT_EQ(code, 0);
        // Neither the preparation nor the refused open changed any byte, and no scratch file was
        // left.
        EXPECT_EQ(readAll(dbPath()), before);
        EXPECT_FALSE(QFileInfo::exists(tempPath()));
    }

    // Writable again, the file opens normally with its note.
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    StartDatabase();
    EXPECT_EQ(notes(), QStringList{"one"});
    CloseDatabase();
}

TEST_F(DbConnTest, OwnerModeAndFileStayThroughStartAndExit)
{
    buildShopFile(QStringLiteral("one"));
    const QByteArray file = QFile::encodeName(dbPath());
    // A mode other than the default, so a changed mode would show.
    ASSERT_EQ(::chmod(file.constData(), 0640), 0);
    // As root, the file belongs to another user, as when an administrator starts
    // the program on the shop owner's file.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.constData(), 65534, 65534), 0);
    }
    // The inode, mode and owner before a start and exit that writes a row.
    struct stat was {};
    ASSERT_EQ(::stat(file.constData(), &was), 0);

    StartDatabase();
    db().execute(QStringLiteral("insert into hkjl (bz) values ('two')"));
    CloseDatabase();

    struct stat now {};
    ASSERT_EQ(::stat(file.constData(), &now), 0);
    // The same inode means both rewrites wrote into the existing file rather than replacing it
    // with a new one.
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_gid, was.st_gid);
    if (root) {
        EXPECT_EQ(now.st_uid, 65534u);
    }
    StartDatabase();
    EXPECT_EQ(notes(), (QStringList{"one", "two"}));
    CloseDatabase();
}

}  // namespace
