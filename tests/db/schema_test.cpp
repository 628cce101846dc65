/*
 * Tests that a start makes the shop's ten tables with their SQLite types, case rules and defaults,
 * and seeds default rows across the first two starts. They also check that an older layout is
 * upgraded in place, that stored SMS passwords are wiped from the file and its journal, and that a
 * failing upgrade or creation leaves nothing half done. Each test builds or removes the file, then
 * drives StartDatabase, CloseDatabase or PrepareDatabaseFile. It reads results back through
 * rows(), where each row is one '|'-joined string and a null shows as NULL.
 */
#include "dbtest.h"

#include "db/schema.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace {

// The tables as the shop defines them: column and Jet type, in creation order.
const std::vector<std::pair<QString, QStringList>> kSchema = {
    {"dxzc", {"ID counter", "序列号 varchar", "密码 varchar", "签名 varchar"}},
    {"cydx", {"ID counter", "短信内容 varchar"}},
    {"DRBG", {"ID counter", "导入日期 datetime", "导入报告 varchar", "未知详情 memo", "失败详情 memo"}},
    {"hkjl",
     {"ID counter", "HKDH varchar", "PeoHYcode varchar", "djh varchar", "HKRQ datetime",
      "HKJE FLOAT", "HDLX varchar", "JSR varchar", "bz varchar"}},
    {"KhGHS",
     {"PeoId counter", "Peocode varchar", "PeoTel varchar", "PeoEmail varchar", "PeoQQ varchar",
      "PeoContPeoname varchar", "PeoCompanyname varchar", "PeoAddr varchar", "Peomobil varchar",
      "Peofax varchar", "Peowww varchar", "Peopostcode varchar", "Peosex varchar",
      "Peojob varchar", "Peoywy varchar", "PeoMemo varchar", "PeoDXTX bit", "Peotype varchar"}},
    {"userinfo",
     {"userId key", "userPass varchar", "userName varchar", "rkright bit", "ckright bit",
      "kcright bit", "splrright bit", "yhright bit", "khglright bit", "statright bit",
      "SZright bit", "Noeditright bit", "NoHKright bit", "ggyhright bit", "Nockqtyhright bit",
      "Sjbfright bit", "Sjhyright bit", "Zxsjright bit"}},
    {"ypck",
     {"ID counter", "商品大类 varchar", "商品名称 varchar", "商品规格 varchar", "商品编码 varchar",
      "出库单价 FLOAT", "出库数量 FLOAT", "合计 double", "已付金额 double", "欠款金额 double",
      "客户 varchar", "出库人 varchar", "出库日期 datetime", "是否还款 bit", "备注 varchar"}},
    {"hdmc", {"ID counter", "活动类型 varchar", "活动名称 varchar", "备注 varchar"}},
    {"zjsz",
     {"ID counter", "日期 datetime", "活动名称 varchar", "往来单位 varchar", "金额 FLOAT",
      "经手人 varchar", "备注 varchar"}},
    {"ypRk",
     {"ID counter", "商品大类 varchar", "商品名称 varchar", "商品规格 varchar", "商品编码 varchar",
      "入库单价 FLOAT", "入库数量 FLOAT", "合计 double", "已付金额 FLOAT", "欠款金额 FLOAT",
      "供货商 varchar", "剩余数量 integer", "入库人 varchar", "入库日期 datetime", "是否还款 bit",
      "备注 varchar"}},
};

// The hdmc rows a first start inserts, as 活动类型|活动名称 in ID order: 4+4+3+2 = 13 entries, the count
// checked again after later starts.
const QStringList kActivities = {
    "经营收入|经营鼓励资金", "经营支出|员工工资", "经营支出|房租",     "经营支出|水电费",
    "经营支出|税费",         "经营支出|杂费",     "日常支出|车辆交通", "日常支出|维修保养",
    "日常支出|日常用品",     "日常支出|医疗保健", "日常收入|奖金分红收入",
    "银行存入|银行存款",     "银行支出|银行取款"};

// The cydx texts, which the test below expects only from the second start on, in ID order.
const QStringList kTexts = {
    "恭祝新老用户新春愉快，财源广进，万事如意!",
    "欢度春节，全场商品享受8折优惠，部分商品买一送一，来店消费均有赠品相送！"};

// SQLite's column description for a Jet type: type|notnull|default|pk.
QString sqliteColumn(const QString& jetType)
{
    static const std::map<QString, QString> m = {
        {"counter", "INTEGER|0|NULL|1"}, {"key", "TEXT|0|NULL|1"},  {"varchar", "TEXT|0|NULL|0"},
        {"memo", "TEXT|0|NULL|0"},       {"datetime", "TEXT|0|NULL|0"}, {"FLOAT", "REAL|0|NULL|0"},
        {"double", "REAL|0|NULL|0"},     {"integer", "INTEGER|0|NULL|0"},
        {"bit", "INTEGER|1|0|0"}};
    // at() throws std::out_of_range for a type missing from the map, so a mistyped type in kSchema
    // fails the test instead of building a wrong expectation.
    return m.at(jetType);
}

// Types stored as TEXT that compare without case. datetime is also TEXT but is left out, because
// the test expects it to compare with case.
bool caseBlind(const QString& jetType)
{
    return jetType == "varchar" || jetType == "memo" || jetType == "key";
}

// Takes the name before the first space, lower-cased, and sorts the result, so "PeoId counter"
// becomes "peoid" and order and case drop out of the comparison.
QStringList names(const QStringList& cols)
{
    QStringList out;
    for (const QString& c : cols)
        out << c.section(' ', 0, 0).toLower();
    out.sort();
    return out;
}

class DbSchemaTest : public DbTest {
protected:
    // One "name|type|notnull|dflt|pk" string per column in cid order, the same form the
    // expectations build from sqliteColumn.
    QStringList columnsOf(const QString& table)
    {
        return rows(QStringLiteral("select name, type, \"notnull\", dflt_value, pk "
                                   "from pragma_table_info(?) order by cid"),
                    {table});
    }
    // Lower-cased, sorted names from fieldNames. After an upgrade, added columns follow the old
    // ones, so only the set can match kSchema.
    QStringList fieldSet(const QString& table)
    {
        QStringList out;
        for (const QString& f : db().fieldNames(table))
            out << f.toLower();
        out.sort();
        return out;
    }
    // The whole content of the file: schema text and every row of every table.
    QStringList dumpAll()
    {
        // sqlite_master includes every table, index and trigger with its sql text, so any schema
        // change made by a start shows up in the dump.
        QStringList out = rows(QStringLiteral("select type, name, sql from sqlite_master order by name"));
        for (const QString& t : db().tableNames())
            out << t << rows(QStringLiteral("select * from ") + t + QStringLiteral(" order by 1"));
        // sqlite_sequence holds each AUTOINCREMENT table's highest number, so a reset counter
        // would also change the dump.
        out << rows(QStringLiteral("select * from sqlite_sequence order by name"));
        return out;
    }
};

TEST_F(DbSchemaTest, NewFileHasTheTenTablesWithEveryColumn)
{
    StartDatabase();
    QStringList tableOrder;
    for (const auto& [table, cols] : kSchema) {
        SCOPED_TRACE(table.toStdString());
        tableOrder << table;
        QStringList expected;
        for (const QString& c : cols)
            expected << c.section(' ', 0, 0) + '|' + sqliteColumn(c.section(' ', 1));
        EXPECT_EQ(columnsOf(table), expected);

        // Text compares without case, dates do not; every column set to "A".
        QStringList textCols;
        // datetime columns are collected too, so the test can check that they, unlike the other
        // text columns, keep case.
        for (const QString& c : cols)
            if (c.endsWith(" varchar") || c.endsWith(" memo") || c.endsWith(" key")
                || c.endsWith(" datetime"))
                textCols << c;
        QStringList colNames, marks;
        QVariantList values;
        for (const QString& c : textCols) {
            colNames << c.section(' ', 0, 0);
            marks << "?";
            values << QStringLiteral("A");
        }
        // Emptying the table first makes the select below return exactly one row.
        db().execute("delete from " + table);
        db().execute("insert into " + table + " (" + colNames.join(',') + ") values ("
                         + marks.join(',') + ")",
                     values);
        for (const QString& c : textCols) {
            const QString expectEq = caseBlind(c.section(' ', 1)) ? "1" : "0";
            // The row holds "A" and the select compares it with 'a': the result is 1 for a NOCASE
            // column and 0 for a datetime column.
            EXPECT_EQ(rows("select " + c.section(' ', 0, 0) + " = 'a' from " + table),
                      QStringList{expectEq})
                << c.toStdString();
        }
    }
    // tableNames must list the tables in kSchema's order, which is their creation order.
    EXPECT_EQ(db().tableNames(), tableOrder);
}

TEST_F(DbSchemaTest, NewRowsGetANumberAndFalseFlagsAndNumbersAreNeverReused)
{
    StartDatabase();
    // Negative quantity and total are stored as given.
    db().execute(QStringLiteral("insert into ypck (商品名称,出库数量,合计) values (?,?,?)"),
                 {"笔", -2, -10});
    db().execute(QStringLiteral("insert into ypck (商品名称) values (?)"), {"纸"});
    // The bit column 是否还款 is 0 even where the insert omits it, while omitted numeric columns stay
    // NULL.
    EXPECT_EQ(rows(QStringLiteral("select ID, 商品名称, 出库数量, 合计, 是否还款 from ypck order by ID")),
              (QStringList{"1|笔|-2|-10|0", "2|纸|NULL|NULL|0"}));
    db().execute(QStringLiteral("delete from ypck where ID=2"));
    db().execute(QStringLiteral("insert into ypck (商品名称) values (?)"), {"墨"});
    // The new row gets ID 3, not 2: AUTOINCREMENT never hands out a deleted highest number again.
    EXPECT_EQ(rows(QStringLiteral("select ID from ypck where 商品名称=?"), {"墨"}), QStringList{"3"});

    db().execute(QStringLiteral("insert into userinfo (userId) values (?)"), {"Bob"});
    // userId is a NOCASE key, so "bob" collides with "Bob" and the insert throws jet::Error.
    EXPECT_THROW(db().execute(QStringLiteral("insert into userinfo (userId) values (?)"), {"bob"}),
                 jet::Error);
}

TEST_F(DbSchemaTest, DefaultActivitiesAtFirstStartCommonTextsAtTheSecond)
{
    StartDatabase();
    EXPECT_EQ(rows(QStringLiteral("select 活动类型, 活动名称 from hdmc order by ID")), kActivities);
    // Grouping on 備注 yields a single NULL row, so no default activity carries a note.
    EXPECT_EQ(rows(QStringLiteral("select 备注 from hdmc group by 备注")), QStringList{"NULL"});
    for (const auto& [table, cols] : kSchema) {
        if (table != "hdmc") {
            // The first start fills only hdmc; cydx is still empty here.
            EXPECT_EQ(rows("select count(*) from " + table), QStringList{"0"}) << table.toStdString();
        }
    }
    CloseDatabase();

    StartDatabase();
    EXPECT_EQ(rows(QStringLiteral("select 短信内容 from cydx order by ID")), kTexts);
    // The second start adds the texts but does not insert the activities a second time.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from hdmc")), QStringList{"13"});
    CloseDatabase();
}

// The layout of an older version: some tables missing, others without the later columns.
const QStringList kOldLayout = {
    "create table cydx(ID INTEGER PRIMARY KEY AUTOINCREMENT,短信内容 TEXT COLLATE NOCASE)",
    "create table hdmc(ID INTEGER PRIMARY KEY AUTOINCREMENT,活动类型 TEXT COLLATE NOCASE,"
    "活动名称 TEXT COLLATE NOCASE,备注 TEXT COLLATE NOCASE)",
    "create table KhGHS (PeoId INTEGER PRIMARY KEY AUTOINCREMENT,Peocode TEXT COLLATE NOCASE,"
    "PeoTel TEXT,PeoEmail TEXT,PeoQQ TEXT,PeoContPeoname TEXT,PeoCompanyname TEXT,PeoAddr TEXT,"
    "PeoMemo TEXT,Peotype TEXT)",
    "create table userinfo (userId TEXT COLLATE NOCASE PRIMARY KEY,userPass TEXT,userName TEXT,"
    "rkright INTEGER NOT NULL DEFAULT 0,ckright INTEGER NOT NULL DEFAULT 0,"
    "kcright INTEGER NOT NULL DEFAULT 0,yhright INTEGER NOT NULL DEFAULT 0)",
    "create table ypRk(ID INTEGER PRIMARY KEY AUTOINCREMENT,商品大类 TEXT,商品名称 TEXT,"
    "商品规格 TEXT,商品编码 TEXT,入库单价 REAL,入库数量 REAL,合计 REAL,剩余数量 INTEGER,"
    "入库人 TEXT,入库日期 TEXT,备注 TEXT)",
    "create table ypck(ID INTEGER PRIMARY KEY AUTOINCREMENT,商品大类 TEXT,商品名称 TEXT,"
    "商品规格 TEXT,商品编码 TEXT,出库单价 REAL,出库数量 REAL,合计 REAL,欠款金额 REAL,"
    "出库人 TEXT,出库日期 TEXT,备注 TEXT)",
    "insert into KhGHS (Peocode,Peotype) values ('老客户','1')",
    "insert into userinfo (userId,userPass,userName,rkright,yhright) values ('li','p','李',-1,-1)",
    "insert into ypRk (商品名称,入库单价,入库数量,合计) values ('笔',2.5,5,12.5)",
    "insert into ypRk (商品名称,入库单价,入库数量,合计) values ('笔',2.5,-2,-5)",
    // Sales: nothing owed (NULL), partly owed, a half at the third decimal, a return.
    "insert into ypck (商品名称,出库单价,出库数量,合计,欠款金额) values ('笔',10,2,20,NULL)",
    "insert into ypck (商品名称,出库单价,出库数量,合计,欠款金额) values ('笔',10,2,20,5)",
    "insert into ypck (商品名称,出库单价,出库数量,合计,欠款金额) values ('笔',1.25,1,1.25,0.1875)",
    "insert into ypck (商品名称,出库单价,出库数量,合计,欠款金额) values ('笔',10,-1,-10,-3)",
};

TEST_F(DbSchemaTest, UpgradeBringsAnOlderLayoutUpToDate)
{
    // Writes the old layout directly, so StartDatabase sees it as a file to upgrade.
    buildFile(dbPath(), kOldLayout);
    StartDatabase();

    for (const QString& t : QStringList{"dxzc", "DRBG", "hkjl", "zjsz"}) {
        EXPECT_TRUE(TableExists(t)) << t.toStdString();
        EXPECT_EQ(rows("select count(*) from " + t), QStringList{"0"});
    }
    // hkjl did not exist before, so it is made whole with all 9 columns.
    EXPECT_EQ(columnsOf("hkjl").size(), 9);
    for (const auto& [table, cols] : kSchema)
        EXPECT_EQ(fieldSet(table), names(cols)) << table.toStdString();

    EXPECT_EQ(rows(QStringLiteral("select 短信内容 from cydx order by ID")), kTexts);
    EXPECT_EQ(rows(QStringLiteral("select 活动类型, 活动名称 from hdmc order by ID")), kActivities);

    // On the existing row, the added bit column PeoDXTX reads 0 and the added text column reads
    // NULL.
    EXPECT_EQ(rows(QStringLiteral("select Peocode, PeoDXTX, Peomobil from KhGHS")),
              QStringList{"老客户|0|NULL"});
    EXPECT_EQ(rows(QStringLiteral("select userId, rkright, yhright, statright, ggyhright, "
                                  "Nockqtyhright, Noeditright, NoHKright, Sjbfright, Sjhyright, "
                                  "Zxsjright, khglright, SZright, splrright from userinfo")),
              QStringList{"li|-1|-1|0|0|0|0|0|0|0|0|0|0|0"});

    // Old purchases owe nothing and are fully paid.
    EXPECT_EQ(rows(QStringLiteral("select 合计, 已付金额, 欠款金额, 是否还款, 供货商 from ypRk order by ID")),
              (QStringList{"12.5|12.5|0|0|NULL", "-5|-5|0|0|NULL"}));

    // Old sales: paid = total, less what is owed where both exceed the price; the
    // total is then paid plus owed (nothing owed counting as 0). round() halves to even.
    EXPECT_EQ(rows(QStringLiteral("select 已付金额, 欠款金额, 合计, 是否还款, 客户 from ypck order by ID")),
              (QStringList{"20|NULL|20|0|NULL", "15|5|20|0|NULL", "1.062|0.1875|1.2495|0|NULL",
                           "-10|-3|-13|0|NULL"}));
    CloseDatabase();
    // After closing, the file begins with DatabaseFileMarker in its first 16 bytes.
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
}

// An older version kept the SMS card password in the clear; the first start
// leaves no byte of it in the file or its journal, and the rest of the row stays.
TEST_F(DbSchemaTest, UpgradeWipesAStoredSmsPassword)
{
    // The secret mixes ASCII and CJK, so its raw UTF-8 bytes are what the file checks search for.
    const QByteArray secret = QStringLiteral("Old-Secret-旧密码-4711").toUtf8();
    QStringList layout = kOldLayout;
    layout << "create table dxzc(ID INTEGER PRIMARY KEY AUTOINCREMENT,序列号 TEXT,密码 TEXT,签名 TEXT)"
           << "insert into dxzc (序列号,密码,签名) values ('SN-1','" + QString::fromUtf8(secret) + "','宏达')"
           << "insert into dxzc (序列号,密码,签名) values ('SN-2',NULL,'')";
    buildFile(dbPath(), layout);
    // Proves the search finds the secret before the start, so the negative checks that follow
    // carry meaning.
    ASSERT_TRUE(readAll(dbPath()).contains(secret));

    StartDatabase();
    // A stored password becomes '' and a NULL one stays NULL; serial number and signature are
    // untouched.
    EXPECT_EQ(rows(QStringLiteral("select 序列号, 密码, 签名 from dxzc order by ID")),
              (QStringList{"SN-1||宏达", "SN-2|NULL|"}));
    EXPECT_FALSE(readAll(dbPath()).contains(secret));
    // The rollback journal is checked as well, because it can hold the old page content.
    EXPECT_FALSE(readAll(dbPath() + "-journal").contains(secret));
    // The open file keeps its journal between transactions; the wipe's own
    // journal held the page with the password and is cut back.
    db().execute(QStringLiteral("update dxzc set 密码=? where ID=2"), {QString::fromUtf8(secret)});
    // Returns true when it cleared something and false on the second call, when nothing is left.
    EXPECT_TRUE(WipeStoredSmsPasswords(db()));
    EXPECT_FALSE(WipeStoredSmsPasswords(db()));
    EXPECT_EQ(rows(QStringLiteral("select 密码 from dxzc order by ID")), (QStringList{"", ""}));
    EXPECT_FALSE(readAll(dbPath()).contains(secret));
    EXPECT_FALSE(readAll(dbPath() + "-journal").contains(secret));
    CloseDatabase();
    EXPECT_FALSE(readAll(dbPath()).contains(secret));
    // Also looks for the last 8 bytes alone, so a partly overwritten copy is caught too.
    EXPECT_FALSE(readAll(dbPath()).contains(secret.right(8)));
}

TEST_F(DbSchemaTest, UpgradeOfAnUpToDateFileChangesNothing)
{
    // Start, close and start again, so the file is already current before the rows below are
    // added.
    StartDatabase();
    CloseDatabase();
    StartDatabase();
    // 已付金额 is set here while 欠款金额 stays NULL, values the old-sales rule would recompute if the
    // upgrade ran again.
    db().execute(QStringLiteral("insert into ypck (商品名称,出库单价,出库数量,合计,已付金额) "
                                "values (?,?,?,?,?)"),
                 {"笔", 10, 2, 20, 8});
    db().execute(QStringLiteral("insert into ypRk (商品名称,合计,已付金额,欠款金额) values (?,?,?,?)"),
                 {"纸", 30, 10, 20});
    // With row 1 of cydx gone, re-adding the default texts would change the dump.
    db().execute(QStringLiteral("delete from cydx where ID=1"));
    db().execute(QStringLiteral("insert into KhGHS (Peocode,Peotype,PeoDXTX) values (?,?,?)"),
                 {"王", "1", -1});
    const QStringList before = dumpAll();
    CloseDatabase();

    StartDatabase();
    EXPECT_EQ(dumpAll(), before);
    CloseDatabase();
}

TEST_F(DbSchemaTest, FailingUpgradeLeavesNothingHalfDone)
{
    // The default activities fail to go in, after the common texts did.
    QStringList layout = kOldLayout;
    // The trigger aborts every insert into hdmc, so the upgrade fails at the default activities.
    layout << "create trigger refuse before insert on hdmc begin select raise(abort, 'refused'); end";
    buildFile(dbPath(), layout);

    // The tests below show that everything the upgrade did, including the cydx texts inserted
    // before hdmc, is rolled back with it.
    EXPECT_THROW(StartDatabase(), jet::Error);
    EXPECT_FALSE(TableExists("hkjl"));
    EXPECT_FALSE(TableExists("dxzc"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from cydx")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from hdmc")), QStringList{"0"});
    EXPECT_FALSE(db().fieldNames("KhGHS").contains("PeoDXTX"));
    CloseDatabase();
    // Even after the failed upgrade, closing leaves the marker at the start of the file.
    EXPECT_EQ(readAll(dbPath()).left(16), DatabaseFileMarker);
}

TEST_F(DbSchemaTest, FailingCreationLeavesNoFileBehind)
{
    // The hook returns false only at the chosen step, and PrepareDatabaseFile must then throw.
    for (CreateStep failing : {CreateStep::Opened, CreateStep::Tables, CreateStep::Marked}) {
        SCOPED_TRACE(int(failing));
        setCreateHook([failing](CreateStep s) { return s != failing; });
        EXPECT_THROW(PrepareDatabaseFile(), jet::Error);
        // QDir::Hidden also lists dot-files, so no scratch file or journal may remain.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }

    // So the next start creates it, whole.
    setCreateHook(nullptr);
    StartDatabase();
    // A full new shop: ten tables and the 13 default activities.
    EXPECT_EQ(db().tableNames().size(), 10);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from hdmc")), QStringList{"13"});
    CloseDatabase();
}

}  // namespace
