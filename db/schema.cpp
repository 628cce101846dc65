/*
 * Holds the shop database's schema as data (table and index definitions, default rows and
 * per-table column steps) and applies it in two ways. CreateDatabaseSchema builds every table,
 * both indexes and the default activities in one transaction on a freshly opened file.
 * UpgradeDatabaseSchema runs on starts that opened an existing file: it creates the tables an
 * older file lacks, fills empty default tables, adds missing columns with statements that
 * back-fill old rows, creates the indexes, then clears stored SMS passwords. Both work through the
 * data module's single connection, opening it if closed and closing it when done. ShopSchemaTables
 * and ShopSchemaIndexes expose the definition names, which the start-up uses to tell a half-made
 * shop file from another program's.
 */
#include "db/schema.h"

#include "db/dataconn.h"

#include <QString>

#include <vector>

namespace {

// One table or index: the name that lookups, upgrades and the start-up's schema check match
// against, and the statement that makes it.
struct Definition {
    // Spelled exactly as in its statement, because the upgrade compares it to kUpgradeTables
    // case-sensitively.
    const char* name;
    const char* create;
};

// Creation order. Jet's counter, bit, varchar/memo, datetime and FLOAT/double are
// written as SQLite's autoincrement key, 0/1 integer, case-blind text, ISO text and REAL.
const Definition kTables[] = {
    {"dxzc",
     " Create table dxzc(ID INTEGER PRIMARY KEY AUTOINCREMENT,序列号 TEXT COLLATE NOCASE,"
     "密码 TEXT COLLATE NOCASE,签名 TEXT COLLATE NOCASE)"},
    {"cydx",
     " Create table cydx(ID INTEGER PRIMARY KEY AUTOINCREMENT,短信内容  TEXT COLLATE NOCASE)"},
    {"DRBG",
     " Create table DRBG(ID INTEGER PRIMARY KEY AUTOINCREMENT,导入日期 TEXT,"
     "导入报告 TEXT COLLATE NOCASE,未知详情 TEXT COLLATE NOCASE,失败详情 TEXT COLLATE NOCASE)"},
    {"hkjl",
     " Create table hkjl(ID INTEGER PRIMARY KEY AUTOINCREMENT,HKDH TEXT COLLATE NOCASE ,"
     "PeoHYcode TEXT COLLATE NOCASE ,djh TEXT COLLATE NOCASE ,HKRQ  TEXT ,HKJE  REAL ,"
     "HDLX TEXT COLLATE NOCASE ,JSR TEXT COLLATE NOCASE ,bz TEXT COLLATE NOCASE)"},
    {"KhGHS",
     " Create table KhGHS (PeoId INTEGER PRIMARY KEY AUTOINCREMENT,Peocode TEXT COLLATE NOCASE,"
     "PeoTel TEXT COLLATE NOCASE,PeoEmail TEXT COLLATE NOCASE,PeoQQ TEXT COLLATE NOCASE,"
     "PeoContPeoname TEXT COLLATE NOCASE,PeoCompanyname TEXT COLLATE NOCASE,"
     "PeoAddr TEXT COLLATE NOCASE,Peomobil TEXT COLLATE NOCASE,Peofax TEXT COLLATE NOCASE,"
     "Peowww TEXT COLLATE NOCASE,Peopostcode TEXT COLLATE NOCASE,Peosex TEXT COLLATE NOCASE,"
     "Peojob TEXT COLLATE NOCASE,Peoywy TEXT COLLATE NOCASE,PeoMemo TEXT COLLATE NOCASE,"
     "PeoDXTX INTEGER NOT NULL DEFAULT 0,Peotype TEXT COLLATE NOCASE)"},
    {"userinfo",
     " Create table userinfo (userId TEXT COLLATE NOCASE PRIMARY KEY,userPass TEXT COLLATE NOCASE,"
     "userName TEXT COLLATE NOCASE,rkright INTEGER NOT NULL DEFAULT 0,"
     "ckright INTEGER NOT NULL DEFAULT 0,kcright INTEGER NOT NULL DEFAULT 0,"
     "splrright INTEGER NOT NULL DEFAULT 0,yhright INTEGER NOT NULL DEFAULT 0,"
     "khglright INTEGER NOT NULL DEFAULT 0,statright INTEGER NOT NULL DEFAULT 0,"
     "SZright INTEGER NOT NULL DEFAULT 0,Noeditright INTEGER NOT NULL DEFAULT 0,"
     "NoHKright INTEGER NOT NULL DEFAULT 0,ggyhright INTEGER NOT NULL DEFAULT 0,"
     "Nockqtyhright INTEGER NOT NULL DEFAULT 0,Sjbfright INTEGER NOT NULL DEFAULT 0,"
     "Sjhyright INTEGER NOT NULL DEFAULT 0,Zxsjright INTEGER NOT NULL DEFAULT 0)"},
    {"ypck",
     " Create table ypck(ID INTEGER PRIMARY KEY AUTOINCREMENT,商品大类 TEXT COLLATE NOCASE,"
     "商品名称 TEXT COLLATE NOCASE,商品规格 TEXT COLLATE NOCASE,商品编码 TEXT COLLATE NOCASE,"
     "出库单价 REAL ,出库数量 REAL ,合计 REAL ,已付金额 REAL ,欠款金额 REAL ,"
     "客户  TEXT COLLATE NOCASE ,出库人  TEXT COLLATE NOCASE ,出库日期 TEXT,"
     "是否还款 INTEGER NOT NULL DEFAULT 0,备注 TEXT COLLATE NOCASE)"},
    {"hdmc",
     " Create table hdmc(ID INTEGER PRIMARY KEY AUTOINCREMENT,活动类型 TEXT COLLATE NOCASE,"
     "活动名称 TEXT COLLATE NOCASE,备注 TEXT COLLATE NOCASE)"},
    {"zjsz",
     " Create table zjsz(ID INTEGER PRIMARY KEY AUTOINCREMENT,日期 TEXT,"
     "活动名称 TEXT COLLATE NOCASE,往来单位 TEXT COLLATE NOCASE,金额 REAL ,"
     "经手人 TEXT COLLATE NOCASE,备注 TEXT COLLATE NOCASE)"},
    {"ypRk",
     " Create table ypRk(ID INTEGER PRIMARY KEY AUTOINCREMENT,商品大类 TEXT COLLATE NOCASE,"
     "商品名称 TEXT COLLATE NOCASE,商品规格 TEXT COLLATE NOCASE,商品编码 TEXT COLLATE NOCASE,"
     "入库单价 REAL ,入库数量 REAL ,合计 REAL ,已付金额 REAL ,欠款金额 REAL ,"
     "供货商  TEXT COLLATE NOCASE ,剩余数量 INTEGER ,入库人  TEXT COLLATE NOCASE ,"
     "入库日期 TEXT,是否还款 INTEGER NOT NULL DEFAULT 0,备注 TEXT COLLATE NOCASE)"},
};

// The stock and profit statements group both movement tables by the product key
// and sum quantity and total, filtered by date: these indexes hold all of that,
// so the sums need neither a sort nor a read of the rows. Results are unchanged.
const Definition kIndexes[] = {
    {"ypck_product",
     "CREATE INDEX IF NOT EXISTS ypck_product ON ypck(商品大类,商品名称,商品规格,商品编码,出库日期,出库数量,合计)"},
    {"ypRk_product",
     "CREATE INDEX IF NOT EXISTS ypRk_product ON ypRk(商品大类,商品名称,商品规格,商品编码,入库日期,入库数量,合计)"},
};

// Thirteen rows, inserted only while hdmc is empty, both at creation and at every upgrade.
const char* const kDefaultActivities[] = {
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('经营收入', '经营鼓励资金')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES ('经营支出', '员工工资')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('经营支出', '房租')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('经营支出', '水电费')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('经营支出', '税费')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('经营支出', '杂费')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('日常支出', '车辆交通')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('日常支出', '维修保养')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('日常支出', '日常用品')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('日常支出', '医疗保健')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('日常收入', '奖金分红收入')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('银行存入', '银行存款')",
    "INSERT INTO hdmc (活动类型,活动名称)  VALUES('银行支出', '银行取款')",
};

// Inserted only by the upgrade, and only while cydx is empty, so a newly created file gets these
// at its next start.
const char* const kDefaultTexts[] = {
    "INSERT INTO cydx (短信内容)  VALUES('恭祝新老用户新春愉快，财源广进，万事如意!')",
    "INSERT INTO cydx (短信内容)  VALUES('欢度春节，全场商品享受8折优惠，部分商品买一送一，来店消费均有赠品相送！')",
};

// The tables an older file may lack, in the order they are added.
const char* const kUpgradeTables[] = {"dxzc", "cydx", "DRBG", "hkjl", "hdmc", "zjsz", "KhGHS"};

// Statements run when a column is missing from an older table.
struct ColumnStep {
    // Looked up without case among the table's existing fields; when it is absent, all of the
    // step's statements run in order.
    const char* column;
    std::vector<const char*> statements;
};

// SQLite's ADD COLUMN accepts NOT NULL only with a non-null default, so PeoDXTX carries DEFAULT 0
// and existing rows read 0.
const std::vector<ColumnStep> kPartyColumns = {
    {"PeoDXTX", {" alter table KhGHS add PeoDXTX INTEGER NOT NULL DEFAULT 0 "}},
    {"Peomobil", {" alter table KhGHS add Peomobil TEXT COLLATE NOCASE "}},
    {"Peofax", {" alter table KhGHS add Peofax TEXT COLLATE NOCASE "}},
    {"Peowww", {" alter table KhGHS add Peowww TEXT COLLATE NOCASE "}},
    {"Peopostcode", {" alter table KhGHS add Peopostcode TEXT COLLATE NOCASE "}},
    {"Peosex", {" alter table KhGHS add Peosex TEXT COLLATE NOCASE "}},
    {"Peojob", {" alter table KhGHS add Peojob TEXT COLLATE NOCASE "}},
    {"Peoywy", {" alter table KhGHS add Peoywy TEXT COLLATE NOCASE "}},
};

// Every right added to an older file reads 0 for existing users.
const std::vector<ColumnStep> kUserColumns = {
    {"statright", {" alter table userinfo add statright INTEGER NOT NULL DEFAULT 0 "}},
    {"ggyhright", {" alter table userinfo add ggyhright INTEGER NOT NULL DEFAULT 0 "}},
    {"Nockqtyhright", {" alter table userinfo add Nockqtyhright INTEGER NOT NULL DEFAULT 0 "}},
    {"Noeditright", {" alter table userinfo add Noeditright INTEGER NOT NULL DEFAULT 0 "}},
    {"NoHKright", {" alter table userinfo add NoHKright INTEGER NOT NULL DEFAULT 0 "}},
    {"Sjbfright", {" alter table userinfo add Sjbfright INTEGER NOT NULL DEFAULT 0 "}},
    {"Sjhyright", {" alter table userinfo add Sjhyright INTEGER NOT NULL DEFAULT 0 "}},
    {"Zxsjright", {" alter table userinfo add Zxsjright INTEGER NOT NULL DEFAULT 0 "}},
    {"khglright", {" alter table userinfo add khglright INTEGER NOT NULL DEFAULT 0 "}},
    {"SZright", {" alter table userinfo add SZright INTEGER NOT NULL DEFAULT 0 "}},
    {"splrright", {" alter table userinfo add splrright INTEGER NOT NULL DEFAULT 0 "}},
};

// Old rows owe nothing and are fully paid. The type change of 入库数量 has no
// counterpart: SQLite columns take any number.
const std::vector<ColumnStep> kStockInColumns = {
    {"是否还款", {" alter table yprk add 是否还款 INTEGER NOT NULL DEFAULT 0 "}},
    {"欠款金额", {" alter table yprk add  欠款金额  REAL ", " update   yprk set 欠款金额=0 "}},
    {"已付金额", {" alter table yprk add  已付金额  REAL  ", " update   yprk set 已付金额=合计 "}},
    {"供货商", {" alter table yprk add 供货商 TEXT COLLATE NOCASE "}},
};

// Old rows keep no 欠款金额; 已付金额 and 合计 are derived as the older version
// did, with Jet's rounding (the registered round). No type change for 出库数量.
const std::vector<ColumnStep> kStockOutColumns = {
    {"是否还款", {" alter table ypck add 是否还款 INTEGER NOT NULL DEFAULT 0 "}},
    {"欠款金额", {" alter table ypck add 欠款金额 REAL "}},
    {"已付金额",
     {" alter table ypck add 已付金额 REAL ", " update   ypck set 已付金额=合计 ",
      " update ypck set 已付金额=round(出库单价*出库数量-欠款金额,3)  where "
      "(已付金额+欠款金额)>(出库单价*出库数量) and  出库数量>=0 and 已付金额>=0",
      "update ypck set 合计=已付金额+iif (欠款金额  is null , 0 ,欠款金额)"}},
    {"客户", {" alter table ypck add 客户 TEXT COLLATE NOCASE "}},
};

// Unlike the data module's own helper, this one opens adoConn when it is closed. At creation it is
// already open on the scratch file, and at upgrade on dbOffice.db.
jet::Connection& conn()
{
    CreateDataModule();
    jet::Connection& c = Frmdataconn->adoConn;
    if (!c.connected())
        c.open();
    return c;
}

void exec(jet::Connection& c, const char* sql)
{
    c.execute(QString::fromUtf8(sql));
}

// True when the query returns no row. Only emptiness is checked, so any select works.
bool hasNoRow(jet::Connection& c, const char* sql)
{
    jet::Dataset q(&c);
    q.setSql(QString::fromUtf8(sql));
    q.open();
    return q.isEmpty();
}

void addDefaultActivities(jet::Connection& c)
{
    if (hasNoRow(c, "select * from hdmc"))
        for (const char* sql : kDefaultActivities)
            exec(c, sql);
}

void addDefaultTexts(jet::Connection& c)
{
    if (hasNoRow(c, "select * from cydx"))
        for (const char* sql : kDefaultTexts)
            exec(c, sql);
}

// The field list is read once, before the table's statements run.
void addMissingColumns(jet::Connection& c, const char* table, const std::vector<ColumnStep>& steps)
{
    // The step for 已付金额 in ypck, for example, runs only when that column was missing. Its last
    // update recomputes 合计 for every row: unit price 5, quantity 3, debt 2 and old total 16 gives
    // 已付金额 16; since 16+2 > 15, it becomes round(15-2,3) = 13, and 合计 becomes 13+2 = 15. A row
    // whose 欠款金额 is NULL fails the comparison, and 合计 becomes 已付金额+0.
    const QStringList fields = c.fieldNames(QString::fromUtf8(table));
    for (const ColumnStep& step : steps) {
        if (fields.contains(QString::fromUtf8(step.column), Qt::CaseInsensitive))
            continue;
        for (const char* sql : step.statements)
            exec(c, sql);
    }
}

// Names in array order; the array size is deduced, so adding a definition needs no other change.
template <size_t N>
QStringList namesOf(const Definition (&defs)[N])
{
    QStringList names;
    for (const Definition& d : defs)
        names << QString::fromUtf8(d.name);
    return names;
}

}  // namespace

// Compared without case by the start-up against a file's tables, to decide whether a file with no
// rows is a half-made shop file.
QStringList ShopSchemaTables()
{
    return namesOf(kTables);
}

QStringList ShopSchemaIndexes()
{
    return namesOf(kIndexes);
}

// Always returns true; any failure throws instead.
bool CreateDatabaseSchema()
{
    jet::Connection& c = conn();
    try {
        // A throw before commit leaves nothing committed. The catch closes the connection and
        // rethrows, and the creation then deletes the scratch file.
        jet::Transaction tx(c);
        for (const Definition& t : kTables)
            exec(c, t.create);
        for (const Definition& i : kIndexes)
            exec(c, i.create);
        addDefaultActivities(c);
        tx.commit();
    } catch (...) {
        c.close();
        throw;
    }
    // Closed so that the creation can mark and rename the scratch file with no open handle on it.
    c.close();
    return true;
}

// Returns false when dxzc is missing or holds no non-empty password. Rows whose 密码 is NULL never
// match <>''.
bool WipeStoredSmsPasswords(jet::Connection& c)
{
    if (!c.tableNames().contains(QStringLiteral("dxzc"), Qt::CaseInsensitive)
        || hasNoRow(c, "select ID from dxzc where 密码<>''"))
        return false;
    // The exclusive lock keeps the journal, with the old page, while the
    // program runs: it is cut to nothing at the commit.
    auto pragma = [&c](const char* name) {
        jet::Dataset q(&c);
        q.setSql(QStringLiteral("PRAGMA ") + QString::fromLatin1(name));
        q.open();
        return q.field(0).asInteger();
    };
    // Both settings are read first, so the connection gets its own values back whether the update
    // succeeds or fails.
    const qint64 secureDelete = pragma("secure_delete");
    const qint64 journalLimit = pragma("journal_size_limit");
    auto set = [&c](const char* name, qint64 value) {
        c.execute(QStringLiteral("PRAGMA %1=%2").arg(QString::fromLatin1(name)).arg(value));
    };
    set("secure_delete", 1);
    set("journal_size_limit", 0);
    // With secure_delete on, SQLite overwrites the freed content with zeros, so the cleared
    // passwords do not stay readable in the file's free space.
    try {
        jet::Transaction tx(c);
        exec(c, "update dxzc set 密码='' where 密码<>''");
        tx.commit();
    } catch (...) {
        // Restore errors are swallowed so the exception from the update is the one that
        // propagates.
        try {
            set("secure_delete", secureDelete);
            set("journal_size_limit", journalLimit);
        } catch (...) {
        }
        throw;
    }
    set("secure_delete", secureDelete);
    set("journal_size_limit", journalLimit);
    return true;
}

bool UpgradeDatabaseSchema()
{
    // Steps run in this order: missing tables, default rows, missing columns, indexes, commit,
    // then the password wipe outside the transaction.
    jet::Connection& c = conn();
    {
        jet::Transaction tx(c);
        for (const char* name : kUpgradeTables) {
            // TableExists finds adoConn open, so it leaves it open and also sees tables created
            // earlier in this transaction.
            if (TableExists(QString::fromUtf8(name))) continue;
            for (const Definition& t : kTables)
                if (qstrcmp(t.name, name) == 0)
                    exec(c, t.create);
        }
        addDefaultTexts(c);
        // Defaults go only into empty tables, so a shop that emptied hdmc or cydx gets them back
        // at the next start.
        addDefaultActivities(c);
        addDefaultTexts(c);
        addMissingColumns(c, "KhGHS", kPartyColumns);
        addMissingColumns(c, "userinfo", kUserColumns);
        // Stock-in rows gain 欠款金额 0 and 已付金额 equal to their 合计, so old receipts read as fully
        // paid.
        addMissingColumns(c, "yprk", kStockInColumns);
        addMissingColumns(c, "ypck", kStockOutColumns);
        // IF NOT EXISTS makes this a no-op on files that already have the indexes.
        for (const Definition& i : kIndexes)
            exec(c, i.create);
        tx.commit();
    }
    // Runs after the upgrade has committed, in its own transaction; its result is not used.
    WipeStoredSmsPasswords(c);
    // Leaves adoConn closed; the next use through conn() here opens it again.
    c.close();
    return true;
}
