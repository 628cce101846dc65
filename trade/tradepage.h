// What the purchase page and the sales page share: their modes, the switches
// into them, the list of a record range with its totals and column layout, and
// the components both pages have. PurchasePage and SalesPage give the names.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "panels/shoppage.h"
#include "platform/forms/dialogs.h"
#include "query/tradelistsql.h"
#include "shop/commands.h"
#include "shop/context.h"
#include "shop/settings.h"
#include "trade/tradeentry.h"
#include "trade/tradestate.h"

class QAction;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace forms {
class DataGrid;
class SkinCheckBox;
class SkinComboBox;
}  // namespace forms

// The captions that a mode gives the entry panel.
struct ModeWords {
    QString box;      // entry panel
    QString price;
    QString quantity;
    QString date;
    QString handler;  // entry panel and query panel
};

// Everything that differs between the two pages, as data.
struct TradeSide {
    int SharedLists::*sheettype;
    int SharedLists::*othersheettype;
    query::SqlPart SharedLists::*listsql;
    QString SharedLists::*listtitle;
    bool UserRights::*right;

    query::TradeKind kind;  // whose list statements (query/tradelistsql)
    QString wordOnly;    // record words of the totals caption
    QString wordBoth;
    QString wordReturn;
    bool shortYearFooter;  // a whole year's column-1 footer reads "2014年合计"
    bool fixColumn11Width;
    QString layoutFile;
    QString returnLayoutFile;
    const SysKey<int>* rangeKey;  // default record range

    ModeWords modeWords;
    ModeWords returnWords;
    const QString* modeHint;    // the navigation hints of the switches
    const QString* returnHint;
    QString partyField;  // the column of the party combo's list
    QString partyWord;

    // Component names.
    struct Names {
        const char* entryBox;
        const char* priceLabel;
        const char* quantityLabel;
        const char* dateLabel;
        const char* handlerLabel;
        const char* findHandlerLabel;
        const char* debtPanel;
        const char* paidEdit;
        const char* debtLabel;
        const char* paidCaption;
        const char* debtCaption;
        const char* priceEdit;
        const char* quantityEdit;
        const char* totalEdit;
        const char* dateEdit;
        const char* partyCombo;
        const char* handlerCombo;
        const char* memo;
        const char* stockLabel;
        const char* addButton;
        const char* editButton;
        const char* deleteButton;
        const char* findButton;
        const char* allButton;
        const char* rangeMenu;
        const char* listBox;
        const char* grid;
        const char* findPanel;
        const char* findClass;
        const char* findProduct;
        const char* findModel;
        const char* findNumber;
        const char* findHandler;
        const char* debtsOnly;
        const char* kindPanel;
        const char* onlyRadio;
        const char* bothRadio;
        const char* findAllButton;
    } names;
    std::array<const char*, 7> rangeItems;
    QString defaultRangeCaption;
    QString onlyRadioCaption;
    QString bothRadioCaption;
};

class TradePage : public ShopPage {
    Q_OBJECT
public:
    // Items of the range menus: six ranges, then the default-range entry.
    static constexpr int kRangeMenuItems = 7;

    TradePage(const TradeSide& side, PageHost& host, QWidget* sheet);
    ~TradePage() override;

    const TradeSide& side() const { return side_; }
    // cgsheettype / xssheettype.
    int mode() const;
    TradeState& state() { return state_; }

    // Re-runs the kept list statement with its values, as an add, an edit and
    // the query panel do: the layout file when it is sound (else the defaults),
    // the totals caption and footers of the kept caption. Throws only when the
    // statement fails.
    void reloadList();


protected:
    // Shared steps of the handlers; they throw on a database failure.
    void enterListMode(const std::function<void()>& afterActivate);  // SBCgjhClick / SBXschClick
    void enterReturnMode();                                          // MenuItem2Click / MenuItem4Click
    void pageShow();                                                 // spSkinTabSheet1Show / 2Show
    virtual void sheetInit() = 0;                                    // cgsheetinit / xssheetinit
    void rangeLoad(const QString& Y, const QString& M);              // cgrangeload / xsrangeload
    void loadRange(int item);  // a range item's load, by menu index 0..5
    void loadDefaultRange();   // the reset's check mark and load of the stored range
    void fillPartyCombo();
    void fillHandlerCombo();
    void setModeWords(const ModeWords& w);
    // The quick-add party button beside the party combo, and its click
    // (spSkinButton15Click / spSkinButton13Click): the quick-add window for the
    // page's kind of party; after a save the combo holds the new short name and
    // lists it.
    QPushButton* addQuickAddButton(const char* name, const QString& caption);
    // 打印(F9): a click prints the list report, its arrow opens MenuSpckPrint;
    // 设计报表(F10) opens the designer on the voucher template.
    void addPrintButtons(QToolButton*& print, QPushButton*& design, const char* printName, const char* designName);
    // The Excel button at the end of the button row and its menu PopEXCEL with
    // MenuDREXECEL: both run the import (F8 comes from the page's keys).
    QToolButton* addExcelButton(const char* name, const QString& caption);
    void quickAddParty(const QString& caption);
    // The repayment split button (btncghk / btnhyhk) after the list buttons: its
    // main part and its first menu item run `openHandler` of the frame (F7 comes
    // from the page's keys), the second item `statsHandler` (the debt statistics).
    struct RepayButton {
        const char* name;
        QString caption;
        const char* menu;
        const char* payItem;
        QString payCaption;
        const char* statsItem;
        QString statsCaption;
        Cmd openHandler;
        Cmd statsHandler;
    };
    QToolButton* addRepayButton(const RepayButton& r, QMenu** menu);
    // Runs a handler's work; a failure goes to the standard error display.
    static void guarded(const std::function<void()>& work) { forms::guarded(work); }

    // Entry panel (tradeentry.cpp): the operations both pages share, with the
    // page's own parts as hooks below.
    void addEntry();       // Button_inClick / cButton_inClick
    void editEntry();      // BtnEditRKClick / BtnEditCKClick
    void deleteEntries();  // Button_delClick / cButton_delClick
    void rowClick();       // DBGridEh1CellClick / DBGridEh2CellClick
    // Amount handlers. `own` is the field whose change or focus ran the handler.
    void amountChanged(QLineEdit* own);       // price or quantity typed: total and paid follow
    void totalFromAmounts(QLineEdit* own);    // total := price x quantity
    void paidFromAmounts(QLineEdit* own);     // paid := price x quantity
    void debtChanged();                       // total or paid typed: the debt label
    static void showDebtHelp();               // clicks on the debt label and captions
    // The four entry labels and the two amount captions, without the panel's title.
    void setEntryWords(const ModeWords& w, bool returnAmounts);
    // Mode 1 still showing the return words (a return row was clicked, or the
    // page came back in mode 1): the next add or edit offers the return screen.
    bool showsReturnWords() const;

    // Hooks of the two panels.
    virtual const EntrySide& entrySide() const = 0;
    virtual trade::Product product() const = 0;           // trimmed
    virtual QString missingProduct() const = 0;           // the first product check's message
    virtual bool productCodeFree(bool editing) = 0;       // the code is not another product's
    virtual void switchToReturnMode() = 0;                // MenuItem2Click / MenuItem4Click
    virtual void clearForRefusedSwitch() = 0;             // "No" to the return screen on an add
    virtual void resetForNextItem(bool afterEdit) = 0;    // after a save
    virtual void loadRowProduct(const trade::ListedRow& row) = 0;  // product and party of a clicked row
    virtual void rowLoaded(const trade::ListedRow&) {}
    virtual void partyHints() {}
    // The shared boxes take no more than their columns hold.
    void limitEntryLengths();                          // the party's figures, after a save or delete

    // Builders for the subclasses' own fields.
    QLabel* addLabel(QGridLayout* grid, const QString& text, int row, int col, const char* name = nullptr);
    forms::SkinComboBox* newCombo(const char* name);

    const TradeSide& side_;
    TradeState state_;

    // Shared components (named after the side).
    QGroupBox* entryBox_ = nullptr;
    QGridLayout* entryGrid_ = nullptr;  // row 0 is the subclass's product row
    QLabel* priceLabel_ = nullptr;
    QLabel* quantityLabel_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLabel* handlerLabel_ = nullptr;
    QLabel* findHandlerLabel_ = nullptr;
    QWidget* debtPanel_ = nullptr;
    QLineEdit* paidEdit_ = nullptr;
    QLabel* debtLabel_ = nullptr;
    QLabel* paidCaption_ = nullptr;
    QLabel* debtCaption_ = nullptr;
    QLineEdit* priceEdit_ = nullptr;
    QLineEdit* quantityEdit_ = nullptr;
    QLineEdit* totalEdit_ = nullptr;
    QDateEdit* dateEdit_ = nullptr;
    forms::SkinComboBox* partyCombo_ = nullptr;
    forms::SkinComboBox* handlerCombo_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QLabel* stockLabel_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QToolButton* allButton_ = nullptr;
    QMenu* rangeMenu_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;  // the entry panel's buttons, ending in a stretch
    std::array<QAction*, kRangeMenuItems> rangeItems_{};
    QGroupBox* listBox_ = nullptr;
    forms::DataGrid* grid_ = nullptr;
    QWidget* findPanel_ = nullptr;
    forms::SkinComboBox* findClass_ = nullptr;
    forms::SkinComboBox* findProduct_ = nullptr;
    forms::SkinComboBox* findModel_ = nullptr;
    forms::SkinComboBox* findNumber_ = nullptr;
    forms::SkinComboBox* findHandler_ = nullptr;
    forms::SkinCheckBox* debtsOnly_ = nullptr;
    QWidget* kindPanel_ = nullptr;
    QRadioButton* onlyRadio_ = nullptr;
    QRadioButton* bothRadio_ = nullptr;
    QPushButton* findAllButton_ = nullptr;
    QWidget* focusAfterLoad_ = nullptr;  // the first entry field

    // The menu's item handlers, by index; set by the subclass.
    std::array<std::function<void()>, kRangeMenuItems> rangeHandlers_;

private:
    // The query panels build on the page's panel, list and kept query.
    friend class QueryPanel;

    void buildCommon();
    void openList(const query::SqlPart& statement);
    // Hidden columns, then the layout file or the defaults.
    void applyLayout();
    // Steps of the loaders after the statement: layout, caption, footers.
    void decorateList(const QString& title, const QString& firstFooter);
    void emptyList();
    void hideColumn(int pos);
    void rangeItemTriggered(int item, bool checked);

    // Steps of the entry operations (tradeentry.cpp).
    struct Amounts;
    bool checkEntry(bool editing, Amounts* out);
    bool saveEntry(const QString& id, const Amounts& a);
    trade::ListedRow listedRow() const;
    void loadRowAmounts(const trade::ListedRow& row);
    void refreshAfterSave(const std::function<void()>& reload);
    void refreshRowsKeeping(const QString& id);
    void hideDeletedRows(const QStringList& ids);
    void refreshHints(const trade::Product& item);
    QString amountWord() const;  // 进货 / 出货, or 退货 in mode 2
    bool amountFieldOk(QLineEdit* own);
    bool priceTimesQuantity(QString* out) const;

    QStringList deletedIds_;  // rows deleted from the list now shown
};
