// A QSaveFile whose buffer the disk takes only in part leaves the old file.
#include "platform/os/savefile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

TEST(CommitWhole, AWriteCutShortByAFullDiskLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("filename.ini"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("[Sys]\nkept=1\n");
    }
    // Less than QSaveFile buffers: it goes to the disk only at the commit.
    const QByteArray text(6000, 'x');
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    QSaveFile f(path);
    const bool opened = f.open(QIODevice::WriteOnly);
    const qint64 written = f.write(text);
    const bool committed = os::commitWhole(f);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(opened);
    EXPECT_EQ(written, text.size());  // taken into the buffer
    EXPECT_FALSE(committed);
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("[Sys]\nkept=1\n"));
}

}  // namespace
