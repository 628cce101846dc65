// Typed amounts and the four-decimal money rounding.
#include "platform/jet/jet.h"

#include <cmath>

namespace jet {

namespace {

// Advances *i past a run of ASCII digits and returns how many it skipped, zero when *i is at the
// end or not on a digit.
qsizetype digitsFrom(QStringView t, qsizetype* i)
{
    const qsizetype start = *i;
    while (*i < t.size() && t[*i] >= u'0' && t[*i] <= u'9')
        ++*i;
    return *i - start;
}

}  // namespace

std::optional<double> readAmount(QStringView text)
{
    const QStringView t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = digitsFrom(t, &i);
    if (i < n && t[i] == u'.') {
        ++i;
        digits += digitsFrom(t, &i);
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "+"
    // fail.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        if (digitsFrom(t, &i) == 0)
            return std::nullopt;
    }
    // Any trailing text, such as "12abc", rejects the whole input.
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // An exponent too large, such as 1e999, yields no amount.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double roundMoney(double x)
{
    return jetRound(x, 4) + 0.0;  // + 0.0: no negative zero
}

}  // namespace jet
