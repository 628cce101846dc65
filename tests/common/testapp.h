// One application object for a whole test program that has no test main of its
// own: QCoreApplication for event loops, QApplication where widgets are made.
#pragma once

#include <QCoreApplication>

template <class App = QCoreApplication>
void ensureTestApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "brimvale_tests";
    static char* argv[] = {name, nullptr};
    new App(argc, argv);
}
