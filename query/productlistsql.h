// The product lists the pages offer, from the registered purchases: class,
// name, spec and code, each narrowed by the ones before it, in pinyin order.
#pragma once

#include <QString>

namespace query {

// The classes in pinyin order (sorted), or as grouped (a test for any product).
QString productClassesSql(bool sorted = true);
// Bound: the class.
QString productNamesSql();
// Bound: the class and the name.
QString productSpecsSql();
// Bound: the class, the name and the spec.
QString productCodesSql();
// Bound: the class and the name; the codes of every spec.
QString productCodesOfNameSql();
// Bound: the code; the products that carry it.
QString productOfCodeSql();
// Bound: the code; its rows' code, class and name in the order they were stored.
QString productRowsOfCodeSql();

}  // namespace query
