// The first bytes of a file: reading them, replacing them without ever leaving a
// half-written file, and asking whether another process holds the file locked.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

namespace os {

// A failing copy, write, sync or rename; what() names the step, the file and the
// system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Up to n bytes from offset 0; empty when the file cannot be read.
QByteArray readFileStart(const QString& path, int n);

// Replaces the first bytes.size() bytes of `path`: copies the file to `scratch`
// (same folder, so the rename is atomic; an old scratch file is replaced), writes
// the bytes there, flushes and syncs, renames the scratch over `path` and syncs the
// folder. On any failure the original is left as it was, the scratch file is
// removed and FileError is thrown.
void rewriteFileStart(const QString& path, const QByteArray& bytes, const QString& scratch);

// True when another process (or another connection of this one) holds a lock on
// any byte of the file. False for a missing file. Closing the probe's descriptor
// drops this process's own POSIX locks on the file, so ask only while this
// process has the file closed.
bool isFileLocked(const QString& path);

// Test hook: called at each step of rewriteFileStart; returning false makes that
// step fail as if the system had refused it. nullptr removes the hook.
enum class RewriteStep { Copy, Write, Sync, Rename };
void setRewriteFaultHook(std::function<bool(RewriteStep)> hook);

}  // namespace os
