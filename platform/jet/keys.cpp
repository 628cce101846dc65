// The compare of the shop's key columns (TEXT COLLATE NOCASE), for lists and
// filters that match keys in memory against what a statement grouped or joined.
#include "platform/jet/jet.h"

#include <algorithm>

namespace jet {

namespace {

constexpr unsigned fold(unsigned c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

size_t utf8Size(QStringView s)
{
    size_t n = 0;
    for (qsizetype k = 0; k < s.size(); ++k) {
        const char16_t c = s[k].unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && k + 1 < s.size() && QChar::isLowSurrogate(s[k + 1].unicode())) {
            n += 4;
            ++k;
        } else
            n += 3;
    }
    return n;
}

}  // namespace

int compareKey(std::string_view a, std::string_view b)
{
    // As SQLite does: folded bytes up to the shorter length, stopping at a zero
    // byte in the left text; equal so far, the shorter first.
    const size_t n = std::min(a.size(), b.size());
    for (size_t k = 0; k < n; ++k) {
        const unsigned x = fold(static_cast<unsigned char>(a[k])), y = fold(static_cast<unsigned char>(b[k]));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) break;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool sameKey(QStringView a, QStringView b)
{
    // A unit past ASCII is the same in both forms or differs in both, so
    // equality needs no UTF-8; only a zero unit makes the byte lengths count.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype k = 0; k < n; ++k) {
        const unsigned x = fold(a[k].unicode()), y = fold(b[k].unicode());
        if (x != y) return false;
        if (x == 0) return utf8Size(a) == utf8Size(b);
    }
    return a.size() == b.size();
}

QString keyFold(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype k = 0; k < s.size(); ++k) {
        const char16_t c = s[k].unicode();
        if (c == 0) {
            // Past a zero unit only the length in bytes counts.
            out += QChar(0) + QString::number(utf8Size(s));
            return out;
        }
        out += QChar(char16_t(fold(c)));
    }
    return out;
}

}  // namespace jet
