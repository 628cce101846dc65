/*
 * Implements Report, which holds a template, the data sources bound to it and the last error, and
 * PreparedReport, a thin wrapper that forwards page queries to the Engine built during
 * preparation. Loading replaces the template only on success and clears it on failure. Binding
 * keeps a case-folded key plus the caller's spelling of each alias. prepare() builds an Engine
 * from the bindings, builds and paginates it with optional progress, and hands the engine to a new
 * PreparedReport, setting error_ on every failing path.
 */
#include "platform/report/report.h"

#include "platform/jet/jet.h"
#include "platform/report/engine.h"
#include "platform/report/paint.h"

namespace report {

PreparedReport::PreparedReport(std::unique_ptr<Engine> e) : engine_(std::move(e)) {}

PreparedReport::~PreparedReport() = default;

int PreparedReport::pageCount() const
{
    return engine_->pageCount();
}

QSizeF PreparedReport::pageSize() const
{
    const PageSettings& p = engine_->pageSettings();
    return QSizeF(p.pageWidth(), p.pageHeight());
}

const PageSettings& PreparedReport::pageSettings() const
{
    return engine_->pageSettings();
}

const Page& PreparedReport::page(int index)
{
    // The index is clamped to the page range, so page(-1) gives page 0 and page(99) on a 5-page
    // report gives page 4.
    return engine_->page(std::clamp(index, 0, pageCount() - 1));
}

Report::Report() = default;
Report::~Report() = default;

bool Report::load(const QString& path)
{
    Template t;
    QString why;
    if (!t.load(path, &why)) {
        // The template is emptied so no other layout is used, while fileName_ still records the
        // path that failed.
        templ_.clear();
        loaded_ = false;
        fileName_ = path;
        error_ = why;
        return false;
    }
    templ_ = std::move(t);
    fileName_ = path;
    loaded_ = true;
    error_.clear();
    return true;
}

bool Report::save(const QString& path)
{
    const QString target = path.isEmpty() ? fileName_ : path;
    if (target.isEmpty()) {
        error_ = QStringLiteral("没有指定报表模板文件");
        return false;
    }
    QString why;
    if (!templ_.save(target, &why)) {
        error_ = why;
        return false;
    }
    // A template that was never loaded takes the file it is first saved to as its own, so a later
    // save() with no path writes there.
    if (!loaded_) {
        loaded_ = true;
        fileName_ = target;
    }
    return true;
}

bool Report::setMemoText(const QString& name, const QString& text)
{
    ReportObject* o = templ_.findObject(name);
    if (!o || o->kind != ObjectKind::Memo)
        return false;
    o->setText(text);
    return true;
}

void Report::bind(const QString& alias, jet::Dataset* ds)
{
    if (!ds) {
        unbind(alias);
        return;
    }
    Binding b;
    // A jet dataset is wrapped in a JetSource the binding owns; rebinding the alias replaces the
    // map entry and so destroys the previous wrapper.
    b.owned = std::make_unique<JetSource>(ds);
    b.source = b.owned.get();
    // Keys are case-folded, so "Data1" and "DATA1" name the same binding; aliasNames_ keeps the
    // latest spelling for the engine and for aliases().
    bindings_[alias.toCaseFolded()] = std::move(b);
    aliasNames_[alias.toCaseFolded()] = alias;
}

void Report::bind(const QString& alias, DataSource* source)
{
    if (!source) {
        unbind(alias);
        return;
    }
    Binding b;
    b.source = source;
    bindings_[alias.toCaseFolded()] = std::move(b);
    aliasNames_[alias.toCaseFolded()] = alias;
}

void Report::unbind(const QString& alias)
{
    bindings_.erase(alias.toCaseFolded());
    aliasNames_.erase(alias.toCaseFolded());
}

DataSource* Report::source(const QString& alias) const
{
    auto it = bindings_.find(alias.toCaseFolded());
    return it == bindings_.end() ? nullptr : it->second.source;
}

QStringList Report::aliases() const
{
    QStringList out;
    for (const auto& [k, name] : aliasNames_)
        out << name;
    return out;
}

std::unique_ptr<PreparedReport> Report::prepare()
{
    return prepare({});
}

std::unique_ptr<PreparedReport> Report::prepare(const std::function<bool(int, int)>& progress)
{
    cancelled_ = false;
    // An unloaded template is still prepared when it has content, as when it was built in memory.
    if (!loaded_ && templ_.isEmpty()) {
        if (error_.isEmpty())
            error_ = QStringLiteral("没有载入报表模板");
        return nullptr;
    }
    std::vector<Engine::Slot> sources;
    // Each engine slot pairs the alias as the caller spelled it with its source; at() finds every
    // key because bind and unbind add and remove keys in both maps together.
    for (const auto& [k, b] : bindings_)
        sources.push_back({aliasNames_.at(k), b.source});
    auto engine = std::make_unique<Engine>(templ_, std::move(sources), onBeginPage);
    QString why;
    if (!engine->build(&why)) {
        // Build errors are prefixed with the template's file name when there is one.
        error_ = fileName_.isEmpty() ? why : QStringLiteral("报表 %1：%2").arg(fileName_, why);
        return nullptr;
    }
    // A false from paginate is treated as a stop from the progress callback: cancelled_ is set so
    // callers can tell it apart from a failure.
    if (!engine->paginate(progress)) {
        cancelled_ = true;
        error_ = QStringLiteral("报表的准备已取消");
        return nullptr;
    }
    error_.clear();
    return std::unique_ptr<PreparedReport>(new PreparedReport(std::move(engine)));
}

bool Report::exportPdf(const QString& path, int first, int last)
{
    // Prepared without progress, so this export shows no box and cannot be stopped; first and last
    // are passed to writePdf unchanged.
    std::unique_ptr<PreparedReport> p = prepare();
    if (!p)
        return false;
    QString why;
    if (!writePdf(*p, path, first, last, &why)) {
        error_ = why;
        return false;
    }
    return true;
}

}  // namespace report
