// The first bytes of a file: reading them, replacing them in place without ever
// leaving a half-written start behind, and asking whether another process holds
// the file locked.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

namespace os {

// A failing open, write, sync or removal; what() names the step, the file and the
// system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Up to n bytes from offset 0; empty when the file cannot be read.
QByteArray readFileStart(const QString& path, int n);

// True when the file (through a symbolic link, its target) can be opened for
// writing by this process.
bool isFileWritable(const QString& path);

// Replaces the first bytes.size() (at most 64) bytes of `path` in place, so the
// file keeps its inode, owner, mode and any link pointing at it, and bytes past
// them are never written. Crash-safe through a small journal at `journal` (a
// fresh file; a stale one or a link planted there is removed, never written
// through): the old and new bytes go to the journal and are flushed, then the
// new bytes are written over the start and flushed, then the journal is removed.
// A journal left by an interrupted rewrite is settled first (recoverFileStart).
// Throws FileError when the file cannot be opened for writing, is shorter than
// the bytes, or a step fails; the start is then put back as it was where the
// system allows, otherwise the journal stays for the next recoverFileStart.
void rewriteFileStart(const QString& path, const QByteArray& bytes, const QString& journal);

// Settles what an interrupted rewriteFileStart left at `journal`.
enum class Recovery {
    None,       // no journal
    Finished,   // the journal's new bytes now stand at the start of the file
    Discarded,  // the journal was damaged, or not about this file: removed, file untouched
};
// A journal is applied only when every byte at the start of the file is either
// its old or its new byte at that place; the new bytes are written and flushed,
// then the journal is removed. Throws FileError when the file cannot be written
// (the journal is then kept).
Recovery recoverFileStart(const QString& path, const QString& journal);

// Syncs the folder of `path`, so that a file just created, renamed or removed
// there stays so. Throws FileError.
void syncFolder(const QString& path);
// The same without throwing: errno of the failure, 0 when synced.
int trySyncFolder(const QString& path);

// True when another process (or another connection of this one) holds a lock on
// any byte of the file. False for a missing file. Closing the probe's descriptor
// drops this process's own POSIX locks on the file, so ask only while this
// process has the file closed.
bool isFileLocked(const QString& path);

// Test hook: called before each step of rewriteFileStart; returning false makes
// that step fail as if the system had refused it. A hook may also end the process
// there, as a crash would. nullptr removes the hook.
enum class RewriteStep {
    Journal,  // write and flush the journal
    Write,    // write the new bytes over the start
    Sync,     // flush the file
    Remove,   // remove the journal
};
void setRewriteFaultHook(std::function<bool(RewriteStep)> hook);

}  // namespace os
