/*
 * Tests the os autostart functions by pointing XDG_CONFIG_HOME at a fresh temporary directory, so
 * that setAutostart writes its desktop entry under that directory's autostart folder. The fixture
 * saves the variable before each test and restores it afterwards, and entry() reads the written
 * file back. execArgument undoes the entry's Exec escaping and lets /bin/sh apply the quoting,
 * which recovers the program path a launcher would run. The tests compare that path with the one
 * passed in, and also check rewriting after a move and removal.
 */
#include "platform/os/autostart.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AutostartTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QByteArray oldConfig;
    void SetUp() override
    {
        // qgetenv gives a null array when the variable is unset, so TearDown can tell an unset
        // variable from an empty one.
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // isNull rather than isEmpty, so a variable that was set to the empty string is put back
        // as empty rather than removed.
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QString entry() const
    {
        QFile f(dir.filePath(QStringLiteral("autostart/Brimvale.desktop")));
        // A missing or unreadable file yields an empty string, so content checks fail instead of
        // stopping the test.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// The Exec value as a launcher sees it: string escapes and %% undone, then the
// quoting rules, which are those of a POSIX shell's double quotes, applied by sh.
QString execArgument(const QString& desktopEntry)
{
    // MultilineOption lets ^ and $ match at each line, so an Exec line anywhere in the entry is
    // found.
    const auto m = QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption)
                       .match(desktopEntry);
    if (!m.hasMatch())
        return QStringLiteral("<no Exec>");
    const QString raw = m.captured(1);
    QString value;
    for (int i = 0; i < raw.size(); ++i) {
        // A lone backslash at the very end is kept as it is; any escaped character other than s,
        // n, t and r stands for itself, so a doubled backslash becomes one.
        if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar c = raw[++i];
            value += c == QLatin1Char('s') ? QChar(' ') : c == QLatin1Char('n') ? QChar('\n')
                   : c == QLatin1Char('t') ? QChar('\t') : c == QLatin1Char('r') ? QChar('\r') : c;
        } else {
            value += raw[i];
        }
    }
    // A literal percent in the path appears as %% in the entry, so "100%%" turns back into "100%".
    value.replace(QLatin1String("%%"), QLatin1String("%"));
    QProcess sh;
    // The value is appended unquoted; printf '%s' joins several arguments without blanks, so a
    // path that was not kept as one quoted word loses its blanks and the comparison fails.
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' ") + value});
    sh.waitForFinished();
    return QString::fromUtf8(sh.readAllStandardOutput());
}

TEST_F(AutostartTest, EntryStartsAPathWithBlanksAndSpecialCharacters)
{
    // Blanks, CJK text, double quotes, $, backticks, % and a backslash each need a different
    // escaping layer.
    const QString program = QStringLiteral("/opt/my shop/绿色 版 \"1\" $HOME `x` 100% a\\b/brimvale");
    EXPECT_FALSE(os::autostartEnabled(QStringLiteral("Brimvale")));
    ASSERT_TRUE(os::setAutostart(QStringLiteral("Brimvale"), program, true));
    EXPECT_TRUE(os::autostartEnabled(QStringLiteral("Brimvale")));
    EXPECT_EQ(os::autostartFile(QStringLiteral("Brimvale")), dir.filePath(QStringLiteral("autostart/Brimvale.desktop")));
    const QString text = entry();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_EQ(execArgument(text), program);
}

TEST_F(AutostartTest, WritingAgainFollowsAMovedProgramAndOffRemoves)
{
    ASSERT_TRUE(os::setAutostart(QStringLiteral("Brimvale"), QStringLiteral("/old/brimvale"), true));
    ASSERT_TRUE(os::setAutostart(QStringLiteral("Brimvale"), QStringLiteral("/new place/brimvale"), true));
    EXPECT_EQ(execArgument(entry()), QStringLiteral("/new place/brimvale"));
    // When autostart is being switched off, the program path may be empty.
    ASSERT_TRUE(os::setAutostart(QStringLiteral("Brimvale"), QString(), false));
    EXPECT_FALSE(os::autostartEnabled(QStringLiteral("Brimvale")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("autostart/Brimvale.desktop"))));
    // Removing what is not there is no error.
    EXPECT_TRUE(os::setAutostart(QStringLiteral("Brimvale"), QString(), false));
}

}  // namespace
