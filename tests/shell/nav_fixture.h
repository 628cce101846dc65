// The main window signed in, with its own autostart folder, and a helper that
// acts on a modal window once its exec() is running.
#pragma once

#include <QApplication>
#include <QFile>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

#include "shell_fixture.h"

class NavTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    }

    void TearDown() override
    {
        ShellTest::TearDown();
        if (oldConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

    TFrm_shopmanage* signIn(const QString& user)
    {
        login();
        return new TFrm_shopmanage(user);
    }

    // Signs in an employee that has exactly the named rights.
    TFrm_shopmanage* signInWith(const QStringList& rights)
    {
        login();
        const QString id = QStringLiteral("u%1").arg(++users_);
        addUser(id, QStringLiteral("p"), QStringLiteral("员工%1").arg(users_), rights);
        return new TFrm_shopmanage(id);
    }

    // The message boxes shown, without the file dialogs.
    QStringList messages() const
    {
        QStringList r;
        for (const forms::ShownDialog& d : script->shown()) {
            if (d.kind != forms::DialogKind::OpenFile && d.kind != forms::DialogKind::SaveFile)
                r << d.text;
        }
        return r;
    }

    QString currentPage() const { return Frm_shopmanage->pagecontrol_xz->currentWidget()->objectName(); }

    QString settingsFile() const { return dir.filePath(QStringLiteral("filename.ini")); }
    QString autostartEntry() const { return dir.filePath(QStringLiteral("config/autostart/brimvale.desktop")); }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeAll(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private:
    QByteArray oldConfig_;
    int users_ = 0;
};

// Runs `act` with the modal window as soon as one is up. `ran()` tells whether it
// did; the destructor stops waiting.
class WhenModal {
public:
    explicit WhenModal(std::function<void(QWidget*)> act)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, act] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                timer_.stop();
                ran_ = true;
                act(w);
            }
        });
        timer_.start(5);
    }
    bool ran() const { return ran_; }

private:
    QTimer timer_;
    bool ran_ = false;
};
