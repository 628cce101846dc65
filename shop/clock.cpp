/*
 * Keeps a replaceable date function in a function-local static; today() calls it when set,
 * otherwise the system date.
 */
#include "shop/clock.h"

namespace shop {

namespace {
std::function<QDate()>& clockFunction()
{
    static std::function<QDate()> f;
    return f;
}
}  // namespace

QDate today()
{
    const auto& f = clockFunction();
    return f ? f() : QDate::currentDate();
}

void setClock(std::function<QDate()> clock)
{
    clockFunction() = std::move(clock);
}

}  // namespace shop
