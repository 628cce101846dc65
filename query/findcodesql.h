// The statements of the product lookup windows: the purchased products, a
// search over them and the product of a code. Typed texts are bound values;
// in the searches a % or _ still stands for any text or any character.
#pragma once

#include <QString>

#include "query/sqlpart.h"

namespace query::findcode {

// Every purchased product (class, name, spec, code), in list order.
SqlPart allProducts();
// The products with `text` (untrimmed) in any of the four columns.
SqlPart anyColumn(const QString& text);
// The products whose class, name, spec and code each contain the box's text.
SqlPart eachColumn(const QString& productClass, const QString& product, const QString& spec, const QString& code);
// Class, name and spec of every product that has `code` (untrimmed).
SqlPart productsOfCode(const QString& code);
// The purchased classes; the names of a class; the specs of a class and name;
// the codes of a class, name and spec.
SqlPart classes();
SqlPart namesOf(const QString& productClass);
SqlPart specsOf(const QString& productClass, const QString& product);
SqlPart codesOf(const QString& productClass, const QString& product, const QString& spec);

}  // namespace query::findcode
