/*
 * Builds the query panels' shared period picker and turns its boxes into a period filter. A group
 * click runs selectorClick, which shows the chosen kind's boxes, resets their texts and refills
 * the year lists from the borrowed dataset. filterSet() passes the kind and every box to
 * query::PeriodFilterSet. refusal() checks the month and year text first, and checkedFilterSet()
 * shows that refusal or returns the period.
 */
#include "panels/periodselector.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "platform/forms/dialogs.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "shop/clock.h"

const QString PeriodSelector::BadMonth = QStringLiteral("月份输入有误,应为1至12的数字！");
const QString PeriodSelector::BadYear = QStringLiteral("年份输入有误,应为数字！");

using forms::named;

namespace {

// Values follow the order of the group's items, so kind() can return itemIndex() as is: 按年查询 is
// item 2, which is Year.
enum Kind { Day = 0, Month = 1, Year = 2, Range = 3, All = 4 };


// Every date box (day, from and to) opens on today's date and is edited through a calendar popup.
QDateEdit* dateBox(const char* name)
{
    auto* box = named(new QDateEdit(shop::today()), name);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    return box;
}

// Room for five characters keeps a four-digit year readable.
forms::SkinComboBox* listBox(const char* name)
{
    auto* combo = named(new forms::SkinComboBox, name);
    combo->setMinimumContentsLength(5);
    return combo;
}

QHBoxLayout* row(QWidget* owner)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

PeriodSelector::PeriodSelector(const PeriodSelectorNames& n, const PeriodYears& years, jet::Dataset& lists,
                               QWidget* parent)
    : QWidget(parent), years_(years), lists_(lists)
{
    // "0" may stand while "06" is typed; the run refuses it.
    months_ = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("0?[0-9]|1[0-2]")), this);
    // Empty and partial years pass while typing; whether the text makes a period is left to
    // filterSet().
    yearDigits_ = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this);

    group = named(new forms::SkinRadioGroup, n.group);
    group->setItems({QStringLiteral("按日查询"), QStringLiteral("按月查询"), QStringLiteral("按年查询"),
                     QStringLiteral("按时间段查询"), QStringLiteral("所有时间")});
    group->setColumns(5);
    group->setItemIndex(All);  // before the owner binds OnClick: no click at start

    label = named(new QLabel(QStringLiteral("请选择")), n.label);
    dayBox = dateBox(n.dayBox);
    periodList = listBox(n.periodList);

    yearPanel = named(new QWidget, n.yearPanel);
    yearBox = listBox(n.yearBox);
    // The panel sits after periodList in the outer row, so it reads as month, 月, year, 年, for
    // example 6 月 2024 年.
    QHBoxLayout* y = row(yearPanel);
    y->addWidget(new QLabel(QStringLiteral("月")));
    y->addWidget(yearBox);
    y->addWidget(new QLabel(QStringLiteral("年")));
    // yearBox only ever holds a year, so it gets its validator once; periodList switches
    // validators per kind in selectorClick.
    acceptYears(yearBox);

    rangePanel = named(new QWidget, n.rangePanel);
    fromBox = dateBox(n.fromBox);
    toBox = dateBox(n.toBox);
    QHBoxLayout* r = row(rangePanel);
    r->addWidget(new QLabel(QStringLiteral("从")));
    r->addWidget(fromBox);
    r->addWidget(new QLabel(QStringLiteral("至")));
    r->addWidget(toBox);

    QHBoxLayout* layout = row(this);
    layout->addWidget(group);
    // Everything but the group starts hidden, which matches 所有时间 being selected.
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(dayBox),
                       static_cast<QWidget*>(periodList), yearPanel, rangePanel}) {
        layout->addWidget(w);
        w->hide();
    }
    layout->addStretch(1);
}

int PeriodSelector::kind() const
{
    return group->itemIndex();
}

void PeriodSelector::selectorClick()
{
    const QDate today = shop::today();
    // The 请选择 label shows for every kind except 所有时间, whose branch hides it again.
    label->show();
    switch (kind()) {
    case Day:
        // The day resets to today at each click, not just at start.
        dayBox->setDate(today);
        dayBox->show();
        periodList->hide();
        yearPanel->hide();
        rangePanel->hide();
        break;
    case Month:
        // The texts come before the items, so a year without rows still stands.
        acceptMonths(periodList);
        periodList->setText(QString::number(today.month()));
        dayBox->hide();
        rangePanel->hide();
        periodList->show();
        yearPanel->show();
        // The month items are rebuilt on each click; the text set above is kept.
        periodList->items().clear();
        for (int m = 1; m <= 12; ++m)
            periodList->items().add(QString::number(m));
        yearBox->setText(QString::number(today.year()));
        // fillYears clears only the items, so this year's text stays even when the statement
        // returns no rows.
        fillYears(yearBox, years_.monthKind);
        break;
    case Year:
        // Replaces the month validator that a Month click may have left on periodList.
        acceptYears(periodList);
        periodList->setText(QString::number(today.year()));
        dayBox->hide();
        yearPanel->hide();
        rangePanel->hide();
        periodList->show();
        fillYears(periodList, years_.yearKind);
        break;
    case Range:
        fromBox->setDate(today.addDays(-30));  // the to-box keeps its date
        dayBox->hide();
        yearPanel->hide();
        periodList->hide();
        rangePanel->show();
        break;
    default:
        dayBox->hide();
        periodList->hide();
        yearPanel->hide();
        label->hide();
        rangePanel->hide();
        break;
    }
    if (focusAfterClick)
        focusAfterClick->setFocus();
}

// Each call closes the shared dataset, points it at the statement and appends the syear values in
// row order.
void PeriodSelector::fillYears(forms::SkinComboBox* combo, const QString& statement)
{
    combo->items().clear();
    lists_.close();
    lists_.setSql(statement);
    lists_.open();
    for (lists_.first(); !lists_.eof(); lists_.next())
        combo->items().add(lists_.fieldByName(QStringLiteral("syear")).asString());
}

void PeriodSelector::acceptMonths(forms::SkinComboBox* combo)
{
    combo->lineEdit()->setValidator(months_);
}

void PeriodSelector::acceptYears(forms::SkinComboBox* combo)
{
    combo->lineEdit()->setValidator(yearDigits_);
}

query::PeriodControls PeriodSelector::controls() const
{
    // Every box is read whatever the kind; periodList is the month under Month and the year under
    // Year.
    return {dayBox->date(), periodList->text(), yearBox->text(), fromBox->date(), toBox->date()};
}

query::PeriodFilterSet PeriodSelector::filterSet() const
{
    return query::PeriodFilterSet(kind(), controls());
}

QString PeriodSelector::refusal() const
{
    // Month text is parsed here first so its own message wins: "13" or the interim "0" give
    // BadMonth, while " 6 " trims to 6 and passes.
    if (kind() == Month) {
        bool ok = false;
        const int m = periodList->text().trimmed().toInt(&ok, 10);
        if (!ok || m < 1 || m > 12)
            return BadMonth;
    }
    // Any PeriodError under Month or Year is reported as BadYear; other kinds show the error's own
    // text.
    try {
        filterSet();
    } catch (const query::PeriodError& e) {
        // The date boxes always hold a date: what is left is the year.
        return kind() == Month || kind() == Year ? BadYear : QString::fromUtf8(e.what());
    }
    return {};
}

std::optional<query::PeriodFilterSet> PeriodSelector::checkedFilterSet() const
{
    // The period is built twice, once inside refusal() and again below, from the same boxes.
    const QString why = refusal();
    if (!why.isEmpty()) {
        forms::showMessage(why, QStringLiteral("提示"));
        return std::nullopt;
    }
    return filterSet();
}
