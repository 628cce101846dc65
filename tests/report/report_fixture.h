// Small templates and a shop-like database for the report tests.
#pragma once

#include "platform/jet/jet.h"
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace rt {

// Builds a Memo object with the given name and text. Text may hold bracketed fields such as
// [RMDBDataSet1."客户"], which are filled from a bound dataset. The default box starts at the origin
// and is 60 wide by 6 high, in the same units the designer tests treat as millimetres.
inline report::ReportObject memo(const QString& name, const QString& text, QRectF rect = QRectF(0, 0, 60, 6))
{
    report::ReportObject o;
    o.kind = report::ObjectKind::Memo;
    o.name = name;
    o.text = text;
    o.rect = rect;
    return o;
}

// Builds a band that owns its objects, which are moved in. An empty dataset leaves the band
// unbound, as the title and footer bands are. Data bands name the alias that Report::bind later
// ties to a jet::Dataset.
inline report::Band band(report::BandType type, const QString& name, double height,
                         std::vector<report::ReportObject> objects = {}, const QString& dataset = {})
{
    report::Band b;
    b.type = type;
    b.name = name;
    b.height = height;
    b.dataset = dataset;
    b.objects = std::move(objects);
    return b;
}

// A temporary folder with a database holding sales rows (ypck-like) and parties.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no temporary folder, the fatal assert ends SetUp, so no database is created outside
        // the folder.
        ASSERT_TRUE(dir.isValid());
        db.setDatabaseName(dir.filePath(QStringLiteral("shop.db")));
        db.open(true);
        db.execute(QStringLiteral("PRAGMA synchronous=OFF"));  // rows by the hundred, one statement each
        // ypck holds the sales rows that the reports print. KhGHS holds parties. Both tables start
        // empty in every test.
        db.execute(QStringLiteral("create table ypck (ID INTEGER PRIMARY KEY AUTOINCREMENT, 客户 TEXT, 商品名称 TEXT, "
                                  "出货单价 REAL, 出货数量 REAL, 合计 REAL)"));
        db.execute(QStringLiteral("create table KhGHS (ID INTEGER PRIMARY KEY AUTOINCREMENT, Peocode TEXT, PeoTel TEXT, "
                                  "PeoAddr TEXT, Peotype TEXT)"));
    }
    void sale(const QString& party, const QString& product, double price, double qty)
    {
        // 合计 is stored as price times quantity rather than computed by the report. For example,
        // price 3 and quantity 2 store 6, so report sums read this column.
        db.execute(QStringLiteral("insert into ypck (客户, 商品名称, 出货单价, 出货数量, 合计) values (?,?,?,?,?)"),
                   {party, product, price, qty, price * qty});
    }
    void party(const QString& code, const QString& tel, const QString& addr)
    {
        // Every party row is stored with Peotype '1'.
        db.execute(QStringLiteral("insert into KhGHS (Peocode, PeoTel, PeoAddr, Peotype) values (?,?,?,'1')"),
                   {code, tel, addr});
    }
    // Binds the dataset to this fixture's connection and runs the query. Tests that insert more
    // rows call this again, so the dataset sees them.
    void open(jet::Dataset& ds, const QString& sql)
    {
        ds.setConnection(&db);
        ds.setSql(sql);
        ds.open();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // dir is declared before db, so db is destroyed first and the database file is closed before
    // the folder is removed.
    QTemporaryDir dir;
    jet::Connection db;
};

}  // namespace rt
