#include "app/programmain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "db/dataconn.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/fonts.h"
#include "platform/forms/screenfit.h"
#include "platform/os/paths.h"
#include "platform/os/singleinstance.h"
#include "shell/instance.h"
#include "shell/login.h"
#include "shell/shopmanage.h"

int ProgramMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    NameApplication();
    os::initProgramFolder(argc, argv);
    forms::useChineseFace();
    forms::keepWindowsOnScreen();
    // Qt's own texts (file dialogs, standard buttons) in Chinese like the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    os::InstanceChannel channel;
    if (!CheckSingleInstance(channel))
        return 0;

    // The sign-in window is the main form: the program ends when it closes, even
    // while it is hidden behind the main window.
    QApplication::setQuitOnLastWindowClosed(false);
    // Installed before the database is opened: a request that comes during the
    // start-up waits for the message loop, and one that comes while a start box
    // is open closes that box first.
    HandleSessionEnd();
    auto* login = new Tfrmjxclogin;
    if (!forms::sessionEnded())
        login->show();
    const int rc = RunMessageLoop();

    delete Frm_shopmanage;
    delete login;
    channel.close();
    FreeDataModule();
    return rc;
}
