#include "shell/instance.h"

#include <QCoreApplication>

#include "platform/forms/dialogs.h"
#include "platform/os/programs.h"
#include "platform/os/singleinstance.h"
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

void CloseForSessionEnd()
{
    if (Frm_shopmanage && Frm_shopmanage->isVisible())
        Frm_shopmanage->close();
    else if (frmjxclogin)
        frmjxclogin->close();
}
