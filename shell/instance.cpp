/*
 * Keeps a second copy of the program from running and turns a session end into an orderly close.
 * CheckSingleInstance asks the named channel what an existing copy shows and refuses with a
 * message that fits. Otherwise it listens on the channel and gives it two callbacks: one reports
 * whether the main window is visible, the other starts the program file again. RunMessageLoop
 * flags the main loop so that CloseForSessionEnd can tell a nested box or modal loop from it.
 * While such a loop is still unwinding, CloseForSessionEnd retries every 20 ms before closing a
 * window.
 */
#include "shell/instance.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include "platform/forms/dialogs.h"
#include "platform/os/programs.h"
#include "platform/os/singleinstance.h"
#include "platform/os/termination.h"
#include "shell/login.h"
#include "shell/shopmanage.h"

const QString InstanceName = QStringLiteral("Corrandel");

void NameApplication()
{
    QCoreApplication::setApplicationName(ApplicationTitle);
}

bool CheckSingleInstance(os::InstanceChannel& channel, const QString& name)
{
    const auto running = os::InstanceChannel::askRunning(name);
    if (running == os::InstanceChannel::RunningMainShown) {
        forms::showMessage(QStringLiteral("该程序已经有一个在运行中！"), QStringLiteral("运行"));
        return false;
    }
    if (running == os::InstanceChannel::RunningMainHidden || !channel.listen(name)) {
        forms::showMessage(QStringLiteral("程序已经运行!"), QStringLiteral("提示"));
        return false;
    }
    channel.setMainWindowShown([] { return Frm_shopmanage && Frm_shopmanage->isVisible(); });
    // The counterpart of the window message that starts the program file again.
    channel.setStartNewInstance([] { os::startProgram(QCoreApplication::applicationFilePath(), {}); });
    return true;
}

namespace {
// While exec runs, the loop-level threshold becomes 1, so the main loop itself never delays the
// close.
bool mainLoopRuns = false;
bool closeWaiting = false;
}  // namespace

void CloseBoxesForSessionEnd()
{
    forms::setSessionEnded(true);
    forms::closeModalWindows();
}

void CloseForSessionEnd()
{
    CloseBoxesForSessionEnd();
    // A handler whose box or window was just closed goes on once its loop
    // returns; the database closes after that, never under it.
    if (QThread::currentThread()->loopLevel() > (mainLoopRuns ? 1 : 0)) {
        if (!closeWaiting) {
            // At most one retry is pending at a time, so further requests in the meantime add no
            // timers.
            closeWaiting = true;
            QTimer::singleShot(20, QCoreApplication::instance(), [] {
                closeWaiting = false;
                CloseForSessionEnd();
            });
        }
        return;
    }
    if (Frm_shopmanage && Frm_shopmanage->isVisible())
        Frm_shopmanage->close();
    else if (frmjxclogin)
        frmjxclogin->close();
}

void HandleSessionEnd()
{
    os::onTerminationRequest(CloseForSessionEnd, CloseBoxesForSessionEnd);
}

int RunMessageLoop()
{
    mainLoopRuns = true;
    const int rc = QApplication::exec();
    mainLoopRuns = false;
    return rc;
}
