// Report and voucher printing of the purchase, sales and stock tabs: the print
// container (never shown) with its one report, the two report datasets and the
// handlers the print buttons reach as commands through the frame.
//
//   host().run(Cmd::cButton_spintClick);  // the list report of the tab in use
//   host().run(Cmd::MenuItem7Click);      // the vouchers of the selected rows
//   host().run(Cmd::N27Click);            // the designer on the voucher template
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/jet/jet.h"
#include "platform/report/report.h"

class PageHost;
class QMenu;
class QWidget;
struct SharedLists;

namespace forms {
class DataGrid;
}
namespace reportprint {
class PartyDebtRows;
}

namespace reportprint {

// The template of the list report and the dataset it prints.
struct ReportChoice {
    QString file;
    QString title;
    bool stock = false;  // ADOQkc; else ADOQ
};
ReportChoice reportTemplate(int xssheettype, int cgsheettype, bool kcckmode, bool salesCost);
// The voucher template of the tab in use; empty file when neither tab is.
ReportChoice voucherTemplate(int xssheettype, int cgsheettype);

// The memos the program fills by name (the designer asks before renaming them).
QStringList filledMemoNames();

// The shop's default templates, written into folder when missing; a template
// that is there is never overwritten. Returns the names that could not be written.
QStringList defaultTemplateNames();
QStringList installTemplates(const QString& folder);

// Text values of a field at the given visible rows, in their order; the
// dataset's listeners are kept quiet and it stands on its row again afterwards.
void GetSelectedValues(jet::Dataset& ds, const QString& field, const std::vector<int>& bookmarks,
                       QStringList& list);
void GetSelectedValuePairs(jet::Dataset& ds, const QString& field1, const QString& field2,
                           const std::vector<int>& bookmarks, QStringList& list1, QStringList& list2);

// Filters showing the rows whose id is one of ids; the products (code, spec),
// a NULL spec reading as ""; the parties of that short name.
void filterIds(jet::Dataset& ds, const QStringList& ids);
void filterProducts(jet::Dataset& ds, const QStringList& codes, const QStringList& specs);
void filterParty(jet::Dataset& ds, const QString& party);

}  // namespace reportprint

// The print container.
class Tfpreview : public QObject {
    Q_OBJECT
public:
    // window: the main window, whose lists' grids give the selected rows and whose
    // dialogs the prints own. Registers the handlers with the host.
    Tfpreview(PageHost& host, QWidget* window);
    ~Tfpreview() override;

    void cButton_spintClick();
    void MenuItem7Click();
    void N27Click();
    void RMReport1BeginPage(int page);

    // The popup of the purchase and sales print buttons.
    static QMenu* makePrintMenu(PageHost& host, QWidget* parent);

    report::Report RMReport1;
    jet::Dataset ADOQfz;  // party rows of the vouchers
    jet::Dataset ADOQRK;  // scratch
    int cgsheettype = 0;
    int xssheettype = 0;

private:
    SharedLists& lists() const;
    template <class T>
    T* onSheet(const char* sheet, const char* name) const;
    // The tab's grid: sales, purchase, or (report print only) stock.
    forms::DataGrid* grid(bool stockToo) const;
    // The selected-rows filter; the selected ids (empty when no row is selected).
    QStringList applySelection(jet::Dataset& ds, bool stock);
    // The debt memos for the printed rows. perParty (vouchers): rows of several
    // parties show each party's own figures, or, where the template cannot
    // print them per party, nothing is printed and false is returned after a
    // message.
    bool fillDebts(const QStringList& ids, bool perParty);
    bool loadTemplate(const QString& file);
    // documentTitle: the name a print to a file is proposed under (before the
    // date); empty: the report's title.
    void preview(const QString& documentTitle = QString());
    void resetTab();
    void upgradeSalesReport();
    void upgradeSalesVoucher();

    PageHost& host_;
    QWidget* window_;
    std::unique_ptr<reportprint::PartyDebtRows> partyRows_;  // bound while a voucher shows it
};

extern Tfpreview* fpreview;
