/*
 * Tests launching programs and finding a calculator. os::startProgram runs an executable with an
 * argument list and can return its process id. os::isStartedAndRunning reports only on programs
 * started that way, until they exit. os::findCalculator searches PATH for known calculator names
 * in a fixed order of preference. Each test gets its own temporary folder.
 */
#include "platform/os/programs.h"
#include "tests/common/testapp.h"
#include "waituntil.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>

#include <gtest/gtest.h>

namespace {

class ProgramsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override { ensureTestApp(); }
};

TEST_F(ProgramsTest, MissingProgramDoesNotStart)
{
    // Nothing by this name exists in the fresh folder, so the start fails and nothing counts as
    // running.
    const QString missing = dir.filePath(QStringLiteral("WNL"));
    EXPECT_FALSE(os::startProgram(missing));
    EXPECT_FALSE(os::isStartedAndRunning(missing));
    EXPECT_FALSE(os::startProgram(QString()));
}

TEST_F(ProgramsTest, ArgumentsReachTheProgramUntouchedByAnyShell)
{
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    ASSERT_FALSE(touch.isEmpty());
    // The name holds command substitution, a separator, backticks and a glob. If a shell read it,
    // touch would make other files or none, so the check below expects exactly this one literal
    // name.
    const QString odd = dir.filePath(QStringLiteral("$(echo x) a;b `y` *.txt"));
    ASSERT_TRUE(os::startProgram(touch, {odd}));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(odd); }));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(odd).fileName()});
}

TEST_F(ProgramsTest, RunningIsKnownForStartedProgramsUntilTheyEnd)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    // sleep exists on the system but was not started through startProgram, so it does not count
    // yet.
    EXPECT_FALSE(os::isStartedAndRunning(sleep));
    qint64 pid = 0;
    ASSERT_TRUE(os::startProgram(sleep, {QStringLiteral("60")}, &pid));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(os::isStartedAndRunning(sleep));
    // SIGTERM ends the 60-second sleep early. The wait then polls until the program is no longer
    // reported running.
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    EXPECT_TRUE(waitUntil([&] { return !os::isStartedAndRunning(sleep); }));
}

class CalculatorTest : public ProgramsTest {
protected:
    QByteArray oldPath;
    void SetUp() override
    {
        ProgramsTest::SetUp();
        oldPath = qgetenv("PATH");
        // PATH holds only the temporary folder, so findCalculator sees only the fakes. TearDown
        // restores the old value.
        qputenv("PATH", dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("PATH", oldPath); }
    // The script holds only a shebang line and gets the owner execute bit, which is enough to
    // count as an executable on PATH.
    void fake(const char* name)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(CalculatorTest, FirstUsualCalculatorOnThePath)
{
    // The empty result means no calculator was found. Each later fake wins over the earlier ones,
    // so gnome-calculator ranks above kcalc, and kcalc above xcalc.
    EXPECT_EQ(os::findCalculator(), QString());
    fake("xcalc");
    EXPECT_EQ(os::findCalculator(), dir.filePath(QStringLiteral("xcalc")));
    fake("kcalc");
    EXPECT_EQ(os::findCalculator(), dir.filePath(QStringLiteral("kcalc")));
    fake("gnome-calculator");
    EXPECT_EQ(os::findCalculator(), dir.filePath(QStringLiteral("gnome-calculator")));
}

TEST_F(CalculatorTest, FileThatIsNotExecutableDoesNotCount)
{
    // A file without the execute bit is skipped, so mate-calc is returned even though galculator
    // is present.
    QFile f(dir.filePath(QStringLiteral("galculator")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    fake("mate-calc");
    EXPECT_EQ(os::findCalculator(), dir.filePath(QStringLiteral("mate-calc")));
}

}  // namespace
