/*
 * Runs one page for three kinds of party (customers, suppliers and other trading partners), chosen
 * by curpeokind and curpeotype. Each kind entry goes through openKind, which checks the right,
 * activates the sheet and runs the show step once. It then reloads through SBKHGLAllClick,
 * openList, applyLayout and afterLoad. A grid row click copies that row into the entry panel and
 * sets selid, which enables modify and delete. Add, modify and delete call the parties store and
 * then reload, reopen or filter the shared dataset lists().ADOQ. Deleted rows stay hidden by a
 * dataset filter over hiddenIds_ until the next openList clears that list.
 */
#include "accounts/parties/partiespage.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "accounts/parties/frmwldw.h"
#include "accounts/parties/partystore.h"
#include "panels/columnlayout.h"
#include "panels/gridexport.h"
#include "panels/confirmdelete.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/enterchain.h"
#include "platform/forms/hotkeys.h"
#include "platform/forms/named.h"
#include "platform/forms/skincontrols.h"
#include "platform/gridprint/gridprint.h"
#include "shop/context.h"
#include "shop/entryrules.h"
#include "shop/failure.h"
#include "shop/navhint.h"
#include "shop/pagehost.h"
#include "shop/settings.h"
#include "accounts/parties/partyboxes.h"

using forms::button;
using forms::named;

namespace {

// Caption of the message boxes; the duplicate-name messages are shown without it.
const QString kCaption = QStringLiteral("提示");

// Default widths of the list columns 1 to 15; columns 0 (peoid) and 16
// (peotype) are hidden.
const int kDefaultWidths[] = {80, 60, 90, 68, 68, 60, 62, 60, 60, 60, 62, 60, 64, 60, 90};
// Indices follow the select list of parties::listSql: peoid is its first column and peotype its
// seventeenth.
constexpr int kIdColumn = 0;
constexpr int kTypeColumn = 16;

// Creates a line edit carrying the object name; the layout it is added to later gives it a parent.
QLineEdit* edit(const char* name)
{
    return named(new QLineEdit, name);
}

// The one duplicate short-name message for add and modify, built around the kind word, so each
// kind reads its own name.
QString duplicateText(const QString& word)
{
    return QStringLiteral("该") + word + QStringLiteral("简称已被使用,请重新输入另外一个") + word +
           QStringLiteral("简称");
}

}  // namespace

// Build order matters: buildFindPanel parents the search panel on the list area made by buildList,
// and bindKeys needs widgets from all three build steps.
PartiesPage::PartiesPage(PageHost& host, QWidget* sheet) : ShopPage(host, sheet)
{
    setObjectName(QStringLiteral("PartiesPage"));
    // Registered with the host, so host().run of these commands reaches this page whether it comes
    // from the menus or from the kind buttons below.
    host.addHandler(Cmd::SBKhglClick, [this] { SBKhglClick(); });
    host.addHandler(Cmd::MenuItem6Click, [this] { MenuItem6Click(); });
    host.addHandler(Cmd::MenuwldwClick, [this] { MenuwldwClick(); });
    // The party import reloads the list when it is done.
    host.addHandler(Cmd::SBKHGLAllClick, [this] { SBKHGLAllClick(); });

    spSkinButton28 = button("spSkinButton28", QStringLiteral("客户管理"));
    spSkinButton26 = button("spSkinButton26", QStringLiteral("供货商管理"));
    spSkinButton27 = button("spSkinButton27", QStringLiteral("往来单位管理"));
    auto* kinds = new QVBoxLayout;
    for (QPushButton* b : {spSkinButton28, spSkinButton26, spSkinButton27})
        kinds->addWidget(b);
    kinds->addStretch(1);
    // Through the frame's switches: hint and right as from the menus.
    connect(spSkinButton28, &QPushButton::clicked, this, [this] { this->host().run(Cmd::SBKhglClick); });
    connect(spSkinButton26, &QPushButton::clicked, this,
            [this] { this->host().run(Cmd::MenuItem6Click); });
    connect(spSkinButton27, &QPushButton::clicked, this,
            [this] { this->host().run(Cmd::MenuwldwClick); });

    buildEntryPanel();
    buildList();
    buildFindPanel();

    auto* right = new QVBoxLayout;
    right->addWidget(spSkinGroupBox1);
    // The grid's parent is the wrapper area from buildList, which carries the event filter and
    // hosts the floating search panel.
    right->addWidget(DBGridEh5->parentWidget(), 1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(kinds);
    page->addLayout(right, 1);
    bindKeys();

    // Made with the main window, so the entry panels of other pages find it.
    if (!FrmWLDW)
        new TFrmWLDW(host.context().conn, sheet->window());
}

PartiesPage::~PartiesPage() = default;

// ------------------------------------------------------------------ building

void PartiesPage::buildEntryPanel()
{
    spSkinGroupBox1 = named(new QGroupBox, "spSkinGroupBox1");
    spSkinLabel41 = named(new QLabel, "spSkinLabel41");
    spSkinLabel46 = named(new QLabel, "spSkinLabel46");
    spSkinLabel47 = named(new QLabel, "spSkinLabel47");
    EdPeoName = edit("EdPeoName");
    EdPeoName->setToolTip(QStringLiteral("可以是人名或公司简称"));
    EdPeoContPeoname = edit("EdPeoContPeoname");
    EdPeoCompanyname = edit("EdPeoCompanyname");
    EdPeoTel = edit("EdPeoTel");
    EdPeomobil = edit("EdPeomobil");
    EdPeoEmail = edit("EdPeoEmail");
    EdPeofax = edit("EdPeofax");
    MemoPeoAddr = edit("MemoPeoAddr");
    EdPeopostcode = edit("EdPeopostcode");
    edpeosex = named(new forms::SkinComboBox, "edpeosex");
    edpeosex->items().add(parties::sexItems());
    edpeojob = named(new forms::SkinComboBox, "edpeojob");
    edpeojob->items().add(parties::jobItems());
    EdPeoQQ = edit("EdPeoQQ");
    EdPeowww = edit("EdPeowww");
    edPeoywy = named(new forms::SkinComboBox, "edPeoywy");
    MemoPeoMemo = edit("MemoPeoMemo");
    // Keeps the sex, job and salesman combos wide enough for six characters, whatever their items
    // are.
    for (forms::SkinComboBox* c : {edpeosex, edpeojob, edPeoywy})
        c->setMinimumContentsLength(6);
    // Reads the box members by name, so every box must already exist at this point.
    parties::limitPartyLengths(*this);

    auto* fields = new QGridLayout;
    auto label = [](const QString& text) { return new QLabel(text); };
    // Five label-field pairs a row; the address and the note get the width.
    const std::pair<QWidget*, QWidget*> rows[3][5] = {
        {{spSkinLabel41, EdPeoName},
         {spSkinLabel46, EdPeoContPeoname},
         {spSkinLabel47, EdPeoCompanyname},
         {label(QStringLiteral("联系电话")), EdPeoTel},
         {label(QStringLiteral("手机")), EdPeomobil}},
        {{label(QStringLiteral("电子邮箱")), EdPeoEmail},
         {label(QStringLiteral("传真")), EdPeofax},
         {label(QStringLiteral("邮编")), EdPeopostcode},
         {label(QStringLiteral("性别")), edpeosex},
         {label(QStringLiteral("职务")), edpeojob}},
        {{label(QStringLiteral("QQ/MSN")), EdPeoQQ},
         {label(QStringLiteral("网址")), EdPeowww},
         {label(QStringLiteral("业务员")), edPeoywy},
         {nullptr, nullptr},
         {nullptr, nullptr}},
    };
    // Pair c of row r goes to grid columns 2c and 2c+1; for example sex, pair 3 of row 1, lands in
    // columns 6 and 7. The two null pairs leave columns 6 to 9 of row 2 free.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            if (rows[r][c].first) {
                fields->addWidget(rows[r][c].first, r, c * 2, Qt::AlignRight);
                fields->addWidget(rows[r][c].second, r, c * 2 + 1);
            }
    // The address takes the free end of row 2 and spans three columns, from 7 to 9.
    fields->addWidget(label(QStringLiteral("通讯地址")), 2, 6, Qt::AlignRight);
    fields->addWidget(MemoPeoAddr, 2, 7, 1, 3);
    fields->addWidget(label(QStringLiteral("备注")), 3, 0, Qt::AlignRight);
    // The note gets its own row and spans the nine columns from 1 to 9.
    fields->addWidget(MemoPeoMemo, 3, 1, 1, 9);
    // Only the odd columns, which hold the fields, stretch; the label columns keep their natural
    // width.
    for (int c = 1; c < 10; c += 2)
        fields->setColumnStretch(c, 1);

    SBKHGLAdd = button("SBKHGLAdd", QStringLiteral("增加(F2)"));
    SBKHGLDel = button("SBKHGLDel", QStringLiteral("删除(F3)"));
    SBKHGLEdit = button("SBKHGLEdit", QStringLiteral("修改(F4)"));
    SBKHGLAll = button("SBKHGLAll", QStringLiteral("全部记录(F5)"));
    SBKHGLQuery = button("SBKHGLQuery", QStringLiteral("查询(F6)"));
    SBKHGLExcel = named(new QToolButton, "SBKHGLExcel");
    SBKHGLExcel->setText(QStringLiteral("导入/出EXCEL(F7)"));
    // In this mode a click on the button body exports straight away, and the arrow opens the
    // export/import menu.
    SBKHGLExcel->setPopupMode(QToolButton::MenuButtonPopup);
    SBKHGLExcel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    PopEXCEL = named(new QMenu(SBKHGLExcel), "PopEXCEL");
    Mdcexcel = PopEXCEL->addAction(QStringLiteral("导出EXCEL"));
    Mdcexcel->setObjectName(QStringLiteral("Mdcexcel"));
    MenuDREXECEL = PopEXCEL->addAction(QStringLiteral("导入EXCEL"));
    MenuDREXECEL->setObjectName(QStringLiteral("MenuDREXECEL"));
    SBKHGLExcel->setMenu(PopEXCEL);
    SBKHGLPrint = button("SBKHGLPrint", QStringLiteral("打印(F8)"));
    BTdxqf = button("BTdxqf", QStringLiteral("短信群发"));
    // Delete and modify wait for a row click, which fills selid and enables them again.
    SBKHGLDel->setEnabled(false);
    SBKHGLEdit->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{SBKHGLAdd, SBKHGLDel, SBKHGLEdit, SBKHGLAll, SBKHGLQuery,
                                                      SBKHGLExcel, SBKHGLPrint, BTdxqf})
        buttons->addWidget(w);
    buttons->addStretch(1);

    auto* panel = new QVBoxLayout(spSkinGroupBox1);
    panel->addLayout(fields);
    panel->addLayout(buttons);

    connect(SBKHGLAdd, &QPushButton::clicked, this, &PartiesPage::SBKHGLAddClick);
    connect(SBKHGLDel, &QPushButton::clicked, this, &PartiesPage::SBKHGLDelClick);
    connect(SBKHGLEdit, &QPushButton::clicked, this, &PartiesPage::SBKHGLEditClick);
    connect(SBKHGLAll, &QPushButton::clicked, this, &PartiesPage::SBKHGLAllClick);
    connect(SBKHGLQuery, &QPushButton::clicked, this, &PartiesPage::SBKHGLQueryClick);
    connect(SBKHGLExcel, &QToolButton::clicked, this, &PartiesPage::SBKHGLExcelClick);
    connect(Mdcexcel, &QAction::triggered, this, &PartiesPage::MdcexcelClick);
    connect(MenuDREXECEL, &QAction::triggered, this, &PartiesPage::MenuDREXECELClick);
    connect(SBKHGLPrint, &QPushButton::clicked, this, &PartiesPage::SBKHGLPrintClick);
    connect(BTdxqf, &QPushButton::clicked, this, &PartiesPage::NQFDXClick);
}

void PartiesPage::buildList()
{
    // A plain wrapper around the grid, so the search panel floats over the grid without being a
    // child of it.
    auto* area = new QWidget;
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    DBGridEh5 = named(new forms::DataGrid, "DBGridEh5");
    DBGridEh5->setToolTip(QStringLiteral("按 CTRL 或 SHIFT 键实现隔行选取多条记录"));
    DBGridEh5->setDataset(&lists().ADOQ);
    DBGridEh5->setShareWidth(true);
    layout->addWidget(DBGridEh5);
    area->installEventFilter(this);  // keeps the search panel in place
    // The title click goes through this tab's handler, once.
    disconnect(DBGridEh5->horizontalHeader(), &QHeaderView::sectionClicked, DBGridEh5, &forms::DataGrid::titleClick);
    connect(DBGridEh5->horizontalHeader(), &QHeaderView::sectionClicked, this, &PartiesPage::DBGridEh5TitleClick);
    // Only the row is passed on; which column was clicked does not matter.
    connect(DBGridEh5, &forms::DataGrid::cellClicked, this, [this](int row, int) { DBGridEh5CellClick(row); });
}

void PartiesPage::buildFindPanel()
{
    // Floats over the top of the list.
    PalKhgl = named(new QFrame(DBGridEh5->parentWidget()), "PalKhgl");
    // The cast is needed because PalKhgl is declared as a plain QWidget.
    static_cast<QFrame*>(PalKhgl)->setFrameShape(QFrame::StyledPanel);
    PalKhgl->setAutoFillBackground(true);
    spSkinGroupBox15 = named(new QGroupBox, "spSkinGroupBox15");
    Memokhfind = named(new QPlainTextEdit, "Memokhfind");
    Memokhfind->setReadOnly(true);
    Memokhfind->setFocusPolicy(Qt::NoFocus);
    // Shows four text lines, enough for the search hint, which cannot take focus or edits.
    Memokhfind->setFixedHeight(Memokhfind->fontMetrics().height() * 4);
    EdfindKh = edit("EdfindKh");
    SBFindKH = button("SBFindKH", QStringLiteral("查询(F6)"));
    SBFINDKhglALL = button("SBFINDKhglALL", QStringLiteral("全部记录(F5)"));
    SBCANCELFIND = button("SBCANCELFIND", QStringLiteral("取消(ESC)"));

    auto* box = new QVBoxLayout(spSkinGroupBox15);
    box->addWidget(Memokhfind);
    box->addWidget(EdfindKh);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {SBFindKH, SBFINDKhglALL, SBCANCELFIND})
        buttons->addWidget(b);
    box->addLayout(buttons);
    auto* panel = new QVBoxLayout(PalKhgl);
    panel->addWidget(spSkinGroupBox15);
    // Stays hidden until SBKHGLQueryClick; afterLoad and the cancel button hide it again.
    PalKhgl->hide();

    connect(SBFindKH, &QPushButton::clicked, this, &PartiesPage::SBFindKHClick);
    // "All records" in the search panel runs the full reload, and afterLoad inside it closes the
    // panel.
    connect(SBFINDKhglALL, &QPushButton::clicked, this, &PartiesPage::SBKHGLAllClick);
    connect(SBCANCELFIND, &QPushButton::clicked, this, &PartiesPage::SBCANCELFINDClick);
}

// Width is the area width less 20, capped at 560, centred and 30 pixels from the top. For example,
// an 800-wide area gives width 560 at x 120, and a 400-wide area gives width 380 at x 10.
void PartiesPage::placeFindPanel()
{
    const QWidget* area = PalKhgl->parentWidget();
    const QSize size(std::min(area->width() - 20, 560), PalKhgl->sizeHint().height());
    PalKhgl->setGeometry((area->width() - size.width()) / 2, 30, size.width(), size.height());
}

bool PartiesPage::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed in buildList before buildFindPanel creates PalKhgl, so a resize can
    // arrive while PalKhgl is still null.
    if (PalKhgl && watched == PalKhgl->parentWidget() && event->type() == QEvent::Resize)
        placeFindPanel();
    return ShopPage::eventFilter(watched, event);
}

void PartiesPage::bindKeys()
{
    // F2 to F8 act on the grid and on every widget watched below, so the keys also work while
    // typing in the entry panel.
    PartyHotKeys = forms::installHotKeys(DBGridEh5, {
                                                        {Qt::Key_F2, [this] { SBKHGLAddClick(); }},
                                                        {Qt::Key_F3, [this] { SBKHGLDelClick(); }},
                                                        {Qt::Key_F4, [this] { SBKHGLEditClick(); }},
                                                        {Qt::Key_F5, [this] { SBKHGLAllClick(); }},
                                                        {Qt::Key_F6, [this] { SBKHGLQueryClick(); }},
                                                        {Qt::Key_F7, [this] { SBKHGLExcelClick(); }},
                                                        {Qt::Key_F8, [this] { SBKHGLPrintClick(); }},
                                                    });
    PartyHotKeys->setObjectName(QStringLiteral("PartyHotKeys"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             EdPeoName, EdPeoContPeoname, EdPeoCompanyname, EdPeoTel, EdPeomobil, EdPeoEmail, EdPeofax, MemoPeoAddr,
             EdPeopostcode, edpeosex, edpeojob, EdPeoQQ, EdPeowww, edPeoywy, MemoPeoMemo, SBKHGLAdd, SBKHGLDel,
             SBKHGLEdit, SBKHGLAll, SBKHGLQuery, SBKHGLPrint})
        PartyHotKeys->watch(w);
    // The search box has its own keys: F6 runs the search, F5 reloads everything and Esc closes
    // the panel.
    PartyFindHotKeys = forms::installHotKeys(EdfindKh, {
                                                           {Qt::Key_F6, [this] { SBFindKHClick(); }},
                                                           {Qt::Key_F5, [this] { SBKHGLAllClick(); }},
                                                           {Qt::Key_Escape, [this] { SBCANCELFINDClick(); }},
                                                       });
    PartyFindHotKeys->setObjectName(QStringLiteral("PartyFindHotKeys"));
    // Enter moves through the boxes in this listed order, which is not the order they are placed
    // in the grid.
    forms::chainEnter({EdPeoName, EdPeoTel, EdPeoCompanyname, MemoPeoAddr, MemoPeoMemo, EdPeoContPeoname, EdPeomobil,
                       edpeosex, EdPeoEmail, EdPeowww, EdPeopostcode, edPeoywy, edpeojob, EdPeoQQ, EdPeofax});
}

// ------------------------------------------------------------------ entries

void PartiesPage::SBKhglClick()
{
    // Only the customer entry also sets the settings path, writes the caption and presets
    // curpeotype; the other two entries keep whatever type they had.
    host().setNavigationHint(NavHint::SBKhgl);
    context().sysinipath = SettingsPath();
    WriteCaption(host().caption());
    curpeotype = parties::kCustomer;
    openKind(QStringLiteral("客户"));
}

void PartiesPage::MenuItem6Click()
{
    host().setNavigationHint(NavHint::MenuItem6);
    openKind(QStringLiteral("供货商"));
}

void PartiesPage::MenuwldwClick()
{
    host().setNavigationHint(NavHint::Menuwldw);
    openKind(QStringLiteral("往来单位"));
}

void PartiesPage::openKind(const QString& word)
{
    // Without the parties right nothing changes, not even curpeokind, so the page keeps showing
    // the previous kind.
    if (!CheckRight(context().rights.khglright))
        return;
    curpeokind = word;
    // The show step runs once: by the page control when the sheet was not
    // the active page, else here.
    showRan_ = false;
    // Activation may call shown(), which runs spSkinTabSheet7Show and sets showRan_; the check
    // below then skips the second call.
    host().activate(sheet());
    if (!showRan_)
        spSkinTabSheet7Show();
    // The reload runs after the show step, so curpeotype and the column aliases already match the
    // new kind.
    SBKHGLAllClick();
}

// Prepares the page for curpeokind: it refills the salesman list, enables the salesman box only
// when the ggyhright flag is clear, disables delete and modify, and renames the titles and labels.
void PartiesPage::spSkinTabSheet7Show()
{
    showRan_ = true;
    host().clearMainLists();
    edPeoywy->items().clear();
    // If the employee query fails, the salesman list stays empty while the rest of the show step
    // still runs.
    forms::guarded([this] { edPeoywy->items().add(parties::salesmanItems(context().conn)); });
    edPeoywy->setText(context().curusername);
    edPeoywy->setEnabled(!context().rights.ggyhright);
    SBKHGLDel->setEnabled(false);
    SBKHGLEdit->setEnabled(false);
    // For example, curpeokind 供货商 gives kSupplier and an empty word gives kCustomer; an unknown
    // word keeps the current type.
    curpeotype = parties::typeOfWord(curpeokind, curpeotype);
    spSkinGroupBox1->setTitle(curpeokind + QStringLiteral("管理"));
    spSkinLabel41->setText(curpeokind + QStringLiteral("名称(必填)"));
    sheet()->setWindowTitle(curpeokind + QStringLiteral("清单"));
    spSkinLabel46->setText(curpeokind + QStringLiteral("姓名"));
    spSkinLabel47->setText(curpeokind + QStringLiteral("公司名"));
}

// ------------------------------------------------------------------ the list

QString PartiesPage::ownUser() const
{
    // When Nockqtyhright is set, listSql adds a Peoywy filter on the current user; an empty string
    // means no such filter.
    return context().rights.Nockqtyhright ? context().curusername : QString();
}

void PartiesPage::openList(const QString& searchText)
{
    jet::Dataset& ds = lists().ADOQ;
    const query::SqlPart q = parties::listSql(curpeokind, curpeotype, ownUser(), searchText);
    // A fresh load cannot contain rows deleted earlier, so the hide list starts over.
    hiddenIds_.clear();
    ds.close();
    ds.setSql(q.sql, q.params);
    try {
        ds.open();
    } catch (...) {
        DBGridEh5->refresh();
        throw;
    }
    DBGridEh5->refresh();
    applyLayout();
}

void PartiesPage::applyLayout()
{
    // A missing, damaged or other kind's file gives the defaults, which are
    // saved for the next load.
    DBGridEh5->clearColumns();
    // The columns are read back after the clear, and only indices that exist are hidden, so a
    // narrower result cannot be indexed past its end.
    std::vector<forms::GridColumn> cols = DBGridEh5->columns();
    for (int hidden : {kIdColumn, kTypeColumn})
        if (hidden < int(cols.size()))
            cols[size_t(hidden)].visible = false;
    DBGridEh5->setColumns(cols);
    // The leading 0 is the width of the hidden peoid column, which makes sixteen widths for
    // columns 0 to 15. The layout file depends on the kind (khcolumn.ini, ghscolumn.ini or
    // wldwcolumn.ini).
    std::vector<int> widths{0};
    widths.insert(widths.end(), std::begin(kDefaultWidths), std::end(kDefaultWidths));
    applyColumnLayout(DBGridEh5, parties::layoutFileOfWord(curpeokind), widths);
}

void PartiesPage::afterLoad()
{
    // A reload chooses nothing: the next delete or modify needs a row click.
    selid.clear();
    DBGridEh5->clearSelection();
    SBKHGLEdit->setEnabled(false);
    SBKHGLDel->setEnabled(false);
    PalKhgl->hide();
    // Only the twelve line edits are cleared; the sex, job and salesman combos keep their current
    // text.
    for (QLineEdit* e : {EdPeoName, EdPeoContPeoname, EdPeoCompanyname, EdPeomobil, EdPeofax, EdPeowww, EdPeopostcode,
                         EdPeoTel, EdPeoEmail, EdPeoQQ, MemoPeoAddr, MemoPeoMemo})
        e->clear();
}

void PartiesPage::SBKHGLAllClick()
{
    // afterLoad runs on success and on failure alike, so the buttons and the panel never keep a
    // stale row after a reload attempt.
    try {
        openList({});
    } catch (const std::exception& e) {
        afterLoad();
        forms::showException(e);
        return;
    }
    afterLoad();
    // Focus moves to the name box only while the sheet is enabled.
    if (sheet()->isEnabled())
        EdPeoName->setFocus();
}

void PartiesPage::DBGridEh5CellClick(int row)
{
    const jet::Dataset& ds = lists().ADOQ;
    // Ignores clicks on a closed dataset or on rows outside its record range.
    if (!ds.active() || row < 0 || row >= ds.recordCount())
        return;
    // Looks a field up by its alias in listSql; a missing alias gives an empty string instead of
    // an error.
    auto text = [&ds, row](const QString& field) {
        const int col = ds.fieldIndex(field);
        return col < 0 ? QString() : ds.text(row, col).trimmed();
    };
    // The short-name alias carries the kind word, for example 客户简称, so it is looked up with
    // curpeokind.
    EdPeoName->setText(text(curpeokind + QStringLiteral("简称")));
    EdPeoContPeoname->setText(text(QStringLiteral("主联系人")));
    EdPeoCompanyname->setText(text(QStringLiteral("公司名")));
    EdPeoTel->setText(text(QStringLiteral("联系电话")));
    EdPeomobil->setText(text(QStringLiteral("手机")));
    EdPeoEmail->setText(text(QStringLiteral("电子邮箱")));
    EdPeofax->setText(text(QStringLiteral("传真")));
    MemoPeoAddr->setText(text(QStringLiteral("通讯地址")));
    EdPeopostcode->setText(text(QStringLiteral("邮编")));
    edpeosex->setText(text(QStringLiteral("性别")));
    edpeojob->setText(text(QStringLiteral("职务")));
    EdPeoQQ->setText(text(QStringLiteral("QQMSN")));
    EdPeowww->setText(text(QStringLiteral("网址")));
    edPeoywy->setText(text(QStringLiteral("业务员")));
    MemoPeoMemo->setText(text(QStringLiteral("备注")));
    SBKHGLDel->setEnabled(true);
    SBKHGLEdit->setEnabled(true);
    // selid holds the row's peoid as text; modify converts it and delete checks it before using
    // the grid selection.
    selid = text(QStringLiteral("peoid"));
}

void PartiesPage::DBGridEh5TitleClick(int column)
{
    // This handler replaces the grid's own header connection, so the sort happens exactly once per
    // header click.
    DBGridEh5->titleClick(column);
}

// ------------------------------------------------------------------ writes

namespace {

// Copies the panel text untouched; the store's values() trims each field before writing it.
parties::PartyFields panelFields(const PartiesPage& p)
{
    parties::PartyFields f;
    f.name = p.EdPeoName->text();
    f.contact = p.EdPeoContPeoname->text();
    f.company = p.EdPeoCompanyname->text();
    f.tel = p.EdPeoTel->text();
    f.mobile = p.EdPeomobil->text();
    f.email = p.EdPeoEmail->text();
    f.fax = p.EdPeofax->text();
    f.address = p.MemoPeoAddr->text();
    f.postcode = p.EdPeopostcode->text();
    f.sex = p.edpeosex->text();
    f.job = p.edpeojob->text();
    f.qq = p.EdPeoQQ->text();
    f.www = p.EdPeowww->text();
    f.salesman = p.edPeoywy->text();
    f.memo = p.MemoPeoMemo->text();
    return f;
}

}  // namespace

void PartiesPage::SBKHGLAddClick()
{
    parties::Saved result;
    try {
        parties::PartyFields f = panelFields(*this);
        // A row clicked before fills the locked box with its own salesman.
        f.salesman = entryrules::newRowHandler({context().rights.ggyhright, context().curusername}, f.salesman);
        // Validation, the duplicate check and the insert all happen in addParty; any exception
        // shows the data-failure text and the list is left as it is.
        result = parties::addParty(context().conn, curpeotype, f);
    } catch (const std::exception& e) {
        forms::showMessage(shop::dataFailedText(e), kCaption);
        return;
    }
    // The store returns EmptyName when the trimmed name is empty, and Duplicate when another row
    // of the same type already uses that short name.
    if (result == parties::Saved::EmptyName) {
        forms::showMessage(curpeokind + QStringLiteral("名称不能为空！"), kCaption);
        return;
    }
    if (result == parties::Saved::Duplicate) {
        forms::showMessage(duplicateText(curpeokind));
        return;
    }
    forms::showMessage(curpeokind + QStringLiteral("增加成功"), kCaption);
    // The party is saved; a list that fails to load is that error, not a failed save.
    SBKHGLAllClick();
}

void PartiesPage::SBKHGLEditClick()
{
    // Without the edit right the button is also disabled, so the refusal does not repeat until a
    // row click enables it again.
    if (context().rights.Noeditright) {
        SBKHGLEdit->setEnabled(false);
        forms::showMessage(QStringLiteral("您无此权限。"), kCaption);
        return;
    }
    if (selid.isEmpty()) {
        forms::showMessage(QStringLiteral("请选择您要修改的记录。"), kCaption);
        return;
    }
    parties::Saved result;
    try {
        // selid.toLongLong turns, for example, "42" into 42; the type written is the current
        // kind's type.
        result = parties::modifyParty(context().conn, selid.toLongLong(), curpeotype, panelFields(*this));
    } catch (const std::exception& e) {
        forms::showMessage(shop::dataFailedText(e), kCaption);
        return;
    }
    switch (result) {
    case parties::Saved::EmptyName:
        forms::showMessage(curpeokind + QStringLiteral("简称不能为空！"), kCaption);
        return;
    case parties::Saved::Duplicate:
        forms::showMessage(duplicateText(curpeokind));
        return;
    // Missing means that no row with this peoid remained when the update ran.
    case parties::Saved::Missing:
        forms::showMessage(shop::dataFailedText(), kCaption);
        return;
    case parties::Saved::Done:
        break;
    }
    forms::showMessage(curpeokind + QStringLiteral("修改成功！"), kCaption);

    // The list shows the written row where it was, still chosen; the panel
    // keeps its text.
    jet::Dataset& ds = lists().ADOQ;
    // The sort spec is read before close and reapplied after open, because the reopen returns the
    // rows in the statement's order.
    const QString order = ds.sortSpec();
    forms::guarded([&] {
        // The reopen reuses the statement already set on the dataset, so an active search stays in
        // effect.
        ds.close();
        ds.open();
        if (!order.isEmpty())
            ds.sort(order);
        // Passing an empty list adds no ids; it only reapplies the filter for rows deleted since
        // the last load.
        hideRows({});
        if (ds.locate(QStringLiteral("peoid"), selid))
            DBGridEh5->selectRow(ds.recNo());
    });
}

// Adds ids to hiddenIds_ and filters the dataset on the peoid column; for example, deleting 5 and
// then 9 hides both. With no ids, or with no peoid column, the filter is removed.
void PartiesPage::hideRows(const QList<qint64>& ids)
{
    hiddenIds_ += ids;
    jet::Dataset& ds = lists().ADOQ;
    const int col = ds.fieldIndex(QStringLiteral("peoid"));
    if (hiddenIds_.isEmpty() || col < 0) {
        ds.setFilter(nullptr);
    } else {
        // The filter keeps its own copy of the list and of the column index, so later changes to
        // hiddenIds_ only apply through the next call.
        const QList<qint64> hidden = hiddenIds_;
        ds.setFilter([hidden, col](const jet::Dataset& d, int raw) {
            return !hidden.contains(qint64(d.rawNumber(raw, col)));
        });
    }
    DBGridEh5->refresh();
}

void PartiesPage::SBKHGLDelClick()
{
    if (context().rights.Noeditright) {
        SBKHGLDel->setEnabled(false);
        forms::showMessage(QStringLiteral("您无此权限。"), kCaption);
        return;
    }
    // Only rows chosen in the list now shown are deleted.
    const QList<qint64> ids = selid.isEmpty() ? QList<qint64>() : DBGridEh5->selectedIds(QStringLiteral("peoid"));
    if (ids.isEmpty()) {
        forms::showMessage(QStringLiteral("当前表记录为空。"), kCaption);
        return;
    }
    // The confirmation shows how many rows will be deleted.
    if (!ConfirmDelete(ids.size(), kCaption))
        return;
    int deleted = 0;
    try {
        deleted = parties::deleteParties(context().conn, ids);
    } catch (const std::exception& e) {
        forms::showMessage(shop::dataFailedText(e), kCaption);
        return;
    }
    // The deleted rows are filtered out instead of reloading, so the list keeps its order and its
    // search.
    hideRows(ids);
    selid.clear();
    // A zero count, for example when the ids were already gone, shows the data-failure text
    // instead of success.
    forms::showMessage(deleted > 0 ? QStringLiteral("删除记录成功！") : shop::dataFailedText(), kCaption);
}

// ------------------------------------------------------------------ search

void PartiesPage::SBKHGLQueryClick()
{
    // A second F6 while the panel is open keeps the text already typed in it.
    if (PalKhgl->isVisible())
        return;
    spSkinGroupBox15->setTitle(curpeokind + QStringLiteral("查询"));
    Memokhfind->setPlainText(QStringLiteral("您可以输入") + curpeokind + QStringLiteral("名称，电话，电子邮件，QQ/MSN，") +
                             curpeokind + QStringLiteral("姓名，") + curpeokind +
                             QStringLiteral("公司名，地址，备注等内容进行查询"));
    // The panel is placed before it is shown, so it fits the area as it is now.
    placeFindPanel();
    PalKhgl->show();
    PalKhgl->raise();
    EdfindKh->setFocus();
}

void PartiesPage::SBFindKHClick()
{
    try {
        // An empty search after trimming adds no like condition, so it loads the same list as "all
        // records".
        openList(EdfindKh->text().trimmed());
    } catch (const std::exception& e) {
        afterLoad();
        forms::showException(e);
        return;
    }
    afterLoad();
}

void PartiesPage::SBCANCELFINDClick()
{
    PalKhgl->hide();
    DBGridEh5->setFocus();
}

// ------------------------------------------------------------------ waiting for other components

void PartiesPage::SBKHGLPrintClick()
{
    gridprint::GridPrinter& p = host().gridPrinter();
    // From the design values: no other list's title or texts come along.
    p.resetToDesign();
    gridprint::PrintSettings& s = p.settings();
    s.title = {curpeokind + QStringLiteral("清单")};
    s.pageFooter.left = {QStringLiteral(" 打印日期:&[Date]")};
    s.pageFooter.right = {QStringLiteral("&[Page]/&[Pages]")};
    // The preview prints the grid as shown, including its current sort and hidden rows.
    p.preview(*DBGridEh5, this);
}

void PartiesPage::SBKHGLExcelClick()
{
    // The main button and F7 both export; importing is only offered from the menu.
    MdcexcelClick();
}

void PartiesPage::MdcexcelClick()
{
    // The export title names the kind, as the print title does.
    ExportGridToExcel(*DBGridEh5, curpeokind + QStringLiteral("清单"), this);
}

void PartiesPage::MenuDREXECELClick()
{
    // The import window belongs to the Excel exchange; the frame opens it as a command.
    host().run(Cmd::MenuDREXECELClick);
}

void PartiesPage::NQFDXClick()
{
    // Group SMS is run as a host command with no input from this page.
    host().run(Cmd::NQFDXClick);
}
