#include <QApplication>

#include "db/dataconn.h"
#include "platform/os/paths.h"

#include <cstdio>
#include <exception>

namespace {

bool run(void (*step)())
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    os::initProgramFolder(argc, argv);
    // The shut-down runs also after a failed start, so the file gets its marker back.
    const bool started = run(StartDatabase);
    const bool closed = run(CloseDatabase);
    FreeDataModule();
    return started && closed ? 0 : 1;
}
