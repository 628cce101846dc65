// A shop for the commission in June 2014: sellers with sales, a return, a
// product never bought, an idle seller, a handler with repayments only (one of
// them to a supplier) and a repayment outside the month.
#pragma once

#include <QString>
#include <QVariant>

#include "tests/common/shopdb_fixture.h"

class CommissionShop : public ShopDbTest {
protected:
    static void buy(const QString& code, double qty, double total, const QString& date)
    {
        db().execute(QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,"
                                    "欠款金额,供货商,入库人,入库日期) values ('类','品','规',?,?,?,?,?,0,'供','张三',?)"),
                     {code, qty == 0 ? 0 : total / qty, qty, total, total, date});
    }
    // `seller` may be a null QVariant for a row without a seller.
    static void sell(const QString& code, double qty, double total, double paid, const QString& date,
                     const QVariant& seller)
    {
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,"
                                    "欠款金额,客户,出库人,出库日期) values ('类','品','规',?,?,?,?,?,?,'甲',?,?)"),
                     {code, qty == 0 ? 0 : total / qty, qty, total, paid, total - paid, seller, date});
    }
    static void repay(const QVariant& handler, double amount, const QString& date, const QString& kind)
    {
        db().execute(QStringLiteral("insert into hkjl (HKDH,PeoHYcode,HKRQ,HKJE,HDLX,JSR) values ('HK1','甲',?,?,?,?)"),
                     {date, amount, kind, handler});
    }

    // 张三: A 2 for 20 (paid 15) and 1 for 12, cost 6 each; 100 repaid in June,
    // 999 in July. 李四: one A returned for 10. 王五: B, never bought, 1 for
    // 2.0005, nothing paid. 孙七: sold in May only. 赵六: repayments only, 50
    // from a customer and 30 to a supplier. 张三 is also a user, 张三丰.
    static void juneShop()
    {
        buy(QStringLiteral("A1"), 10, 60, QStringLiteral("2014-06-01"));
        sell(QStringLiteral("A1"), 2, 20, 15, QStringLiteral("2014-06-03"), QStringLiteral("张三"));
        sell(QStringLiteral("A1"), 1, 12, 12, QStringLiteral("2014-06-10"), QStringLiteral("张三"));
        sell(QStringLiteral("A1"), -1, -10, -10, QStringLiteral("2014-06-05"), QStringLiteral("李四"));
        sell(QStringLiteral("B1"), 1, 2.0005, 0, QStringLiteral("2014-06-08"), QStringLiteral("王五"));
        sell(QStringLiteral("A1"), 1, 9, 9, QStringLiteral("2014-05-20"), QStringLiteral("孙七"));
        repay(QStringLiteral("张三"), 100, QStringLiteral("2014-06-15"), QStringLiteral("客户还款"));
        repay(QStringLiteral("张三"), 999, QStringLiteral("2014-07-02"), QStringLiteral("客户还款"));
        repay(QStringLiteral("赵六"), 50, QStringLiteral("2014-06-20"), QStringLiteral("客户还款"));
        repay(QStringLiteral("赵六"), 30, QStringLiteral("2014-06-21"), QStringLiteral("还供货商款"));
        db().execute(QStringLiteral("insert into userinfo (userId,userPass,userName) values ('张三','x','张三丰')"));
    }
};
