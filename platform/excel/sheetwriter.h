// One worksheet written straight to an .xlsx file in constant memory: rows go
// out in order and nothing is kept per row, so a list of a million rows costs no
// more memory than one of ten.
#pragma once

#include <QString>

#include "platform/os/scratchfile.h"

#include <memory>

namespace excel {

// Excel's own limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxCellChars = 32767;

struct DateTimeParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    bool hasTime() const { return hour || minute || second; }
};

// Our stored date text: "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss", zero-padded and
// a real day. False for anything else.
bool parseDateText(QStringView text, DateTimeParts* out);

// The text a date shows: yyyy-MM-dd, plus " hh:mm:ss" when the time is not zero.
QString dateDisplayText(const DateTimeParts& d);

// Rows and columns count from 1, as Excel counts them. Cells must be written row
// by row. A text cell is always a string cell, never a formula; texts longer
// than Excel takes are cut. Nothing reaches the chosen path until finish()
// succeeds: the workbook is written beside it under a scratch name and renamed.
class SheetWriter {
public:
    explicit SheetWriter(const QString& path);
    ~SheetWriter();  // drops the scratch file unless finish() succeeded
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // Creates the scratch file in the target folder; false (with errorReason())
    // when the folder does not take it.
    bool open();

    // The whole column in Excel's text format "@".
    void setTextColumn(int col);

    // textFormat: the cell gets the text format "@" so Excel keeps the text as typed.
    void writeText(int row, int col, const QString& text, bool textFormat = false);
    void writeNumber(int row, int col, double value);
    void writeBoolean(int row, int col, bool value);
    // A date cell (yyyy-mm-dd, with hh:mm:ss when there is a time); a day Excel
    // cannot hold (before 1900) goes in as its text.
    void writeDate(int row, int col, const DateTimeParts& d);

    // Writes the workbook out, checks it and puts it at the path. False with
    // errorReason() on any failure; the path is then left as it was.
    bool finish();

    QString path() const { return path_; }
    QString errorReason() const { return reason_; }

private:
    bool usable(int row, int col);
    void fail(const QString& reason);

    struct Impl;
    std::unique_ptr<Impl> d_;
    QString path_;
    os::ScratchFile file_;
    QString reason_;
};

}  // namespace excel
