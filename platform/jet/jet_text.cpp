// Text helpers of the database layer: ISO dates, Jet's rounding, the float text of
// the class library, VB/Jet Str() and Format(), and the pinyin compare.
//
// Rounding: a double such as 1.005 is really 1.00499999999999989..., so "exactly
// half" cannot be decided on the binary value. jetRound (SQL's round) scales by
// 10^n in double and calls the scaled value "exactly half" when it lies within 4
// ulps of k+0.5; a half goes to the even neighbour, anything else to the nearest.
// The result is k / 10^n, the double nearest the decimal. Values whose scaled
// magnitude is 2^47 or more have no fraction left to round and come back
// unchanged. What is shown (shownFixed, roundShown, and Format) is rounded on the
// value's 15 significant digits, half away from zero, as a person rounds.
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

// Rounds |x| * 10^decimals to an integer (as a double), deciding "exactly half"
// with a tolerance of 4 ulps and sending a half to the even neighbour. Returns
// false when the value is too large (or not finite) to have a fraction at that
// scale; `out` then holds x * 10^decimals.
static bool roundScaledHalfEven(double ax, int decimals, double& out)
{
    const double p = std::pow(10.0, decimals);
    const double scaled = decimals >= 0 ? ax * p : ax / std::pow(10.0, -decimals);
    if (!std::isfinite(scaled) || scaled >= 140737488355328.0 /* 2^47 */) {
        out = scaled;
        return false;
    }
    const double fl = std::floor(scaled);
    const double diff = scaled - fl - 0.5;
    const double tol = 4.0 * (std::nextafter(scaled, HUGE_VAL) - scaled);
    double k;
    if (std::fabs(diff) <= tol) {
        k = std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1;
    } else {
        k = diff < 0 ? fl : fl + 1;
    }
    out = k;
    return true;
}

}  // namespace detail

double jetRound(double x, int decimals)
{
    if (!std::isfinite(x) || x == 0) return x;
    if (decimals > 15) return x;
    const double ax = std::fabs(x);
    double k;
    if (!detail::roundScaledHalfEven(ax, decimals, k)) return x;
    double r = decimals >= 0 ? k / std::pow(10.0, decimals) : k * std::pow(10.0, -decimals);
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
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, ax, std::chars_format::scientific, 14);
    // sci is "d.dddddddddddddde+XX": 15 digits, then the exponent of the first.
    char dig[16];
    int nd = 0;
    const char* p = sci;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') dig[nd++] = *p;
    int exp = 0;
    if (p < r.ptr) {
        ++p;
        if (*p == '+') ++p;
        std::from_chars(p, r.ptr, exp);
    }
    // Digits at or above the last shown place; the next one decides the rounding.
    const int keep = exp + decimals + 1;
    if (keep < nd) {
        const bool up = keep >= 0 && dig[keep] >= '5';
        nd = std::max(keep, 0);
        if (up) {
            int i = nd - 1;
            while (i >= 0 && dig[i] == '9') dig[i--] = '0';
            if (i >= 0) {
                ++dig[i];
            } else {  // 9.99 -> 10.0: a new leading digit one place up
                std::memmove(dig + 1, dig, size_t(nd));
                dig[0] = '1';
                ++nd;
                ++exp;
            }
        }
    }
    // dig[i] stands at the place 10^(exp - i); anything outside is a zero.
    auto at = [&](int place) { const int i = exp - place; return i >= 0 && i < nd ? dig[i] : '0'; };
    int n = 0;
    for (int place = std::max(exp, 0); place >= 0; --place) buf[n++] = at(place);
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
    char buf[detail::kShownBuf];
    const int n = detail::shownDigits(std::fabs(x), decimals, buf);
    double v = 0;
    std::from_chars(buf, buf + n, v);
    return std::signbit(x) && v != 0 ? -v : v;
}

QString floatText(double x)
{
    if (x == 0) return QStringLiteral("0");
    if (std::isnan(x)) return QStringLiteral("NAN");
    if (std::isinf(x)) return x > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    if (!std::strchr(buf, 'e')) return QString::fromLatin1(buf);
    // Beyond 15 integer digits: plain digits rather than an exponent.
    const double ax = std::fabs(x);
    if (ax >= 1e15 && ax < 1e21) {
        std::snprintf(buf, sizeof buf, "%.0f", x);
        return QString::fromLatin1(buf);
    }
    return QString::fromLatin1(buf);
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
