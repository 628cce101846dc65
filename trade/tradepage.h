// What the purchase page and the sales page share: their modes, the switches
// into them, the list of a record range with its totals and column layout, and
// the components both pages have. PurchasePage and SalesPage give the names.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "shell/settings.h"
#include "shell/shopstate.h"

class QAction;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TFrm_shopmanage;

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
    QWidget* TFrm_shopmanage::*sheet;
    int ShopState::*sheettype;
    int ShopState::*othersheettype;
    KeptQuery ShopState::*listsql;
    QString ShopState::*listtitle;
    bool UserRights::*right;

    // The list statements; the range conditions follow the select text.
    QString listSelect;
    QString returnSelect;
    QString kindFilter;  // the list of mode 1 without returns
    QString orderClause;
    QString handlerColumn;
    QString dateColumn;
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
    QString partyQuery;  // the party combo's list
    QString partyField;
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

class TradePage : public QWidget {
    Q_OBJECT
public:
    // Items of the range menus: six ranges, then the default-range entry.
    static constexpr int kRangeMenuItems = 7;

    TradePage(const TradeSide& side, TFrm_shopmanage& frame);

    const TradeSide& side() const { return side_; }
    QWidget* sheet() const;
    // cgsheettype / xssheettype.
    int mode() const;
    ShopState& state() const;

    // Re-runs the kept list statement with its values, as an add, an edit and
    // the query panel do: the layout file when it is sound (else the defaults),
    // the totals caption and footers of the kept caption. Throws only when the
    // statement fails.
    void reloadList();

    // Runs the default-range window for this page's list (the menus' last entry).
    std::function<void()> defaultRangeWindow;

protected:
    // Shared steps of the handlers; they throw on a database failure.
    void enterListMode(const std::function<void()>& afterActivate);  // SBCgjhClick / SBXschClick
    void enterReturnMode();                                          // MenuItem2Click / MenuItem4Click
    void pageShow();                                                 // spSkinTabSheet1Show / 2Show
    virtual void shown() = 0;                                        // the named show handler
    virtual void sheetInit() = 0;                                    // cgsheetinit / xssheetinit
    void rangeLoad(const QString& Y, const QString& M);              // cgrangeload / xsrangeload
    void loadRange(int item);  // a range item's load, by menu index 0..5
    void loadDefaultRange();   // the reset's check mark and load of the stored range
    void fillPartyCombo();
    void fillHandlerCombo();
    void setModeWords(const ModeWords& w);
    // Runs a handler's work; a failure goes to the standard error display.
    static void guarded(const std::function<void()>& work);

    // Builders for the subclasses' own fields.
    QLabel* addLabel(QGridLayout* grid, const QString& text, int row, int col, const char* name = nullptr);
    forms::SkinComboBox* newCombo(const char* name);

    const TradeSide& side_;
    TFrm_shopmanage& frame_;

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
    void openList(const KeptQuery& query);
    // Hidden columns, then the layout file or the defaults.
    void applyLayout();
    // Steps of the loaders after the statement: layout, caption, footers.
    void decorateList(const QString& title, const QString& firstFooter);
    void emptyList();
    void hideColumn(int pos);
    void rangeItemTriggered(int item, bool checked);

    bool active_ = false;
};

// Empties the column sets of the main lists (purchases, sales, parties), so
// that each shows one column per field until a layout is applied.
void clearcolumns(TFrm_shopmanage& frame);
