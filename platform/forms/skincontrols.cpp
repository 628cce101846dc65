#include "platform/forms/skincontrols.h"

#include "platform/jet/jet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace forms {

namespace {

// Focus that leaves with the window or to a context menu comes back to the
// same control: the user never left the field, so no enter or exit runs.
bool movesBetweenControls(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

// ---- items ----

void SkinComboBox::Items::clear()
{
    combo_->QComboBox::clear();
}

void SkinComboBox::Items::add(const QString& text)
{
    if (!combo_->sorted_) {
        combo_->QComboBox::addItem(text);
        return;
    }
    // The lists' own pinyin order, whatever the process locale.
    int lo = 0;
    int hi = combo_->QComboBox::count();
    while (lo < hi) {  // after equal items, like an append
        const int mid = (lo + hi) / 2;
        if (jet::compareZh(text, combo_->itemText(mid)) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    combo_->QComboBox::insertItem(lo, text);
}

void SkinComboBox::Items::add(const QStringList& texts)
{
    for (const QString& t : texts)
        add(t);
}

int SkinComboBox::Items::count() const
{
    return combo_->QComboBox::count();
}

QString SkinComboBox::Items::at(int index) const
{
    return combo_->itemText(index);
}

int SkinComboBox::Items::indexOf(const QString& text) const
{
    return combo_->exactIndex(text);
}

QStringList SkinComboBox::Items::toList() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << at(i);
    return out;
}

// ---- combo ----

SkinComboBox::SkinComboBox(QWidget* parent, bool editable) : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);

    // Our own list window: Qt's popup grabs the keyboard, this one never
    // takes the focus, so typing continues while it shows matches. A tool
    // tip window is never activated, also not by platforms that activate
    // every other new window.
    popup_ = new QListView(this);
    popup_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint
                           | Qt::WindowDoesNotAcceptFocus);
    popup_->setAttribute(Qt::WA_ShowWithoutActivating);
    popup_->setFocusPolicy(Qt::NoFocus);
    popup_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popup_->setSelectionMode(QAbstractItemView::SingleSelection);
    popup_->setUniformItemSizes(true);
    popup_->setModel(model());
    popup_->hide();
    connect(popup_, &QListView::clicked, this,
            [this](const QModelIndex& i) { if (i.isValid()) pick(i.row()); });

    // Connected after QComboBox's own slots, so these run last and put the
    // text and selection back after Qt changed them for the new rows.
    QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (index_ >= first)
                    index_ += last - first + 1;
                syncView();
            });
    connect(m, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (index_ > last)
                    index_ -= last - first + 1;
                else if (index_ >= first)
                    index_ = -1;
                syncView();
            });
    connect(m, &QAbstractItemModel::modelReset, this, [this] {
        index_ = -1;
        syncView();
    });

    setEditable(editable);
}

SkinComboBox::~SkinComboBox()
{
    qApp->removeEventFilter(this);
}

void SkinComboBox::setEditable(bool editable)
{
    QComboBox::setEditable(editable);
    if (editable)
        wireEdit();
    syncView();
    update();
}

void SkinComboBox::wireEdit()
{
    QLineEdit* edit = lineEdit();
    setCompleter(nullptr);  // no inline completion: the text is the user's
    // Qt's return and editing-finished slots pick a case-blind match and
    // replace the typed text; the handlers search and save what was typed.
    disconnect(edit, nullptr, this, nullptr);
    connect(edit, &QLineEdit::textEdited, this, &SkinComboBox::userEdited);
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this, edit](int, int now) {
        if (edit->text() == text_)
            caret_ = now;
    });
}

int SkinComboBox::exactIndex(const QString& text) const
{
    return findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void SkinComboBox::run(const Handler& handler)
{
    if (handler) {
        const Handler copy = handler;  // the handler may replace itself
        copy();
    }
}

void SkinComboBox::syncView()
{
    if (syncing_)
        return;
    QScopedValueRollback guard(syncing_, true);
    const int caret = caret_;
    if (currentIndex() != index_) {
        const QSignalBlocker block(this);
        setCurrentIndex(index_);
    }
    if (QLineEdit* edit = lineEdit(); edit && edit->text() != text_) {
        edit->setText(text_);
        edit->setCursorPosition(std::min<int>(caret, text_.size()));
    }
    update();
}

void SkinComboBox::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    caret_ = text.size();
    index_ = exactIndex(text);
    syncView();
    run(OnChange);
}

void SkinComboBox::userEdited(const QString& text)
{
    text_ = text;
    caret_ = lineEdit()->cursorPosition();
    index_ = exactIndex(text);
    syncView();
    run(OnChange);
}

void SkinComboBox::setItemIndex(int index)
{
    if (index < 0 || index >= count()) {
        index_ = -1;
        syncView();
        run(OnClick);
        return;
    }
    index_ = index;
    const QString t = itemText(index);
    if (t != text_) {
        text_ = t;
        caret_ = t.size();
        syncView();
        run(OnChange);
    } else {
        syncView();
    }
    run(OnClick);
}

void SkinComboBox::pick(int row)
{
    hidePopup();
    setItemIndex(row);
}

void SkinComboBox::setSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    sorted_ = sorted;
    if (!sorted)
        return;
    const QStringList all = items().toList();
    items().clear();
    items().add(all);
}

bool SkinComboBox::droppedDown() const
{
    return popup_->isVisible();
}

void SkinComboBox::setDroppedDown(bool down)
{
    if (down)
        showPopup();
    else
        hidePopup();
}

void SkinComboBox::showPopup()
{
    if (droppedDown()) {
        placePopup();
        return;
    }
    if (count() == 0)
        return;
    run(OnDropDown);
    // The handler may have emptied the list or opened it itself.
    if (count() == 0 || droppedDown())
        return;
    if (popup_->model() != model())
        popup_->setModel(model());
    const int row = index_ >= 0 ? index_ : exactIndex(text_);
    popup_->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()));
    placePopup();
    popup_->show();
    popup_->raise();
    qApp->installEventFilter(this);
}

void SkinComboBox::hidePopup()
{
    if (!popup_->isVisible())
        return;
    popup_->hide();
    qApp->removeEventFilter(this);
}

void SkinComboBox::placePopup()
{
    const int rows = std::clamp(count(), 1, std::max(1, maxVisibleItems()));
    int rowHeight = popup_->sizeHintForRow(0);
    if (rowHeight <= 0)
        rowHeight = fontMetrics().height() + 4;
    const QSize size(width(), rows * rowHeight + 2 * popup_->frameWidth());
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        if (at.y() + size.height() > avail.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
    }
    popup_->setGeometry(QRect(at, size));
}

bool SkinComboBox::popupKey(QKeyEvent* event)
{
    const int rows = count();
    int row = popup_->currentIndex().row();
    const bool alt = event->modifiers() & Qt::AltModifier;
    auto moveTo = [&](int r) {
        r = std::clamp(r, 0, rows - 1);
        popup_->setCurrentIndex(model()->index(r, modelColumn(), rootModelIndex()));
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Up:
        if (alt)
            break;
        return moveTo(row < 0 ? 0 : row - 1);
    case Qt::Key_Down:
        if (alt)
            break;
        return moveTo(row + 1);
    case Qt::Key_PageUp:
        return moveTo(row - std::max(1, maxVisibleItems() - 1));
    case Qt::Key_PageDown:
        return moveTo(row + std::max(1, maxVisibleItems() - 1));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0 && row < rows)
            pick(row);
        else
            hidePopup();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F4:
        hidePopup();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        hidePopup();
        return false;
    default:
        return false;
    }
    hidePopup();  // Alt+Up / Alt+Down close the list
    return true;
}

bool SkinComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (!droppedDown())
        return QComboBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == this || watched == lineEdit())
            return popupKey(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The window object sees the press before the widget under it.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != popup_ && !popup_->isAncestorOf(w) && w != this && !isAncestorOf(w))
            hidePopup();
        break;
    }
    default:
        break;
    }
    return QComboBox::eventFilter(watched, event);
}

void SkinComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Also for the first focus of a window; not when the focus comes back.
    if (!entered_) {
        entered_ = true;
        run(OnEnter);
    }
}

void SkinComboBox::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason)
        hidePopup();
    QComboBox::focusOutEvent(event);
    if (entered_ && movesBetweenControls(event->reason())) {
        entered_ = false;
        run(OnExit);
    }
}

void SkinComboBox::keyPressEvent(QKeyEvent* event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_F4:
        showPopup();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (alt) {
            showPopup();
        } else if (count() > 0) {
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            const int next = index_ < 0 ? 0 : index_ + step;
            if (next >= 0 && next < count() && next != index_)
                setItemIndex(next);
        }
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->ignore();  // Qt would move the selection without the events
        return;
    default:
        break;
    }
    if (isEditable())
        QComboBox::keyPressEvent(event);  // into the edit
    else
        event->ignore();  // no keyboard search: it would bypass the events
}

void SkinComboBox::mousePressEvent(QMouseEvent* event)
{
    if (droppedDown()) {  // a second click on the arrow closes the list
        hidePopup();
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void SkinComboBox::wheelEvent(QWheelEvent* event)
{
    event->ignore();  // Qt's wheel steps the selection without the events
}

void SkinComboBox::paintEvent(QPaintEvent* event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    // The pick-only kind shows its own text, which outlives the selection.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = text_;
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- check box ----

SkinCheckBox::SkinCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick) {
            const auto copy = OnClick;
            copy();
        }
    });
}

void SkinCheckBox::setChecked(bool checked)
{
    QCheckBox::setChecked(checked);
    if (OnClick) {
        const auto copy = OnClick;
        copy();
    }
}

// ---- radio group ----

SkinRadioGroup::SkinRadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), grid_(new QGridLayout(this))
{
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, &SkinRadioGroup::userChose);
}

void SkinRadioGroup::setItems(const QStringList& items)
{
    items_ = items;
    index_ = std::min<int>(index_, items_.size() - 1);
    rebuild();
}

void SkinRadioGroup::setColumns(int columns)
{
    columns_ = std::max(1, columns);
    rebuild();
}

QAbstractButton* SkinRadioGroup::button(int index) const
{
    return group_->button(index);
}

void SkinRadioGroup::rebuild()
{
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    // Filled column by column: the items read down a column, then on to the next.
    const int n = int(items_.size());
    const int perColumn = std::max(1, (n + columns_ - 1) / columns_);
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(items_[i], this);
        group_->addButton(b, i);
        grid_->addWidget(b, i % perColumn, i / perColumn);
    }
    showIndex();
}

void SkinRadioGroup::showIndex()
{
    // An exclusive group refuses to have none checked.
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(group_->id(b) == index_);
    group_->setExclusive(true);
}

void SkinRadioGroup::setItemIndex(int index)
{
    index = std::clamp(index, -1, int(items_.size()) - 1);
    if (index == index_)
        return;
    index_ = index;
    showIndex();
    if (OnClick) {
        const auto copy = OnClick;
        copy();
    }
}

void SkinRadioGroup::userChose(int index)
{
    if (index == index_)
        return;
    index_ = index;
    if (OnClick) {
        const auto copy = OnClick;
        copy();
    }
}

}  // namespace forms
