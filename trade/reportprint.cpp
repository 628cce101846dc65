/*
 * Chooses, fills and shows the report templates of the trade and stock lists. reportTemplate and
 * voucherTemplate pick a template from the shared tab modes, and installTemplates copies missing
 * default templates from resources. The filter helpers narrow a dataset to the rows selected in
 * its grid. Tfpreview registers three print commands with the host. Each one binds the list
 * dataset, applies the grid selection, loads the template, fills its memos and opens the preview
 * or designer, then clears the filter and resets the tab. For vouchers a party-book dataset is
 * bound as the second source, and RMReport1BeginPage filters it to the party of each page.
 */
#include "trade/reportprint.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QWidget>

#include "panels/printheader.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/savefile.h"
#include "platform/report/designer.h"
#include "platform/report/preview.h"
#include "query/debtsql.h"
#include "query/tradelistsql.h"
#include "trade/partydebts.h"
#include "shop/context.h"
#include "shop/pagehost.h"
#include "shop/settings.h"

// Points at the most recently constructed Tfpreview; a destructor clears it only while it still
// points at that object.
Tfpreview* fpreview = nullptr;

namespace reportprint {

// Sales modes are checked before purchase modes, so a sales mode wins when both are set. With
// xssheettype 0, cgsheettype 0, kcckmode false and salesCost true, the result is splrcb.chm with
// stock true. With cgsheettype 3 and the other values unchanged, the file is the same but stock is
// false, so the trade list is printed.
ReportChoice reportTemplate(int xssheettype, int cgsheettype, bool kcckmode, bool salesCost)
{
    if (xssheettype == 2)
        return {QStringLiteral("xsthbb.chm"), QStringLiteral("销售退货报表"), false};
    if (xssheettype == 1)
        return {QStringLiteral("xsbb.chm"), QStringLiteral("销售出货报表"), false};
    if (cgsheettype == 1)
        return {QStringLiteral("cgbb.chm"), QStringLiteral("采购进货报表"), false};
    if (cgsheettype == 2)
        return {QStringLiteral("cgthbb.chm"), QStringLiteral("采购退货报表"), false};
    // A tab mode outside 0..2 still prints the list it belongs to.
    const bool stock = cgsheettype == 0 && xssheettype == 0;
    if (kcckmode)
        return {QStringLiteral("kcck.chm"), QStringLiteral("库存查看报表"), stock};
    return {salesCost ? QStringLiteral("splrcb.chm") : QStringLiteral("splr.chm"), QStringLiteral("商品利润报表"), stock};
}

// Only the four trade modes have a voucher. Any other combination yields an empty choice, and
// callers return on its empty file name.
ReportChoice voucherTemplate(int xssheettype, int cgsheettype)
{
    if (xssheettype == 1)
        return {QStringLiteral("XSDJ.chm"), QStringLiteral("商品销售单"), false};
    if (xssheettype == 2)
        return {QStringLiteral("XSTHDJ.chm"), QStringLiteral("商品销售退货单"), false};
    if (cgsheettype == 1)
        return {QStringLiteral("CGDJ.chm"), QStringLiteral("商品采购单"), false};
    if (cgsheettype == 2)
        return {QStringLiteral("CGTHDJ.chm"), QStringLiteral("商品采购退货单"), false};
    return {};
}

// Returns 39 names: six fixed memos, 24 figure memos and nine memos rewritten by the upgrades. The
// figure memos are stem, v plus stem and hj plus stem for each of eight stems, so jhs gives jhs,
// vjhs and hjjhs. The preview and the designer receive them as protected names.
QStringList filledMemoNames()
{
    QStringList names{QStringLiteral("mcaption"), QStringLiteral("mcaption1"), QStringLiteral("mkdr"),
                      QStringLiteral("kdr"),      QStringLiteral("mwqqk"),     QStringLiteral("Mljqk")};
    for (const char* f : {"jhs", "jhje", "chs", "chje", "kcs", "kcje", "lr", "xscb"})
        for (const char* p : {"", "v", "hj"})
            names << QString::fromLatin1(p) + QString::fromLatin1(f);
    // Memos an old template's upgrade rewrites.
    for (const char* n : {"Memo9", "Memo19", "hj", "Memo32", "Memo26", "Memo48", "Memo30", "Memo33", "Memo22"})
        names << QString::fromLatin1(n);
    return names;
}

QStringList defaultTemplateNames()
{
    return {QStringLiteral("xsbb.chm"),  QStringLiteral("xsthbb.chm"), QStringLiteral("cgbb.chm"),
            QStringLiteral("cgthbb.chm"), QStringLiteral("kcck.chm"),  QStringLiteral("splrcb.chm"),
            QStringLiteral("splr.chm"),  QStringLiteral("XSDJ.chm"),   QStringLiteral("XSTHDJ.chm"),
            QStringLiteral("CGDJ.chm"),  QStringLiteral("CGTHDJ.chm"), QStringLiteral("KHLR.chm"),
            QStringLiteral("YGLR.chm"),  QStringLiteral("KHQK.chm"),   QStringLiteral("GHSQK.chm")};
}

// Each default template missing from folder is copied from the :/templates/ resource; a file
// already there is skipped and never overwritten. The result lists the names that could not be
// written, and it is empty when every template is in place.
QStringList installTemplates(const QString& folder)
{
    QStringList failed;
    for (const QString& name : defaultTemplateNames()) {
        const QString path = QDir(folder).filePath(name);
        if (QFile::exists(path))
            continue;
        QFile in(QStringLiteral(":/templates/") + name);
        os::SaveFile out(path);
        // Only a whole template may take its name.
        const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        // The checks run in order and stop at the first failure. An empty or unreadable resource
        // fails before the target is opened, and a short write or a failed commit fails the name.
        if (bytes.isEmpty() || !out.open() || out.write(bytes) != bytes.size() || !out.commit())
            failed << name;
    }
    return failed;
}

namespace {

// Moves the dataset over the rows and puts it back, also after an error.
class CursorKeeper {
public:
    // The scroll handler is taken out for the walk, so moving over the selected rows does not run
    // it.
    explicit CursorKeeper(jet::Dataset& ds) : ds_(ds), row_(ds.recNo()), scroll_(std::move(ds.afterScroll)) {}
    ~CursorKeeper()
    {
        // The saved row is restored only while it is still in range, for example not when it was
        // -1 or the dataset now has fewer rows. It is set before the handler is put back, so the
        // restore does not fire the handler either.
        if (row_ >= 0 && row_ < ds_.recordCount())
            ds_.setRecNo(row_);
        ds_.afterScroll = std::move(scroll_);
    }

private:
    jet::Dataset& ds_;
    int row_;
    std::function<void()> scroll_;
};

}  // namespace

// Reads field at each record number in bookmarks, in their order and with duplicates kept. list is
// cleared first, and the cursor is put back afterwards.
void GetSelectedValues(jet::Dataset& ds, const QString& field, const std::vector<int>& bookmarks, QStringList& list)
{
    list.clear();
    CursorKeeper keep(ds);
    for (int row : bookmarks) {
        ds.setRecNo(row);
        list << ds.fieldByName(field).asString();
    }
}

// Like GetSelectedValues, but for two fields: entry i of list1 and entry i of list2 come from the
// same row.
void GetSelectedValuePairs(jet::Dataset& ds, const QString& field1, const QString& field2,
                           const std::vector<int>& bookmarks, QStringList& list1, QStringList& list2)
{
    list1.clear();
    list2.clear();
    CursorKeeper keep(ds);
    for (int row : bookmarks) {
        ds.setRecNo(row);
        list1 << ds.fieldByName(field1).asString();
        list2 << ds.fieldByName(field2).asString();
    }
}

// Keeps only rows whose raw id text equals one of ids exactly. The column index is looked up once,
// outside the filter.
void filterIds(jet::Dataset& ds, const QStringList& ids)
{
    const int col = ds.fieldIndex(QStringLiteral("id"));
    const QSet<QString> wanted(ids.begin(), ids.end());
    ds.setFilter([col, wanted](const jet::Dataset& d, int raw) { return wanted.contains(d.rawText(raw, col)); });
}

// Keeps rows whose code and spec pair matches a selected pair after keyFold on both sides. Extra
// entries of the longer list are ignored.
void filterProducts(jet::Dataset& ds, const QStringList& codes, const QStringList& specs)
{
    const int code = ds.fieldIndex(QStringLiteral("商品编码"));
    const int spec = ds.fieldIndex(QStringLiteral("商品规格"));
    QSet<QString> wanted;
    // The pair as one key; the unit separator does not occur in typed text.
    for (qsizetype i = 0; i < codes.size() && i < specs.size(); ++i)
        wanted.insert(jet::keyFold(codes[i]) + QChar(0x1f) + jet::keyFold(specs[i]));
    // Without the separator, the pairs A1 with 10 and A with 110 would both give A110; with it
    // they stay distinct.
    ds.setFilter([code, spec, wanted](const jet::Dataset& d, int raw) {
        return wanted.contains(jet::keyFold(d.rawText(raw, code)) + QChar(0x1f) + jet::keyFold(d.rawText(raw, spec)));
    });
}

// Compares peocode with sameKey rather than by exact text.
void filterParty(jet::Dataset& ds, const QString& party)
{
    const int col = ds.fieldIndex(QStringLiteral("peocode"));
    ds.setFilter([col, party](const jet::Dataset& d, int raw) {
        return jet::sameKey(d.rawText(raw, col), party);
    });
}

}  // namespace reportprint

using namespace reportprint;

namespace {

// The names the templates use for their first and second data sources.
const QString kDataSet1 = QStringLiteral("RMDBDataSet1");
const QString kDataSet2 = QStringLiteral("RMDBDataSet2");

// The column memos of the stock and profit reports: name stem, field, caption.
struct FigureMemo {
    const char* stem;
    const char* field;
    const char* word;
    bool person;  // its caption starts with the customer-plus-seller text
};
// The eight stems match the figure names of filledMemoNames. The four with person set are the 出货
// columns, 利润 and 销售成本.
const FigureMemo kFigures[] = {
    {"jhs", "进货数量", "进货数", false}, {"jhje", "进货金额", "进货金额", false},
    {"chs", "出货数量", "出货数", true},  {"chje", "出货金额", "出货金额", true},
    {"kcs", "库存数", "库存数", false},   {"kcje", "库存金额", "库存金额", false},
    {"lr", "利润", "利润", true},          {"xscb", "销售成本", "销售成本", true},
};

// Example: 进货数量 gives RMDBDataSet1."进货数量".
QString dataField(const char* field)
{
    return QStringLiteral("RMDBDataSet1.\"") + QString::fromUtf8(field) + QLatin1Char('"');
}

// The party of a voucher's rows, "甲等" when they hold several.
QString partiesOf(const jet::Dataset& d, bool sales)
{
    // Returns empty when the rows lack the party column or there are no rows. Rows are compared
    // after trimming, so for rows 甲, 甲 and 乙 the loop returns at the third row.
    const int col = d.fieldIndex(sales ? QStringLiteral("客户") : QStringLiteral("供货商"));
    if (col < 0 || d.recordCount() == 0)
        return {};
    const QString first = d.text(0, col).trimmed();
    for (int r = 1; r < d.recordCount(); ++r)
        if (d.text(r, col).trimmed() != first)
            return first + QStringLiteral("等");
    return first;
}

}  // namespace

// Registers itself in fpreview and its three commands with the host. ADOQfz holds the voucher
// party book and ADOQRK runs the debt figures, both on the host's connection.
Tfpreview::Tfpreview(PageHost& host, QWidget* window)
    : QObject(window), ADOQfz(&host.context().conn), ADOQRK(&host.context().conn), host_(host), window_(window)
{
    setObjectName(QStringLiteral("fpreview"));
    fpreview = this;
    RMReport1.onBeginPage = [this](int page) { RMReport1BeginPage(page); };
    host.addHandler(Cmd::cButton_spintClick, [this] { cButton_spintClick(); });
    host.addHandler(Cmd::MenuItem7Click, [this] { MenuItem7Click(); });
    host.addHandler(Cmd::N27Click, [this] { N27Click(); });
}

Tfpreview::~Tfpreview()
{
    if (fpreview == this)
        fpreview = nullptr;
}

SharedLists& Tfpreview::lists() const
{
    return host_.lists();
}

// Each action asks the host to run its command, so the host must outlive the menu. Each connection
// belongs to the menu and goes with it.
QMenu* Tfpreview::makePrintMenu(PageHost& host, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MenuSpckPrint"));
    const struct {
        const char* name;
        const char* caption;
        Cmd command;
    } items[] = {
        {"N5", "报表打印（可以打印月报表，年报表，商品分类表等）", Cmd::cButton_spintClick},
        {"MenuItem7", "单据打印（先按\"查询\"按钮过滤选择客户后再打印）", Cmd::MenuItem7Click},
        {"N3", "打印信息设置（输入贵公司名称，联系方式等，将在打印的单据上体现）", Cmd::N3Click},
        {"N27", "打印设计器（根据自己的需求任意调整打印后的单据样式）", Cmd::N27Click},
    };
    for (const auto& it : items) {
        QAction* a = menu->addAction(QString::fromUtf8(it.caption));
        a->setObjectName(QString::fromLatin1(it.name));
        QObject::connect(a, &QAction::triggered, menu, [&host, cmd = it.command] { host.run(cmd); });
    }
    return menu;
}

template <class T>
T* Tfpreview::onSheet(const char* sheet, const char* name) const
{
    // Looked up within the tab: other windows reuse the same component names.
    auto* page = window_ ? window_->findChild<QWidget*>(QString::fromLatin1(sheet)) : nullptr;
    return page ? page->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Checks sales modes first, then purchase modes, as reportTemplate does. The stock grid is
// returned only when stockToo is set; otherwise the result is null.
forms::DataGrid* Tfpreview::grid(bool stockToo) const
{
    const SharedLists& s = lists();
    if (s.xssheettype == 1 || s.xssheettype == 2)
        return onSheet<forms::DataGrid>("spSkinTabSheet2", "DBGridEh2");
    if (s.cgsheettype == 1 || s.cgsheettype == 2)
        return onSheet<forms::DataGrid>("spSkinTabSheet1", "DBGridEh1");
    return stockToo ? onSheet<forms::DataGrid>("spSkinTabSheet3", "DBGridEh3") : nullptr;
}

// Filters only when ds is the current grid's dataset and rows are selected; otherwise ds stays
// unfiltered and no ids come back. Stock rows are matched by code and spec pairs and return no
// ids. Trade rows are matched by id, and that id list is returned for the debt figures. Callers
// clear the filter with setFilter(nullptr).
QStringList Tfpreview::applySelection(jet::Dataset& ds, bool stock)
{
    forms::DataGrid* g = grid(stock);
    if (!g || g->dataset() != &ds)
        return {};
    const std::vector<int> rows = g->selectedRows();
    if (rows.empty())
        return {};
    QStringList ids;
    if (stock) {
        QStringList codes, specs;
        GetSelectedValuePairs(ds, QStringLiteral("商品编码"), QStringLiteral("商品规格"), rows, codes, specs);
        filterProducts(ds, codes, specs);
    } else {
        GetSelectedValues(ds, QStringLiteral("id"), rows, ids);
        filterIds(ds, ids);
    }
    // The report starts from the first row that passes the filter.
    ds.first();
    return ids;
}

// With perParty, used by vouchers, rows of more than one party need a template that follows the
// party per row; otherwise the user is warned and false is returned. When the template allows it,
// the rows are wrapped in PartyDebtRows and the two debt memos become per-row field references.
// Without perParty, or with one party, both figures are computed once for the current row's party.
bool Tfpreview::fillDebts(const QStringList& ids, bool perParty)
{
    const bool sales = lists().xssheettype != 0;
    const query::debts::DebtKind& kind = sales ? query::debts::customers() : query::debts::suppliers();
    jet::Dataset& D = lists().ADOQ;
    QList<qint64> printed;
    for (const QString& id : ids)
        printed << id.toLongLong();
    if (perParty && reportprint::partiesOf(D, kind.party).size() > 1) {
        if (!reportprint::debtsFollowParty(RMReport1.templ(), kind.party)) {
            forms::showWarning(QStringLiteral("所选记录属于多个%1，此单据格式只能打印一个%1的往期欠款和累计欠款，"
                                              "请只选择一个%1的记录后再打印。")
                                   .arg(kind.party),
                               QStringLiteral("提示"), window_);
            return false;
        }
        // Kept as a member so it outlives this call while bound; it takes D's place as the first
        // source.
        partyRows_ = std::make_unique<reportprint::PartyDebtRows>(
            &D, kind.party, reportprint::partyDebts(*ADOQRK.connection(), kind, printed));
        RMReport1.bind(kDataSet1, partyRows_.get());
        auto field = [](const QString& name) { return QStringLiteral("[RMDBDataSet1.\"") + name + QStringLiteral("\"]"); };
        RMReport1.setMemoText(reportprint::kBeforeMemo, field(reportprint::kBeforeField));
        RMReport1.setMemoText(reportprint::kWholeMemo, field(reportprint::kWholeField));
        return true;
    }
    const QString party = D.hasField(kind.party) ? D.fieldByName(kind.party).asString() : QString();
    // Reads 欠款金额 from the first row of ADOQRK and formats it with floatText.
    auto debt = [this](const query::SqlPart& q) {
        ADOQRK.close();
        ADOQRK.setSql(q.sql, q.params);
        ADOQRK.open();
        return jet::floatText(ADOQRK.fieldByName(QStringLiteral("欠款金额")).asFloat());
    };
    // The first figure passes the printed ids to partyDebtSql and the second does not; they fill
    // the before and whole memos.
    const QString before = debt(query::debts::partyDebtSql(kind, party, printed));
    const QString whole = debt(query::debts::partyDebtSql(kind, party));
    RMReport1.setMemoText(reportprint::kBeforeMemo, before);
    RMReport1.setMemoText(reportprint::kWholeMemo, whole);
    return true;
}

bool Tfpreview::loadTemplate(const QString& file)
{
    // The file is taken from the program folder. On a load failure the error is shown, false is
    // returned, and callers stop there.
    if (RMReport1.load(os::inProgramFolder(file)))
        return true;
    forms::showError(RMReport1.errorString(), QStringLiteral("提示"), window_);
    return false;
}

void Tfpreview::preview(const QString& documentTitle)
{
    report::PreviewOptions o;
    o.documentTitle = documentTitle;
    o.protectedNames = filledMemoNames();
    report::showPreview(RMReport1, window_, o);
}

// Reloads the tab the list came from; the stock tab is refreshed by clicking SBbykc when that
// button is found.
void Tfpreview::resetTab()
{
    const SharedLists& s = lists();
    if (s.xssheettype == 1 || s.xssheettype == 2) {
        host_.run(Cmd::xssheetinit);
    } else if (s.cgsheettype == 1 || s.cgsheettype == 2) {
        host_.run(Cmd::cgsheetinit);
    } else if (auto* b = onSheet<QAbstractButton>("spSkinTabSheet3", "SBbykc")) {
        b->click();
    }
}

// Only a Memo9 reading exactly 合计已付 after trimming is rewritten, so a second run finds 合计 and
// saves nothing.
void Tfpreview::upgradeSalesReport()
{
    report::ReportObject* m = RMReport1.findObject(QStringLiteral("Memo9"));
    if (m && m->text.trimmed() == QStringLiteral("合计已付")) {
        m->setText(QStringLiteral("合计"));
        if (!RMReport1.save())
            forms::showError(RMReport1.errorString(), QStringLiteral("提示"), window_);
    }
}

void Tfpreview::upgradeSalesVoucher()
{
    const QString f1 = QStringLiteral("RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\"");
    const QString total = QStringLiteral("RMDBDataSet1.\"合计\"");
    struct Step {
        QString memo;
        QString match;
        bool equals;
        QString text;
    };
    // An equals step needs the whole trimmed text to match; the other steps only need it to
    // contain the match. Each rewrite leaves text that its step no longer matches, so a template
    // is changed once and later runs skip it.
    const Step steps[] = {
        {QStringLiteral("Memo19"), QLatin1Char('[') + f1 + QLatin1Char(']'), true, QLatin1Char('[') + total + QLatin1Char(']')},
        {QStringLiteral("hj"), QStringLiteral("[Sum(") + f1 + QStringLiteral(")]"), true,
         QStringLiteral("[Sum(") + total + QStringLiteral(")]")},
        {QStringLiteral("Memo32"), QStringLiteral("[CurrToBigNum(Sum(") + f1 + QStringLiteral("))]"), true,
         QStringLiteral("[CurrToBigNum(Sum(") + total + QStringLiteral("))]")},
        {QStringLiteral("Memo26"), QStringLiteral("[Sum(RMDBDataSet1.\"合计\",MasterData1)"), false,
         QStringLiteral("[Sum(RMDBDataSet1.\"已付金额\",MasterData1)]")},
        {QStringLiteral("Memo48"), QStringLiteral("已付"), false, QStringLiteral("合计")},
        {QStringLiteral("Memo30"), QStringLiteral("已付"), false, QStringLiteral("合计")},
        {QStringLiteral("Memo33"), QStringLiteral("已付"), false, QStringLiteral("合计金额大写")},
        {QStringLiteral("Memo22"), QStringLiteral("应付"), false, QStringLiteral("已付金额")},
    };
    for (const Step& s : steps) {
        report::ReportObject* m = RMReport1.findObject(s.memo);
        if (!m)
            continue;
        const QString t = m->text.trimmed();
        if (s.equals ? t != s.match : !t.contains(s.match))
            continue;
        m->setText(s.text);
        // The template is saved after each change. A save failure stops the loop, and the memos
        // not yet rewritten keep their old text for a later run.
        if (!RMReport1.save()) {
            forms::showError(RMReport1.errorString(), QStringLiteral("提示"), window_);
            return;
        }
    }
}

void Tfpreview::cButton_spintClick()
{
    SharedLists& s = lists();
    // The members are cleared, not the shared modes, so RMReport1BeginPage filters no party book
    // for this report.
    cgsheettype = 0;
    xssheettype = 0;
    bool salesCost = false;
    if (auto* b = onSheet<QAbstractButton>("spSkinTabSheet3", "RBXSCB"))
        salesCost = b->isChecked();
    const ReportChoice choice = reportTemplate(s.xssheettype, s.cgsheettype, s.kcckmode, salesCost);
    const bool tradeTab = !choice.stock;
    // Trade tabs print ADOQ; the stock tab prints ADOQkc.
    jet::Dataset& D = tradeTab ? s.ADOQ : s.ADOQkc;
    RMReport1.bind(kDataSet1, &D);
    forms::guarded([&] {
        const QStringList ids = applySelection(D, !tradeTab);
        RMReport1.bind(kDataSet1, &D);
        if (!loadTemplate(choice.file))
            return;
        // With perParty false, fillDebts always returns true, so its result is not checked.
        if (tradeTab)
            fillDebts(ids, false);
        if (choice.file == QStringLiteral("xsbb.chm"))
            upgradeSalesReport();
        for (const FigureMemo& f : kFigures) {
            const QString stem = QString::fromLatin1(f.stem);
            const QString field = dataField(f.field);
            // Example for chs: the caption is the person text, the period text, a carriage return
            // and 出货数. vchs shows [RMDBDataSet1."出货数量"] and hjchs shows
            // [Sum([RMDBDataSet1."出货数量"])].
            const QString caption = (f.person ? s.tjpersontext : QString()) + s.tjperiodtext + QLatin1Char('\r')
                                  + QString::fromUtf8(f.word);
            RMReport1.setMemoText(stem, caption);
            RMReport1.setMemoText(QLatin1Char('v') + stem, QLatin1Char('[') + field + QLatin1Char(']'));
            RMReport1.setMemoText(QStringLiteral("hj") + stem, QStringLiteral("[Sum([") + field + QStringLiteral("])]"));
        }
        printheader::fillHeader(RMReport1, choice.title, host_.context().curusername);
        preview();
    });
    // Whatever happened above, the list shows all its rows again.
    forms::guarded([&] {
        D.setFilter(nullptr);
        resetTab();
    });
}

void Tfpreview::MenuItem7Click()
{
    SharedLists& s = lists();
    // Copied into the members so that RMReport1BeginPage filters the party book by 客户 or 供货商 on
    // each page.
    cgsheettype = s.cgsheettype;
    xssheettype = s.xssheettype;
    const ReportChoice choice = voucherTemplate(s.xssheettype, s.cgsheettype);
    if (choice.file.isEmpty())
        return;
    bool refused = false;
    forms::guarded([&] {
        const QStringList ids = applySelection(s.ADOQ, false);
        RMReport1.bind(kDataSet1, &s.ADOQ);
        ADOQfz.close();
        // The party book, for sales or purchases according to the sales mode, becomes the second
        // source that the page-start handler filters.
        ADOQfz.setSql(
            query::partyBookRowsSql(s.xssheettype != 0 ? query::TradeKind::Sales : query::TradeKind::Purchases));
        ADOQfz.open();
        RMReport1.bind(kDataSet2, &ADOQfz);
        if (!loadTemplate(choice.file))
            return;
        // A refused multi-party voucher sets refused and shows nothing.
        if (!fillDebts(ids, true)) {
            refused = true;
            return;
        }
        // The voucher header gets no user name; mkdr and kdr below carry the current user instead.
        printheader::fillHeader(RMReport1, choice.title, QString(), false);
        if (choice.file == QStringLiteral("XSDJ.chm"))
            upgradeSalesVoucher();
        RMReport1.setMemoText(QStringLiteral("mkdr"), QStringLiteral("开单人：") + host_.context().curusername);
        RMReport1.setMemoText(QStringLiteral("kdr"), host_.context().curusername);
        // Vouchers of two customers on one day are two files.
        preview(choice.title + QLatin1Char('-') + partiesOf(s.ADOQ, s.xssheettype != 0));
    });
    // A refused voucher keeps the list as the user left it, for another choice of rows.
    forms::guarded([&] {
        s.ADOQ.setFilter(nullptr);
        if (!refused)
            resetTab();
    });
}

// Opens the designer on the same voucher sources as MenuItem7Click, without debt figures, so the
// selection's ids are not used.
void Tfpreview::N27Click()
{
    SharedLists& s = lists();
    cgsheettype = s.cgsheettype;
    xssheettype = s.xssheettype;
    const ReportChoice choice = voucherTemplate(s.xssheettype, s.cgsheettype);
    if (choice.file.isEmpty())
        return;
    forms::guarded([&] {
        applySelection(s.ADOQ, false);
        RMReport1.bind(kDataSet1, &s.ADOQ);
        ADOQfz.close();
        ADOQfz.setSql(
            query::partyBookRowsSql(s.xssheettype != 0 ? query::TradeKind::Sales : query::TradeKind::Purchases));
        ADOQfz.open();
        RMReport1.bind(kDataSet2, &ADOQfz);
        if (!loadTemplate(choice.file))
            return;
        printheader::fillHeader(RMReport1, choice.title, host_.context().curusername);
        // The filled memo names go to the designer as protected names.
        report::showDesigner(RMReport1, window_, filledMemoNames());
    });
    forms::guarded([&] {
        s.ADOQ.setFilter(nullptr);
        resetTab();
    });
}

// Runs at the start of each report page and narrows the party book in the second source to the
// party of the first source's current row. It does nothing outside the voucher modes copied into
// the members.
void Tfpreview::RMReport1BeginPage(int)
{
    const char* field = nullptr;
    if (xssheettype == 1 || xssheettype == 2)
        field = "客户";
    else if (cgsheettype == 1 || cgsheettype == 2)
        field = "供货商";
    if (!field)
        return;
    report::DataSource* rows = RMReport1.source(kDataSet1);
    // Only a dataset-backed source can be filtered; any other source, or a missing one, skips the
    // step.
    auto* parties = dynamic_cast<report::JetSource*>(RMReport1.source(kDataSet2));
    if (!rows || !parties)
        return;
    const int col = rows->fieldIndex(QString::fromUtf8(field));
    const int row = rows->currentRow();
    // A missing column or no current row filters by an empty party.
    const QString party = col >= 0 && row >= 0 ? rows->text(row, col) : QString();
    filterParty(*parties->dataset(), party);
}
