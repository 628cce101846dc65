// One running copy per user: the first copy listens on a local socket, a later
// copy asks it over that socket whether its main window is shown, or tells it
// to start a new copy of the program. One line asked, one line answered.
// Asking runs a local event loop, so it needs a QCoreApplication.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QLocalSocket;

namespace os {

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum Running { NoneRunning, RunningMainShown, RunningMainHidden };

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Per-user socket path of a channel name.
    static QString socketPath(const QString& name);

    // Becomes the first copy. False when another copy answers on the name; a
    // socket left behind by a copy that died is removed and taken over.
    bool listen(const QString& name);
    bool isListening() const;
    void close();

    // Asked by a later copy: is the first copy's main window shown?
    void setMainWindowShown(std::function<bool()> shown) { mainWindowShown_ = std::move(shown); }
    // Told by a later copy: start the program again.
    void setStartNewInstance(std::function<void()> start) { startNewInstance_ = std::move(start); }

    // From a later copy. A copy that listens but does not answer in time counts
    // as running with its main window hidden.
    static Running askRunning(const QString& name, int timeoutMs = 2000);
    // True when the first copy took the message.
    static bool sendStartNewInstance(const QString& name, int timeoutMs = 2000);

private:
    void serve(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    std::unique_ptr<QLockFile> lock_;
    std::function<bool()> mainWindowShown_;
    std::function<void()> startNewInstance_;
};

}  // namespace os
