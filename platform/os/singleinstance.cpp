#include "platform/os/singleinstance.h"

#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <unistd.h>

namespace os {

namespace {

const QByteArray kAskShown = "main-window-shown?";
const QByteArray kStartNew = "start-new-instance";
const QByteArray kShown = "shown";
const QByteArray kHidden = "hidden";
const QByteArray kOk = "ok";
// Longer lines are not ours; the connection is dropped.
constexpr qint64 kMaxLine = 256;

// Sends one line and waits, in a local event loop so a listener in this same
// thread can answer, for one line back. Empty when nobody answers.
QByteArray exchange(const QString& name, const QByteArray& command, int timeoutMs, bool* connected)
{
    *connected = false;
    QLocalSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QByteArray answer;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] {
        *connected = true;
        socket.write(command + '\n');
    });
    auto takeAnswer = [&] {
        if (answer.isNull() && socket.canReadLine())
            answer = socket.readLine(kMaxLine).trimmed();
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        takeAnswer();
        if (!answer.isNull())
            loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
        takeAnswer();
        loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, [&] {
        takeAnswer();
        loop.quit();
    });
    timer.start(timeoutMs);
    socket.connectToServer(InstanceChannel::socketPath(name));
    if (socket.state() != QLocalSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    socket.abort();
    return answer;
}

}  // namespace

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel()
{
    close();
}

QString InstanceChannel::socketPath(const QString& name)
{
    // The runtime folder is the user's own; elsewhere the user id keeps two
    // users' copies apart.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name + QStringLiteral(".sock"));
    return QDir(QDir::tempPath()).filePath(name + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".sock"));
}

bool InstanceChannel::listen(const QString& name)
{
    close();
    const QString path = socketPath(name);
    // The lock decides between two copies starting at the same moment; the
    // system frees it with a copy that dies. Held as long as the channel.
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    // Somebody answering means a copy is running; otherwise a socket file here is
    // what a dead copy left behind. (Listening would silently replace it.)
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool alive = probe.waitForConnected(1000);
    probe.abort();
    if (alive)
        return false;
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    lock_ = std::move(lock);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection())
            serve(s);
    });
    return true;
}

bool InstanceChannel::isListening() const
{
    return server_ && server_->isListening();
}

void InstanceChannel::close()
{
    if (!server_)
        return;
    server_->close();
    delete server_;
    server_ = nullptr;
    lock_.reset();
}

void InstanceChannel::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxLine)
                socket->abort();
            return;
        }
        const QByteArray command = socket->readLine(kMaxLine).trimmed();
        QByteArray answer = "?";
        if (command == kAskShown)
            answer = mainWindowShown_ && mainWindowShown_() ? kShown : kHidden;
        else if (command == kStartNew)
            answer = kOk;
        socket->write(answer + '\n');
        socket->flush();
        socket->disconnectFromServer();
        // Answered first, so the asking copy is not kept waiting.
        if (command == kStartNew && startNewInstance_)
            startNewInstance_();
    });
}

InstanceChannel::Running InstanceChannel::askRunning(const QString& name, int timeoutMs)
{
    bool connected = false;
    const QByteArray answer = exchange(name, kAskShown, timeoutMs, &connected);
    if (!connected)
        return NoneRunning;
    return answer == kShown ? RunningMainShown : RunningMainHidden;
}

bool InstanceChannel::sendStartNewInstance(const QString& name, int timeoutMs)
{
    bool connected = false;
    return exchange(name, kStartNew, timeoutMs, &connected) == kOk;
}

}  // namespace os
