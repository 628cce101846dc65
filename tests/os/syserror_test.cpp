// A file operation's failure in the user's words: Chinese first, the system's
// own words in brackets after it.
#include "platform/os/scratchfile.h"
#include "platform/os/syserror.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace {

QString wordsOf(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

TEST(SystemError, SaysWhyInChineseWithTheSystemsWordsInBrackets)
{
    const struct {
        int err;
        const char* says;
    } cases[] = {
        {EACCES, "没有权限"},
        {ENOSPC, "磁盘空间不足"},
        {EROFS, "磁盘或文件夹是只读的"},
        {ENOENT, "文件或文件夹不存在"},
        {EMLINK, "读写文件时出错"},  // none of ours: the general words
    };
    for (const auto& c : cases) {
        const QString expected = QString::fromUtf8(c.says) + QStringLiteral("（") + wordsOf(c.err) + QStringLiteral("）");
        EXPECT_EQ(os::systemErrorText(c.err), expected) << c.says;
        EXPECT_EQ(os::systemErrorText(wordsOf(c.err)), expected) << c.says;
    }
    EXPECT_EQ(os::systemErrorText(QStringLiteral("Unknown error 9999")), QStringLiteral("读写文件时出错（Unknown error 9999）"));
}

// Qt's own words for a file that cannot be opened, whatever the language.
TEST(SystemError, ReadsQtsWordsForAFileThatCannotBeOpened)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("none.txt")));
    ASSERT_FALSE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(os::systemErrorText(f.errorString()),
              QStringLiteral("文件或文件夹不存在（") + f.errorString() + QStringLiteral("）"));
}

// A write's reason the writer has no words of its own for still starts in Chinese.
TEST(SystemError, AWriteFailureWithoutWordsOfItsOwnStartsInChinese)
{
    EXPECT_EQ(os::fileErrorReason(EMLINK), QStringLiteral("写入文件时出错（") + wordsOf(EMLINK) + QStringLiteral("）"));
}

}  // namespace
