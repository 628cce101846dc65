/*
 * Backs up and restores the open shop database through the jet layer, and turns the results into
 * message boxes in the two menu handlers. Both operations first refuse the database file that is
 * in use. Restore then checks the picked file's first bytes and reads its table list, through a
 * scratch copy when the file carries the shop marker. It requires the shop's tables, writes the
 * current data to a time-stamped copy, and only then restores. Each failed step returns a reason
 * in the result instead of throwing.
 */
#include "shell/backup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "db/dataconn.h"
#include "platform/forms/dialogs.h"
#include "platform/jet/backup.h"
#include "platform/os/filestart.h"
#include "platform/os/paths.h"
#include "shell/navigation.h"
#include "shell/shopmanage.h"

namespace {

const QString kCaption = QStringLiteral("提示");
const QString kFilter = QStringLiteral("数据库文件 (*.db)");

// canonicalFilePath is empty for a file that does not exist, so it is used only when the picked
// file exists; a new path is compared by its absolute path instead.
bool isCurrentDatabase(const QString& path)
{
    const QFileInfo picked(path);
    const QFileInfo current(DatabaseFilePath());
    if (picked.exists())
        return picked.canonicalFilePath() == current.canonicalFilePath();
    return picked.absoluteFilePath() == current.absoluteFilePath();
}

}  // namespace

QString BackupShopDatabase(const QString& path)
{
    // Writing the backup onto the open file is refused before any jet call.
    if (isCurrentDatabase(path))
        return QStringLiteral("不能把备份写到正在使用的数据库文件上");
    try {
        // Any std::exception from the jet layer becomes the returned reason text.
        jet::backupToFile(Frmdataconn->adoConn, path);
    } catch (const std::exception& e) {
        return jet::userText(e);
    }
    return QString();
}

RestoreOutcome RestoreShopDatabase(const QString& path)
{
    RestoreOutcome out;
    if (isCurrentDatabase(path)) {
        out.reason = QStringLiteral("所选文件就是正在使用的数据库文件");
        return out;
    }
    if (!QFileInfo(path).isFile()) {
        out.reason = QStringLiteral("所选文件不存在");
        return out;
    }

    // Between runs a shop database carries the marker at its start; it is read
    // through a scratch copy with the engine's header put back, so the picked
    // file itself is never touched.
    QString readable = path;
    // The scratch directory, with any copy in it, is removed when this object goes out of scope on
    // return.
    QTemporaryDir scratch;
    // Only as many bytes as JetHeaderStart are read, which is enough to compare against both the
    // marker and the engine header.
    const QByteArray start = os::readFileStart(path, JetHeaderStart.size());
    if (start == DatabaseFileMarker) {
        readable = scratch.filePath(QStringLiteral("restore.db"));
        QFile copy(readable);
        // The chain stops at the first failure: an invalid scratch folder skips the copy. A fresh
        // ReadWrite open sits at position 0, so the write replaces the copy's start with the
        // header, and the flush makes that visible before the table list is read.
        if (!scratch.isValid() || !QFile::copy(path, readable) || !copy.open(QIODevice::ReadWrite) ||
            copy.write(JetHeaderStart) != JetHeaderStart.size() || !copy.flush()) {
            out.reason = QStringLiteral("无法读取所选文件");
            return out;
        }
    } else if (start != JetHeaderStart) {
        out.reason = QStringLiteral("所选文件不是数据库文件");
        return out;
    }

    QStringList tables;
    try {
        tables = jet::databaseFileTables(readable);
    } catch (const std::exception& e) {
        out.reason = QStringLiteral("所选文件不是可用的数据库文件：%1").arg(jet::userText(e));
        return out;
    }
    // Any shop table missing from the file stops the restore; the missing names are listed joined
    // by 、.
    const QStringList missing = MissingShopTables(tables);
    if (!missing.isEmpty()) {
        out.reason = QStringLiteral("所选文件不是本程序的数据库文件（缺少表：%1）").arg(missing.join(QStringLiteral("、")));
        return out;
    }

    // The kept copy sits beside the database file, named after its path plus ".bak-" and the
    // current time as yyyyMMddhhmmss.
    const QString kept =
        DatabaseFilePath() + QStringLiteral(".bak-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    try {
        // The copy is written before the restore, so a failed copy stops everything while the open
        // database is still unchanged.
        jet::backupToFile(Frmdataconn->adoConn, kept);
    } catch (const std::exception& e) {
        out.reason = QStringLiteral("无法先保存当前数据的副本：%1").arg(jet::userText(e));
        return out;
    }
    try {
        jet::restoreFromFile(Frmdataconn->adoConn, readable);
    } catch (const std::exception& e) {
        out.reason = jet::userText(e);
        return out;
    }
    out.ok = true;
    out.keptCopy = kept;
    return out;
}

// Both menu handlers return at once without the matching right from the user's context.
void TFrm_shopmanage::NSJBFClick()
{
    if (!CheckRight(context().rights.Sjbfright))
        return;
    // A cancelled dialog gives an empty path, and nothing happens.
    QString path = forms::getSaveFileName(QStringLiteral("数据备份"), os::programFolder(), kFilter, this);
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets ".db", matching the dialog's filter.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".db");
    const QString failure = BackupShopDatabase(path);
    if (failure.isEmpty())
        forms::showMessage(QStringLiteral("数据备份成功！"), kCaption, this);
    else
        forms::showMessage(QStringLiteral("数据备份失败：") + failure, kCaption, this);
}

void TFrm_shopmanage::NSJHYClick()
{
    if (!CheckRight(context().rights.Sjhyright))
        return;
    const QString path = forms::getOpenFileName(QStringLiteral("数据还原"), os::programFolder(), kFilter, this);
    if (path.isEmpty())
        return;
    // Everything entered since that backup is replaced; the user says so first.
    if (!forms::askYesNo(QStringLiteral("数据还原将用所选文件中的数据替换当前的全部数据，是否继续？"), kCaption, this))
        return;
    const RestoreOutcome r = RestoreShopDatabase(path);
    if (!r.ok) {
        forms::showMessage(QStringLiteral("数据还原失败：") + r.reason + QStringLiteral("。当前数据没有改变。"), kCaption,
                           this);
        return;
    }
    // The rights, the lists and the schema upgrade all come from the database at
    // the start, so the program ends here and the next start reads the restored data.
    forms::showMessage(QStringLiteral("数据还原成功！还原前的数据已另存为：") + r.keptCopy +
                           QStringLiteral("\n程序将关闭，请重新登录。"),
                       kCaption, this);
    // Closing the main form ends the program, so the next start reads the restored data.
    close();
}
