// The report engine: a template loaded from a file, datasets bound under aliases,
// memo texts set by name, then preparation into pages, painting, preview, design.
//
//   report::Report r;
//   if (!r.load(dir + "/xsbb.chm")) { forms::showError(r.errorString()); return; }
//   r.bind("RMDBDataSet1", &ADOQ);
//   r.setMemoText("mcaption", title);            // false when the template lacks it
//   r.onBeginPage = [&](int page) { ... };       // optional
//   report::showPreview(r, parent, {.protectedNames = {...}});   // preview.h
//   report::showDesigner(r, parent, protectedNames);             // designer.h
//   r.exportPdf(file);                                            // or prepare() for the pages
#pragma once

#include "platform/report/datasource.h"
#include "platform/report/pagemodel.h"
#include "platform/report/template.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace jet {
class Dataset;
}

namespace report {

class Engine;

// Pages of a prepared report. Preparation finds where every page starts and how
// many there are; a page's items are laid out when it is first asked for, so a
// long report costs little memory. It reads the bound datasets until destroyed:
// they must not change meanwhile.
class PreparedReport {
public:
    ~PreparedReport();
    int pageCount() const;
    QSizeF pageSize() const;  // mm
    const PageSettings& pageSettings() const;
    // 0-based. Laid out on first use; a few recent pages are kept.
    const Page& page(int index);

private:
    friend class Report;
    explicit PreparedReport(std::unique_ptr<Engine> e);
    std::unique_ptr<Engine> engine_;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Reads a template file. On failure the report holds no template (so nothing
    // is printed with another report's layout) and errorString() names the file
    // and the reason.
    bool load(const QString& path);
    // Writes the template as it stands, with the memo texts set so far; to the file
    // it was loaded from when path is empty.
    bool save(const QString& path = {});
    QString fileName() const { return fileName_; }
    bool loaded() const { return loaded_; }
    QString errorString() const { return error_; }

    Template& templ() { return templ_; }
    const Template& templ() const { return templ_; }
    ReportObject* findObject(const QString& name) { return templ_.findObject(name); }
    // Replaces a memo's whole text; CR, LF or CRLF start a new line. False when the
    // template has no memo of that name.
    bool setMemoText(const QString& name, const QString& text);

    // A binding stays until rebound, also across loads.
    void bind(const QString& alias, jet::Dataset* ds);
    void bind(const QString& alias, DataSource* source);  // not owned
    void unbind(const QString& alias);
    DataSource* source(const QString& alias) const;
    QStringList aliases() const;

    // Called with the 1-based page number at the start of every page, before its
    // header is laid out, with the master band's dataset on the row that starts the
    // page. It runs while preparing and again whenever a page is laid out, so it
    // must depend only on that row.
    std::function<void(int page)> onBeginPage;

    // Null and errorString() when the report cannot be prepared (no template, an
    // unbound dataset, a bad expression).
    std::unique_ptr<PreparedReport> prepare();
    // The same, asking progress now and then with the master rows laid out so far
    // and their number; when it answers false the preparation stops, the result
    // is null and cancelled() is true.
    std::unique_ptr<PreparedReport> prepare(const std::function<bool(int done, int total)>& progress);
    bool cancelled() const { return cancelled_; }

    // Pages first..last (1-based, last -1 for the end) into a PDF file.
    bool exportPdf(const QString& path, int first = 1, int last = -1);

private:
    Template templ_;
    QString fileName_;
    QString error_;
    bool loaded_ = false;
    bool cancelled_ = false;
    struct Binding {
        DataSource* source = nullptr;
        std::unique_ptr<DataSource> owned;
    };
    std::map<QString, Binding> bindings_;  // case-folded alias
    std::map<QString, QString> aliasNames_;
};

}  // namespace report
