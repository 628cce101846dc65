#include "query/sqlpart.h"

namespace query {

SqlPart& SqlPart::operator+=(const SqlPart& other)
{
    sql += other.sql;
    params += other.params;
    return *this;
}

SqlPart operator+(SqlPart a, const SqlPart& b)
{
    a += b;
    return a;
}

}  // namespace query
