// What the purchase and the sales panel do alike, checked on both: one
// transaction per save, the clicked row is the edited one, a stored row comes
// back unchanged, deletes, the debt label and the handler of a restricted user.
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QPushButton>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "entry_fixture.h"
#include "tests/common/controls.h"
#include "tests/common/otheruser.h"
#include "platform/forms/skincontrols.h"
#include "db/dataconn.h"
#include "platform/jet/jet.h"
#include "tests/common/controls.h"

namespace {

// One page's parts, by role.
struct Side {
    bool purchase;
    const char* name;
    const char* table;
    const char* party;  // a party not yet known
    int partyType;
    QString priceAlias;
    QString added;
    QString deleted;
    QLineEdit* price;
    QLineEdit* total;
    QLineEdit* paid;
    QLabel* debt;
    forms::SkinComboBox* partyBox;
    forms::SkinComboBox* handlerBox;
    QPushButton* editButton;
    forms::DataGrid* grid;
    QGroupBox* listBox;
    query::SqlPart* listsql;
    std::function<void()> del;
    std::function<void()> show;
};

class Entry : public EntryTest {
protected:
    std::vector<Side> sides()
    {
        PurchasePage* p = purchase();
        SalesPage* s = sales();
        return {
            {true, "purchase", "ypRk", "新供", 2, QStringLiteral("进货单价"), QStringLiteral("进货登记成功！"),
             QStringLiteral("删除入库记录成功！"), p->Edit_productmoney, p->Edit_sum, p->Edit_sumYF, p->cgqkje,
             p->Com_Ghs, p->Com_jhr, p->BtnEditRK, p->DBGridEh1, p->GPCG, &lists().cglistsql,
             [this] { remove(true); }, [this] { openMode(true); }},
            {false, "sales", "ypck", "新客", 1, QStringLiteral("出货单价"), QStringLiteral("出货登记成功！"),
             QStringLiteral("删除出库记录成功！"), s->CEdit_productmoney, s->CEdit_sumHJ, s->CEdit_sum, s->edqkje,
             s->Com_Kh, s->Com_chr, s->BtnEditCK, s->DBGridEh2, s->GPXS, &lists().xslistsql,
             [this] { remove(false); }, [this] { openMode(false); }},
        };
    }
    // The product every row here is of, bought so the sales panel knows its code.
    void stockProduct() { insertRow(true, QStringLiteral("源"), 100, 5, 500, 0, QStringLiteral("2014-05-01")); }
};

TEST_F(Entry, FailedSaveLeavesNeitherRowNorParty)
{
    stockProduct();
    open();
    for (const Side& side : sides()) {
        // Each trigger makes one of the two writes fail.
        for (const char* failing : {"KhGHS", side.table}) {
            Frmdataconn->adoConn.execute(
                QStringLiteral("create trigger fail before insert on %1 begin select raise(abort, 'no'); end")
                    .arg(QLatin1String(failing)));
            side.show();
            const int rows = rowCount(side.purchase);
            const int parties = partyCount();
            script->clear();
            EntryInput in;
            in.party = QString::fromUtf8(side.party);
            fill(side.purchase, in);
            add(side.purchase);
            EXPECT_EQ(shownTexts(), QStringList{"数据处理失败！\n数据不符合数据库的约束（no）"}) << side.name << failing;
            EXPECT_EQ(rowCount(side.purchase), rows) << side.name << failing;
            EXPECT_EQ(partyCount(), parties) << side.name << failing;
            // Nothing was saved, so the panel keeps what was typed.
            EXPECT_EQ(side.partyBox->text(), QString::fromUtf8(side.party)) << side.name << failing;
            Frmdataconn->adoConn.execute(QStringLiteral("drop trigger fail"));
        }
        // Without the trigger the party comes with the row, once.
        for (int i = 0; i < 2; ++i) {
            EntryInput in;
            in.party = QString::fromUtf8(side.party);
            fill(side.purchase, in);
            add(side.purchase);
            EXPECT_EQ(lastShown(), side.added) << side.name;
        }
        EXPECT_EQ(partyRows(QString::fromUtf8(side.party), side.partyType), 1) << side.name;
        EXPECT_EQ(state(side.purchase).curpeotype, side.partyType) << side.name;
    }
}

// A file that does not take the purchase: under "数据处理失败！" the next line
// says why, in Chinese first.
struct FileFault {
    const char* name;
    // Makes the fault in the program folder; what it puts in `keep` holds it
    // until the purchase is added.
    void (*make)(const QString& folder, std::shared_ptr<void>* keep);
    const char* reason;  // how the second line starts
    const char* names;   // what else it holds
};

void PrintTo(const FileFault& f, std::ostream* os)
{
    *os << f.name;
}

class FailedAdd : public Entry, public ::testing::WithParamInterface<FileFault> {};

// The first page of the parties book overwritten behind the open connection,
// which reads it afresh: the start did not see it, the save's look-up of the
// supplier does.
void damagePartiesBook(const QString&, std::shared_ptr<void>*)
{
    jet::Connection& c = Frmdataconn->adoConn;
    jet::Dataset q(&c);
    q.setSql(QStringLiteral("select rootpage, (select page_size from pragma_page_size) from sqlite_master "
                            "where name='KhGHS'"));
    q.open();
    const qint64 page = q.field(0).asInteger();
    const qint64 size = q.field(1).asInteger();
    q.close();
    c.close();
    QFile f(DatabaseFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((page - 1) * size));
    ASSERT_EQ(f.write(QByteArray(size, '\x55')), size);
    f.close();
    c.open();
    ASSERT_TRUE(c.damage().isEmpty());
}

// The file may not grow, and the rows it holds fill its last page: the next row
// needs room it cannot have, as on a full disk.
void fillTheDisk(const QString&, std::shared_ptr<void>*)
{
    jet::Connection& c = Frmdataconn->adoConn;
    jet::Dataset q(&c);
    q.setSql(QStringLiteral("select page_count from pragma_page_count"));
    q.open();
    c.execute(QStringLiteral("PRAGMA max_page_count=%1").arg(q.field(0).asInteger()));
    for (int i = 0; i < 10000; ++i) {
        try {
            c.execute(QStringLiteral("insert into ypRk (备注) values ('')"));
        } catch (const jet::Error&) {
            return;
        }
    }
    ADD_FAILURE() << "the file kept growing";
}

// The folder turned read-only before the first write of the session: the
// journal that every write needs cannot be made beside the file.
void makeFolderReadOnly(const QString& folder, std::shared_ptr<void>* keep)
{
    auto readOnly = std::make_shared<ReadOnlyForUs>(folder, QStringList{folder});
    ASSERT_TRUE(readOnly->active());
    *keep = readOnly;
}

TEST_P(FailedAdd, SaysWhyOnTheNextLine)
{
    const FileFault& fault = GetParam();
    open();
    openMode(true);
    std::shared_ptr<void> keep;
    fault.make(dir.path(), &keep);
    const int rows = rowCount(true);
    script->clear();
    EntryInput in;
    in.party = QStringLiteral("新供");
    fill(true, in);
    add(true);
    keep.reset();
    const QStringList lines = lastShown().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << lastShown().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("数据处理失败！"));
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8(fault.reason))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8(fault.names))) << lines[1].toStdString();
    EXPECT_EQ(rowCount(true), rows);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedAdd,
                         ::testing::Values(FileFault{"damaged", damagePartiesBook,
                                                     "数据库文件已损坏，为保护其中的数据，程序不再向它写入任何内容",
                                                     "请用“数据管理”菜单中的“数据还原”从备份恢复"},
                                           FileFault{"full", fillTheDisk, "磁盘已满",
                                                     "（database or disk is full）"},
                                           FileFault{"readonly", makeFolderReadOnly, "数据库文件不能写入",
                                                     "（attempt to write a readonly database）"}),
                         [](const ::testing::TestParamInfo<FileFault>& info) { return std::string(info.param.name); });

TEST_F(Entry, SavedRowIsNeverReportedFailedWhenTheListCannotBeShown)
{
    stockProduct();
    open();
    for (const Side& side : sides()) {
        side.show();
        const int rows = rowCount(side.purchase);
        *side.listsql = {QStringLiteral("select nothing from nowhere"), {}};
        script->clear();
        fill(side.purchase, {});
        add(side.purchase);
        ASSERT_EQ(shownTexts().size(), 2) << side.name;
        EXPECT_EQ(shownTexts().at(0), side.added) << side.name;
        EXPECT_TRUE(shownTexts().at(1).startsWith(QStringLiteral("记录已保存，但列表未能刷新。"))) << side.name;
        EXPECT_EQ(rowCount(side.purchase), rows + 1) << side.name;
        EXPECT_TRUE(side.price->text().isEmpty()) << side.name;  // reset: no invitation to add it twice
    }
}

TEST_F(Entry, EditWritesTheClickedRowNotTheCursorsRow)
{
    stockProduct();
    for (bool purchase : {true, false}) {
        insertRow(purchase, QStringLiteral("甲"), 2, 10, 20, 0, QStringLiteral("2014-06-03"), QStringLiteral("A"));
        insertRow(purchase, QStringLiteral("乙"), 3, 10, 30, 0, QStringLiteral("2014-06-04"), QStringLiteral("B"));
    }
    open();
    for (const Side& side : sides()) {
        side.show();
        const std::vector<StoredRow> before = stored(side.purchase);
        const StoredRow a = before[before.size() - 2];
        const StoredRow b = before.back();
        clickRow(side.purchase, a.id);
        // The cursor moves on (keyboard) without a click.
        side.grid->setCurrentIndex(side.grid->model()->index(listRowOf(b.id), 1));
        ASSERT_EQ(lists().ADOQ.recNo(), listRowOf(b.id)) << side.name;
        side.price->setText(QStringLiteral("11"));
        script->clear();
        edit(side.purchase);
        EXPECT_EQ(shownTexts(), QStringList{"修改成功！"}) << side.name;
        const StoredRow aAfter = storedRow(side.purchase, a.id);
        EXPECT_DOUBLE_EQ(aAfter.price, 11) << side.name;
        EXPECT_DOUBLE_EQ(aAfter.total, 22) << side.name;
        EXPECT_EQ(aAfter.party, QStringLiteral("甲")) << side.name;
        EXPECT_EQ(aAfter.memo, QStringLiteral("A")) << side.name;
        const StoredRow bAfter = storedRow(side.purchase, b.id);
        EXPECT_DOUBLE_EQ(bAfter.price, 10) << side.name;
        EXPECT_EQ(bAfter.memo, QStringLiteral("B")) << side.name;
        EXPECT_EQ(rowCount(side.purchase), int(before.size())) << side.name;
        // The list shows the new values in place; edit and delete stay enabled.
        const jet::Dataset& list = lists().ADOQ;
        EXPECT_EQ(list.text(listRowOf(a.id), list.fieldIndex(side.priceAlias)), QStringLiteral("11")) << side.name;
        EXPECT_TRUE(side.editButton->isEnabled()) << side.name;
        EXPECT_EQ(state(side.purchase).selid, QString::number(a.id)) << side.name;
    }
}

TEST_F(Entry, RowClickThenEditUnchangedKeepsTheRow)
{
    stockProduct();
    // A discounted total, part of it owed, by another employee, on an earlier day.
    for (bool purchase : {true, false}) {
        const qint64 id = insertRow(purchase, QStringLiteral("甲"), 4, 12.5, 20, 25, QStringLiteral("2014-06-03"),
                                    QStringLiteral("旧"), QStringLiteral("张三"));
        Frmdataconn->adoConn.execute(
            QStringLiteral("update %1 set 合计=45 where ID=?").arg(purchase ? "ypRk" : "ypck"), {id});
    }
    open();
    for (const Side& side : sides()) {
        side.show();
        // Another party in the box before the click, and a hint that prices the
        // party's change as the last-price rule does: the stored row must win.
        side.partyBox->setText(QStringLiteral("乙"));
        QLineEdit* price = side.price;
        side.partyBox->OnChange = [price] { price->setText(QStringLiteral("99")); };
        const StoredRow before = lastRow(side.purchase);
        clickRow(side.purchase, before.id);
        EXPECT_EQ(QStringList({side.price->text(), side.total->text(), side.paid->text(), side.debt->text(),
                               side.partyBox->text(), side.handlerBox->text()}),
                  QStringList({"12.5", "45", "20", "25", "甲", "张三"}))
            << side.name;
        script->clear();
        edit(side.purchase);
        EXPECT_EQ(shownTexts(), QStringList{"修改成功！"}) << side.name;
        const StoredRow after = storedRow(side.purchase, before.id);
        EXPECT_EQ(QStringList({after.productClass, after.product, after.model, after.code, after.party,
                               after.handler, after.date, after.memo}),
                  QStringList({before.productClass, before.product, before.model, before.code, before.party,
                               before.handler, before.date, before.memo}))
            << side.name;
        EXPECT_EQ(QList<double>({after.price, after.quantity, after.total, after.paid, after.debt}),
                  QList<double>({before.price, before.quantity, before.total, before.paid, before.debt}))
            << side.name;
    }
}

TEST_F(Entry, DeleteRemovesTheSelectedRowsFromTableAndList)
{
    stockProduct();
    for (bool purchase : {true, false})
        for (int i = 1; i <= 4; ++i)
            insertRow(purchase, QStringLiteral("甲"), i, 10, 10 * i, 0, QStringLiteral("2014-06-0%1").arg(i),
                      QStringLiteral("r%1").arg(i));
    open();
    for (const Side& side : sides()) {
        side.show();
        std::vector<qint64> ids;
        for (const StoredRow& r : stored(side.purchase))
            if (r.memo.startsWith('r'))
                ids.push_back(r.id);
        ASSERT_EQ(ids.size(), 4u);
        const int others = rowCount(side.purchase) - 4;
        clickRow(side.purchase, ids[0]);
        for (qint64 id : {ids[1], ids[3]})
            side.grid->selectionModel()->select(side.grid->model()->index(listRowOf(id), 1),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ASSERT_EQ(side.grid->selectedRowCount(), 3);
        const QString question = QStringLiteral("您确定要删除选中的这3条记录吗？！");
        const QString title = side.listBox->title();

        script->clear();
        side.del();  // No
        EXPECT_EQ(shownTexts(), QStringList{question}) << side.name;
        EXPECT_EQ(rowCount(side.purchase), others + 4) << side.name;

        script->clear();
        script->answer(forms::Reply::Yes);
        side.del();
        EXPECT_EQ(shownTexts(), (QStringList{question, side.deleted})) << side.name;
        EXPECT_EQ(rowCount(side.purchase), others + 1) << side.name;
        EXPECT_EQ(storedRow(side.purchase, ids[2]).memo, QStringLiteral("r3")) << side.name;
        EXPECT_TRUE(listedMemos().contains(QStringLiteral("r3"))) << side.name;
        for (const char* gone : {"r1", "r2", "r4"})
            EXPECT_FALSE(listedMemos().contains(QString::fromLatin1(gone))) << side.name << gone;
        EXPECT_TRUE(state(side.purchase).selid.isEmpty()) << side.name;
        EXPECT_EQ(side.listBox->title(), title) << side.name;  // not loaded again

        // One row: the short question.
        clickRow(side.purchase, ids[2]);
        script->clear();
        script->answer(forms::Reply::Yes);
        side.del();
        EXPECT_EQ(shownTexts(), (QStringList{"您确定要删除这条记录吗？！", side.deleted})) << side.name;
        EXPECT_EQ(rowCount(side.purchase), others) << side.name;
        EXPECT_FALSE(listedMemos().contains(QStringLiteral("r3"))) << side.name;
    }
}

TEST_F(Entry, SumsOfTheListFollowADelete)
{
    insertRow(true, QStringLiteral("甲"), 1, 10, 10, 0, QStringLiteral("2014-06-01"), QStringLiteral("a"));
    const qint64 b = insertRow(true, QStringLiteral("甲"), 2, 10, 20, 0, QStringLiteral("2014-06-02"),
                               QStringLiteral("b"));
    open();
    ASSERT_EQ(purchase()->DBGridEh1->footerText(6), QStringLiteral("3"));
    clickRow(true, b);
    script->answer(forms::Reply::Yes);
    remove(true);
    EXPECT_EQ(purchase()->DBGridEh1->footerText(6), QStringLiteral("1"));
    EXPECT_EQ(purchase()->DBGridEh1->footerText(8), QStringLiteral("10"));
}

TEST_F(Entry, HandlerOfAUserHeldToHisName)
{
    addUser(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("张三"), {"rkright", "ckright", "ggyhright"});
    stockProduct();
    for (bool purchase : {true, false})
        insertRow(purchase, QStringLiteral("甲"), 1, 10, 10, 0, QStringLiteral("2014-06-03"), {},
                  QStringLiteral("李四"));
    open(QStringLiteral("a"));
    for (const Side& side : sides()) {
        side.show();
        const StoredRow other = lastRow(side.purchase);
        clickRow(side.purchase, other.id);
        ASSERT_EQ(side.handlerBox->text(), QStringLiteral("李四")) << side.name;
        // An add after the click is still his own.
        add(side.purchase);
        EXPECT_EQ(lastShown(), side.added) << side.name;
        EXPECT_EQ(lastRow(side.purchase).handler, QStringLiteral("张三")) << side.name;
        // An edit keeps the row's own handler, whatever the box says.
        clickRow(side.purchase, other.id);
        side.handlerBox->setText(QStringLiteral("王五"));
        side.price->setText(QStringLiteral("12"));
        edit(side.purchase);
        EXPECT_EQ(lastShown(), QStringLiteral("修改成功！")) << side.name;
        EXPECT_DOUBLE_EQ(storedRow(side.purchase, other.id).price, 12) << side.name;
        EXPECT_EQ(storedRow(side.purchase, other.id).handler, QStringLiteral("李四")) << side.name;
    }
}

TEST_F(Entry, BoxesTakeNoMoreThanTheirColumnsHold)
{
    // Typed one key at a time (and the memo also pasted): each box stops at its
    // column's width, and the add stores what the import would accept.
    struct Box {
        bool purchase;
        const char* name;
        int width;
    };
    const Box boxes[] = {
        {true, "Com_productClass", 30}, {true, "Com_product", 30}, {true, "Com_model", 30},
        {true, "Com_number", 30},       {true, "Com_Ghs", 20},     {true, "Com_jhr", 20},
        {false, "Edit_productNumber", 30}, {false, "Com_Kh", 20},  {false, "Com_chr", 20},
    };
    const QString typed = QString(60, QLatin1Char('x'));
    const QString pasted = QString(60, QChar(u'货'));
    open();
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        TradePage* page = b.purchase ? static_cast<TradePage*>(purchase()) : static_cast<TradePage*>(sales());
        QWidget* w = page->findChild<QWidget*>(QString::fromLatin1(b.name));
        ASSERT_NE(w, nullptr);
        auto* combo = qobject_cast<forms::SkinComboBox*>(w);
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(w);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, typed);
        EXPECT_EQ((combo ? combo->text() : edit->text()).size(), b.width);
        edit->selectAll();
        edit->insert(pasted);  // as a paste or an input method puts it
        EXPECT_EQ((combo ? combo->text() : edit->text()), pasted.left(b.width));
    }
    for (QPlainTextEdit* memo : {purchase()->memo_rk, sales()->memo_ck}) {
        memo->clear();
        memo->insertPlainText(pasted);
        EXPECT_EQ(memo->toPlainText().size(), 50) << memo->objectName().toStdString();
    }

    // A purchase typed at full length is stored at the columns' widths.
    openMode(true);
    EntryInput in;
    in.productClass = in.product = in.model = in.code = QString();
    in.party = QString();
    fillPurchase(in);
    for (QLineEdit* e : {purchase()->Com_productClass->lineEdit(), purchase()->Com_product->lineEdit(),
                         purchase()->Com_model->lineEdit(), purchase()->Com_number->lineEdit(),
                         purchase()->Com_Ghs->lineEdit()})
        QTest::keyClicks(e, typed);
    purchase()->memo_rk->insertPlainText(pasted);
    add(true);
    ASSERT_EQ(lastShown(), QStringLiteral("进货登记成功！"));
    const StoredRow r = lastRow(true);
    EXPECT_EQ(r.product.size(), 30);
    EXPECT_EQ(r.code.size(), 30);
    EXPECT_EQ(r.party.size(), 20);
    EXPECT_EQ(r.memo.size(), 50);
}

TEST_F(Entry, DebtLabelWorksInTenThousandthsAndWaitsForNumbers)
{
    struct Case {
        const char* total;
        const char* paid;
        const char* label;  // after 7 and 2 gave "5"
    };
    const Case cases[] = {
        {"50", "20", "30"},        {"50", "50", "0"},   {"50", "60", "0"},     {"0.3", "0.1", "0.2"},
        {"1.0001", "1", "0.0001"}, {".", "1", "5"},     {"1.2.3", "1", "5"},   {"5", ".", "3"},
        // Typed halves in the fourth place go to the even figure, as the stored
        // figures and round(x, 4) go, whichever side the binary value lies on.
        {"1.00005", "0", "1"},     {"0.00015", "0", "0.0002"},                 {"10.00035", "0", "10.0004"},
        {"2.00105", "1.00005", "1.001"},
    };
    open();
    for (const Side& side : sides()) {
        side.show();
        script->clear();
        for (const Case& c : cases) {
            side.total->setText(QStringLiteral("7"));
            side.paid->setText(QStringLiteral("2"));
            ASSERT_EQ(side.debt->text(), QStringLiteral("5")) << side.name;
            side.total->setText(QString::fromUtf8(c.total));
            side.paid->setText(QString::fromUtf8(c.paid));
            EXPECT_EQ(side.debt->text(), QString::fromUtf8(c.label)) << side.name << " " << c.total << " " << c.paid;
        }
        EXPECT_TRUE(shownTexts().isEmpty()) << side.name;
    }
}

TEST_F(Entry, StoredDebtIsTheLabelsFigureAtAHalfToo)
{
    struct Case {
        const char* total;
        const char* paid;
        double debt;
    };
    const Case cases[] = {{"1.00005", "0", 1}, {"0.00015", "0", 0.0002}, {"2.00105", "1.00005", 1.001}};
    stockProduct();
    open();
    for (const Side& side : sides()) {
        for (const Case& c : cases) {
            side.show();
            EntryInput in;
            in.price = QStringLiteral("1");
            in.quantity = QStringLiteral("1");
            in.total = QString::fromUtf8(c.total);
            in.paid = QString::fromUtf8(c.paid);
            fill(side.purchase, in);
            const QString label = side.debt->text();
            EXPECT_EQ(label, jet::floatText(c.debt)) << side.name << " " << c.total;
            add(side.purchase);
            ASSERT_EQ(lastShown(), side.added) << side.name << " " << c.total;
            const StoredRow r = lastRow(side.purchase);
            EXPECT_EQ(r.debt, c.debt) << side.name << " " << c.total;
            EXPECT_EQ(jet::floatText(r.debt), label) << side.name << " " << c.total;
        }
    }
}

// What a user can get into an amount box that is still no number, each box
// filled as a user fills it (a click into it, all selected, then typed keys, a
// paste or an input method's text) and the add button clicked: refused with the
// box's own message, nothing stored. The key filter keeps digits and points
// only, so "inf" or "nan" never get in ("1e400" becomes 1400); what does get in
// is a second point, or more digits than a double holds, or the INF that a
// price times a quantity beyond a double leaves in the total and paid boxes.
TEST_F(Entry, AmountBoxesRefuseWhatIsNoNumberWithTheirOwnMessage)
{
    enum Box { Price, Quantity, Total, Paid };
    struct Step {
        Box box;
        TextInput how;
        QString text;
    };
    struct Case {
        std::vector<Step> steps;
        Box refused;       // whose message the add shows
        const char* holds; // what the refused box holds then
    };
    const QString huge = digitsOf1e400();
    const QString big = QStringLiteral("1") + QString(200, QLatin1Char('0'));   // big x big is past a double
    const Case cases[] = {
        {{{Price, TextInput::Typed, QStringLiteral("1.2.3")}}, Price, "1.2.3"},
        {{{Price, TextInput::Typed, huge}}, Price, nullptr},
        {{{Price, TextInput::Pasted, QStringLiteral("1e400.5.")}}, Price, "1400.5."},
        {{{Price, TextInput::InputMethod, QStringLiteral("1。2。3")}}, Price, "1.2.3"},
        {{{Quantity, TextInput::Typed, QStringLiteral("..")}}, Quantity, ".."},
        {{{Quantity, TextInput::Typed, huge}}, Quantity, nullptr},
        {{{Quantity, TextInput::Pasted, QStringLiteral("nan.")}}, Quantity, "."},
        {{{Total, TextInput::Typed, QStringLiteral("5.0.")}}, Total, "5.0."},
        {{{Total, TextInput::Typed, huge}}, Total, nullptr},
        {{{Price, TextInput::Typed, big}, {Quantity, TextInput::Typed, big}}, Total, "INF"},
        {{{Paid, TextInput::Typed, QStringLiteral(".")}}, Paid, "."},
        {{{Paid, TextInput::Pasted, QStringLiteral("inf.1.")}}, Paid, ".1."},
        {{{Price, TextInput::Typed, big}, {Quantity, TextInput::Typed, big}, {Total, TextInput::Typed, QStringLiteral("5")}},
         Paid,
         "INF"},
    };
    stockProduct();
    open();
    Frm_shopmanage->resize(1366, 768);
    Frm_shopmanage->show();
    Frm_shopmanage->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
    for (const Side& side : sides()) {
        Frm_shopmanage->ActivatePage(side.purchase ? Frm_shopmanage->spSkinTabSheet1 : Frm_shopmanage->spSkinTabSheet2);
        TradePage* page = side.purchase ? static_cast<TradePage*>(purchase()) : static_cast<TradePage*>(sales());
        auto edit = [page, &side](Box b) {
            const char* names[2][4] = {{"Edit_productmoney", "Edit_productcount", "Edit_sum", "Edit_sumYF"},
                                       {"CEdit_productmoney", "CEdit_productcount", "CEdit_sumHJ", "CEdit_sum"}};
            return page->findChild<QLineEdit*>(QString::fromLatin1(names[side.purchase ? 0 : 1][b]));
        };
        const QString word = side.purchase ? QStringLiteral("进货") : QStringLiteral("出货");
        const QString messages[] = {word + QStringLiteral("单价输入有误,应为数字！"),
                                    word + QStringLiteral("数量输入有误,应为数字！"),
                                    QStringLiteral("合计输入有误,应为数字！"), QStringLiteral("已付金额输入有误,应为数字！")};
        QPushButton* addButton = page->findChild<QPushButton*>(
            side.purchase ? QStringLiteral("Button_in") : QStringLiteral("cButton_in"));
        ASSERT_NE(addButton, nullptr);
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(side.name) + " case " + std::to_string(++n));
            side.show();
            const int rows = rowCount(side.purchase);
            fill(side.purchase, {});
            for (const Step& st : c.steps) {
                QLineEdit* e = edit(st.box);
                ASSERT_NE(e, nullptr);
                reenterText(e, st.how, st.text);
            }
            const QString held = edit(c.refused)->text();
            EXPECT_EQ(held.toStdString(), c.holds ? std::string(c.holds) : c.steps.back().text.toStdString());
            script->clear();
            clickButton(addButton);
            EXPECT_EQ(lastShown().toStdString(), messages[c.refused].toStdString())
                << shownTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(rowCount(side.purchase), rows);
        }
    }
    EXPECT_FALSE(errorShown());
}

// Whether the label's whole text fits in it.
bool fitsIn(const QLabel* label)
{
    const QRect need = label->fontMetrics().boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft, label->text());
    return label->contentsRect().width() >= need.width() && label->contentsRect().height() >= need.height();
}

TEST_F(Entry, LongDebtTextsMoveNothingOnThePage)
{
    insertRow(false, QStringLiteral("老客"), 1, 1234567.89, 0, 1234567.89);
    insertRow(false, QStringLiteral("老客"), -1, 30.5, 0, -30.5);
    open();
    for (const Side& side : sides()) {
        Frm_shopmanage->ActivatePage(side.purchase ? Frm_shopmanage->spSkinTabSheet1 : Frm_shopmanage->spSkinTabSheet2);
        side.show();
        QWidget* page = side.listBox->parentWidget();
        ASSERT_TRUE(page->isVisible()) << side.name;
        // Every shown widget of the page, where it is on the page.
        auto places = [page] {
            QApplication::processEvents();
            std::vector<std::string> out;
            for (const QWidget* w : page->findChildren<QWidget*>())
                if (w->isVisible()) {
                    const QRect r(w->mapTo(page, QPoint()), w->size());
                    out.push_back(QStringLiteral("%1 %2,%3 %4x%5")
                                      .arg(w->objectName())
                                      .arg(r.x())
                                      .arg(r.y())
                                      .arg(r.width())
                                      .arg(r.height())
                                      .toStdString());
                }
            return out;
        };
        side.total->setText(QStringLiteral("1"));
        const auto before = places();
        side.total->setText(QStringLiteral("98765432.1"));  // the widest debt the label has room for
        side.paid->setText(QStringLiteral("0.0001"));
        ASSERT_EQ(side.debt->text(), QStringLiteral("98765432.0999")) << side.name;
        EXPECT_EQ(places(), before) << side.name;
        EXPECT_TRUE(fitsIn(side.debt)) << side.name;
        if (!side.purchase) {
            sales()->Com_Kh->setText(QStringLiteral("老客"));
            ASSERT_EQ(sales()->Labkhqkje->text().count(u'\n'), 2);
            EXPECT_EQ(places(), before) << side.name;
            EXPECT_TRUE(fitsIn(sales()->Labkhqkje));
        }
    }
}

// The window goes (a sign-out, the program's end) while an amount box with a
// leave handler has the focus: the box loses it only as it is deleted, and no
// handler may run on the page that is half gone (it used to crash).
TEST_F(Entry, AWindowDeletedWhileAnAmountBoxHasTheFocusRunsNoHandler)
{
    stockProduct();
    for (bool purchase : {true, false}) {
        open();
        openMode(purchase);
        QLineEdit* box = purchase ? this->purchase()->Edit_productcount : sales()->CEdit_productmoney;
        retypeText(box, QStringLiteral("."));  // its leave handler would refuse this
        ASSERT_TRUE(box->hasFocus());
        script->clear();
        delete Frm_shopmanage;
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
    }
}

}  // namespace
