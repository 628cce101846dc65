/*
 * Tests the journaled rewrite of a file's first bytes: os::rewriteFileStart writes new bytes into
 * a file through a journal at a given path, os::recoverFileStart settles a journal left behind,
 * and os::isFileLocked probes for another process's lock. Test files are filled by sampleBytes,
 * rewritten with kNewStart and checked byte for byte, together with inode and mode. The fault hook
 * fails one step to check the thrown FileError and what remains; killedRewrite ends a child before
 * a step to check that recovery either finishes the rewrite or leaves the file as it was. Damaged
 * journals, or journals that do not match the file's contents, are dropped without touching the
 * file.
 */
#include "dbtest.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Each byte is the top 8 bits of a 32-bit multiply-add sequence seeded with 12345; unsigned
// arithmetic wraps, so every call with the same n gives the same bytes.
QByteArray sampleBytes(int n)
{
    QByteArray b(n, '\0');
    quint32 x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 24);
    }
    return b;
}

// Sixteen bytes, the length every rewrite here replaces.
const QByteArray kNewStart = QByteArrayLiteral("0123456789abcdef");

struct stat statOf(const QString& p)
{
    // The result of stat is ignored, so a missing file gives an all-zero struct.
    struct stat st {};
    ::stat(QFile::encodeName(p).constData(), &st);
    return st;
}

class DbFileStartTest : public DbTest {
protected:
    // A rewrite of `file` in a child process that ends before `step`, leaving
    // whatever a crash there leaves.
    void killedRewrite(const QString& file, const QByteArray& bytes, os::RewriteStep step)
    {
        // Running in a child lets the hook's _exit end only that process; the parent then checks
        // the file and journal it left.
        const int code = inChild([&] {
            killBefore(step);
            os::rewriteFileStart(file, bytes, tempPath());
            return 0;
        });
        ASSERT_EQ(code, kKilledAtStep);
    }
};

TEST_F(DbFileStartTest, RewriteWritesOnlyTheStartInPlace)
{
    const QString file = path("data.bin");
    // Large enough that a rewrite of the whole file would show in size or inode if the start were
    // not written in place.
    const QByteArray before = sampleBytes(200000);
    writeAll(file, before);
    ::chmod(QFile::encodeName(file).constData(), 0640);
    const struct stat was = statOf(file);

    os::rewriteFileStart(file, kNewStart, tempPath());

    const QByteArray after = readAll(file);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.left(16), kNewStart);
    EXPECT_EQ(after.mid(16), before.mid(16));
    const struct stat now = statOf(file);
    // Same inode and the 0640 mode set above: the file was written in place, not replaced.
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // The same bytes again: nothing to do, no journal.
    os::rewriteFileStart(file, kNewStart, tempPath());
    EXPECT_EQ(readAll(file).left(16), kNewStart);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

TEST_F(DbFileStartTest, LinkPlantedAtTheJournalIsRemovedNeverWrittenThrough)
{
    const QString file = path("data.bin");
    const QString victim = path("victim.bin");
    const QByteArray before = sampleBytes(5000);
    writeAll(file, before);
    writeAll(victim, "keep me");
    // The journal path is a symbolic link to another file before the rewrite begins.
    ASSERT_TRUE(QFile::link(victim, tempPath()));

    os::rewriteFileStart(file, kNewStart, tempPath());

    // The link's target keeps its bytes, so the journal was not written through the link.
    EXPECT_EQ(readAll(victim), QByteArray("keep me"));
    EXPECT_EQ(readAll(file), kNewStart + before.mid(16));
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
    // exists() follows links and reads a dangling one as absent, so isSymLink checks that the link
    // itself was removed.
    EXPECT_FALSE(QFileInfo(tempPath()).isSymLink());
}

struct FailingStep {
    os::RewriteStep step;
    bool newStart;     // the file carries the new bytes afterwards
    bool journalLeft;  // the journal stays for the next start
};

std::string failingStepName(const ::testing::TestParamInfo<FailingStep>& info)
{
    // Indexed by the step's value, so this relies on the steps being 0 to 3 in the order Journal,
    // Write, Sync, Remove.
    static const char* const names[] = {"Journal", "Write", "Sync", "Remove"};
    return names[int(info.param.step)];
}

class DbFailingStep : public DbFileStartTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(DbFailingStep, LeavesAWholeStartAndReportsIt)
{
    const QString file = path("data.bin");
    const QByteArray before = sampleBytes(100000);
    writeAll(file, before);
    const FailingStep p = GetParam();
    // The hook captures p by reference; p lives until the hook is cleared below, and TearDown
    // clears the hook as well.
    os::setRewriteFaultHook([&p](os::RewriteStep s) { return s != p.step; });

    EXPECT_THROW(os::rewriteFileStart(file, kNewStart, tempPath()), os::FileError);

    // Only a failure at Remove leaves the new bytes, with the journal still there; failures at
    // earlier steps leave the old file and no journal.
    EXPECT_EQ(readAll(file), p.newStart ? kNewStart + before.mid(16) : before);
    EXPECT_EQ(QFileInfo::exists(tempPath()), p.journalLeft);

    // The next rewrite settles the journal first and then does its own work.
    os::setRewriteFaultHook(nullptr);
    // Writing the original first 16 bytes back returns the whole file to before, after any
    // leftover journal has been settled.
    os::rewriteFileStart(file, before.left(16), tempPath());
    EXPECT_EQ(readAll(file), before);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

INSTANTIATE_TEST_SUITE_P(Steps, DbFailingStep,
                         ::testing::Values(FailingStep{os::RewriteStep::Journal, false, false},
                                           FailingStep{os::RewriteStep::Write, false, false},
                                           FailingStep{os::RewriteStep::Sync, false, false},
                                           FailingStep{os::RewriteStep::Remove, true, true}),
                         failingStepName);

TEST_F(DbFileStartTest, RealFailuresAreReportedWithTheFileName)
{
    const QString file = path("data.bin");
    const QByteArray before = sampleBytes(3000);
    writeAll(file, before);

    // The journal's folder does not exist.
    const QString badJournal = path("missing/temp.db");
    try {
        os::rewriteFileStart(file, kNewStart, badJournal);
        ADD_FAILURE() << "no error reported";
    } catch (const os::FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(badJournal)) << e.what();
        // Why, in Chinese first: the system's words only in brackets after it.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("失败：文件或文件夹不存在（"))) << e.what();
    }
    // The failed journal left the file unchanged.
    EXPECT_EQ(readAll(file), before);

    // A file shorter than the bytes to write is not a file to rewrite.
    writeAll(file, "short");
    // "short" is 5 bytes, fewer than the 16 to write, so the rewrite throws and neither the file
    // nor a journal changes.
    EXPECT_THROW(os::rewriteFileStart(file, kNewStart, tempPath()), os::FileError);
    EXPECT_EQ(readAll(file), QByteArray("short"));
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // Missing original.
    EXPECT_THROW(os::rewriteFileStart(path("none.bin"), kNewStart, tempPath()), os::FileError);
    // A missing file is reported and not created.
    EXPECT_FALSE(QFileInfo::exists(path("none.bin")));
}

// What a crash at each point leaves, and what the next recovery makes of it.
struct Crash {
    const char* name;
    // The step before which the child is killed.
    os::RewriteStep killedBefore;
    // Whether the journal exists after the kill.
    bool journalLeft;
};

class DbCrashedRewrite : public DbFileStartTest, public ::testing::WithParamInterface<Crash> {};

TEST_P(DbCrashedRewrite, RecoveryFinishesTheRewrite)
{
    const QString file = path("data.bin");
    const QByteArray before = sampleBytes(50000);
    writeAll(file, before);

    killedRewrite(file, kNewStart, GetParam().killedBefore);
    ASSERT_EQ(QFileInfo::exists(tempPath()), GetParam().journalLeft);
    EXPECT_EQ(readAll(file).mid(16), before.mid(16));

    // With a journal, recovery writes the new start and reports Finished; with none it reports
    // None and the file keeps its old bytes.
    const os::Recovery r = os::recoverFileStart(file, tempPath());
    if (GetParam().journalLeft) {
        EXPECT_EQ(r, os::Recovery::Finished);
        EXPECT_EQ(readAll(file), kNewStart + before.mid(16));
    } else {
        EXPECT_EQ(r, os::Recovery::None);
        EXPECT_EQ(readAll(file), before);
    }
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

// Four kill points, one before each step; only a kill before the journal is written leaves none.
INSTANTIATE_TEST_SUITE_P(
    Points, DbCrashedRewrite,
    ::testing::Values(Crash{"BeforeTheJournal", os::RewriteStep::Journal, false},
                      Crash{"JournalWritten", os::RewriteStep::Write, true},
                      Crash{"BytesWrittenNotFlushed", os::RewriteStep::Sync, true},
                      Crash{"BytesFlushed", os::RewriteStep::Remove, true}),
    [](const ::testing::TestParamInfo<Crash>& info) { return std::string(info.param.name); });

TEST_F(DbFileStartTest, JournalIsAppliedOnlyToTheFileItDescribes)
{
    const QString file = path("data.bin");
    const QByteArray before = sampleBytes(4096);
    writeAll(file, before);
    killedRewrite(file, kNewStart, os::RewriteStep::Write);
    const QByteArray journal = readAll(tempPath());
    ASSERT_FALSE(journal.isEmpty());

    // A start torn between the old and the new bytes is finished.
    QByteArray torn = before;
    // The first 7 bytes are new and the rest old, as a write torn partway would leave; recovery
    // accepts this and writes the whole new start.
    torn.replace(0, 7, kNewStart.left(7));
    writeAll(file, torn);
    EXPECT_EQ(os::recoverFileStart(file, tempPath()), os::Recovery::Finished);
    EXPECT_EQ(readAll(file), kNewStart + before.mid(16));

    // Any other start means the journal is not about this file: it goes, the file stays.
    QByteArray other = before;
    // Counting up from 0 past any value equal to byte 3 of the old or the new start, so byte 3
    // then matches neither; if the old byte 3 is 0, odd becomes 1.
    char odd = 0;
    while (odd == before[3] || odd == kNewStart[3])
        ++odd;
    other[3] = odd;
    writeAll(file, other);
    writeAll(tempPath(), journal);
    // A start matching neither side means the journal is about other contents: it is removed and
    // the file keeps its bytes.
    EXPECT_EQ(os::recoverFileStart(file, tempPath()), os::Recovery::Discarded);
    EXPECT_EQ(readAll(file), other);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // No file: the journal goes and no file is made.
    writeAll(tempPath(), journal);
    // With no file the journal is discarded and recovery does not create the file.
    EXPECT_EQ(os::recoverFileStart(path("none.bin"), tempPath()), os::Recovery::Discarded);
    EXPECT_FALSE(QFileInfo::exists(path("none.bin")));
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

TEST_F(DbFileStartTest, DamagedJournalIsDroppedAndTheFileLeftAlone)
{
    const QString file = path("data.bin");
    const QByteArray before = sampleBytes(4096);
    writeAll(file, before);
    killedRewrite(file, kNewStart, os::RewriteStep::Write);
    const QByteArray journal = readAll(tempPath());
    // More than 40 bytes, so byte 30 and the 20-byte prefix both lie inside the journal.
    ASSERT_GT(journal.size(), 40);

    QByteArray flipped = journal;
    flipped[30] = char(flipped[30] ^ 1);
    // One byte short, only 20 bytes, one bit flipped at byte 30, one extra byte, empty, and a
    // whole copy of the file instead of a journal.
    const QList<QByteArray> damaged = {journal.left(journal.size() - 1), journal.left(20), flipped,
                                       journal + "x", QByteArray(), before /* a whole-file copy */};
    for (const QByteArray& j : damaged) {
        SCOPED_TRACE(j.size());
        writeAll(tempPath(), j);
        EXPECT_EQ(os::recoverFileStart(file, tempPath()), os::Recovery::Discarded);
        EXPECT_EQ(readAll(file), before);
        EXPECT_FALSE(QFileInfo::exists(tempPath()));
    }
    // Every damaged journal was removed, so a last recovery finds none and reports None.
    EXPECT_EQ(os::recoverFileStart(file, tempPath()), os::Recovery::None);
}

TEST_F(DbFileStartTest, LockProbeSeesAnotherProcessesLock)
{
    const QString file = path("data.bin");
    writeAll(file, sampleBytes(4096));
    EXPECT_FALSE(os::isFileLocked(file));
    // A missing file counts as not locked.
    EXPECT_FALSE(os::isFileLocked(path("none.bin")));
    {
        // The lock is taken in a forked child because POSIX record locks held by a process never
        // conflict with that same process.
        LockHolder holder(file, LockHolder::Fcntl);
        ASSERT_TRUE(holder.locked());
        EXPECT_TRUE(os::isFileLocked(file));
    }
    // The holder's destructor closes the pipe and waits for its child, so the lock is gone once
    // its scope ends.
    EXPECT_FALSE(os::isFileLocked(file));
}

}  // namespace
