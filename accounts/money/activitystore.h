// The activity names of hdmc without any window: the six fixed categories, the
// list and search statements, and the writes (add, modify, delete), each in one
// transaction. The list and editor windows hand it what their fields hold.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "query/sqlpart.h"

namespace jet {
class Connection;
}

namespace activities {

// The root of the category tree: every category.
extern const QString AllCategories;
// The category an add falls back to when the editor shows none.
extern const QString DefaultCategory;

// 经营支出, 经营收入, 日常支出, 日常收入, 银行支出, 银行存入, in this order.
QStringList categories();

// "select id,活动名称,活动类型,备注 from hdmc" of one category (AllCategories or
// empty: every one), in table order.
query::SqlPart listSql(const QString& category);
// The names holding `text` as plain text (not trimmed; empty: all), in every category.
query::SqlPart searchSql(const QString& text);

struct ActivityFields {
    QString category;  // 活动类型
    QString name;      // 活动名称, trimmed by the store
    QString memo;      // 备注
};

enum class Saved { Done, EmptyName, Duplicate, Missing };

// Whether hdmc has the pair (name, category), compared without case, leaving
// out the row `except` (0: none).
bool pairTaken(jet::Connection& conn, const QString& name, const QString& category, qint64 except = 0);

// Appends a name: refused when it is empty or the pair is there already.
// Throws on a database failure, and then nothing is written.
Saved addActivity(jet::Connection& conn, const ActivityFields& f, qint64* newId = nullptr);
// Writes the row `id`: refused for an empty name, for a pair another row has
// (looked at whenever the pair differs from the row's own), and when the row is
// gone. Throws on a database failure.
Saved modifyActivity(jet::Connection& conn, qint64 id, const ActivityFields& f);
// Deletes the rows `ids`, all or none; returns how many went.
int deleteActivities(jet::Connection& conn, const QList<qint64>& ids);

}  // namespace activities
