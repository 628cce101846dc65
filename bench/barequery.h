// The bare counterpart of a list load: the kept statement with its bound values
// stepped through SQLite directly, every column read.
#pragma once

#include "bench/benchcommon.h"
#include "query/sqlpart.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace bench {

// Every row stepped and every column read, as a hand-written loader would.
inline long long bareLoop(sqlite3* db, const query::SqlPart& q)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < q.params.size(); ++i) {
        const QVariant& v = q.params[i];
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    const int cols = sqlite3_column_count(st);
    long long rows = 0;
    uint64_t check = 0;
    clearUpperVectorState();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: check += uint64_t(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(st, c);
                uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                check ^= bits;
                break;
            }
            case SQLITE_TEXT: check += uint64_t(sqlite3_column_bytes(st, c)) + *sqlite3_column_text(st, c); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    if (check == 1)  // keeps the reads from being dropped
        std::fputs("", stdout);
    return rows;
}


}  // namespace bench
