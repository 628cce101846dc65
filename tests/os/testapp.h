// One QCoreApplication for the whole test program: event loops need it.
#pragma once

#include <QCoreApplication>

inline void ensureTestApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "os_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}
