// The income and expenses tab (spSkinTabSheet8): the entry panel of zjsz rows
// under named activities, their list with its query panel, and the period's
// profit summary below.
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "panels/shoppage.h"
#include "query/period.h"
#include "platform/jet/jet.h"

class PeriodSelector;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace forms {
class DataGrid;
class HotKeys;
class SkinComboBox;
class SkinRadioGroup;
}  // namespace forms

class MoneyPage : public ShopPage {
    Q_OBJECT
public:
    MoneyPage(PageHost& host, QWidget* sheet);
    ~MoneyPage() override;

    void SBSZClick();
    void spSkinTabSheet8Show();
    void szallbtnClick();
    void szADDbtnClick();
    void szeditbtnClick();
    void szdelbtnClick();
    void DBGridEh6CellClick(int row);
    void szfindbtnClick();
    void RBSZZLClick();
    void RBmxClick();
    void RB_SeltimeTypeszClick();
    void spSkinButton8Click();
    void spSkinButton14Click();
    void spSkinButton4Click();
    void RB_SeltimeTypeLRClick();
    void spSkinSpeedButton3Click();
    void BTADDWLDWClick();
    void WLDWGLClick();
    void comwldwEnter();
    void comwldwExit();
    void comwldwChange();
    void comwldwDropDown();
    void comwldwClick();
    void szexcelbtnClick();
    void szprintbtnClick();
    void btncxszClick();
    void SBPrintZZSYClick();
    void SBZZSYEXCClick();

    // The ID of the row clicked in this tab's list; empty: none.
    QString selid;
    bool wldwfocused = false;
    bool wldwclicked = false;
    // What the list holds, as its loader left it: one row per activity text.
    bool listGrouped = false;

    // Entry panel.
    QGroupBox* spSkinGroupBox16;
    forms::SkinComboBox* ComHdmc = nullptr;
    QPushButton* spSkinSpeedButton3;
    forms::SkinComboBox* comwldw;
    QPushButton* BTADDWLDW;
    QPushButton* WLDWGL;
    QLineEdit* SZje;
    QDateEdit* SZDate;
    forms::SkinComboBox* szjsr;
    QLineEdit* szmm;
    QPushButton* szADDbtn;
    QPushButton* szdelbtn;
    QPushButton* szeditbtn;
    QPushButton* szallbtn;
    QPushButton* szfindbtn;
    QPushButton* szexcelbtn;
    QPushButton* szprintbtn;
    forms::DataGrid* DBGridEh6;

    // Query panel floating over the list.
    QWidget* Panelsz = nullptr;
    PeriodSelector* periodsz;
    forms::SkinRadioGroup* RB_SeltimeTypesz;
    QDateEdit* com_Seldaysz;
    forms::SkinComboBox* com_seltimesz;
    forms::SkinComboBox* jycomyear;
    QDateEdit* DateEditFromsz;
    QDateEdit* DateEditTosz;
    forms::SkinRadioGroup* RBSZZL;
    forms::SkinRadioGroup* RBmx;
    QLabel* labHdmc;
    forms::SkinComboBox* Comcxhdmc;
    QLabel* LABhdlb;
    forms::SkinComboBox* Comhdlb;
    forms::SkinComboBox* Comwldw1;
    forms::SkinComboBox* Comjsr1;
    QPushButton* spSkinButton8;
    QPushButton* spSkinButton4;
    QPushButton* spSkinButton14;

    // Profit summary.
    QGroupBox* spSkinGroupBox17;
    PeriodSelector* periodLR;
    forms::SkinRadioGroup* RB_SeltimeTypeLR;
    QDateEdit* com_SeldayLR;
    forms::SkinComboBox* com_seltimeLR;
    forms::SkinComboBox* lrcomyear;
    QDateEdit* DateEditFromLR;
    QDateEdit* DateEditToLR;
    QPushButton* btncxsz;
    QPushButton* SBPrintZZSY;
    QPushButton* SBZZSYEXC;
    forms::DataGrid* DBGridEh7;
    QLabel* spSkinLabel77;

    forms::HotKeys* FundsHotKeys = nullptr;
    forms::HotKeys* FundsFindHotKeys = nullptr;

    jet::Dataset ADOQLR;  // the profit summary
    jet::Dataset ADOQRK;  // year lists and lookups

protected:
    void shown() override { spSkinTabSheet8Show(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEntryPanel();
    void buildQueryPanel();
    void buildSummary();
    void bindKeys();
    void placeQueryPanel();
    void prepare();
    void fillActivityCombos(bool grouped);
    void openList(const QString& sql, const QVariantList& params, bool grouped);
    void detailAppearance();
    void afterLoad();
    QString ownUser() const;
    // The period of a selector with a four-digit year, or nothing after the message.
    std::optional<query::PeriodFilterSet> checkedPeriod(const PeriodSelector& s) const;
};
