/*
 * Lays out a report template against its bound data sources, one page at a time. build() sorts the
 * bands by type, finds the master and detail datasets and their link fields, pairs group footers
 * with their headers, then compile() compiles the memo scripts and group conditions. paginate()
 * walks band instances with next(), measures each with instanceHeight(), and ends a page when the
 * next instance would reach into the space kept for the page footers or asks for a break. It
 * stores only each page's start position and instance count. page() replays that walk for one
 * page, turns its bands into PageItems with layoutBand(), and keeps recent pages in a cache, so
 * paginate() must run first. rows_ holds the row each slot is read at, and field reads, sums and
 * group keys all share it.
 */
#include "platform/report/engine.h"

#include "platform/jet/jet.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kPadX = 0.5;  // mm inside a memo's box
constexpr double kPadY = 0.2;
// Tolerance in height and width comparisons, so rounding alone does not push a band to the next
// page or stretch an object.
constexpr double kEps = 1e-6;
// page() keeps this many laid-out pages, most recently requested first, and drops the oldest.
constexpr int kKeptPages = 8;
constexpr int kMeasuredTexts = 1 << 16;  // per memo; then counted afresh

// Shared empty list that details() returns by reference when there is no detail band or a master
// row has no linked rows.
const std::vector<int> kNoRows;

constexpr double kSmallestFigure = 3;  // points: a figure shrinks no further

// A number as a memo shows it: sign, currency sign, figures with thousands
// separators, a decimal part, a percent sign; one line.
bool isFigure(const QString& text)
{
    static const QRegularExpression figure(
        QStringLiteral("^\\s*[-+]?[￥¥$]?[-+]?(\\d[\\d,]*(\\.\\d*)?|\\.\\d+)%?\\s*$"));
    // An empty text, or one of 64 characters or more, is not a figure whatever the pattern says.
    return !text.isEmpty() && text.size() < 64 && figure.match(text).hasMatch();
}

// Only page footers count here; compile() uses this to keep stretch memos in page footers from
// making their band stretchy.
bool isFooter(BandType t)
{
    return t == BandType::PageFooter;
}

}  // namespace

// ---------------------------------------------------------------- set-up

Engine::Engine(const Template& t, std::vector<Slot> sources, std::function<void(int)> onBeginPage)
    : t_(t), slots_(std::move(sources)), onBeginPage_(std::move(onBeginPage))
{
    // -2 means "read at the source's current row". fieldText and fieldNumber treat any other
    // negative row as no row.
    rows_.assign(slots_.size(), -2);
}

Engine::~Engine() = default;

// Suspends events on every source and remembers the master's current row, because beginPage()
// moves that row for the page handler.
Engine::Quiet::Quiet(Engine& e) : e_(e)
{
    for (auto& s : e_.slots_)
        s.source->suspendEvents();
    if (e_.masterSlot_ >= 0)
        masterRow_ = e_.slots_[size_t(e_.masterSlot_)].source->currentRow();
}

// The master row is put back only if one was recorded, and this happens before events are resumed.
Engine::Quiet::~Quiet()
{
    if (e_.masterSlot_ >= 0 && masterRow_ >= 0)
        e_.slots_[size_t(e_.masterSlot_)].source->setCurrentRow(masterRow_);
    for (auto& s : e_.slots_)
        s.source->resumeEvents();
}

// Aliases match case-insensitively and the first matching slot decides. An unknown field in that
// slot fails at once; no later slot with the same alias is tried.
bool Engine::resolveField(const QString& alias, const QString& field, int* source, int* column, QString* error)
{
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].alias.compare(alias, Qt::CaseInsensitive) != 0)
            continue;
        const int col = slots_[i].source->fieldIndex(field);
        if (col < 0) {
            *error = QStringLiteral("数据集 %1 没有字段“%2”").arg(alias, field);
            return false;
        }
        *source = int(i);
        *column = col;
        return true;
    }
    *error = QStringLiteral("数据集 %1 未绑定").arg(alias);
    return false;
}

// Only MasterData and DetailData bands can be found by name; a matching name on any other band
// type fails as if it were missing.
bool Engine::resolveBand(const QString& name, int* band, QString* error)
{
    for (size_t i = 0; i < t_.bands.size(); ++i) {
        const Band& b = t_.bands[i];
        if (b.name.compare(name, Qt::CaseInsensitive) == 0 &&
            (b.type == BandType::MasterData || b.type == BandType::DetailData)) {
            *band = int(i);
            return true;
        }
    }
    *error = QStringLiteral("没有名为 %1 的数据栏").arg(name);
    return false;
}

// Walks both operands recursively, so a field of the slot anywhere in the expression counts.
bool Engine::usesSlot(const Node& n, int slot) const
{
    if (n.kind == Node::Field && n.source == slot)
        return true;
    return (n.a && usesSlot(*n.a, slot)) || (n.b && usesSlot(*n.b, slot));
}

// A Sum without a band sums the detail rows when it reads the detail dataset,
// else the master rows.
void Engine::fixSums(Node& n)
{
    // For example, with the detail band at index 3 read from slot 1, a Sum over a slot-1 field
    // gets band 3 and any other Sum gets master_. With no master band that is -1, and sum() then
    // yields 0.
    if (n.kind == Node::Sum && n.band < 0)
        n.band = detail_ >= 0 && detailSlot_ >= 0 && usesSlot(*n.a, detailSlot_) ? detail_ : master_;
    if (n.a) fixSums(*n.a);
    if (n.b) fixSums(*n.b);
}

bool Engine::build(QString* error)
{
    // Index of the first slot whose alias matches case-insensitively, or -1.
    auto slotOf = [this](const QString& alias) {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].alias.compare(alias, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    // Group footers are held back and matched after the loop, when every group header is known, so
    // a footer may come before its header in the band list.
    std::vector<int> footersByName;
    for (size_t i = 0; i < t_.bands.size(); ++i) {
        const Band& b = t_.bands[i];
        const int idx = int(i);
        // Titles, page headers and footers, summaries and group headers may repeat and keep
        // template order. For DetailHeader and DetailFooter only the last one found is kept.
        switch (b.type) {
        case BandType::ReportTitle: titles_.push_back(idx); break;
        case BandType::PageHeader: pageHeaders_.push_back(idx); break;
        case BandType::PageFooter: pageFooters_.push_back(idx); break;
        case BandType::Summary: summaries_.push_back(idx); break;
        case BandType::GroupHeader: groupHeaders_.push_back(idx); break;
        case BandType::GroupFooter: footersByName.push_back(idx); break;
        case BandType::DetailHeader: detailHeader_ = idx; break;
        case BandType::DetailFooter: detailFooter_ = idx; break;
        case BandType::MasterData:
            if (master_ >= 0) {
                *error = QStringLiteral("模板只能有一个主数据栏（%1、%2）").arg(t_.bands[size_t(master_)].name, b.name);
                return false;
            }
            master_ = idx;
            break;
        case BandType::DetailData:
            if (detail_ >= 0) {
                *error = QStringLiteral("模板只能有一个明细数据栏（%1、%2）").arg(t_.bands[size_t(detail_)].name, b.name);
                return false;
            }
            detail_ = idx;
            break;
        }
    }
    // The master band's dataset must name a bound slot. An empty dataset name gets its own
    // message.
    if (master_ >= 0) {
        const Band& m = t_.bands[size_t(master_)];
        masterSlot_ = slotOf(m.dataset);
        if (masterSlot_ < 0) {
            *error = m.dataset.isEmpty() ? QStringLiteral("主数据栏 %1 没有指定数据集").arg(m.name)
                                         : QStringLiteral("数据集 %1 未绑定").arg(m.dataset);
            return false;
        }
    }
    if (detail_ >= 0) {
        const Band& d = t_.bands[size_t(detail_)];
        if (master_ < 0) {
            *error = QStringLiteral("明细数据栏 %1 需要一个主数据栏").arg(d.name);
            return false;
        }
        detailSlot_ = slotOf(d.dataset);
        if (detailSlot_ < 0) {
            *error = d.dataset.isEmpty() ? QStringLiteral("明细数据栏 %1 没有指定数据集").arg(d.name)
                                         : QStringLiteral("数据集 %1 未绑定").arg(d.dataset);
            return false;
        }
        // The link reads "detailField=masterField" pairs separated by ';', e.g.
        // "OrderId=Id;Branch=Branch" gives two pairs. Each side is trimmed, and a pair without
        // exactly one '=' or naming an unknown field fails the build.
        for (const QString& pair : d.masterLink.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList f = pair.split(QLatin1Char('='));
            const int dc = f.size() == 2 ? slots_[size_t(detailSlot_)].source->fieldIndex(f[0].trimmed()) : -1;
            const int mc = f.size() == 2 ? slots_[size_t(masterSlot_)].source->fieldIndex(f[1].trimmed()) : -1;
            if (dc < 0 || mc < 0) {
                *error = QStringLiteral("明细数据栏 %1 的主从关联“%2”无效").arg(d.name, pair);
                return false;
            }
            link_.emplace_back(dc, mc);
        }
    }
    // Group keys are evaluated at master rows, so groups cannot exist without a master band.
    if (!groupHeaders_.empty() && master_ < 0) {
        *error = QStringLiteral("分组栏需要一个主数据栏");
        return false;
    }
    // groupFooters_ runs parallel to groupHeaders_, with -1 where a level has no footer.
    groupFooters_.assign(groupHeaders_.size(), -1);
    for (int f : footersByName) {
        const Band& b = t_.bands[size_t(f)];
        bool found = false;
        for (size_t g = 0; g < groupHeaders_.size(); ++g)
            if (t_.bands[size_t(groupHeaders_[g])].name.compare(b.group, Qt::CaseInsensitive) == 0) {
                groupFooters_[g] = f;
                found = true;
            }
        if (!found) {
            *error = QStringLiteral("分组尾 %1 找不到它的分组头“%2”").arg(b.name, b.group);
            return false;
        }
    }
    // Compiling comes last because fixSums() needs master_, detail_ and detailSlot_ set above.
    return compile(error);
}

bool Engine::compile(QString* error)
{
    // scripts_ is indexed [band][object]. Only memos and barcodes get a compiled script; the other
    // entries stay empty.
    scripts_.resize(t_.bands.size());
    stretchy_.assign(t_.bands.size(), false);
    measures_.assign(t_.bands.size(), {});
    for (size_t i = 0; i < t_.bands.size(); ++i) {
        const Band& b = t_.bands[i];
        scripts_[i].resize(b.objects.size());
        for (size_t k = 0; k < b.objects.size(); ++k) {
            const ReportObject& o = b.objects[k];
            if (o.kind != ObjectKind::Memo && o.kind != ObjectKind::Barcode)
                continue;
            QString why;
            if (!compileMemo(o.text, *this, &scripts_[i][k], &why)) {
                *error = QStringLiteral("%1：%2").arg(o.name, why);
                return false;
            }
            // Each expression part has its Sum nodes bound to a band before any evaluation.
            for (auto& part : scripts_[i][k].parts)
                if (part.expr)
                    fixSums(*part.expr);
            // Only non-page bands become stretchy. paginate() and page() reserve each page
            // footer's nominal height, and page headers are added at their nominal height.
            if (o.kind == ObjectKind::Memo && o.stretch && b.type != BandType::PageHeader && !isFooter(b.type)) {
                stretchy_[i] = true;
                // The cached LineFit uses the memo width minus both paddings. The
                // text-to-line-count map starts empty.
                measures_[i].push_back({int(k), TextMetrics::lineHeight(o.font), LineFit(o.font, o.rect.width() - 2 * kPadX), {}});
            }
        }
    }
    for (int g : groupHeaders_) {
        const Band& b = t_.bands[size_t(g)];
        QString cond = b.condition.trimmed();
        // Surrounding brackets are stripped, so "[Customer]" is parsed as "Customer".
        if (cond.startsWith(QLatin1Char('[')) && cond.endsWith(QLatin1Char(']')))
            cond = cond.mid(1, cond.size() - 2);
        if (cond.isEmpty()) {
            *error = QStringLiteral("分组头 %1 没有分组条件").arg(b.name);
            return false;
        }
        QString why;
        NodePtr n = parseExpression(cond, *this, &why);
        if (!n) {
            *error = QStringLiteral("%1：%2").arg(b.name, why);
            return false;
        }
        // groupConds_ keeps the order of groupHeaders_, so level k addresses both.
        groupConds_.push_back(std::move(n));
    }
    return true;
}

// ---------------------------------------------------------------- evaluation

QString Engine::fieldText(int source, int column)
{
    const DataSource* s = slots_[size_t(source)].source;
    // -2 defers to the source's current row, and a row below zero gives empty text.
    const int row = rows_[size_t(source)] == -2 ? s->currentRow() : rows_[size_t(source)];
    return row < 0 ? QString() : s->text(row, column);
}

double Engine::fieldNumber(int source, int column)
{
    const DataSource* s = slots_[size_t(source)].source;
    const int row = rows_[size_t(source)] == -2 ? s->currentRow() : rows_[size_t(source)];
    return row < 0 ? 0.0 : s->number(row, column);
}

// The rows summed depend on host_, the type of the band being laid out, which instanceHeight() and
// page() set before evaluation. rows_ is saved and restored so the caller's own evaluation
// continues at its row.
double Engine::sum(const Node& arg, int band)
{
    if (band < 0 || masterSlot_ < 0)
        return 0;
    const bool overDetail = band == detail_;
    const size_t ms = size_t(masterSlot_);
    const int savedM = rows_[ms];
    const int savedD = detailSlot_ >= 0 ? rows_[size_t(detailSlot_)] : -2;
    jet::FloatSum total;
    auto addMaster = [&](int m) {
        rows_[ms] = m;
        if (!overDetail) {
            total.add(evalNumber(arg, *this));
            return;
        }
        // For a detail sum each master row contributes every linked detail row.
        for (int d : details(m)) {
            rows_[size_t(detailSlot_)] = d;
            total.add(evalNumber(arg, *this));
        }
    };
    // Title and summary sum every master row. Page bands sum only instances of the given band on
    // the page being built; pageInsts_ is set only inside page(), so during paginate() they add
    // nothing.
    switch (host_) {
    case BandType::ReportTitle:
    case BandType::Summary:
        for (int m = 0, n = masterRows(); m < n; ++m)
            addMaster(m);
        break;
    case BandType::PageHeader:
    case BandType::PageFooter:
        if (pageInsts_)
            for (const Inst& in : *pageInsts_)
                if (in.band == band) {
                    rows_[ms] = in.m;
                    if (overDetail)
                        rows_[size_t(detailSlot_)] = in.d;
                    total.add(evalNumber(arg, *this));
                }
        break;
    case BandType::GroupHeader:
    case BandType::GroupFooter: {
        if (curM_ < 0)
            break;
        // The range widens while the neighbouring row starts no group at or above hostLevel_. For
        // example, with level-0 keys A,A,B,B,B and curM_=3 at level 0, a stops at 2 and b at 4, so
        // rows 2 to 4 are summed.
        int a = curM_, b = curM_;
        const int n = masterRows();
        while (a > 0 && firstChanged(a) > hostLevel_)
            --a;
        while (b + 1 < n && firstChanged(b + 1) > hostLevel_)
            ++b;
        for (int m = a; m <= b; ++m)
            addMaster(m);
        break;
    }
    case BandType::DetailData:
        // A detail band summing its own dataset sums just its current row. Otherwise it, the
        // master band and the detail header and footer sum the current master row, with its
        // details when overDetail.
        if (overDetail) {
            total.add(evalNumber(arg, *this));
            break;
        }
        [[fallthrough]];
    case BandType::MasterData:
    case BandType::DetailHeader:
    case BandType::DetailFooter:
        if (curM_ >= 0)
            addMaster(curM_);
        break;
    }
    rows_[ms] = savedM;
    if (detailSlot_ >= 0)
        rows_[size_t(detailSlot_)] = savedD;
    return total.value();
}

// ---------------------------------------------------------------- rows

int Engine::masterRows() const
{
    // Zero when no master dataset is bound.
    return masterSlot_ < 0 ? 0 : slots_[size_t(masterSlot_)].source->rowCount();
}

const std::vector<QString>& Engine::groupKeys(int m)
{
    // A four-entry round-robin cache keyed by master row. Each condition is evaluated with the
    // master row briefly set to m.
    for (const auto& c : keyCache_)
        if (c.row == m)
            return c.keys;
    KeyCache& c = keyCache_[keyNext_];
    keyNext_ = (keyNext_ + 1) % 4;
    const int saved = rows_[size_t(masterSlot_)];
    rows_[size_t(masterSlot_)] = m;
    c.keys.clear();
    for (const auto& n : groupConds_)
        c.keys.push_back(evalText(*n, *this));
    rows_[size_t(masterSlot_)] = saved;
    c.row = m;
    return c.keys;
}

// Returns the first group level whose key differs from row m-1, 0 for the first row or when there
// are no groups, and the group count when nothing changed. With two groups, keys (A,X) then (A,Y)
// give 1, so only the inner header repeats.
int Engine::firstChanged(int m)
{
    const int g = int(groupConds_.size());
    if (g == 0)
        return 0;
    if (m <= 0)
        return 0;
    // prev is copied because computing row m may reuse the cache entry that holds row m-1's keys.
    const std::vector<QString> prev = groupKeys(m - 1);
    const std::vector<QString>& cur = groupKeys(m);
    for (int i = 0; i < g; ++i)
        if (prev[size_t(i)] != cur[size_t(i)])
            return i;
    return g;
}

const std::vector<int>& Engine::details(int m)
{
    if (detail_ < 0)
        return kNoRows;
    const DataSource* ds = slots_[size_t(detailSlot_)].source;
    const DataSource* ms = slots_[size_t(masterSlot_)].source;
    // The index is rebuilt only after beginPage() marks it dirty.
    if (detailDirty_) {
        detailIndex_.clear();
        allDetails_.clear();
        const int n = ds->rowCount();
        // Without link fields every detail row belongs to every master row.
        if (link_.empty()) {
            for (int r = 0; r < n; ++r)
                allDetails_.push_back(r);
        } else {
            for (int r = 0; r < n; ++r) {
                QString key;
                for (const auto& [dc, mc] : link_)
                    key += ds->text(r, dc).toCaseFolded() + QChar(0x1f);
                detailIndex_[key].push_back(r);
            }
        }
        detailDirty_ = false;
    }
    if (link_.empty())
        return allDetails_;
    QString key;
    for (const auto& [dc, mc] : link_)
        key += ms->text(m, mc).toCaseFolded() + QChar(0x1f);
    auto it = detailIndex_.constFind(key);
    return it == detailIndex_.constEnd() ? kNoRows : *it;
}

// Progress counts master rows: at the group headers of row m, m rows are done; later in that row
// m+1; from the summary stage on, all rows.
int Engine::rowsBehind(const Pos& p) const
{
    if (p.stage == SGroupHead)
        return p.m;
    return p.stage >= SSummary ? masterRows() : std::min(p.m + 1, masterRows());
}

Engine::Pos Engine::startPos()
{
    // With master rows the walk starts at the group headers of row 0; otherwise the default Pos is
    // returned unchanged.
    Pos p;
    if (masterRows() > 0) {
        p.stage = SGroupHead;
        p.m = 0;
        p.k = 0;
    }
    return p;
}

// A state machine that yields one band instance per call and advances p. Stages that emit nothing
// fall through to the next stage in the loop. Per master row: opened group headers, master, detail
// header, details, detail footer, closing group footers; after the last row, the summaries.
bool Engine::next(Pos& p, Inst* out)
{
    const int groups = int(groupHeaders_.size());
    const int last = masterRows() - 1;
    const Band* masterBand = master_ >= 0 ? &t_.bands[size_t(master_)] : nullptr;
    for (;;) {
        switch (p.stage) {
        case SGroupHead: {
            // Only levels from the first changed key down get a header, and row 0 gets every
            // level.
            const int from = firstChanged(p.m);
            if (p.k < from)
                p.k = from;
            if (p.k < groups) {
                *out = {groupHeaders_[size_t(p.k)], p.m, -1, p.k, false};
                // Only the first header opened for a row after row 0 can ask for a break: the
                // master band or any opening group header set to start a new page.
                if (p.m > 0 && p.k == from) {
                    bool brk = masterBand->startNewPage;
                    for (int l = from; l < groups && !brk; ++l)
                        brk = t_.bands[size_t(groupHeaders_[size_t(l)])].startNewPage;
                    out->breakBefore = brk;
                }
                ++p.k;
                return true;
            }
            p.stage = SMaster;
            *out = {master_, p.m, -1, -1, p.m > 0 && from >= groups && masterBand->startNewPage};
            p.stage = detail_ >= 0 ? SDetailHead : SGroupFoot;
            p.k = groups - 1;
            return true;
        }
        case SMaster:  // not reached: the master is emitted with its group headers
            p.stage = SGroupFoot;
            p.k = groups - 1;
            break;
        case SDetailHead:
            p.stage = SDetail;
            p.k = 0;
            // A master row without detail rows gets no detail header; the detail footer below
            // follows the same rule.
            if (detailHeader_ >= 0 && !details(p.m).empty()) {
                *out = {detailHeader_, p.m, -1, -1, false};
                return true;
            }
            break;
        case SDetail: {
            const std::vector<int>& rows = details(p.m);
            if (p.k < int(rows.size())) {
                *out = {detail_, p.m, rows[size_t(p.k)], -1, false};
                ++p.k;
                return true;
            }
            p.stage = SDetailFoot;
            break;
        }
        case SDetailFoot:
            p.stage = SGroupFoot;
            p.k = groups - 1;
            if (detailFooter_ >= 0 && !details(p.m).empty()) {
                *out = {detailFooter_, p.m, -1, -1, false};
                return true;
            }
            break;
        case SGroupFoot: {
            // On the last row every level closes; otherwise only levels from the next row's first
            // change down. With two groups, a change at level 0 emits footer 1 then footer 0,
            // innermost first, and levels without a footer are skipped.
            const int lowest = p.m >= last ? 0 : firstChanged(p.m + 1);
            while (p.k >= lowest && p.k >= 0) {
                const int level = p.k--;
                if (groupFooters_[size_t(level)] >= 0) {
                    *out = {groupFooters_[size_t(level)], p.m, -1, level, false};
                    return true;
                }
            }
            if (p.m >= last) {
                p.stage = SSummary;
                p.k = 0;
            } else {
                ++p.m;
                p.stage = SGroupHead;
                p.k = 0;
            }
            break;
        }
        case SSummary:
            if (p.k < int(summaries_.size())) {
                *out = {summaries_[size_t(p.k)], std::max(last, -1), -1, -1, false};
                ++p.k;
                return true;
            }
            p.stage = SEnd;
            return false;
        default:
            return false;
        }
    }
}

// hostLevel_ gives group sums their level. A non-detail instance leaves the detail slot at -2, its
// source's current row.
void Engine::setRows(const Inst& in)
{
    curM_ = in.m;
    curD_ = in.d;
    hostLevel_ = in.level;
    if (masterSlot_ >= 0)
        rows_[size_t(masterSlot_)] = in.m;
    if (detailSlot_ >= 0)
        rows_[size_t(detailSlot_)] = in.d >= 0 ? in.d : -2;
}

void Engine::beginPage(int index, const Pos& p)
{
    // page_ is set even when no handler is given.
    page_ = index;
    if (!onBeginPage_)
        return;
    const int n = masterRows();
    if (n > 0) {
        // The row of the page's first band: a page that starts after a group's
        // footer starts with the next row.
        Pos peek = p;
        Inst first;
        const int row = next(peek, &first) ? first.m : p.m;
        slots_[size_t(masterSlot_)].source->setCurrentRow(std::clamp(row, 0, n - 1));
    }
    // The handler gets a 1-based page number.
    onBeginPage_(index + 1);
    // The handler may have filtered a dataset.
    detailDirty_ = true;
    // Key caches are dropped along with the detail index, since group conditions may read the
    // filtered data too.
    for (auto& c : keyCache_)
        c.row = -1;
}

// When the master band reprints and a page starts inside a master row's details, the master is
// repeated at the top. Mid-details, the detail header is repeated too; at SDetailHead it is about
// to print anyway.
std::vector<Engine::Inst> Engine::reprinted(const Pos& p)
{
    std::vector<Inst> out;
    if (master_ < 0 || !t_.bands[size_t(master_)].reprint)
        return out;
    if (p.stage == SDetailHead) {
        if (!details(p.m).empty())
            out.push_back({master_, p.m, -1, -1, false});
    } else if (p.stage == SDetail && p.k < int(details(p.m).size())) {
        out.push_back({master_, p.m, -1, -1, false});
        if (detailHeader_ >= 0)
            out.push_back({detailHeader_, p.m, -1, -1, false});
    }
    return out;
}

// ---------------------------------------------------------------- heights

double Engine::bandHeight(int band)
{
    // Each stretch memo runs its script at the current rows. The band becomes the largest of its
    // nominal height and each memo's y plus the larger of its height and its text. A memo at y 2
    // with height 5 and 3 lines of 4 mm needs 12.4 mm, so the band is at least 14.4 mm.
    const Band& b = t_.bands[size_t(band)];
    if (!stretchy_[size_t(band)])
        return b.height;
    double h = b.height;
    for (Measure& m : measures_[size_t(band)]) {
        const ReportObject& o = b.objects[size_t(m.object)];
        const QString text = runMemo(scripts_[size_t(band)][size_t(m.object)], *this, o.displayFormat);
        int lines = 1;
        if (!o.wordWrap) {
            // Without word wrap the count uses width 0, so only the text's own line breaks add
            // lines.
            lines = TextMetrics::lineCount(o.font, text, 0, false);
        } else if (m.fit.oneLine(text)) {
            // Most of a list's cells: nothing to lay out or look up.
        } else if (auto it = m.lines.constFind(text); it != m.lines.constEnd()) {
            lines = *it;
        } else {
            lines = TextMetrics::lineCount(o.font, text, o.rect.width() - 2 * kPadX, o.wordWrap);
            // Once 65536 texts are cached, the whole map is cleared rather than trimmed.
            if (m.lines.size() >= kMeasuredTexts)
                m.lines.clear();
            m.lines.insert(text, lines);
        }
        const double need = lines * m.lineHeight + 2 * kPadY;
        h = std::max(h, o.rect.y() + std::max(o.rect.height(), need));
    }
    return h;
}

double Engine::instanceHeight(const Inst& in, BandType host)
{
    // A fixed band returns its height without touching host_ or rows_. Otherwise both are set
    // first, because scripts and sums read them.
    if (!stretchy_[size_t(in.band)])
        return t_.bands[size_t(in.band)].height;
    host_ = host;
    setRows(in);
    return bandHeight(in.band);
}

// ---------------------------------------------------------------- pages

bool Engine::paginate(const std::function<bool(int, int)>& progress)
{
    // Suspends events while the walk moves rows and the page handler runs; on cancel, all page
    // records are dropped and false is returned.
    Quiet quiet(*this);
    pages_.clear();
    cache_.clear();
    const PageSettings& ps = t_.page;
    const double bottom = ps.pageHeight() - ps.marginBottom;
    double footers = 0;
    for (int f : pageFooters_)
        footers += t_.bands[size_t(f)].height;
    const Inst none{};
    Pos pos = startPos();
    for (int index = 0;; ++index) {
        if (progress && !progress(rowsBehind(pos), masterRows())) {
            pages_.clear();
            page_ = 0;
            return false;
        }
        PageRec rec;
        rec.start = pos;
        beginPage(index, pos);
        double y = ps.marginTop;
        Inst top = none;
        // Titles and headers before any instance use the start row, clamped to -1 when there are
        // no master rows.
        top.m = std::min(pos.m, masterRows() - 1);
        if (index == 0)
            for (int t : titles_) {
                top.band = t;
                y += instanceHeight(top, BandType::ReportTitle);
            }
        for (int h : pageHeaders_)
            y += t_.bands[size_t(h)].height;
        for (const Inst& in : reprinted(pos))
            y += instanceHeight(in, t_.bands[size_t(in.band)].type);
        const double limit = bottom - footers;
        bool more = false;
        for (;;) {
            const Pos before = pos;
            Inst in;
            if (!next(pos, &in))
                break;
            // A page always accepts its first instance, even one too tall or asking for a break,
            // so the walk cannot stall. A rejected instance is put back by restoring pos to its
            // value before next().
            if (rec.count > 0 && in.breakBefore) {
                pos = before;
                more = true;
                break;
            }
            const double h = instanceHeight(in, t_.bands[size_t(in.band)].type);
            if (rec.count > 0 && y + h > limit + kEps) {
                pos = before;
                more = true;
                break;
            }
            y += h;
            ++rec.count;
        }
        // Only the start position and instance count are kept; page() rebuilds the rest.
        pages_.push_back(rec);
        if (!more)
            break;
    }
    page_ = 0;
    return true;
}

const Page& Engine::page(int index)
{
    // A hit moves the page to the front of the cache.
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->first == index) {
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().second;
        }
    Quiet quiet(*this);
    const PageSettings& ps = t_.page;
    const PageRec& rec = pages_[size_t(index)];
    // beginPage() runs again so the handler and caches see what paginate() saw for this page
    // before the instances are replayed.
    beginPage(index, rec.start);

    std::vector<Inst> insts;
    insts.reserve(size_t(rec.count));
    Pos pos = rec.start;
    for (int i = 0; i < rec.count; ++i) {
        Inst in;
        if (!next(pos, &in))
            break;
        insts.push_back(in);
    }
    // Points page-band sums at this page's instances; it is reset to null before return because
    // the vector is local.
    pageInsts_ = &insts;

    Page page;
    page.size = QSizeF(ps.pageWidth(), ps.pageHeight());
    double y = ps.marginTop;
    Inst top{};
    top.m = std::min(rec.start.m, masterRows() - 1);
    // Titles and page headers evaluate at the first instance's rows.
    if (!insts.empty()) {
        top.m = insts.front().m;
        top.d = insts.front().d;
    }
    // setRows and host_ are applied again after measuring, since instanceHeight() skips them for
    // bands that do not stretch.
    auto place = [&](int band, const Inst& rows, BandType host) {
        const double h = instanceHeight({band, rows.m, rows.d, rows.level, false}, host);
        host_ = host;
        setRows({band, rows.m, rows.d, rows.level, false});
        layoutBand(band, y, h, page);
        y += h;
    };
    if (index == 0)
        for (int t : titles_)
            place(t, top, BandType::ReportTitle);
    for (int h : pageHeaders_)
        place(h, top, BandType::PageHeader);
    for (const Inst& in : reprinted(rec.start))
        place(in.band, in, t_.bands[size_t(in.band)].type);
    for (const Inst& in : insts)
        place(in.band, in, t_.bands[size_t(in.band)].type);
    double footers = 0;
    for (int f : pageFooters_)
        footers += t_.bands[size_t(f)].height;
    // Footers are anchored upward from the bottom margin by their nominal heights, and evaluate at
    // the last instance's rows with no group level.
    y = ps.pageHeight() - ps.marginBottom - footers;
    Inst bottomRows = top;
    if (!insts.empty())
        bottomRows = insts.back();
    bottomRows.level = -1;
    for (int f : pageFooters_)
        place(f, bottomRows, BandType::PageFooter);
    pageInsts_ = nullptr;

    cache_.emplace_front(index, std::move(page));
    // The cache holds at most kKeptPages pages, and the least recently used is dropped.
    if (int(cache_.size()) > kKeptPages)
        cache_.pop_back();
    return cache_.front().second;
}

// Objects are offset by the left margin and the band's top.
void Engine::layoutBand(int band, double y, double height, Page& page)
{
    const Band& b = t_.bands[size_t(band)];
    const double x0 = t_.page.marginLeft;
    for (size_t k = 0; k < b.objects.size(); ++k) {
        const ReportObject& o = b.objects[k];
        QRectF r = o.rect.translated(x0, y);
        // A stretched row takes along every cell that reaches its bottom, so
        // the frames of its other cells stay closed.
        const bool reachesBottom = o.rect.bottom() >= b.height - kEps && o.rect.height() > kEps &&
                                   (o.kind != ObjectKind::Line || o.rect.width() < kEps);
        if ((o.stretch || reachesBottom) && height > b.height + kEps)
            r.setHeight(std::max(o.rect.height(), height - o.rect.y()));
        switch (o.kind) {
        case ObjectKind::Memo:
            memoItem(o, r, runMemo(scripts_[size_t(band)][k], *this, o.displayFormat), page);
            break;
        case ObjectKind::Line: {
            PageItem it;
            it.kind = PageItem::Line;
            it.object = o.name;
            it.rect = r;
            it.p1 = r.topLeft();
            it.p2 = r.bottomRight();
            it.lineWidth = o.frame.width;
            it.color = o.color;
            page.items.push_back(std::move(it));
            break;
        }
        case ObjectKind::Frame: {
            PageItem it;
            it.kind = PageItem::Rect;
            it.object = o.name;
            it.rect = r;
            it.frame = o.frame;
            // A frame with no sides set is drawn with all four.
            if (!it.frame.any())
                it.frame.left = it.frame.top = it.frame.right = it.frame.bottom = true;
            it.lineWidth = o.frame.width;
            it.color = o.color;
            page.items.push_back(std::move(it));
            break;
        }
        case ObjectKind::Picture: {
            PageItem it;
            it.kind = PageItem::Image;
            it.object = o.name;
            it.rect = r;
            it.image = o.picture;
            it.keepAspect = o.keepAspect;
            it.frame = o.frame;
            page.items.push_back(std::move(it));
            break;
        }
        case ObjectKind::Barcode:
            // Barcode text runs without the display format.
            barcodeItems(o, r, runMemo(scripts_[size_t(band)][k], *this), page.items);
            break;
        }
    }
}

PageItem textItem(const ReportObject& o, const QRectF& r, const QString& text)
{
    PageItem it;
    it.kind = PageItem::Text;
    it.object = o.name;
    it.rect = r;
    it.text = text;
    it.font = o.font;
    it.hAlign = o.hAlign;
    it.vAlign = o.vAlign;
    it.color = o.color;
    it.frame = o.frame;
    it.lineWidth = o.frame.width;
    // Lines are laid out inside the box less its padding.
    const QRectF inner = r.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    std::vector<std::pair<QString, double>> lines;
    if (!o.wordWrap && isFigure(text)) {
        // A number is never cut: on its one line it takes a smaller font when
        // its box is too narrow.
        double w = TextMetrics::width(it.font, text);
        // Each step rounds down to a quarter point and drops at least 0.25, so the loop ends. A 10
        // pt figure 40 mm wide in a 30 mm box goes to 7.5 pt, then is measured again, and stops at
        // 3 pt at the least.
        while (w > inner.width() + kEps && it.font.size > kSmallestFigure) {
            const double size = std::floor(it.font.size * inner.width() / w * 4) / 4;
            it.font.size = std::max(kSmallestFigure, std::min(size, it.font.size - 0.25));
            w = TextMetrics::width(it.font, text);
        }
        lines.emplace_back(text, w);
    } else if (!text.isEmpty()) {
        // Other texts are split at newlines first, and each paragraph is broken with the memo's
        // original font.
        for (const QString& para : text.split(QLatin1Char('\n')))
            for (auto& l : TextMetrics::breakLines(o.font, para, inner.width(), o.wordWrap))
                lines.push_back(std::move(l));
    }
    const double lh = TextMetrics::lineHeight(it.font);
    const double asc = TextMetrics::ascent(it.font);
    const double total = double(lines.size()) * lh;
    // Text taller than its box starts at the top, so its first lines show.
    double top = inner.top();
    if (total <= inner.height() && o.vAlign == VAlign::Center)
        top += (inner.height() - total) / 2;
    else if (total <= inner.height() && o.vAlign == VAlign::Bottom)
        top = inner.bottom() - total;
    for (size_t j = 0; j < lines.size(); ++j) {
        const double w = lines[j].second;
        double x = inner.left();
        if (o.hAlign == HAlign::Center)
            x += (inner.width() - w) / 2;
        else if (o.hAlign == HAlign::Right)
            x = inner.right() - w;
        // Each run sits on its baseline: line top plus the font's ascent, placed by the line's own
        // width.
        it.runs.push_back({QPointF(x, top + double(j) * lh + asc), w, lines[j].first});
    }
    return it;
}

// Adds the laid-out text item to the page.
void Engine::memoItem(const ReportObject& o, const QRectF& r, const QString& text, Page& page)
{
    page.items.push_back(textItem(o, r, text));
}

}  // namespace report
