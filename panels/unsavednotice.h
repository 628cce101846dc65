// A settings write that failed is said, never passed over: in the words of the
// settings windows, naming the file.
#pragma once

#include <QString>

class QWidget;

enum class UnsavedNotice {
    EveryTime,       // a window's 确定: each press that fails says it
    OnceUntilSaved,  // writes made as the user goes (a tick, a tab left, a list
                     // load): each window or list says it once for the file,
                     // until one of its writes succeeds
};

// When `ok` is false shows "设置没有保存：无法写入设置文件 <file>（<reason>）"
// (caption 提示) over `parent`, which also tells one writer from another.
// Returns ok.
bool noticeUnsaved(bool ok, const QString& file, const QString& reason, QWidget* parent,
                   UnsavedNotice when = UnsavedNotice::EveryTime);
