#include <QApplication>

#include "platform/os/paths.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    os::initProgramFolder(argc, argv);
    return 0;
}
