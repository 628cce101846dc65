// The employee (spSkinTabSheet5, 员工销售统计) and customer (spSkinTabSheet9,
// 客户销售统计) sales statistics: each one's summed sales in a year, a month or
// all time, with its share of the period's total, as a pie (and for customers
// also as bars).
#pragma once

#include "accounts/stats/statpage.h"

namespace forms {
class SkinRadioGroup;
}

class SharePage : public StatPage {
    Q_OBJECT
public:
    forms::SkinComboBox* yearCombo;
    forms::SkinComboBox* monthCombo;

protected:
    SharePage(PageHost& host, QWidget* sheet, const Names& names, const char* year, const char* month,
              std::vector<SaleChart::SeriesStyle> series);

    // Years of the sales and "所有年"; months 1 to 12 and "所有月份"; this year
    // and this month chosen, without running the statistic.
    void fillPeriod();
    // The period's statistic into the list and the chart; `tail` ends the
    // chart's title. False when it did not run.
    bool runShares(bool customers, const QString& tail);

    virtual void statistic() = 0;

    bool running_ = false;
};

class StaffSalesPage : public SharePage {
    Q_OBJECT
public:
    StaffSalesPage(PageHost& host, QWidget* sheet);

    void N2Click();
    void spSkinTabSheet5Show();
    void FillStaffStatPeriod();
    void Com_peryearChange();
    void spSkinButton6Click();
    void btygtlexcelClick();

    forms::SkinComboBox* Com_peryear;
    forms::SkinComboBox* Com_permonth;
    forms::DataGrid* DBGridEh8;
    SaleChart* Chart2;
    QPushButton* spSkinButton6;
    QPushButton* btygtlexcel;

protected:
    void shown() override { spSkinTabSheet5Show(); }
    void statistic() override { Com_peryearChange(); }
};

class CustomerSalesPage : public SharePage {
    Q_OBJECT
public:
    CustomerSalesPage(PageHost& host, QWidget* sheet);

    void NKHXSTJClick();
    void spSkinTabSheet9Show();
    void FillCustomerStatPeriod();
    void comkhtjyearChange();
    void SBKhxstjxsfsClick();
    void spSkinButton16Click();
    void btkhtjEXcelClick();

    forms::SkinComboBox* comkhtjyear;
    forms::SkinComboBox* comkhtjmonth;
    forms::SkinRadioGroup* SBKhxstjxsfs;
    forms::DataGrid* DBGridEh10;
    SaleChart* Chart3;
    QPushButton* spSkinButton16;
    QPushButton* btkhtjEXcel;

protected:
    void shown() override { spSkinTabSheet9Show(); }
    void statistic() override { comkhtjyearChange(); }
};
