// The system's reason for a failed file or folder operation in the user's
// words: what went wrong in Chinese, the system's own words in brackets after
// it ("没有权限（Permission denied）").
#pragma once

#include <QString>

namespace os {

// From errno.
QString systemErrorText(int err);
// From the system's words alone (QFile::errorString() after a failed open):
// words that are an errno's own text, in the system's language or in English
// (Qt gives a few in English in every language), read as that errno; other
// words follow a general Chinese text.
QString systemErrorText(const QString& words);

// A write's short reason, after "无法写入文件 <path>": Chinese alone ("磁盘空间不足"),
// the system's words in brackets only after the general text.
QString fileErrorReason(int err);

}  // namespace os
