#include "dbtest.h"

#include <QFileInfo>

namespace {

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

const QByteArray kNewStart = QByteArrayLiteral("0123456789abcdef");

class DbFileStartTest : public DbTest {};

TEST_F(DbFileStartTest, RewriteChangesOnlyTheStartAndKeepsPermissions)
{
    const QString file = path("data.bin");
    const QByteArray before = sampleBytes(200000);  // several copy chunks
    writeAll(file, before);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    os::rewriteFileStart(file, kNewStart, tempPath());

    const QByteArray after = readAll(file);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.left(16), kNewStart);
    EXPECT_EQ(after.mid(16), before.mid(16));
    const auto ownerGroupOther = QFile::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(file) & ownerGroupOther,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

TEST_F(DbFileStartTest, StaleScratchOrPlantedLinkIsReplacedNeverWrittenThrough)
{
    const QString file = path("data.bin");
    const QString victim = path("victim.bin");
    const QByteArray before = sampleBytes(5000);
    writeAll(file, before);
    writeAll(victim, "keep me");
    ASSERT_TRUE(QFile::link(victim, tempPath()));

    os::rewriteFileStart(file, kNewStart, tempPath());

    EXPECT_EQ(readAll(victim), QByteArray("keep me"));
    EXPECT_EQ(readAll(file), kNewStart + before.mid(16));
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
    EXPECT_FALSE(QFileInfo(tempPath()).isSymLink());
}

std::string stepName(const ::testing::TestParamInfo<os::RewriteStep>& info)
{
    static const char* const names[] = {"Copy", "Write", "Sync", "Rename"};
    return names[int(info.param)];
}

class DbFailingStep : public DbFileStartTest, public ::testing::WithParamInterface<os::RewriteStep> {};

TEST_P(DbFailingStep, LeavesTheOriginalWholeAndReportsIt)
{
    const QString file = path("data.bin");
    const QByteArray before = sampleBytes(100000);
    writeAll(file, before);
    const os::RewriteStep failing = GetParam();
    os::setRewriteFaultHook([failing](os::RewriteStep s) { return s != failing; });

    EXPECT_THROW(os::rewriteFileStart(file, kNewStart, tempPath()), os::FileError);

    EXPECT_EQ(readAll(file), before);
    EXPECT_FALSE(QFileInfo::exists(tempPath()));
}

INSTANTIATE_TEST_SUITE_P(Steps, DbFailingStep,
                         ::testing::Values(os::RewriteStep::Copy, os::RewriteStep::Write,
                                           os::RewriteStep::Sync, os::RewriteStep::Rename),
                         stepName);

TEST_F(DbFileStartTest, RealFailuresAreReportedWithTheFileName)
{
    const QString file = path("data.bin");
    const QByteArray before = sampleBytes(3000);
    writeAll(file, before);

    // The scratch folder does not exist.
    const QString badScratch = path("missing/temp.db");
    try {
        os::rewriteFileStart(file, kNewStart, badScratch);
        ADD_FAILURE() << "no error reported";
    } catch (const os::FileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(badScratch)) << e.what();
    }
    EXPECT_EQ(readAll(file), before);

    // A file shorter than the bytes to write is not a file to rewrite.
    writeAll(file, "short");
    EXPECT_THROW(os::rewriteFileStart(file, kNewStart, tempPath()), os::FileError);
    EXPECT_EQ(readAll(file), QByteArray("short"));
    EXPECT_FALSE(QFileInfo::exists(tempPath()));

    // Missing original.
    EXPECT_THROW(os::rewriteFileStart(path("none.bin"), kNewStart, tempPath()), os::FileError);
    EXPECT_FALSE(QFileInfo::exists(path("none.bin")));
}

TEST_F(DbFileStartTest, LockProbeSeesAnotherProcessesLock)
{
    const QString file = path("data.bin");
    writeAll(file, sampleBytes(4096));
    EXPECT_FALSE(os::isFileLocked(file));
    EXPECT_FALSE(os::isFileLocked(path("none.bin")));
    {
        LockHolder holder(file, LockHolder::Fcntl);
        ASSERT_TRUE(holder.locked());
        EXPECT_TRUE(os::isFileLocked(file));
    }
    EXPECT_FALSE(os::isFileLocked(file));
}

}  // namespace
