// The last step of every file the program writes: whole or not at all, with
// the mode and the link of what it replaces.
#include "platform/os/savefile.h"
#include "tests/common/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct SaveCase {
    const char* name;
    mode_t mode;      // of the earlier file
    bool linked;      // the target is a link to other/list.pdf
    rlim_t limit;     // a file-size limit standing in for a full disk; 0: none
    qsizetype bytes;  // written in pieces of 1000
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveFileCase : public ::testing::TestWithParam<SaveCase> {};

// A write the disk does not take whole fails with the reason and leaves the
// earlier file byte for byte; one it takes replaces the content of the file
// the target names, with that file's mode, and a link at the target stays.
// No scratch file is left either way.
TEST_P(SaveFileCase, ReplacesWholeOrNotAtAll)
{
    const SaveCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    const QString target = dir.filePath(QStringLiteral("list.pdf"));
    const QString real = c.linked ? dir.filePath(QStringLiteral("other/list.pdf")) : target;
    const QByteArray earlier = "earlier content\n";
    {
        QFile old(real);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(earlier);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.mode), 0);
    if (c.linked) {
        ASSERT_EQ(::symlink("other/list.pdf", QFile::encodeName(target).constData()), 0);
    }

    QByteArray content;
    for (qsizetype i = 0; content.size() < c.bytes; ++i)
        content += QByteArray::number(i).rightJustified(999, '.') + '\n';
    bool opened = false, committed = false;
    {
        std::optional<FileSizeLimit> limit;
        if (c.limit)
            limit.emplace(c.limit);
        os::SaveFile file(target);
        opened = file.open();
        for (qsizetype at = 0; opened && at < content.size(); at += 1000)
            file.write(content.mid(at, 1000));
        committed = file.commit();
        if (c.limit) {
            EXPECT_EQ(file.error(), EFBIG);
            EXPECT_EQ(file.failureText(),
                      QStringLiteral("无法写入文件 %1（文件超过了系统允许的大小）").arg(QDir::toNativeSeparators(target)));
        }
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(committed, c.limit == 0);

    QFile back(real);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), c.limit ? earlier : content);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode);
    if (c.linked) {
        ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is gone";
    }
    for (const QString& folder : {dir.path(), dir.filePath(QStringLiteral("other"))})
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList())
            << folder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFileCase,
    ::testing::Values(
        // Less than the device buffers: the disk hears of it only at the commit.
        SaveCase{"full_disk_at_the_commit", 0600, false, 4096, 6000},
        SaveCase{"full_disk_midway", 0640, false, 64 * 1024, 300 * 1000},
        SaveCase{"full_disk_behind_a_link", 0600, true, 4096, 300 * 1000},
        SaveCase{"owner_only_target", 0600, false, 0, 300 * 1000},
        SaveCase{"group_readable_target", 0640, false, 0, 6000},
        SaveCase{"read_only_target", 0444, false, 0, 6000},
        SaveCase{"linked_target", 0600, true, 0, 6000}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

}  // namespace
