// The program's own main window over the shop in a folder, signed in as the
// super user and shown: what the page benchmarks run against.
#pragma once

#include <QApplication>
#include <QFileInfo>
#include <QSize>
#include <QString>

#include "db/dataconn.h"
#include "platform/os/paths.h"
#include "shell/shopmanage.h"

namespace bench {

inline TFrm_shopmanage* openSignedInFrame(QApplication& app, const QString& folder, QSize size)
{
    os::setProgramFolder(QFileInfo(folder).absoluteFilePath());
    CreateDataModule();
    OpenDatabase();
    auto* frame = new TFrm_shopmanage(QStringLiteral("超级用户"));
    frame->resize(size);
    frame->show();
    app.processEvents();
    return frame;
}

}  // namespace bench
