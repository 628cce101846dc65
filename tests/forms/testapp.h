// One QApplication for the whole test program (offscreen platform from CTest).
#pragma once

#include <QApplication>

inline void ensureTestApp()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "forms_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
