// The product indexes of the two movement tables: made with a new file, added to
// an older file by the upgrade, and used by the stock list without changing it.
#include "query/stocklist.h"

#include "tests/common/shopdb_fixture.h"

using namespace query;

namespace {

class StockIndexTest : public ShopDbTest {
protected:

    static QStringList indexes()
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select name from sqlite_master where type='index' and sql is not null order by name"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }

    // Every cell of the profit list, all products, all time, as text.
    static QStringList listed()
    {
        StockListFilters all;
        all.allProducts = true;
        const SqlPart sql = StockListSql(StockListView::Profit, PeriodFilterSet(), all);
        jet::Dataset q(&db());
        q.setSql(sql.sql, sql.params);
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            for (int c = 0; c < q.fieldCount(); ++c)
                out << (q.isNull(r, c) ? QStringLiteral("NULL") : q.text(r, c));
        return out;
    }
};

TEST_F(StockIndexTest, NewAndUpgradedFilesHaveTheProductIndexes)
{
    const QStringList expected = {"ypRk_product", "ypck_product"};
    EXPECT_EQ(indexes(), expected);
    db().execute(QStringLiteral("drop index ypck_product"));
    db().execute(QStringLiteral("drop index ypRk_product"));
    db().close();
    UpgradeDatabaseSchema();
    db().open();
    EXPECT_EQ(indexes(), expected);
    // A second upgrade finds them there.
    db().close();
    UpgradeDatabaseSchema();
    db().open();
    EXPECT_EQ(indexes(), expected);
}

TEST_F(StockIndexTest, TheListIsTheSameWithAndWithoutTheIndexes)
{
    const char* const rows[] = {
        "insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,入库日期) values ('B','n','s','1',5,50,'2014-01-02')",
        "insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,入库日期) values ('b','N','s','1',3,36,'2014-02-02')",
        "insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,入库日期) values ('a',null,'s','2',1,1,'2014-02-02')",
        "insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,合计,出库日期) values ('B','n','S','1',4,80,'2014-03-02')",
        "insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,合计,出库日期) values ('c','n','s','3',2,30,'2014-03-02')",
    };
    for (const char* sql : rows)
        db().execute(QString::fromUtf8(sql));
    const QStringList with = listed();
    // Keys compare without case, with or without the index: B n s 1, b N s 1 and
    // B n S 1 are one product; with the NULL name's and c's, three.
    EXPECT_EQ(with.size(), 3 * 22);
    db().execute(QStringLiteral("drop index ypck_product"));
    db().execute(QStringLiteral("drop index ypRk_product"));
    EXPECT_EQ(listed(), with);
}

}  // namespace
