// The monthly (spSkinTabSheet6, 月销售统计) and daily (spSkinTabSheet10,
// 日销售统计) sales statistics: 实际销售金额, 销售出货金额 and 销售退货金额 per
// month of a year or per day of a month, as bars or lines of the chosen amounts.
#pragma once

#include <array>

#include "accounts/stats/statpage.h"
#include "shop/settings.h"

class QCheckBox;
class QGroupBox;

namespace forms {
class SkinRadioGroup;
}

// The six series of an amounts chart that a display mode shows: item 0 (柱状显示)
// the bars 0..2, item 1 (曲线显示) the lines 3..5, of the ticked amounts.
std::array<bool, 6> DisplayedSeries(int item, const std::array<bool, 3>& ticks);

class AmountStatPage : public StatPage {
    Q_OBJECT
public:
    struct Keys {
        SysKey<int> mode;
        SysKey<bool> content[3];
    };

    forms::SkinRadioGroup* modeRadio;  // 显示方式
    QGroupBox* contentGroup;           // 显示内容
    QCheckBox* contentChecks[3];

protected:
    AmountStatPage(PageHost& host, QWidget* sheet, const Names& names, const char* radio, const char* group,
                   const Keys& keys);

    // The display mode on the chart.
    void applyDisplay();
    // The radio and checks from the settings file; the first amount when none.
    void readDisplay();
    // The radio and checks into the settings file, each key when it changed.
    void storeDisplay();
    // After the statistic opened: widths, formats and footers, the title, and
    // the points labelled with the first column and `unit`.
    void showAmounts(const QString& title, const QString& unit, const char* format);
    // The period controls' row.
    void addControl(const QString& label, QWidget* control);

    virtual void displayClick() = 0;
    virtual void pageExit() = 0;

private:
    void watchExit();

    Keys keys_;
    bool left_ = true;
};

class MonthSalesPage : public AmountStatPage {
    Q_OBJECT
public:
    MonthSalesPage(PageHost& host, QWidget* sheet);

    void N1Click();
    void spSkinTabSheet6Show();
    void FillSaleYears();
    void Com_yearChange();
    void RBXSFSClick();
    void spSkinTabSheet6Exit();
    void spSkinButton12Click();
    void btxstjexcelClick();

    forms::SkinComboBox* Com_year;
    forms::SkinRadioGroup* RBXSFS;
    QGroupBox* CGXSNR;
    forms::DataGrid* DBGridEh9;
    SaleChart* Chart1;
    QPushButton* spSkinButton12;
    QPushButton* btxstjexcel;

protected:
    void shown() override { spSkinTabSheet6Show(); }
    void displayClick() override { RBXSFSClick(); }
    void pageExit() override { spSkinTabSheet6Exit(); }

private:
    bool filling_ = false;
};

class DaySalesPage : public AmountStatPage {
    Q_OBJECT
public:
    DaySalesPage(PageHost& host, QWidget* sheet);

    void NRXSTJClick();
    void spSkinTabSheet10Show();
    void comdayyearClick();
    void RBDAYXSFSClick();
    void spSkinTabSheet10Exit();
    void BTDAYTJPRINTClick();
    void btRTJExcelClick();

    forms::SkinComboBox* comdayyear;
    forms::SkinComboBox* comdaymonth;
    forms::SkinRadioGroup* RBDAYXSFS;
    QGroupBox* CGDAYXSNR;
    forms::DataGrid* DBGridEh11;
    SaleChart* Chart4;
    QPushButton* BTDAYTJPRINT;
    QPushButton* btRTJExcel;

protected:
    void shown() override { spSkinTabSheet10Show(); }
    void displayClick() override { RBDAYXSFSClick(); }
    void pageExit() override { spSkinTabSheet10Exit(); }
};
