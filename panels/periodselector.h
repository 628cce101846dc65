// The period selector that every query panel shares: a radio group of five
// period kinds (按日查询, 按月查询, 按年查询, 按时间段查询, 所有时间) whose click shows
// the matching boxes and fills their lists, and the period those boxes stand
// for, as the bound filters of query::PeriodFilterSet.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "query/period.h"

class QDateEdit;
class QLabel;
class QValidator;

namespace forms {
class SkinComboBox;
class SkinRadioGroup;
}  // namespace forms

namespace jet {
class Dataset;
}

// Where the years of the month and the year kind come from: statements with a
// column `syear` (query::years), listed as they come.
struct PeriodYears {
    QString monthKind;
    QString yearKind;
};

// The components' names, as the owner's window gives them.
struct PeriodSelectorNames {
    const char* group;       // radio group of the five kinds
    const char* label;       // "请选择"
    const char* dayBox;      // kind 0
    const char* periodList;  // kind 1: the month; kind 2: the year
    const char* yearPanel;   // kind 1: "月" yearBox "年"
    const char* yearBox;
    const char* rangePanel;  // kind 3: "从" fromBox "至" toBox
    const char* fromBox;
    const char* toBox;
};

class PeriodSelector : public QWidget {
    Q_OBJECT
public:
    // `lists` is the dataset that fills the year lists (closed, re-pointed and
    // reopened at each use). The date boxes start at today's date; 所有时间 is
    // selected. The owner binds the group's OnClick to its own named handler,
    // which runs selectorClick().
    PeriodSelector(const PeriodSelectorNames& names, const PeriodYears& years, jet::Dataset& lists,
                   QWidget* parent = nullptr);

    // The click handler's work: shows the boxes of the selected kind, sets
    // their texts and then fills their lists. Throws jet::Error when a year
    // list cannot be read.
    void selectorClick();
    // Takes the focus after every click; nullptr leaves the focus alone.
    QWidget* focusAfterClick = nullptr;

    // Refusals of a month or year text that cannot make a period.
    static const QString BadMonth;
    static const QString BadYear;

    int kind() const;
    query::PeriodControls controls() const;
    // The period of the boxes; throws query::PeriodError.
    query::PeriodFilterSet filterSet() const;
    // The message that refuses the boxes' month or year; empty when they make a period.
    QString refusal() const;
    // The period, or nullopt after showing refusal() in a "提示" box.
    std::optional<query::PeriodFilterSet> checkedFilterSet() const;

    forms::SkinRadioGroup* group;
    QLabel* label;
    QDateEdit* dayBox;
    forms::SkinComboBox* periodList;
    QWidget* yearPanel;
    forms::SkinComboBox* yearBox;
    QWidget* rangePanel;
    QDateEdit* fromBox;
    QDateEdit* toBox;

private:
    void fillYears(forms::SkinComboBox* combo, const QString& statement);
    // Typing is limited to what the box holds: months 1 to 12 or a year.
    void acceptMonths(forms::SkinComboBox* combo);
    void acceptYears(forms::SkinComboBox* combo);

    PeriodYears years_;
    jet::Dataset& lists_;
    QValidator* months_;
    QValidator* yearDigits_;
};
