// Inside the engine: bands sorted into their roles, compiled memos, the walk over
// the rows that cuts pages, and the lay-out of one page.
#pragma once

#include "platform/report/datasource.h"
#include "platform/report/expr.h"
#include "platform/report/pagemodel.h"
#include "platform/report/template.h"

#include <QHash>

#include <functional>
#include <list>
#include <map>
#include <vector>

namespace report {

// Barcode bars and its text for an object's rectangle (mm); an encoding error
// becomes a text in the box.
void barcodeItems(const ReportObject& o, const QRectF& rect, const QString& data, std::vector<PageItem>& out);

// A memo's box with its text broken into lines and placed by its alignment.
PageItem textItem(const ReportObject& o, const QRectF& rect, const QString& text);

class Engine : public ExprContext {
public:
    struct Slot {
        QString alias;
        DataSource* source;
    };
    Engine(const Template& t, std::vector<Slot> sources, std::function<void(int)> onBeginPage);
    ~Engine() override;

    bool build(QString* error);
    // Finds where every page starts. progress, when set, is asked at each page's
    // start with the master rows behind and their number; once it answers false
    // the pages found are dropped and false returned.
    bool paginate(const std::function<bool(int done, int total)>& progress = {});
    int pageCount() const { return int(pages_.size()); }
    const PageSettings& pageSettings() const { return t_.page; }
    const Page& page(int index);

    // ExprContext
    bool resolveField(const QString& alias, const QString& field, int* source, int* column, QString* error) override;
    bool resolveBand(const QString& name, int* band, QString* error) override;
    QString fieldText(int source, int column) override;
    double fieldNumber(int source, int column) override;
    double sum(const Node& arg, int band) override;
    int pageNo() override { return page_ + 1; }
    int totalPages() override { return int(pages_.size()); }

private:
    enum Stage { SGroupHead, SMaster, SDetailHead, SDetail, SDetailFoot, SGroupFoot, SSummary, SEnd };
    struct Pos {
        int stage = SSummary;
        int m = 0;  // master row
        int k = 0;  // group level, detail index or summary index
    };
    struct Inst {
        int band = -1;
        int m = -1;   // master row
        int d = -1;   // detail row
        int level = -1;
        bool breakBefore = false;
    };
    struct PageRec {
        Pos start;
        int count = 0;  // body instances
    };
    // Events of the bound datasets held and the master's cursor put back.
    class Quiet {
    public:
        explicit Quiet(Engine& e);
        ~Quiet();
    private:
        Engine& e_;
        int masterRow_ = -1;
    };

    Pos startPos();
    int rowsBehind(const Pos& p) const;  // master rows whose bands are all placed
    bool next(Pos& p, Inst* out);
    int masterRows() const;
    int firstChanged(int m);  // first group level whose key differs from row m-1
    const std::vector<QString>& groupKeys(int m);
    const std::vector<int>& details(int m);
    void beginPage(int index, const Pos& p);
    // The master row (and detail header) printed again at the top of a page
    // that starts within its detail rows.
    std::vector<Inst> reprinted(const Pos& p);
    void setRows(const Inst& in);
    double instanceHeight(const Inst& in, BandType host);
    double bandHeight(int band);  // with the rows and host already set
    void layoutBand(int band, double y, double height, Page& page);
    void memoItem(const ReportObject& o, const QRectF& r, const QString& text, Page& page);
    void fixSums(Node& n);
    bool usesSlot(const Node& n, int slot) const;
    bool compile(QString* error);

    Template t_;
    std::vector<Slot> slots_;
    std::function<void(int)> onBeginPage_;

    // Roles.
    int master_ = -1, detail_ = -1, detailHeader_ = -1, detailFooter_ = -1;
    std::vector<int> titles_, pageHeaders_, pageFooters_, summaries_, groupHeaders_, groupFooters_;
    int masterSlot_ = -1, detailSlot_ = -1;
    std::vector<std::pair<int, int>> link_;  // detail column, master column
    std::vector<std::vector<MemoScript>> scripts_;  // per band, per object
    std::vector<NodePtr> groupConds_;
    std::vector<bool> stretchy_;
    // A stretching memo: a text that plainly fits on one line is not looked at
    // again; the line counts of the others are kept by text (its font and width
    // stay, and a list's texts repeat).
    struct Measure {
        int object = -1;
        double lineHeight = 0;
        LineFit fit;
        QHash<QString, int> lines;
    };
    std::vector<std::vector<Measure>> measures_;  // per band

    // Evaluation state.
    std::vector<int> rows_;  // per slot; -2: the dataset's own current row
    BandType host_ = BandType::MasterData;
    int hostLevel_ = -1;
    int curM_ = -1, curD_ = -1;
    int page_ = 0;
    const std::vector<Inst>* pageInsts_ = nullptr;

    // Caches.
    bool detailDirty_ = true;
    QHash<QString, std::vector<int>> detailIndex_;
    std::vector<int> allDetails_;
    struct KeyCache {
        int row = -1;
        std::vector<QString> keys;
    };
    KeyCache keyCache_[4];
    int keyNext_ = 0;

    std::vector<PageRec> pages_;
    std::list<std::pair<int, Page>> cache_;  // most recent first
};

}  // namespace report
