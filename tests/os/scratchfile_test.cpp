#include "platform/os/scratchfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the target is before the write: a file of a mode, nothing, or a link.
struct KeepCase {
    const char* name;
    mode_t mode;          // of the file written through; 0: no earlier file
    const char* link;     // nullptr: the target is the file; else what the link at the target reads
    const char* mid;      // nullptr, or what a link "mid.pdf" in the test folder reads
    const char* written;  // the file that gets the content, from the test folder
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class ScratchKeeps : public ::testing::TestWithParam<KeepCase> {};

// The new content takes the place of the file the target names, with that
// file's mode; a link at the target stays as it was, and no scratch file is
// left in either folder.
TEST_P(ScratchKeeps, TheModeAndTheLinkOfWhatItReplaces)
{
    const KeepCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    const QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("report.pdf")));
    const QString written = dir.filePath(QString::fromUtf8(c.written));
    if (c.mode) {
        QFile old(written);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier content");
        old.close();
        ASSERT_EQ(::chmod(QFile::encodeName(written).constData(), c.mode), 0);
    }
    QByteArray linkText(c.link ? c.link : "");
    linkText.replace("$DIR", QFile::encodeName(dir.path()));
    if (c.link) {
        ASSERT_EQ(::symlink(linkText.constData(), target.constData()), 0);
    }
    if (c.mid) {
        ASSERT_EQ(::symlink(c.mid, QFile::encodeName(dir.filePath(QStringLiteral("mid.pdf"))).constData()), 0);
    }

    os::ScratchFile file(QFile::decodeName(target));
    ASSERT_TRUE(file.create());
    const char content[] = "new content";
    ASSERT_EQ(::write(file.fd(), content, std::strlen(content)), ssize_t(std::strlen(content)));
    ASSERT_TRUE(file.commit()) << file.errorReason().toStdString();

    QFile result(written);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray(content));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, c.mode ? c.mode : 0666 & ~mask);
    if (c.link) {
        char now[4096];
        const ssize_t n = ::readlink(target.constData(), now, sizeof now);
        ASSERT_GT(n, 0) << "the link is gone";
        EXPECT_EQ(QByteArray(now, n), linkText);
    }
    for (const QString& folder : {dir.path(), dir.filePath(QStringLiteral("other"))})
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList()) << folder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScratchKeeps,
    ::testing::Values(KeepCase{"owner_only_file", 0600, nullptr, nullptr, "report.pdf"},
                      KeepCase{"group_readable_file", 0640, nullptr, nullptr, "report.pdf"},
                      KeepCase{"new_file_gets_the_umask_mode", 0, nullptr, nullptr, "report.pdf"},
                      KeepCase{"relative_link_into_another_folder", 0600, "other/report.pdf", nullptr, "other/report.pdf"},
                      KeepCase{"absolute_link_to_a_link", 0640, "$DIR/mid.pdf", "other/report.pdf", "other/report.pdf"},
                      KeepCase{"link_to_a_file_not_there_yet", 0, "other/report.pdf", nullptr, "other/report.pdf"}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

}  // namespace
