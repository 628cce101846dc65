#include "platform/excel/sheetwriter.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace excel {

namespace {

inline int digit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') ? int(u - '0') : -1;
}

// Reads n digits at pos; -1 when one is not a digit.
int number(QStringView t, qsizetype pos, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int dg = digit(t[pos + i]);
        if (dg < 0)
            return -1;
        v = v * 10 + dg;
    }
    return v;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Cut at Excel's limit without splitting a surrogate pair. Control characters
// are escaped by libxlsxwriter as _xHHHH_; a text that already reads like such an
// escape gets its underscore escaped (_x005F_), or Excel would show another
// character. U+FFFE and U+FFFF cannot be carried at all.
QByteArray cellBytes(const QString& text)
{
    QString t = text;
    t.remove(QChar(0xFFFE));
    t.remove(QChar(0xFFFF));
    qsizetype limit = kMaxCellChars;
    for (;;) {
        QString cut = t;
        if (cut.size() > limit) {
            qsizetype n = limit;
            if (cut[n - 1].isHighSurrogate())
                --n;
            cut.truncate(n);
        }
        if (cut.contains(QLatin1String("_x"))) {
            static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
            cut.replace(escape, QStringLiteral("_x005F_\\1"));
        }
        // libxlsxwriter counts the escapes too
        if (cut.size() <= kMaxCellChars || limit <= 0)
            return cut.toUtf8();
        limit -= cut.size() - kMaxCellChars;
    }
}

}  // namespace

bool parseDateText(QStringView t, DateTimeParts* out)
{
    if (t.size() != 10 && t.size() != 19)
        return false;
    if (t[4] != u'-' || t[7] != u'-')
        return false;
    DateTimeParts d;
    d.year = number(t, 0, 4);
    d.month = number(t, 5, 2);
    d.day = number(t, 8, 2);
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month))
        return false;
    if (t.size() == 19) {
        if (t[10] != u' ' || t[13] != u':' || t[16] != u':')
            return false;
        d.hour = number(t, 11, 2);
        d.minute = number(t, 14, 2);
        d.second = number(t, 17, 2);
        if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59)
            return false;
    }
    *out = d;
    return true;
}

QString dateDisplayText(const DateTimeParts& d)
{
    char buf[32];
    if (d.hasTime())
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                      d.minute, d.second);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return QString::fromLatin1(buf);
}

QString fileErrorReason(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入该文件夹的权限");
    case EROFS:
        return QStringLiteral("磁盘或文件夹是只读的");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("保存位置不是文件夹");
    case EISDIR:
        return QStringLiteral("已有同名的文件夹");
    case EFBIG:
        return QStringLiteral("文件超过了系统允许的大小");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case 0:
        return QStringLiteral("写入文件时出错");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

struct SheetWriter::Impl {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* text = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    QByteArray scratchName;
    QByteArray tmpDir;
    int lastRow = 0;
};

SheetWriter::SheetWriter(const QString& path) : d_(std::make_unique<Impl>()), path_(path) {}

SheetWriter::~SheetWriter()
{
    if (d_->book) {
        // Closing is the only way to free the workbook; its file is dropped below.
        workbook_close(d_->book);
        d_->book = nullptr;
    }
    if (!finished_ && !scratch_.isEmpty())
        QFile::remove(scratch_);
}

void SheetWriter::fail(const QString& reason)
{
    if (reason_.isEmpty())
        reason_ = reason;
}

bool SheetWriter::open()
{
    const QFileInfo target(path_);
    const QString dir = target.absolutePath();
    // The scratch name is made here, with O_EXCL, so an unwritable folder is
    // known before any row is written.
    for (int attempt = 0; attempt < 8 && scratch_.isEmpty(); ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(dir, target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray local = QFile::encodeName(name);
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            scratch_ = name;
        } else if (errno != EEXIST) {
            fail(fileErrorReason(errno));
            return false;
        }
    }
    if (scratch_.isEmpty()) {
        fail(fileErrorReason(EEXIST));
        return false;
    }
    d_->scratchName = QFile::encodeName(scratch_);
    // libxlsxwriter keeps its row data in a temporary file until the end: keep it
    // on the disk the user chose, not in a small /tmp.
    d_->tmpDir = QFile::encodeName(dir);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d_->tmpDir.data();
    // No zip64: not every program reads it; a sheet past 4 GB fails at close and says so.
    errno = 0;
    d_->book = workbook_new_opt(d_->scratchName.constData(), &options);
    if (d_->book)
        d_->sheet = workbook_add_worksheet(d_->book, "Sheet1");
    if (!d_->book || !d_->sheet) {
        fail(fileErrorReason(errno));
        return false;
    }
    d_->text = workbook_add_format(d_->book);
    format_set_num_format(d_->text, "@");
    d_->date = workbook_add_format(d_->book);
    format_set_num_format(d_->date, "yyyy-mm-dd");
    d_->dateTime = workbook_add_format(d_->book);
    format_set_num_format(d_->dateTime, "yyyy-mm-dd hh:mm:ss");
    return true;
}

bool SheetWriter::usable(int row, int col)
{
    if (!d_->sheet || row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
        return false;
    if (row < d_->lastRow)
        return false;  // rows already on disk
    d_->lastRow = row;
    return true;
}

void SheetWriter::setTextColumn(int col)
{
    if (d_->sheet && col >= 1 && col <= kMaxColumns)
        worksheet_set_column(d_->sheet, lxw_col_t(col - 1), lxw_col_t(col - 1), LXW_DEF_COL_WIDTH, d_->text);
}

void SheetWriter::writeText(int row, int col, const QString& text, bool textFormat)
{
    if (text.isEmpty() || !usable(row, col))
        return;
    const QByteArray bytes = cellBytes(text);
    if (bytes.isEmpty())
        return;
    const lxw_error e = worksheet_write_string(d_->sheet, lxw_row_t(row - 1), lxw_col_t(col - 1),
                                               bytes.constData(), textFormat ? d_->text : nullptr);
    if (e != LXW_NO_ERROR)
        fail(QString::fromLatin1(lxw_strerror(e)));
}

void SheetWriter::writeNumber(int row, int col, double value)
{
    if (!usable(row, col))
        return;
    if (!std::isfinite(value)) {  // Excel holds no infinity; keep what the list showed
        const char* t = std::isnan(value) ? "NAN" : value > 0 ? "INF" : "-INF";
        worksheet_write_string(d_->sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), t, nullptr);
        return;
    }
    worksheet_write_number(d_->sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value, nullptr);
}

void SheetWriter::writeBoolean(int row, int col, bool value)
{
    if (usable(row, col))
        worksheet_write_boolean(d_->sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), value ? 1 : 0, nullptr);
}

void SheetWriter::writeDate(int row, int col, const DateTimeParts& d)
{
    if (d.year < 1900 || d.year > 9999) {
        writeText(row, col, dateDisplayText(d));
        return;
    }
    if (!usable(row, col))
        return;
    lxw_datetime dt{d.year, d.month, d.day, d.hour, d.minute, double(d.second)};
    worksheet_write_datetime(d_->sheet, lxw_row_t(row - 1), lxw_col_t(col - 1), &dt,
                             d.hasTime() ? d_->dateTime : d_->date);
}

bool SheetWriter::finish()
{
    if (!d_->book) {
        fail(fileErrorReason(0));
        return false;
    }
    // The row data went to a temporary file whose write errors libxlsxwriter
    // does not check: a full disk there would give a cut worksheet.
    if (FILE* rows = d_->sheet ? d_->sheet->optimize_tmpfile : nullptr) {
        errno = 0;
        if (std::fflush(rows) != 0 || std::ferror(rows)) {
            fail(fileErrorReason(errno ? errno : ENOSPC));
        }
    }
    errno = 0;
    const lxw_error e = workbook_close(d_->book);
    const int err = errno;
    d_->book = nullptr;
    d_->sheet = nullptr;
    if (!reason_.isEmpty())
        return false;
    if (e != LXW_NO_ERROR) {
        fail(err ? fileErrorReason(err) : QString::fromLatin1(lxw_strerror(e)));
        return false;
    }
    // The archive must be whole before it replaces anything.
    int zerr = 0;
    zip_t* z = zip_open(d_->scratchName.constData(), ZIP_CHECKCONS | ZIP_RDONLY, &zerr);
    if (!z) {
        fail(QStringLiteral("写出的文件不完整（磁盘空间可能不足）"));
        return false;
    }
    zip_discard(z);
    if (std::rename(d_->scratchName.constData(), QFile::encodeName(path_).constData()) != 0) {
        fail(fileErrorReason(errno));
        return false;
    }
    finished_ = true;
    return true;
}

}  // namespace excel
