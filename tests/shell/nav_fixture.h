// The main window signed in, with its own autostart folder, and a helper that
// acts on a modal window once its exec() is running.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "shell_fixture.h"
#include "tests/common/controls.h"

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

    // The menu, toolbar or navigation page control named `name`, used as the
    // user uses it: a menu entry is picked from its opened menu, a button clicked.
    // The main window must be shown.
    static void use(const char* name)
    {
        const QString n = QString::fromLatin1(name);
        if (auto* a = Frm_shopmanage->findChild<QAction*>(n)) {
            for (QMenu* m : Frm_shopmanage->findChildren<QMenu*>()) {
                if (m->actions().contains(a)) {
                    chooseMenuItem(m, a);
                    return;
                }
            }
            ADD_FAILURE() << "entry " << name << " is in no menu";
            return;
        }
        clickButton(Frm_shopmanage, n);
    }

    // The main window signed in as `user`, shown at the size of a small screen.
    TFrm_shopmanage* showSignedIn(const QString& user)
    {
        signIn(user);
        Frm_shopmanage->resize(1366, 768);
        Frm_shopmanage->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Frm_shopmanage));
        return Frm_shopmanage;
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
// did; a window `act` left open is closed (rejected) and `leftOpen()` says so,
// so that a button that fails to close it fails the test instead of hanging it.
// The destructor stops waiting.
class WhenModal {
public:
    explicit WhenModal(std::function<void(QWidget*)> act)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, act] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                timer_.stop();
                ran_ = true;
                act(w);
                if (w->isVisible()) {
                    leftOpen_ = true;
                    if (auto* d = qobject_cast<QDialog*>(w))
                        d->reject();
                    else
                        w->close();
                }
            }
        });
        timer_.start(5);
    }
    bool ran() const { return ran_; }
    bool leftOpen() const { return leftOpen_; }

private:
    QTimer timer_;
    bool ran_ = false;
    bool leftOpen_ = false;
};
