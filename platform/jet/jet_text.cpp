// Text helpers of the database layer: ISO dates, Jet's rounding, the float text of
// the class library, VB/Jet Str() and Format(), and the pinyin compare.
//
// Rounding: a double such as 1.005 is really 1.00499999999999989..., so "exactly
// half" cannot be decided on the binary value. jetRound (SQL's round) scales by
// 10^n in double; beyond 4 ulps of k+0.5 the nearest integer k is the answer,
// k / 10^n the double nearest the decimal. Near a half, and where the scaled
// value (2^47 or more) holds too few bits of fraction for that test, the shortest
// decimal digits that read back as the value decide, a half to the even
// neighbour. What is shown (shownFixed, roundShown, and Format) is rounded on
// the value's 15 significant digits, half away from zero, as a person rounds.
#include "platform/jet/jet.h"
#include "platform/jet/jet_internal.h"

#include <QLocale>

#include <unicode/ucol.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace jet {

// ---------------------------------------------------------------- dates

QString dateText(const QDate& d)
{
    if (!d.isValid()) return QString();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return QString::fromLatin1(buf);
}

QString dateTimeText(const QDateTime& dt)
{
    if (!dt.isValid()) return QString();
    const QDate d = dt.date();
    const QTime t = dt.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second());
    return QString::fromLatin1(buf);
}

namespace detail {

static int digits(const char*& p, const char* e, int minN, int maxN)
{
    int v = 0, n = 0;
    while (p < e && n < maxN && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        ++p;
        ++n;
    }
    return n >= minN ? v : -1;
}

// Parses "yyyy-M-d" optionally followed by " hh:mm[:ss[.zzz]]" (or 'T'); the
// month and day may have one or two digits. Returns false on anything else.
bool parseIso(const char* p, size_t n, int& y, int& mo, int& d, int& h, int& mi, int& s)
{
    const char* e = p + n;
    while (p < e && *p == ' ') ++p;
    while (e > p && e[-1] == ' ') --e;
    y = digits(p, e, 4, 4);
    if (y < 0 || p >= e || *p != '-') return false;
    ++p;
    mo = digits(p, e, 1, 2);
    if (mo < 0 || p >= e || *p != '-') return false;
    ++p;
    d = digits(p, e, 1, 2);
    if (d < 0) return false;
    h = mi = s = 0;
    if (p < e) {
        if (*p != ' ' && *p != 'T') return false;
        ++p;
        h = digits(p, e, 1, 2);
        if (h < 0 || p >= e || *p != ':') return false;
        ++p;
        mi = digits(p, e, 2, 2);
        if (mi < 0) return false;
        if (p < e && *p == ':') {
            ++p;
            s = digits(p, e, 2, 2);
            if (s < 0) return false;
            if (p < e && *p == '.') {
                ++p;
                if (digits(p, e, 1, 9) < 0) return false;
            }
        }
        if (p != e) return false;
        if (h > 23 || mi > 59 || s > 59) return false;
    }
    if (mo < 1 || mo > 12 || d < 1) return false;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int md = mdays[mo - 1];
    if (mo == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) md = 29;
    return d <= md;
}

}  // namespace detail

QDate parseDate(const QString& text)
{
    const QByteArray b = text.toLatin1();
    int y, mo, d, h, mi, s;
    if (!detail::parseIso(b.constData(), size_t(b.size()), y, mo, d, h, mi, s)) return QDate();
    return QDate(y, mo, d);
}

QDateTime parseDateTime(const QString& text)
{
    const QByteArray b = text.toLatin1();
    int y, mo, d, h, mi, s;
    if (!detail::parseIso(b.constData(), size_t(b.size()), y, mo, d, h, mi, s)) return QDateTime();
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// ---------------------------------------------------------------- numbers

namespace detail {

// The decimal digits of a finite, non-negative value: d[i] stands at the place
// 10^(exp - i); places outside hold zeros.
struct Digits {
    char d[24];
    int n = 0;
    int exp = 0;
};

// `significant` digits correctly rounded from the binary value, or with 0 the
// shortest digits that read back as the same double (up to 17).
static Digits digitsOf(double ax, int significant)
{
    char sci[48];
    const auto r = significant > 0
                       ? std::to_chars(sci, sci + sizeof sci, ax, std::chars_format::scientific, significant - 1)
                       : std::to_chars(sci, sci + sizeof sci, ax, std::chars_format::scientific);
    // sci is "d.ddde+XX": the digits, then the exponent of the first.
    Digits g;
    const char* p = sci;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') g.d[g.n++] = *p;
    if (p < r.ptr) {
        ++p;
        if (*p == '+') ++p;
        std::from_chars(p, r.ptr, g.exp);
    }
    return g;
}

// Whether the digits reach past the place 10^-decimals, where rounding looks.
static bool reachesPast(const Digits& g, int decimals)
{
    return g.exp + decimals + 1 < g.n;
}

// Rounds the digits at the place 10^-decimals on the first digit dropped, a
// half away from zero.
static void roundDigits(Digits& g, int decimals)
{
    const int keep = g.exp + decimals + 1;
    if (keep >= g.n)
        return;
    const bool up = keep >= 0 && g.d[keep] >= '5';
    g.n = std::max(keep, 0);
    if (!up)
        return;
    int i = g.n - 1;
    while (i >= 0 && g.d[i] == '9') g.d[i--] = '0';
    if (i >= 0) {
        ++g.d[i];
    } else {  // 9.99 -> 10.0: a new leading digit one place up
        std::memmove(g.d + 1, g.d, size_t(g.n));
        g.d[0] = '1';
        ++g.n;
        ++g.exp;
    }
}

// The first 17 digits as an integer, zeros after the last.
static long long seventeenDigits(const Digits& g)
{
    long long v = 0;
    for (int i = 0; i < 17; ++i)
        v = v * 10 + (i < g.n ? g.d[i] - '0' : 0);
    return v;
}

// The double nearest the digits; false when it lies beyond the largest double.
static bool valueOf(const Digits& g, double& out)
{
    if (g.n == 0) {
        out = 0;
        return true;
    }
    char sci[48];
    int k = 0;
    sci[k++] = g.d[0];
    sci[k++] = '.';
    for (int i = 1; i < g.n; ++i) sci[k++] = g.d[i];
    sci[k++] = 'e';
    k = int(std::to_chars(sci + k, sci + sizeof sci, g.exp).ptr - sci);
    return std::from_chars(sci, sci + k, out).ec == std::errc();
}

}  // namespace detail

double jetRound(double x, int decimals)
{
    if (!std::isfinite(x) || x == 0) return x;
    if (decimals > 15) return x;
    const double ax = std::fabs(x);
    const double p = std::pow(10.0, std::abs(decimals));
    const double scaled = decimals >= 0 ? ax * p : ax / p;
    const double fl = std::floor(scaled);
    const double diff = scaled - fl - 0.5;
    const double tol = 4.0 * (std::nextafter(scaled, HUGE_VAL) - scaled);
    const bool wide = scaled < 140737488355328.0;  // 2^47: bits enough for a fraction
    double r = x;
    if (wide && std::fabs(diff) > tol) {
        // Far from a half: the nearest integer.
        const double k = diff < 0 ? fl : fl + 1;
        r = decimals >= 0 ? k / p : k * p;
    } else {
        // Near a half, or too large for that test: on the shortest digits that
        // read back as x. With none past the place, x is rounded already (1e20,
        // or a value too large to hold that decimal).
        const detail::Digits g = detail::digitsOf(ax, 0);
        if (!detail::reachesPast(g, decimals)) return x;
        // The first digit past the place decides; a 5 with nothing after it is
        // a half, as typed. So is noise of arithmetic: a value within 4 ulps
        // of a half, its 15 significant digits that half, and past them at
        // most one unit of the 16th digit off it (2.6749999999999994,
        // 5.994999999999999). A value whose 15 digits end at the half's 5 is
        // never taken for one (7329526794.192745, 20000000000.123456).
        const int keep = g.exp + decimals + 1;
        const char first = keep >= 0 ? g.d[keep] : '0';
        bool up = first >= '5';
        bool isHalf = first == '5' && keep + 1 == g.n;
        if (!isHalf && wide && keep >= 0 && g.exp - 14 < -decimals - 1) {
            detail::Digits half = g;  // the kept digits and a 5
            half.n = keep + 1;
            half.d[keep] = '5';
            isHalf = std::llabs(detail::seventeenDigits(g) - detail::seventeenDigits(half)) <= 10;
        }
        if (isHalf) {
            const int last = keep > 0 ? g.d[keep - 1] - '0' : 0;
            up = last % 2 == 1;
        }
        detail::Digits kept = g;
        kept.n = std::max(keep, 0);
        if (up) {  // one more unit at the place: a 5 after the kept digits, rounded away
            if (keep < 0) kept.exp = -decimals - 1;
            kept.d[kept.n++] = '5';
            detail::roundDigits(kept, decimals);
        }
        detail::valueOf(kept, r);
    }
    r = x < 0 ? -r : r;
    return r + 0.0;  // no negative zero
}

namespace detail {

// |x| rounded as shownFixed says, as fixed text without a sign, into buf (at least
// kShownBuf bytes); returns the length. 15 significant digits come from to_chars
// (correctly rounded from the binary value); the decimal rounding is then done on
// those digits, so a value printed as ...4999999999999 beside a half rounds as the half.
constexpr int kShownMaxDecimals = 30;
constexpr int kShownBuf = 310 + 1 + kShownMaxDecimals + 8;

static int shownDigits(double ax, int decimals, char* buf)  // ax finite, not negative
{
    decimals = std::clamp(decimals, 0, kShownMaxDecimals);
    Digits g = digitsOf(ax, 15);
    roundDigits(g, decimals);
    auto at = [&](int place) { const int i = g.exp - place; return i >= 0 && i < g.n ? g.d[i] : '0'; };
    int n = 0;
    for (int place = std::max(g.exp, 0); place >= 0; --place) buf[n++] = at(place);
    if (decimals > 0) {
        buf[n++] = '.';
        for (int place = -1; place >= -decimals; --place) buf[n++] = at(place);
    }
    return n;
}

}  // namespace detail

QString shownFixed(double x, int decimals)
{
    if (!std::isfinite(x)) return floatText(x);
    char buf[detail::kShownBuf + 1];
    buf[0] = '-';
    const int n = detail::shownDigits(std::fabs(x), decimals, buf + 1);
    const bool zero = std::all_of(buf + 1, buf + 1 + n, [](char c) { return c == '0' || c == '.'; });
    const bool neg = std::signbit(x) && !zero;
    return QString::fromLatin1(neg ? buf : buf + 1, neg ? n + 1 : n);
}

double roundShown(double x, int decimals)
{
    if (!std::isfinite(x)) return x;
    detail::Digits g = detail::digitsOf(std::fabs(x), 15);
    detail::roundDigits(g, std::clamp(decimals, 0, detail::kShownMaxDecimals));
    double v;
    if (!detail::valueOf(g, v))
        return x;  // the shown digits lie beyond the largest double (DBL_MAX)
    return std::signbit(x) && v != 0 ? -v : v;
}

namespace detail {

// floatText's figure of a finite value, as C text ("%.15g"); returns the length.
// to_chars writes printf's text a few times faster, which an export of a
// million rows feels.
static int floatChars(double x, char* buf, size_t size)
{
    // From 15 to 21 integer digits: plain digits rather than an exponent.
    const double ax = std::fabs(x);
    const auto r = ax >= 1e15 && ax < 1e21 ? std::to_chars(buf, buf + size, x, std::chars_format::fixed, 0)
                                           : std::to_chars(buf, buf + size, x, std::chars_format::general, 15);
    return int(r.ptr - buf);
}

}  // namespace detail

QString floatText(double x)
{
    if (x == 0) return QStringLiteral("0");
    if (std::isnan(x)) return QStringLiteral("NAN");
    if (std::isinf(x)) return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    return QString::fromLatin1(buf, detail::floatChars(x, buf, sizeof buf));
}

double floatShown(double x)
{
    if (!std::isfinite(x)) return x;
    const double ax = std::fabs(x);
    if (ax < 1e15 && ax == std::trunc(ax)) return x + 0.0;  // shown whole, as it is
    char buf[64];
    const int n = detail::floatChars(x, buf, sizeof buf);
    double v;
    if (std::from_chars(buf, buf + n, v).ec != std::errc())
        return x;  // beyond the largest double (DBL_MAX)
    return v + 0.0;
}

void FloatSum::add(double x)
{
    const double t = sum_ + x;
    comp_ += std::fabs(sum_) >= std::fabs(x) ? (sum_ - t) + x : (x - t) + sum_;
    sum_ = t;
    if (!decimal_) return;
    // Beyond 2^53 millionths a double has no millionths left to tell apart.
    const double scaled = x * 1e6;
    const double whole = std::nearbyint(scaled);
    const bool near = std::fabs(scaled) < 0x1p53 && std::fabs(scaled - whole) <= std::fabs(scaled) * 0x1p-50;
    if (!near || __builtin_add_overflow(millionths_, qint64(whole), &millionths_)) decimal_ = false;
}

double FloatSum::value() const
{
    if (!decimal_) return sum_ + comp_;
    // The decimal as text, read back: the double nearest it, whatever its size.
    const quint64 a = millionths_ < 0 ? 0 - quint64(millionths_) : quint64(millionths_);
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%s%llu.%06llu", millionths_ < 0 ? "-" : "",
                                static_cast<unsigned long long>(a / 1000000),
                                static_cast<unsigned long long>(a % 1000000));
    double v = 0;
    std::from_chars(buf, buf + n, v);
    return v;
}

QString jetStr(double x)
{
    QString t = floatText(x);
    // VB's Str drops the leading zero of a pure fraction: Str(0.5) = " .5".
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    if (x >= 0 || t == QLatin1String("0")) t.prepend(QLatin1Char(' '));
    return t;
}

// ---------------------------------------------------------------- Format()

namespace {

struct Token {
    enum Kind { Literal, Zero, Hash, Point, Comma, Percent } kind;
    QString text;  // for Literal
};

// Splits a numeric format section into tokens.
std::vector<Token> tokenizeNumeric(const QString& f)
{
    std::vector<Token> out;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('"')) {
            int j = f.indexOf(QLatin1Char('"'), i + 1);
            if (j < 0) j = f.size();
            out.push_back({Token::Literal, f.mid(i + 1, j - i - 1)});
            i = j;
        } else if (c == QLatin1Char('\\') && i + 1 < f.size()) {
            out.push_back({Token::Literal, QString(f[++i])});
        } else if (c == QLatin1Char('0')) out.push_back({Token::Zero, {}});
        else if (c == QLatin1Char('#')) out.push_back({Token::Hash, {}});
        else if (c == QLatin1Char('.')) out.push_back({Token::Point, {}});
        else if (c == QLatin1Char(',')) out.push_back({Token::Comma, {}});
        else if (c == QLatin1Char('%')) out.push_back({Token::Percent, {}});
        else out.push_back({Token::Literal, QString(c)});
    }
    return out;
}

QStringList splitSections(const QString& f)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('\\') && i + 1 < f.size()) {
            cur += c;
            cur += f[++i];
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Formats the non-negative value v with one numeric section; `neg` puts a minus
// sign in front (when the rounded value is not zero).
QString formatSection(double v, const QString& section, bool neg)
{
    std::vector<Token> toks = tokenizeNumeric(section);
    int pointAt = -1;
    bool percent = false;
    for (int i = 0; i < int(toks.size()); ++i) {
        if (toks[i].kind == Token::Point) {
            if (pointAt < 0) pointAt = i;
            else toks[i] = {Token::Literal, QStringLiteral(".")};
        }
        if (toks[i].kind == Token::Percent) percent = true;
    }
    const int intEnd = pointAt < 0 ? int(toks.size()) : pointAt;
    // Integer placeholders, grouping (a comma between placeholders), decimals.
    int firstInt = -1, lastInt = -1, minInt = 0;
    bool group = false, literalInside = false;
    for (int i = 0; i < intEnd; ++i) {
        const auto k = toks[i].kind;
        if (k == Token::Zero || k == Token::Hash) {
            if (firstInt < 0) firstInt = i;
            lastInt = i;
            if (k == Token::Zero) ++minInt;
        }
    }
    for (int i = firstInt + 1; firstInt >= 0 && i < lastInt; ++i) {
        if (toks[i].kind == Token::Comma) group = true;
        if (toks[i].kind == Token::Literal) literalInside = true;
    }
    int decCount = 0, minDec = 0;
    if (pointAt >= 0) {
        int pos = 0;
        for (int i = pointAt + 1; i < int(toks.size()); ++i) {
            if (toks[i].kind == Token::Zero) minDec = ++pos;
            else if (toks[i].kind == Token::Hash) ++pos;
        }
        decCount = pos;
    }
    if (percent) v *= 100.0;

    // Digits of the value as it is shown everywhere (shownFixed).
    QString intDigits, decDigits;
    {
        char buf[detail::kShownBuf];
        const QString all = QString::fromLatin1(buf, detail::shownDigits(v, decCount, buf));
        const qsizetype dot = all.indexOf(QLatin1Char('.'));
        intDigits = dot < 0 ? all : all.left(dot);
        decDigits = dot < 0 ? QString() : all.mid(dot + 1);
    }
    bool isZero = true;
    for (QChar ch : intDigits + decDigits)
        if (ch != QLatin1Char('0')) isZero = false;
    // Leading zeros of the integer part only as far as '0' placeholders ask.
    while (!intDigits.isEmpty() && intDigits[0] == QLatin1Char('0')) intDigits.remove(0, 1);
    if (intDigits.size() < minInt) intDigits = QString(minInt - intDigits.size(), QLatin1Char('0')) + intDigits;
    // Optional decimals ('#') drop trailing zeros.
    while (decDigits.size() > minDec && decDigits.endsWith(QLatin1Char('0'))) decDigits.chop(1);

    QString grouped = intDigits;
    if (group) {
        for (int i = grouped.size() - 3; i > 0; i -= 3) grouped.insert(i, QLatin1Char(','));
    }

    // Integer placeholders from the right get one digit each; the leftmost takes the rest.
    std::vector<QString> fill(toks.size());
    if (firstInt >= 0) {
        if (!literalInside) {
            fill[firstInt] = grouped;
        } else {
            int d = intDigits.size();
            for (int i = lastInt; i >= firstInt; --i) {
                const auto kd = toks[i].kind;
                if (kd != Token::Zero && kd != Token::Hash) continue;
                if (i == firstInt) fill[i] = intDigits.left(d);
                else if (d > 0) fill[i] = intDigits.mid(--d, 1);
            }
        }
    }
    QString out;
    if (neg && !isZero) out += QLatin1Char('-');
    int decPos = 0;
    for (int i = 0; i < int(toks.size()); ++i) {
        const Token& t = toks[i];
        switch (t.kind) {
        case Token::Literal: out += t.text; break;
        case Token::Percent: out += QLatin1Char('%'); break;
        case Token::Comma: break;
        case Token::Point: out += QLatin1Char('.'); break;
        case Token::Zero:
        case Token::Hash:
            if (i < intEnd) {
                out += fill[i];
                if (firstInt < 0) break;
            } else {
                if (decPos < decDigits.size()) out += decDigits[decPos];
                ++decPos;
            }
            break;
        }
    }
    // A format with no integer placeholder but a value with an integer part.
    if (firstInt < 0 && !intDigits.isEmpty() && intDigits != QLatin1String("0")) {
        int at = (neg && !isZero) ? 1 : 0;
        out.insert(at, grouped);
    }
    return out;
}

QString formatNumber(double x, const QString& fmt)
{
    if (!std::isfinite(x)) return floatText(x);
    const QStringList sections = splitSections(fmt);
    if (x < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(-x, sections[1], false);
    if (x == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(0, sections[2], false);
    return formatSection(std::fabs(x), sections[0], x < 0);
}

bool isDateFormat(const QString& fmt)
{
    bool quoted = false, date = false;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (quoted) continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) return false;
        const QChar l = c.toLower();
        if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d') ||
            l == QLatin1Char('h') || l == QLatin1Char('n') || l == QLatin1Char('s'))
            date = true;
    }
    return date;
}

QString formatDate(const QDateTime& dt, const QString& fmt)
{
    QString out;
    const QDate d = dt.date();
    const QTime t = dt.time();
    bool afterHour = false;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('"')) {
            int j = fmt.indexOf(QLatin1Char('"'), i + 1);
            if (j < 0) j = fmt.size();
            out += fmt.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < fmt.size()) {
            out += fmt[i + 1];
            i += 2;
            continue;
        }
        const QChar l = c.toLower();
        int n = 1;
        while (i + n < fmt.size() && fmt[i + n].toLower() == l) ++n;
        if (l == QLatin1Char('y')) {
            if (n >= 3) out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            else out += two(d.year() % 100);
        } else if (l == QLatin1Char('m')) {
            if (afterHour && n <= 2) {
                out += n == 2 ? two(t.minute()) : QString::number(t.minute());
                afterHour = false;
            } else {
                out += n >= 2 ? two(d.month()) : QString::number(d.month());
            }
        } else if (l == QLatin1Char('d')) {
            out += n >= 2 ? two(d.day()) : QString::number(d.day());
        } else if (l == QLatin1Char('h')) {
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
            afterHour = true;
            i += n;
            continue;
        } else if (l == QLatin1Char('n')) {
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
        } else if (l == QLatin1Char('s')) {
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
        } else {
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}

QString namedFormat(const QString& fmt)
{
    const QString f = fmt.trimmed().toLower();
    if (f == QLatin1String("fixed")) return QStringLiteral("0.00");
    if (f == QLatin1String("standard")) return QStringLiteral("#,##0.00");
    if (f == QLatin1String("percent")) return QStringLiteral("0.00%");
    if (f == QLatin1String("short date")) return QStringLiteral("yyyy-mm-dd");
    if (f == QLatin1String("long time")) return QStringLiteral("hh:nn:ss");
    if (f == QLatin1String("short time")) return QStringLiteral("hh:nn");
    if (f == QLatin1String("general date")) return QStringLiteral("yyyy-mm-dd hh:nn:ss");
    return fmt;
}

bool numberFromText(const QString& s, double& out)
{
    const QByteArray b = s.toUtf8();
    return detail::numberFromUtf8(b.constData(), size_t(b.size()), out);
}

}  // namespace

bool detail::numberFromUtf8(const char* p, size_t n, double& out)
{
    const char* e = p + n;
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    while (e > p && (e[-1] == ' ' || e[-1] == '\t')) --e;
    if (p == e) return false;
    if (*p == '+') ++p;
    auto r = std::from_chars(p, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

QString jetFormat(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull()) return QString();
    const int type = value.typeId();
    const bool isNumber = type == QMetaType::Double || type == QMetaType::Float ||
                          type == QMetaType::Int || type == QMetaType::LongLong ||
                          type == QMetaType::UInt || type == QMetaType::ULongLong ||
                          type == QMetaType::Bool;
    QString fmt = namedFormat(format);
    if (fmt.isEmpty() || fmt.trimmed().compare(QLatin1String("general number"), Qt::CaseInsensitive) == 0) {
        if (isNumber) return floatText(value.toDouble());
        if (type == QMetaType::QDate) return dateText(value.toDate());
        if (type == QMetaType::QDateTime) return dateTimeText(value.toDateTime());
        return value.toString();
    }
    if (isDateFormat(fmt)) {
        QDateTime dt;
        if (type == QMetaType::QDate) dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (type == QMetaType::QDateTime) dt = value.toDateTime();
        else if (!isNumber) dt = parseDateTime(value.toString());
        if (!dt.isValid()) return isNumber ? floatText(value.toDouble()) : value.toString();
        return formatDate(dt, fmt);
    }
    double x;
    if (isNumber) x = value.toDouble();
    else if (!numberFromText(value.toString(), x)) return value.toString();
    return formatNumber(x, fmt);
}

// ---------------------------------------------------------------- collation

detail::ZhCollator::ZhCollator()
{
    UErrorCode err = U_ZERO_ERROR;
    coll_ = ucol_open("zh", &err);
    if (U_FAILURE(err)) {
        ucol_close(coll_);
        coll_ = nullptr;
        return;
    }
    // ICU's Chinese tailoring puts Han first; the code page had ASCII first.
    const int32_t order[] = {USCRIPT_LATIN, UCOL_REORDER_CODE_OTHERS, USCRIPT_HAN};
    ucol_setReorderCodes(coll_, order, 3, &err);
}

detail::ZhCollator::~ZhCollator()
{
    ucol_close(coll_);
}

int detail::ZhCollator::compare(const QString& a, const QString& b) const
{
    if (!coll_) return a < b ? -1 : (b < a ? 1 : 0);
    const UCollationResult r = ucol_strcoll(coll_, reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                                            reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

QByteArray detail::ZhCollator::sortKey(const QString& s) const
{
    if (!coll_) {
        // UTF-16 code units big-endian: byte order is code-unit order.
        QByteArray key;
        key.reserve(2 * s.size());
        for (QChar c : s) {
            key.append(char(c.unicode() >> 8));
            key.append(char(c.unicode() & 0xff));
        }
        return key;
    }
    const auto* text = reinterpret_cast<const UChar*>(s.utf16());
    QByteArray key(64 + 4 * s.size(), Qt::Uninitialized);
    int32_t n = ucol_getSortKey(coll_, text, int32_t(s.size()), reinterpret_cast<uint8_t*>(key.data()),
                                int32_t(key.size()));
    if (n > key.size()) {
        key.resize(n);
        n = ucol_getSortKey(coll_, text, int32_t(s.size()), reinterpret_cast<uint8_t*>(key.data()), n);
    }
    key.resize(n > 0 ? n - 1 : 0);  // without the closing zero byte
    return key;
}

detail::ZhCollator& detail::zhCollator()
{
    thread_local ZhCollator collator;
    return collator;
}

int compareZh(const QString& a, const QString& b)
{
    const int r = detail::zhCollator().compare(a, b);
    if (r != 0) return r;
    // Equal for the collator (e.g. ignorable characters): fall back to code points
    // so the order is total.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace jet
