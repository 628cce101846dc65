// The floor every benchmark measures against: a statement stepped through
// SQLite directly, every cell of every row read once.
#pragma once

#include "bench/benchcommon.h"
#include "query/sqlpart.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace bench {

// Reads every column of the current row once: one sqlite3_column_value per
// cell, its type, its payload, and the last byte of a text or blob, the least
// a loader that keeps the values must do (the dataset's load reads each cell
// the same way). Cheaper than column_type followed by an accessor, which
// makes two or three calls per cell and would flatter the program's ratio.
inline void readRowOnce(sqlite3_stmt* st, int cols, uint64_t& check)
{
    for (int c = 0; c < cols; ++c) {
        sqlite3_value* v = sqlite3_column_value(st, c);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: check += uint64_t(sqlite3_value_int64(v)); break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            check ^= bits;
            break;
        }
        case SQLITE_TEXT: {
            const unsigned char* p = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            check += uint64_t(n) + (n > 0 ? p[n - 1] : 0);
            break;
        }
        case SQLITE_BLOB: {
            const unsigned char* p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
            const int n = sqlite3_value_bytes(v);
            check += uint64_t(n) + (n > 0 ? p[n - 1] : 0);
            break;
        }
        default: break;
        }
    }
}

// Steps a prepared statement to its end (or through its first `limit` rows,
// when limit >= 0) with every cell read once, then finalizes it. Returns the
// rows read.
inline long long stepEveryCell(sqlite3* db, sqlite3_stmt* st, long long limit = -1)
{
    const int cols = sqlite3_column_count(st);
    long long rows = 0;
    uint64_t check = 0;
    clearUpperVectorState();
    int rc = SQLITE_DONE;
    while (rows != limit && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        readRowOnce(st, cols, check);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
    if (check == 1)  // keeps the reads from being dropped
        std::fputs("", stdout);
    return rows;
}

inline sqlite3_stmt* prepareBare(sqlite3* db, const query::SqlPart& q)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // Bound as the program's statements bind them: numbers as numbers, dates
    // as their stored text, the rest as text.
    for (int i = 0; i < q.params.size(); ++i) {
        const QVariant& v = q.params[i];
        int rc;
        if (!v.isValid() || v.isNull())
            rc = sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool)
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else {
            const QByteArray t = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toUtf8()
                                                                : v.toString().toUtf8();
            rc = sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    return st;
}

// The bare counterpart of a list load: the statement with its bound values,
// every row stepped (or its first `limit` rows) and every cell read once.
// Returns the rows read.
inline long long bareLoop(sqlite3* db, const query::SqlPart& q, long long limit = -1)
{
    return stepEveryCell(db, prepareBare(db, q), limit);
}

}  // namespace bench
