// The last step of a QSaveFile write.
#pragma once

class QSaveFile;

namespace os {

// Renames the scratch file of `f` over its target only when all of it reached
// the disk. QSaveFile::commit of Qt 6.4 does not look at the flush of its
// buffer: a disk that filled up would leave a file cut short under the
// target's name, reported as saved. The caller still compares what each
// write() returned with what it handed over.
bool commitWhole(QSaveFile& f);

}  // namespace os
