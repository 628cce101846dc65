#include <QCoreApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "platform/forms/datagrid.h"
#include "sms/commontexts.h"
#include "sms/smsstore.h"
#include "smswindow_fixture.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"
#include "tests/shell/nav_fixture.h"

namespace {

QStringList storedTexts(jet::Connection& c)
{
    jet::Dataset q(&c);
    q.setSql(QStringLiteral("select 短信内容 from cydx order by ID"));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

class CommonTexts : public SmsWindowTest {
protected:
    void SetUp() override
    {
        SmsWindowTest::SetUp();
        sms::addCommonText(db(), QStringLiteral("春季上新"));
        sms::addCommonText(db(), QStringLiteral("店庆'八折'"));
        sms::addCommonText(db(), QStringLiteral("会员日"));
        texts = std::make_unique<TFrmCYDX>(db());
        texts->show();
        shownTexts();
    }
    void TearDown() override
    {
        texts.reset();
        SmsWindowTest::TearDown();
    }
    int rowOf(const QString& text) const
    {
        const int col = texts->ADOQ.fieldIndex(QStringLiteral("短信内容"));
        for (int row = 0; row < texts->ADOQ.recordCount(); ++row)
            if (texts->ADOQ.text(row, col) == text)
                return row;
        return -1;
    }
    // A click on the row holding `text`; with Ctrl held it joins the rows picked before.
    void clickRow(const QString& text, Qt::KeyboardModifiers mods = {})
    {
        const int row = rowOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        clickCell(texts->DBGridEh1, row, 1, mods);
    }

    std::unique_ptr<TFrmCYDX> texts;
};

}  // namespace

TEST_F(CommonTexts, StoreRefusesEmptyAndOverLongTextsAndWritesNothing)
{
    const QStringList before = storedTexts(db());
    EXPECT_THROW(sms::addCommonText(db(), QStringLiteral("  ")), std::invalid_argument);
    EXPECT_THROW(sms::addCommonText(db(), QString(256, QChar(0x4E2D))), std::invalid_argument);
    EXPECT_THROW(sms::updateCommonText(db(), 1, QString(256, u'a')), std::invalid_argument);
    EXPECT_EQ(storedTexts(db()), before);
    // 255 characters fit, also when one of them is outside the basic plane.
    const QString longest = QString(254, u'a') + QString::fromUcs4(U"\U0001F600", 1);
    EXPECT_EQ(sms::checkCommonText(longest), sms::CommonTextCheck::Ok);
    const qint64 id = sms::addCommonText(db(), QStringLiteral(" ") + longest + QStringLiteral(" "));
    EXPECT_EQ(storedTexts(db()).last(), longest);
    EXPECT_EQ(sms::commonText(db(), id), longest);
    EXPECT_EQ(sms::commonText(db(), id + 1), QString());
}

TEST_F(CommonTexts, AddRefusesBlankAndOverLongTexts)
{
    const QStringList before = storedTexts(db());
    texts->edDX->setPlainText(QStringLiteral(" \n "));
    clickButton(texts->cButton_in);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("短信内容不能为空！")});
    texts->edDX->setPlainText(QString(256, QChar(0x4E2D)));
    clickButton(texts->cButton_in);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("短信内容不能超过255个字！")});
    EXPECT_EQ(storedTexts(db()), before);
    // The box itself holds no more than 500 characters.
    texts->edDX->setPlainText(QString(600, u'x'));
    EXPECT_EQ(texts->edDX->toPlainText().size(), 500);
}

// 修改 right after 增加 changes the new row, not the one clicked before.
TEST_F(CommonTexts, ModifyAfterAddChangesTheNewRow)
{
    // Nothing chosen: 修改 is off and a click on it does nothing.
    EXPECT_FALSE(texts->BtnEditCK->isEnabled());
    texts->edDX->setPlainText(QStringLiteral("别的"));
    clickButton(texts->BtnEditCK);
    EXPECT_TRUE(shownTexts().isEmpty());

    clickRow(QStringLiteral("春季上新"));
    EXPECT_EQ(texts->edDX->toPlainText(), QStringLiteral("春季上新"));
    EXPECT_TRUE(texts->BtnEditCK->isEnabled() && texts->cButton_del->isEnabled());
    texts->edDX->setPlainText(QStringLiteral("  新到货 "));
    clickButton(texts->cButton_in);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("增加成功！")});
    texts->edDX->setPlainText(QStringLiteral("新到货，欢迎选购"));
    clickButton(texts->BtnEditCK);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("修改成功！")});
    EXPECT_EQ(storedTexts(db()), (QStringList{QStringLiteral("春季上新"), QStringLiteral("店庆'八折'"),
                                              QStringLiteral("会员日"), QStringLiteral("新到货，欢迎选购")}));
}

// Deleting asks first, deletes every selected row, then forgets the chosen row.
TEST_F(CommonTexts, DeleteAsksThenForgetsTheChosenRow)
{
    EXPECT_FALSE(texts->cButton_del->isEnabled());

    clickRow(QStringLiteral("春季上新"));
    clickRow(QStringLiteral("店庆'八折'"), Qt::ControlModifier);
    script->answer(forms::Reply::No);
    clickButton(texts->cButton_del);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("您确定要删除选中的这2条记录吗？！")});
    EXPECT_EQ(storedTexts(db()).size(), 3);

    script->answer(forms::Reply::Yes);
    clickButton(texts->cButton_del);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("您确定要删除选中的这2条记录吗？！"),
                                         QStringLiteral("删除记录成功！")}));
    EXPECT_EQ(storedTexts(db()), QStringList{QStringLiteral("会员日")});
    EXPECT_TRUE(texts->SelectedTextId.isEmpty());

    // Nothing else is changed or deleted without a new click: both buttons are off.
    EXPECT_FALSE(texts->BtnEditCK->isEnabled() || texts->cButton_del->isEnabled());
    texts->edDX->setPlainText(QStringLiteral("别的"));
    clickButton(texts->BtnEditCK);
    clickButton(texts->cButton_del);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(storedTexts(db()), QStringList{QStringLiteral("会员日")});

    clickRow(storedTexts(db()).first());
    script->answer(forms::Reply::Yes);
    clickButton(texts->cButton_del);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("您确定要删除这条记录吗？！"), QStringLiteral("删除记录成功！")}));
    EXPECT_TRUE(storedTexts(db()).isEmpty());
}

// A pick goes back to the sending window once; a later opening closed with
// 关闭 leaves the sending text alone.
TEST_F(CommonTexts, PickedTextGoesToTheSendingWindowOnce)
{
    TFrmQFDXPT& w = openRecording();
    texts.reset();  // the sending window makes its own
    auto openTexts = [&w](const std::function<void(TFrmCYDX*)>& act) {
        WhenModal m([&act](QWidget* d) {
            auto* t = qobject_cast<TFrmCYDX*>(d);
            ASSERT_NE(t, nullptr);
            act(t);
        });
        clickButton(w.BtnEditCK);
        EXPECT_TRUE(m.ran());
        EXPECT_FALSE(m.leftOpen());
    };
    w.Edt_Sms_Cont->setPlainText(QStringLiteral("原来的"));
    openTexts([](TFrmCYDX* t) { clickButton(t->sbcancel); });
    EXPECT_EQ(w.Edt_Sms_Cont->toPlainText(), QStringLiteral("原来的"));

    openTexts([](TFrmCYDX* t) {
        clickButton(t->sbxz);  // nothing chosen yet
        const int col = t->ADOQ.fieldIndex(QStringLiteral("短信内容"));
        for (int row = 0; row < t->ADOQ.recordCount(); ++row)
            if (t->ADOQ.text(row, col) == QStringLiteral("店庆'八折'"))
                doubleClickCell(t->DBGridEh1, row, 1);
    });
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("您尚未选中记录。")});
    EXPECT_EQ(w.Edt_Sms_Cont->toPlainText(), QStringLiteral("店庆'八折'"));

    w.Edt_Sms_Cont->setPlainText(QStringLiteral("又改了"));
    openTexts([](TFrmCYDX* t) { clickButton(t->sbcancel); });
    EXPECT_EQ(w.Edt_Sms_Cont->toPlainText(), QStringLiteral("又改了"));
}

// 加入常用短信 of the sending window stores the trimmed text, never more than the column holds.
TEST_F(CommonTexts, SendingWindowAddsItsText)
{
    TFrmQFDXPT& w = openRecording();
    w.Edt_Sms_Cont->setPlainText(QStringLiteral(" 周末'特价' "));
    clickButton(w.cButton_in);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("增加成功！")});
    EXPECT_EQ(storedTexts(db()).last(), QStringLiteral("周末'特价'"));
    w.Edt_Sms_Cont->setPlainText(QString(300, u'x'));
    clickButton(w.cButton_in);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("短信内容不能超过255个字！")});
    EXPECT_EQ(storedTexts(db()).last(), QStringLiteral("周末'特价'"));
}

// A long text shows whole in the list: it wraps inside the grid's width onto as
// many lines as it needs, and short ones keep one line.
TEST_F(CommonTexts, LongTextWrapsWholeInTheList)
{
    const QString longText = QStringLiteral("欢度春节，全场商品享受8折优惠，部分商品买一送一，来店消费均有赠品相送！") +
                             QString(150, QChar(0x4E2D)) + QStringLiteral("尾");
    sms::addCommonText(db(), longText);
    texts->hide();
    texts->resize(640, 520);
    texts->show();
    QCoreApplication::processEvents();
    forms::DataGrid* grid = texts->DBGridEh1;
    const int longRow = rowOf(longText);
    const int shortRow = rowOf(QStringLiteral("会员日"));
    ASSERT_GE(longRow, 0);
    const int width = grid->horizontalHeader()->sectionSize(1);
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(width + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width(),
              grid->viewport()->width());
    // The lines the text takes at the column's width (less the cell margins).
    const QFontMetrics fm(grid->font());
    const QRect needed = fm.boundingRect(QRect(0, 0, width - 8, 100000), Qt::TextWordWrap, longText);
    EXPECT_GT(needed.height(), 2 * fm.height());
    EXPECT_GE(grid->rowHeight(longRow), needed.height());
    EXPECT_LT(grid->rowHeight(shortRow), 2 * fm.height());
}
