// Today's date as the purchase and sales pages see it: the record ranges and
// the entry dates. Tests fix it.
#pragma once

#include <QDate>

#include <functional>

namespace trade {

QDate today();
// An empty function goes back to the system's date.
void setClock(std::function<QDate()> clock);

}  // namespace trade
