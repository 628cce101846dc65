// A file written whole or not at all. The writing goes to a scratch file
// beside the target (the same folder, so the rename never crosses disks),
// which takes the target's place only by commit(): a stop, a failure or a
// killed run leaves a file that was there byte for byte. The new file keeps
// the mode, owner and group of the one it replaces; a target that is a
// symbolic link is written through: the file it points to is replaced and the
// link stays. The folder is synced after the rename.
// Every file the program writes goes through here: writers that need a file
// name or a descriptor (a printer, SQLite, a zip writer) use it as it is, a
// QIODevice writer through os::SaveFile.
#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/os/syserror.h"

namespace os {

class ScratchFile {
public:
    explicit ScratchFile(const QString& target);
    ~ScratchFile();  // drops the scratch file unless committed
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes the scratch file, new and empty (never one that was there), open
    // for writing. False with error() when the folder does not take it, or
    // the file it would replace is not writable for this account.
    bool create();

    const QString& target() const { return target_; }
    // The scratch file's name, for writers that open the file by name.
    const QString& path() const { return path_; }
    // The descriptor create() opened; -1 once closed. A writer that opens the
    // file by name may leave it open: commit() then flushes through it, which
    // hears of a failed write-back the other writer's descriptor had.
    int fd() const { return fd_; }
    // Writes all of `data` through the descriptor. False with error() when
    // the disk takes less; every later write and commit() then refuse.
    bool write(const char* data, qint64 size);
    // Closes the descriptor. False with error() when the close reports a
    // failed write.
    bool close();

    // For a writer that opens the file by name and never hears of its own
    // failed writes: the file it left is short. Asks the disk why (one more
    // block is refused for the same reason: no room, a size limit), and makes
    // commit() refuse.
    void failShortWrite();

    // Flushes the scratch file to disk, renames it over the target and syncs
    // the folder. False with error(); the scratch file is then dropped and the
    // target untouched, unless only the folder sync failed.
    bool commit();
    // Drops the scratch file now.
    void discard();

    // errno of the first failure; 0 when none.
    int error() const { return error_; }
    // The failure in the user's words.
    QString errorReason() const;
    // "无法写入文件 <target>（<reason>）", as every writer says it.
    QString failureText() const;

private:
    bool fail(int err);

    QString target_;
    QString real_;  // the file the target names, through any links
    QString path_;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};

}  // namespace os
