// Data backup and restore of the shop database (menu 数据管理).
#pragma once

#include <QString>
#include <QStringList>

// Writes a consistent copy of the open shop database to `path`. Empty on
// success, else the reason (Chinese, for the message box).
QString BackupShopDatabase(const QString& path);

struct RestoreOutcome {
    bool ok = false;
    QString reason;    // why nothing was changed
    QString keptCopy;  // the copy of the data as it was before the restore
};

// Replaces the open shop database with the shop database in `path`, after
// keeping a copy of the current data beside the database file. The picked file is
// never changed; a file that is not a shop database changes nothing.
RestoreOutcome RestoreShopDatabase(const QString& path);
