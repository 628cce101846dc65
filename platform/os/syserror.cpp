/*
 * Turns an errno, or the system's own error words, into Chinese text for the user. The kReasons
 * table gives each known errno a general text and, for writes, an optional short text. A short
 * text is shown alone; any other case falls back to a general text with the system's words in
 * brackets.
 */
#include "platform/os/syserror.h"

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <string.h>

namespace os {

namespace {

// What went wrong, and how a write says it after "无法写入文件 …" (short,
// without the system's words; none: the general write text with them).
struct Reason {
    int err;
    const char* text;
    const char* written;
};

// The first entry whose err matches wins. Several errnos share one text, such as EACCES and EPERM,
// or ENOSPC and EDQUOT.
const Reason kReasons[] = {
    {EACCES, "没有权限", "没有写入权限"},
    {EPERM, "没有权限", "没有写入权限"},
    {ENOENT, "文件或文件夹不存在", "文件夹不存在"},
    {ENOSPC, "磁盘空间不足", "磁盘空间不足"},
    {EDQUOT, "磁盘空间不足", "磁盘空间不足"},
    {EROFS, "磁盘或文件夹是只读的", "磁盘或文件夹是只读的"},
    {EISDIR, "这是一个文件夹，不是文件", "已有同名的文件夹"},
    {ENOTDIR, "路径中有一项不是文件夹", "保存位置不是文件夹"},
    {EEXIST, "文件已经存在", nullptr},
    {EFBIG, "文件超过了系统允许的大小", "文件超过了系统允许的大小"},
    {ENAMETOOLONG, "文件名太长", "文件名太长"},
    {ELOOP, "符号链接层数太多", nullptr},
    {EIO, "磁盘读写出错", "磁盘读写出错"},
    {EBUSY, "文件正被使用", nullptr},
    {ETXTBSY, "文件正被使用", nullptr},
    {EMFILE, "打开的文件太多", nullptr},
    {ENFILE, "打开的文件太多", nullptr},
    {ENOMEM, "内存不足", nullptr},
    {EXDEV, "不能跨磁盘移动文件", nullptr},
};

const char* kGeneral = "读写文件时出错";

// With empty words only the Chinese text is left. With words, ENOSPC in an English locale gives
// "磁盘空间不足（No space left on device）".
QString bracketed(const char* chinese, const QString& words)
{
    const QString text = QString::fromUtf8(chinese);
    return words.isEmpty() ? text : text + QStringLiteral("（") + words + QStringLiteral("）");
}

QString wordsOf(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The system's words in English, as Qt gives some of them in every language.
QString englishWordsOf(int err)
{
    // The C locale is made once and kept for the life of the process. If newlocale fails, only the
    // local words can match.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c ? QString::fromUtf8(strerror_l(err, c)) : QString();
}

}  // namespace

QString systemErrorText(int err)
{
    for (const Reason& r : kReasons)
        if (r.err == err)
            return bracketed(r.text, wordsOf(err));
    // With err 0 there are no system words to add, so the general text stands alone.
    return bracketed(kGeneral, err == 0 ? QString() : wordsOf(err));
}

QString systemErrorText(const QString& words)
{
    for (const Reason& r : kReasons)
        if (words == wordsOf(r.err) || words == englishWordsOf(r.err))
            return bracketed(r.text, words);
    return bracketed(kGeneral, words);
}

QString fileErrorReason(int err)
{
    if (err == 0)
        return QStringLiteral("写入文件时出错");
    // Entries with a null written text fall through. ELOOP, for example, gives the general write
    // text followed by its strerror words in brackets.
    for (const Reason& r : kReasons)
        if (r.err == err && r.written)
            return QString::fromUtf8(r.written);
    return QStringLiteral("写入文件时出错（%1）").arg(wordsOf(err));
}

}  // namespace os
