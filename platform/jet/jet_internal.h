// Internal helpers shared by the .cpp files of platform/jet.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

struct UCollator;

namespace jet::detail {

// "yyyy-M-d" with an optional " hh:mm[:ss[.zzz]]" (or 'T'); validates the date.
bool parseIso(const char* p, size_t n, int& y, int& mo, int& d, int& h, int& mi, int& s);
// A whole decimal number (blanks around allowed); false on anything else.
bool numberFromUtf8(const char* p, size_t n, double& out);

// The pinyin collator, ordered as the shop's code page was: blanks, punctuation and
// digits, then Latin letters, other scripts, and Chinese last. One per thread.
class ZhCollator {
public:
    ZhCollator();
    ~ZhCollator();
    ZhCollator(const ZhCollator&) = delete;
    ZhCollator& operator=(const ZhCollator&) = delete;

    int compare(const QString& a, const QString& b) const;  // -1, 0 or 1
    // Bytes whose plain byte order is compare()'s order.
    QByteArray sortKey(const QString& s) const;

private:
    UCollator* coll_ = nullptr;  // null when ICU has no data: code-point order
};

ZhCollator& zhCollator();

}  // namespace jet::detail
