// Skinned combo, check box and radio group: the event order the entry and
// query panels are written against, with handlers as plain function members.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QGridLayout;
class QListView;

namespace forms {

// A combo whose text is its own: clearing or refilling the items leaves the
// text (and the caret) alone. Events:
//  - setText to a different text runs OnChange, whatever has the focus;
//  - setItemIndex(i) takes item i's text (OnChange if it differs), then always
//    runs OnClick; -1 or an index outside the items only clears the selection;
//  - a pick from the open list (mouse, or Enter in it), or Up/Down while it
//    is closed: OnChange if the text differs, then OnClick;
//  - typing runs OnChange at every change of the text;
//  - opening the list (arrow, F4, Alt+Down, setDroppedDown) does nothing while
//    there are no items, else runs OnDropDown and shows what is left;
//  - OnEnter on getting the focus, OnExit on losing it to another control;
//    a window switch or a context menu and back raises neither.
// The open list never takes the keyboard focus, so typing goes on in the edit
// while the program shows matches. Use these members, not QComboBox's
// setCurrentIndex / setEditText / addItem, which bypass the events.
class SkinComboBox : public QComboBox {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    // The item list, read and filled by the handlers through these members.
    class Items {
    public:
        void clear();
        // Appends, or inserts in pinyin order when the combo is sorted.
        void add(const QString& text);
        void add(const QStringList& texts);
        int count() const;
        QString at(int index) const;
        QString operator[](int index) const { return at(index); }
        int indexOf(const QString& text) const;
        QStringList toList() const;

    private:
        friend class SkinComboBox;
        explicit Items(SkinComboBox* combo) : combo_(combo) {}
        SkinComboBox* combo_;
    };

    explicit SkinComboBox(QWidget* parent = nullptr, bool editable = true);
    ~SkinComboBox() override;

    Items items() { return Items(this); }
    int count() const { return QComboBox::count(); }

    QString text() const { return text_; }
    void setText(const QString& text);
    int itemIndex() const { return index_; }
    void setItemIndex(int index);
    bool droppedDown() const;
    void setDroppedDown(bool down);
    bool sorted() const { return sorted_; }
    void setSorted(bool sorted);
    // Switches between the typing and the pick-only kind; the text stays.
    void setEditable(bool editable);

    void showPopup() override;
    void hidePopup() override;

    Handler OnChange;
    Handler OnClick;
    Handler OnDropDown;
    Handler OnEnter;
    Handler OnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void wireEdit();
    void userEdited(const QString& text);
    void pick(int row);
    bool popupKey(QKeyEvent* event);
    void placePopup();
    void syncView();
    int exactIndex(const QString& text) const;
    static void run(const Handler& handler);

    QString text_;
    int index_ = -1;
    int caret_ = 0;
    bool sorted_ = false;
    bool syncing_ = false;
    bool entered_ = false;
    QListView* popup_ = nullptr;
};

// Ticked by the user or by setChecked: OnClick runs. By program it runs
// always, also when the state does not change.
class SkinCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit SkinCheckBox(const QString& text = {}, QWidget* parent = nullptr);

    // Hides QAbstractButton::setChecked so that the handler runs.
    void setChecked(bool checked);

    std::function<void()> OnClick;
};

// A captioned group of radio items laid out in columns. OnClick runs when
// the item index changes, by the user or by setItemIndex; never otherwise.
class SkinRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit SkinRadioGroup(const QString& caption = {}, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const { return items_; }
    void setColumns(int columns);
    int columns() const { return columns_; }
    int itemIndex() const { return index_; }
    // Below -1 counts as -1 (no item chosen), past the end as the last item.
    void setItemIndex(int index);
    // The radio button of an item, for tests and keyboard navigation.
    QAbstractButton* button(int index) const;

    std::function<void()> OnClick;

private:
    void rebuild();
    void showIndex();
    void userChose(int index);

    QStringList items_;
    int columns_ = 1;
    int index_ = -1;
    QButtonGroup* group_;
    QGridLayout* grid_;
};

}  // namespace forms
