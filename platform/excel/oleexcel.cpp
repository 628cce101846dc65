/*
 * Writes a dataset, or a grid's visible columns, into a new .xlsx through SheetWriter. Each export
 * first builds a Columns list, either from the dataset's fields minus the skipped names or from
 * the grid's header order, with field kinds taken from where SQLite says each result column comes
 * from. writeTo then writes the title lines, the page header block, one header row, the data rows
 * up to kMaxRows and the page footer. The capitalised Export methods wrap writeTo with a save
 * dialog and messages; the lower-case ones write to a given path silently. Connect must run first,
 * or every export returns false.
 */
#include "platform/excel/oleexcel.h"

#include "platform/excel/sheetwriter.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/desktop.h"
#include "platform/forms/dialogs.h"
#include "platform/jet/jet.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>

#include <algorithm>

namespace excel {

namespace {

// Cells that get the text format so codes keep their leading zeros.
bool isCodeField(const QString& name)
{
    // Exact, case-sensitive names; the dataset export marks every one of them, the grid export
    // only 商品编码.
    static const QStringList names = {QStringLiteral("商品编码"), QStringLiteral("会员卡号"),
                                      QStringLiteral("手机"),     QStringLiteral("联系电话"),
                                      QStringLiteral("赠品编码"), QStringLiteral("商品规格")};
    return names.contains(name);
}

bool isNumber(const QVariant& v)
{
    // Only integer and floating types count, so numeric text takes the text paths.
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double ||
           t == QMetaType::ULongLong || t == QMetaType::UInt;
}

bool truthy(const QVariant& v)
{
    // Other values are true when they read True or parse as a non-zero number: "1" and "True" are
    // true, "yes" is false.
    return isNumber(v) ? v.toDouble() != 0 : (v.toString() == QLatin1String("True") || v.toDouble() != 0);
}

// The value as the list shows it.
QString valueText(const QVariant& v, FieldKind kind)
{
    if (kind == FieldKind::Boolean)
        return truthy(v) ? QStringLiteral("是") : QStringLiteral("否");
    if (isNumber(v))
        return jet::floatText(v.toDouble());
    const QString t = v.toString();
    DateTimeParts d;
    // A Date field whose text parses is reformatted with dateDisplayText; any other text is
    // returned as stored.
    if (kind == FieldKind::Date && parseDateText(t, &d))
        return dateDisplayText(d);
    return t;
}

void writeBlock(SheetWriter& w, int* row, const TPageColontitle& block)
{
    // Lists go down columns 1, 3 and 5 from the current row, then the row moves past the longest
    // list plus one blank row: 2 left and 3 right lines from row 4 fill rows 4 to 6 and leave *row
    // at 8. An empty block still skips one row.
    const int r = *row;
    const std::pair<const QStringList*, int> lists[] = {
        {&block.LeftText, 1}, {&block.CenterText, 3}, {&block.RightText, 5}};
    // Written row by row: the sheet is written in row order.
    const qsizetype most = std::max({block.LeftText.size(), block.CenterText.size(), block.RightText.size()});
    for (qsizetype i = 0; i < most; ++i)
        for (const auto& [lines, col] : lists)
            if (i < lines->size())
                w.writeText(r + int(i), col, lines->at(i));
    *row = r + int(most) + 1;
}

}  // namespace

std::vector<FieldKind> fieldKinds(const jet::Dataset& ds)
{
    // Every field starts Plain, and each early return leaves it so: no connection, no statement,
    // or a statement that does not prepare.
    std::vector<FieldKind> kinds(size_t(std::max(0, ds.fieldCount())), FieldKind::Plain);
    jet::Connection* conn = ds.connection();
    sqlite3* db = conn ? conn->handle() : nullptr;
    if (!db || ds.sql().isEmpty())
        return kinds;
    const QByteArray sql = ds.sql().toUtf8();
    sqlite3_stmt* st = nullptr;
    // The statement is only prepared to read where its columns come from; it is never stepped.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return kinds;
    }
    // Statement columns past the field count, and fields past the statement's columns, keep Plain.
    const int n = std::min(sqlite3_column_count(st), int(kinds.size()));
    for (int i = 0; i < n; ++i) {
        const char* table = sqlite3_column_table_name(st, i);
        const char* column = sqlite3_column_origin_name(st, i);
        const char* schema = sqlite3_column_database_name(st, i);
        if (!table || !column)
            continue;  // computed
        const char* declared = nullptr;
        const char* collation = nullptr;
        int notNull = 0, primaryKey = 0, autoInc = 0;
        // The origin column's declared type, collation, NOT NULL flag and key flag come from its
        // table's definition; a failed lookup leaves the field Plain.
        if (sqlite3_table_column_metadata(db, schema, table, column, &declared, &collation, &notNull,
                                          &primaryKey, &autoInc) != SQLITE_OK)
            continue;
        const QString type = QString::fromUtf8(declared ? declared : "").toUpper();
        // The schema writes Jet's bit as INTEGER NOT NULL DEFAULT 0 and its
        // datetime as bare TEXT (every other text column compares without case).
        if (type == QLatin1String("INTEGER") && notNull && !primaryKey)
            kinds[size_t(i)] = FieldKind::Boolean;
        else if (type == QLatin1String("TEXT") && collation && qstricmp(collation, "BINARY") == 0)
            kinds[size_t(i)] = FieldKind::Date;
    }
    sqlite3_finalize(st);
    return kinds;
}

bool isSkippedField(const QString& name)
{
    // Exact-case matches: id and ID are left out, Id is kept.
    static const QStringList names = {QStringLiteral("id"),      QStringLiteral("ID"),   QStringLiteral("是否出库"),
                                      QStringLiteral("peoHYid"), QStringLiteral("peoid"), QStringLiteral("PID"),
                                      QStringLiteral("peotype")};
    return names.contains(name);
}

QString proposedFileName(const QStringList& title, const QDate& day)
{
    return forms::documentName(title.isEmpty() ? QString() : title.first(), day, QStringLiteral("导出")) +
           QStringLiteral(".xlsx");
}

QString askExportFile(const QStringList& title, QWidget* parent)
{
    const QString proposal = QDir(forms::documentsFolder()).filePath(proposedFileName(title, QDate::currentDate()));
    QString path = forms::getSaveFileName(QStringLiteral("导出到Excel"), proposal,
                                          QStringLiteral("Excel文件 (*.xlsx)"), parent);
    // The ending test ignores case, so a.XLSX is kept as is while a.xls becomes a.xls.xlsx; a
    // cancelled, empty path is returned unchanged.
    if (!path.isEmpty() && QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    return path;
}

struct TOLEExcel::Columns {
    struct Col {
        int field = -1;          // dataset column; -1 writes nothing
        QString header;
        FieldKind kind = FieldKind::Plain;
        bool codeCell = false;   // this cell in text format, its value as text
        bool textColumn = false; // the whole column in text format, values as text
        int decimals = -1;       // a grid column's display format: its numbers as shown; -1 none
    };
    std::vector<Col> list;
    bool typed = false;  // grid export: Booleans and dates stay typed values
};

TOLEExcel::TOLEExcel(QWidget* dialogParent) : parent_(dialogParent) {}

bool TOLEExcel::Connect()
{
    // No program is started; the flag only unlocks the export methods, which return false until it
    // is set.
    connected_ = true;
    return connected_;
}

void TOLEExcel::SetVisible(bool visible)
{
    // Before Connect the call is ignored, so it must come after Connect.
    if (connected_)
        visible_ = visible;
}

TOLEExcel::Columns TOLEExcel::dataSourceColumns(const jet::Dataset& ds) const
{
    Columns cols;
    // Takes every field in dataset order except the skipped names; a name containing 日期 makes its
    // whole column text.
    const std::vector<FieldKind> kinds = fieldKinds(ds);
    const QStringList names = ds.fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (isSkippedField(names[i]))
            continue;
        Columns::Col c;
        c.field = i;
        c.header = names[i];
        c.kind = kinds[size_t(i)];
        c.codeCell = isCodeField(names[i]);
        c.textColumn = names[i].contains(QStringLiteral("日期"));
        cols.list.push_back(c);
    }
    return cols;
}

TOLEExcel::Columns TOLEExcel::gridColumns(const forms::DataGrid& grid) const
{
    Columns cols;
    // Columns follow the header's visual order, so a moved column exports where it is shown, and
    // hidden columns are left out.
    cols.typed = true;
    const jet::Dataset* ds = grid.dataset();
    const std::vector<FieldKind> kinds = ds ? fieldKinds(*ds) : std::vector<FieldKind>{};
    const QHeaderView* header = grid.horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int pos = header->logicalIndex(v);
        const forms::GridColumn gc = grid.column(pos);
        if (!gc.visible)
            continue;
        Columns::Col c;
        // A negative field leaves the column empty under its header.
        c.field = grid.datasetModel()->fieldOf(pos);
        c.header = gc.title.isEmpty() ? gc.field : gc.title;
        if (c.field >= 0 && size_t(c.field) < kinds.size())
            c.kind = kinds[size_t(c.field)];
        if (gc.checkBox)  // the grid shows it as a bit, whatever the statement made of it
            c.kind = FieldKind::Boolean;
        c.codeCell = gc.field == QStringLiteral("商品编码");
        if (!gc.format.isEmpty())
            if (const forms::NumberFormat f = forms::NumberFormat::parse(gc.format); f.hasDigits)
                c.decimals = f.maxDec;
        cols.list.push_back(c);
    }
    return cols;
}

bool TOLEExcel::writeTo(const QString& path, const jet::Dataset& ds, const Columns& cols)
{
    // Both are reset on every call, so they describe only the latest write, even one that fails to
    // open.
    lastError_.clear();
    rowsLeftOut_ = 0;
    SheetWriter w(path);
    if (!w.open()) {
        lastError_ = w.errorReason();
        return false;
    }
    int row = 1;
    for (const QString& line : Title)
        w.writeText(row++, 2, line);
    writeBlock(w, &row, PageHeader);
    // List entry i is sheet column i+1; a text column gets its format before its header is
    // written.
    for (size_t i = 0; i < cols.list.size(); ++i) {
        if (cols.list[i].textColumn)
            w.setTextColumn(int(i) + 1);
        w.writeText(row, int(i) + 1, cols.list[i].header);
    }
    ++row;

    const qint64 records = ds.recordCount();
    // Room is the rows from the first data row through kMaxRows: with two title lines and an empty
    // header block, data starts at row 5 and room is kMaxRows - 4.
    const qint64 room = std::max<qint64>(0, qint64(kMaxRows) - row + 1);
    const int shown = int(std::min(records, room));
    // Rows past the room are not written but are counted, for the caller's warning.
    rowsLeftOut_ = records - shown;
    for (int r = 0; r < shown; ++r, ++row) {
        for (size_t i = 0; i < cols.list.size(); ++i) {
            const Columns::Col& c = cols.list[i];
            // Nulls and unbound columns leave the cell empty.
            if (c.field < 0 || ds.isNull(r, c.field))
                continue;
            const int col = int(i) + 1;
            const QVariant v = ds.value(r, c.field);
            // Code cells, and text columns outside typed exports, are written as the list's text,
            // so a code stored as 00123 keeps its zeros.
            if (c.codeCell || (c.textColumn && !cols.typed)) {
                w.writeText(row, col, valueText(v, c.kind), true);
            } else if (c.kind == FieldKind::Boolean) {
                // A grid export writes a real Boolean cell; a dataset export writes 是 or 否.
                if (cols.typed)
                    w.writeBoolean(row, col, truthy(v));
                else
                    w.writeText(row, col, valueText(v, c.kind));
            } else if (isNumber(v)) {
                // The figure the list shows, still a number: in the column's
                // format, or to 15 significant digits where it has none.
                const double x = v.toDouble();
                w.writeNumber(row, col, c.decimals >= 0 ? jet::roundShown(x, c.decimals) : jet::floatShown(x));
            } else {
                const QString t = v.toString();
                DateTimeParts d;
                // A Date text that parses becomes a date cell; anything else keeps its raw string.
                if (c.kind == FieldKind::Date && parseDateText(t, &d))
                    w.writeDate(row, col, d);
                else
                    w.writeText(row, col, t);
            }
        }
    }
    // The footer is left out once the data has reached the sheet's last row.
    if (row <= kMaxRows)
        writeBlock(w, &row, PageFooter);
    if (!w.finish()) {
        lastError_ = w.errorReason();
        return false;
    }
    return true;
}

bool TOLEExcel::exportDataSourceTo(const QString& path, const jet::Dataset& ds)
{
    // A false result here, before writeTo, leaves lastError and rowsLeftOut as the previous export
    // set them.
    if (!connected_ || !ds.active())
        return false;
    return writeTo(path, ds, dataSourceColumns(ds));
}

bool TOLEExcel::exportGridTo(const QString& path, const forms::DataGrid& grid)
{
    const jet::Dataset* ds = grid.dataset();
    if (!connected_ || !ds || !ds->active())
        return false;
    return writeTo(path, *ds, gridColumns(grid));
}

bool TOLEExcel::interactive(const jet::Dataset& ds, const Columns& cols)
{
    // A cancelled dialog returns false with no message.
    const QString path = askExportFile(Title, parent_);
    if (path.isEmpty())
        return false;
    const QString caption = QStringLiteral("导出EXCEL");
    if (!writeTo(path, ds, cols)) {
        forms::showError(QStringLiteral("导出Excel失败，文件“%1”没有保存。\n原因：%2").arg(path, lastError_),
                         caption, parent_);
        return false;
    }
    // A cut-short export still succeeds: the file is kept, and the warning gives how many rows
    // were dropped.
    if (rowsLeftOut_ > 0)
        forms::showWarning(QStringLiteral("列表超过了Excel工作表的行数上限，有%1行没有导出。").arg(rowsLeftOut_),
                           caption, parent_);
    // The file is opened only when Visible; if no program opens it, the export still succeeds and
    // the saved path is shown.
    if (visible_ && !forms::openDocument(path))
        forms::showInfo(QStringLiteral("文件已保存到：\n%1\n没有找到可以打开它的程序。").arg(path), caption, parent_);
    return true;
}

bool TOLEExcel::ExportDataSource(const jet::Dataset& ds)
{
    if (!connected_ || !ds.active())
        return false;
    return interactive(ds, dataSourceColumns(ds));
}

bool TOLEExcel::ExportGrid(const forms::DataGrid& grid)
{
    const jet::Dataset* ds = grid.dataset();
    if (!connected_ || !ds || !ds->active())
        return false;
    return interactive(*ds, gridColumns(grid));
}

}  // namespace excel
