// What an Excel import works with, without any window: the target chosen from
// the active tab, the five template statements whose column names are the
// names a workbook's header row must carry, the header search, the required
// columns and the text of the names list.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "shop/commands.h"

namespace excel {
class SheetData;
}

namespace excelimport {

// The import's settings, as the entry sets them before the window is shown.
struct ImportTarget {
    QString TargetSql;
    QString TargetCaption;
    int ImportPartyKind = 0;       // 1 customer, 2 supplier, 3 partner, 0 no party import
    bool IsReturnImport = false;   // quantities and totals stored negative
    bool IsStockMoveImport = false;
    QString table;                 // yprk, ypck or KhGHS; empty when nothing matched
    std::optional<Cmd> reloadHandler;  // the tab's list load after a finished import
};

// The party template of a kind word (客户, 供货商 or 往来单位).
QString partyTemplate(const QString& kindWord);

// The target of the active tab: its caption (采购.., 销售.., <kind>清单) and
// the two tab modes. A caption that names none gives an empty TargetSql.
ImportTarget chooseTarget(const QString& activeCaption, int cgsheettype, int xssheettype);

// The one line of importable names shown above the import, required ones
// marked "(*)".
QString importableNamesLine(const QStringList& fieldNames);

// How an import name is stored: its table column, the kind of its values and,
// for a text, its most characters.
enum class Kind { Text, Number, Date };
struct ColumnSpec {
    const char* name;    // the import name
    const char* column;  // the table's column
    Kind kind;  // a text's width is the column's (db/widths.h)
};
std::optional<ColumnSpec> specOf(const QString& table, const QString& name);

// One header cell taken for a template name.
struct HeaderMapping {
    int column;  // 1-based
    QString name;
    bool exact = false;  // the cell reads the name or its table column's name
    QString header;      // the cell's text
};

struct HeaderSearch {
    bool found = false;
    int headerRow = 0;
    int dataStart = 0;
    int exactMatches = 0;
    std::vector<HeaderMapping> mappings;  // in the order found
};

// Rows 1 to 5 in turn, up to the first row with an exact match; `eachRow`
// runs before every row searched. A cell matches a name exactly when it reads
// the name or the name of its column in `table` (入库数量 for 进货数量). A name
// with an exact cell keeps only that column: a cell that merely shares 数量,
// 价格 or 日期 with it (赠送数量 beside 入库数量) never takes its place.
HeaderSearch findHeader(const excel::SheetData& sheet, const QStringList& names, const QString& table,
                        const std::function<void()>& eachRow = {});

// The refusal of a header where two columns share a word with one name and
// neither is its exact name: which one was meant cannot be told. Empty when
// every name has at most one column.
QString competingColumnsMessage(const HeaderSearch& header);

// The message of the first required column the mappings lack; empty when all
// are there.
QString missingColumnMessage(const ImportTarget& target, const QStringList& names,
                             const std::vector<HeaderMapping>& mappings);

// A sheet column's letters: 1 is A, 27 is AA.
QString columnLetters(int col);

// 客户, 供货商 or 往来单位 of a party kind.
QString kindWord(int partyKind);

// The messages the import shows.
QString noHeaderMessage();
QString chooseFileMessage();

}  // namespace excelimport
