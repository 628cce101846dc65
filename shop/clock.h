// Today's date as every page sees it: record ranges, entry dates, period boxes.
// Tests fix it.
#pragma once

#include <QDate>

#include <functional>

namespace shop {

QDate today();
// An empty function goes back to the system's date.
void setClock(std::function<QDate()> clock);

}  // namespace shop
