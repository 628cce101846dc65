// One QApplication for the grid and keyboard test program.
#pragma once

#include <QApplication>

inline void ensureGridTestApp()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "grid_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
