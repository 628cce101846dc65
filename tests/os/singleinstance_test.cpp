/*
 * Tests os::InstanceChannel, the channel that one running copy listens on and that later copies
 * use to find it. SetUp points XDG_RUNTIME_DIR at a fresh temporary folder, so socketPath for a
 * name lands there and each test starts with no socket. TearDown puts the old value back, or
 * unsets the variable if it was unset. A first copy calls listen. Other callers use the static
 * askRunning, which answers NoneRunning, RunningMainHidden or RunningMainShown, and
 * sendStartNewInstance, which returns false when nobody listens or nobody answers. Both static
 * calls take an optional timeout in milliseconds.
 */
#include "platform/os/singleinstance.h"
#include "tests/common/testapp.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using os::InstanceChannel;

// Each test gets its own runtime folder, so its sockets meet nobody else's.
class SingleInstanceTest : public ::testing::Test {
protected:
    // Removed with its contents when the fixture is destroyed, so the sockets of one test never
    // reach the next.
    QTemporaryDir dir;
    // Null when the variable was unset before the test, which TearDown tells apart from a value
    // that was set but empty.
    QByteArray oldRuntime;
    const QString name = QStringLiteral("Corrandel");

    void SetUp() override
    {
        ensureTestApp();
        // Saved before it is overwritten, because TearDown relies on this order to restore it.
        oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (oldRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
    }
};

TEST_F(SingleInstanceTest, SocketLivesInTheUsersRuntimeFolder)
{
    // The path is the runtime folder plus the name and ".sock", here <dir>/Corrandel.sock.
    EXPECT_EQ(InstanceChannel::socketPath(name), dir.filePath(QStringLiteral("Corrandel.sock")));
}

TEST_F(SingleInstanceTest, NobodyListening)
{
    // No socket file exists yet, so the question answers NoneRunning and the start message returns
    // false.
    EXPECT_EQ(InstanceChannel::askRunning(name, 2000), InstanceChannel::NoneRunning);
    EXPECT_FALSE(InstanceChannel::sendStartNewInstance(name, 2000));
}

TEST_F(SingleInstanceTest, FirstCopyAnswersWhetherItsMainWindowIsShown)
{
    InstanceChannel first;
    ASSERT_TRUE(first.listen(name));
    // No answer installed yet: only the sign-in window is up.
    EXPECT_EQ(InstanceChannel::askRunning(name), InstanceChannel::RunningMainHidden);
    bool shown = false;
    // The lambda captures shown by reference, so each question reads its current value and the
    // answer follows the flag as it changes below.
    first.setMainWindowShown([&] { return shown; });
    EXPECT_EQ(InstanceChannel::askRunning(name), InstanceChannel::RunningMainHidden);
    shown = true;
    EXPECT_EQ(InstanceChannel::askRunning(name), InstanceChannel::RunningMainShown);
    // Another name means another socket file in the same folder, and nobody listens there.
    EXPECT_EQ(InstanceChannel::askRunning(QStringLiteral("Other")), InstanceChannel::NoneRunning);
}

TEST_F(SingleInstanceTest, SecondCopyCannotListen)
{
    InstanceChannel first;
    ASSERT_TRUE(first.listen(name));
    InstanceChannel second;
    // The name is held by a live listener, so the second listen fails and the first one keeps
    // answering.
    EXPECT_FALSE(second.listen(name));
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(first.isListening());
    EXPECT_EQ(InstanceChannel::askRunning(name), InstanceChannel::RunningMainHidden);
}

TEST_F(SingleInstanceTest, ClosedChannelFreesTheName)
{
    {
        InstanceChannel first;
        ASSERT_TRUE(first.listen(name));
    }
    // Destroying the channel frees the name: nobody answers the question, and a new listen
    // succeeds.
    EXPECT_EQ(InstanceChannel::askRunning(name), InstanceChannel::NoneRunning);
    InstanceChannel again;
    EXPECT_TRUE(again.listen(name));
}

TEST_F(SingleInstanceTest, StartMessageReachesTheFirstCopy)
{
    InstanceChannel first;
    ASSERT_TRUE(first.listen(name));
    int starts = 0;
    first.setStartNewInstance([&] { ++starts; });
    // The count is checked straight after each send, so these lines need the handler to have run
    // before sendStartNewInstance returns true.
    EXPECT_TRUE(InstanceChannel::sendStartNewInstance(name));
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(InstanceChannel::sendStartNewInstance(name));
    EXPECT_EQ(starts, 2);
    // A question is not a start message.
    InstanceChannel::askRunning(name);
    EXPECT_EQ(starts, 2);
}

TEST_F(SingleInstanceTest, SocketLeftByADeadCopyIsTakenOver)
{
    // A bound socket nobody listens on, as a crashed copy leaves it.
    const QByteArray path = InstanceChannel::socketPath(name).toLocal8Bit();
    // Binding a socket and closing it without calling listen leaves its file behind, with nobody
    // to accept a connection.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // addr is zeroed and at most size - 1 bytes are copied, so the path always ends with a zero
    // byte.
    std::strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));

    // A socket file that nobody accepts on counts as no copy, and listen takes the name over.
    EXPECT_EQ(InstanceChannel::askRunning(name), InstanceChannel::NoneRunning);
    InstanceChannel first;
    ASSERT_TRUE(first.listen(name));
    first.setMainWindowShown([] { return true; });
    EXPECT_EQ(InstanceChannel::askRunning(name), InstanceChannel::RunningMainShown);
}

TEST_F(SingleInstanceTest, CopyThatDoesNotAnswerStillCountsAsRunning)
{
    // A plain server accepts the connection but never answers the channel's question or its start
    // message.
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(InstanceChannel::socketPath(name)));
    // Connected but unanswered within 300 ms, the copy counts as running with its main window
    // hidden, while the start message counts as not delivered.
    EXPECT_EQ(InstanceChannel::askRunning(name, 300), InstanceChannel::RunningMainHidden);
    EXPECT_FALSE(InstanceChannel::sendStartNewInstance(name, 300));
    InstanceChannel second;
    // The name is held by the mute server, so listen refuses it as it would for any other live
    // copy.
    EXPECT_FALSE(second.listen(name));
}

}  // namespace
