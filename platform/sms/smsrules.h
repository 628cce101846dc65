// Rules of group sending that need no window: the number list and its repeat
// list, batching, the GBK length of a message, the result of a multi-batch send
// and the texts of the gateway's codes.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace sms {

inline constexpr int kBatchSize = 200;
// Text plus signature, in GBK bytes.
inline constexpr int kMaxSmsBytes = 998;

// The entries of a typed number list: separated by ",", the full-width "，", a
// blank or a line break. Empty entries are kept (they count towards a batch and
// are sent). An empty list has no entries.
QStringList numberEntries(const QString& numberList);

// The list cut into calls of at most batchSize entries, each joined by ",":
// 450 entries give 200, 200 and 50.
QStringList numberBatches(const QString& numberList, int batchSize = kBatchSize);

// Bytes of text in GBK (code page 936): 1 for ASCII, 2 for a Chinese character;
// a character GBK lacks counts as the one byte of its replacement "?".
int gbkByteLength(const QString& text);
// The same count without Qt's converters (glibc's iconv).
int gbkByteLengthIconv(const QString& text);
// Text plus signature, both untrimmed, within kMaxSmsBytes.
bool smsWithinLength(const QString& content, const QString& signature);

// A party's mobile counts when, trimmed, it has exactly 11 characters.
bool qualifiesAsMobile(const QString& mobile);
// Whether one entry of list, trimmed, equals number (whole entries only: a
// longer typed number that contains it does not count).
bool listHasNumber(const QString& list, const QString& number);

// The number list the user sees and the hidden repeat list: a number that a
// second selected party brings again is counted in repeats instead of being
// listed twice.
struct NumberLists {
    QString numbers;
    QString repeats;
};

// A party was selected: its qualifying number joins the list, or the repeat
// list when already listed.
void selectNumber(NumberLists& lists, const QString& mobile);
// A party was unselected: one repeat of its number goes first; else the number
// leaves the list. A number found in neither (deleted by hand) changes nothing.
void unselectNumber(NumberLists& lists, const QString& mobile);

struct RecipientRow {
    QString mobile;
    bool selected = false;
};
// Select-all: the list of every not yet selected row's qualifying number in
// row order; numbers seen before go to the repeat list (appended to repeats).
NumberLists collectNumbers(const QList<RecipientRow>& rows, const QString& repeats = {});

// One result for a send made of several calls: the first failing call's code,
// 1 only when every call succeeded (and there was at least one).
int overallSendResult(const QList<int>& batchResults);

// The message shown for a gateway code.
QString smsResultText(int code);

}  // namespace sms
