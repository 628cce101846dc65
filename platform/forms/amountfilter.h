// Key filter of amount and quantity fields: only digits and points get in
// (and, where asked for, the minus sign).
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QMenu;

namespace forms {

// The rule on a piece of inserted text: digits and "." pass, full-width
// punctuation of the GBK row A1A1-A1FE (。、·…“”【】 and so on) becomes ".",
// everything else is dropped. No check of the number of points. With `minus`,
// a minus sign (also the full-width and the typographic one) passes as "-": a
// box whose check refuses negatives must see the sign rather than lose it.
QString filterAmountText(const QString& inserted, bool minus = false);

// Applies filterAmountText to everything that inserts text into the edit:
// typed keys, input-method commits, paste (keys, context menu, middle button)
// and drops. Deleting, moving and Enter are left alone. Owned by the edit.
class AmountKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit AmountKeyFilter(QLineEdit* edit, bool minus = false);

    QLineEdit* edit() const { return edit_; }
    // The edit's own context menu with Paste going through the filter.
    QMenu* createContextMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void insertFiltered(const QString& text);

    QLineEdit* edit_;
    bool minus_;
};

AmountKeyFilter* installAmountKeyFilter(QLineEdit* edit, bool minus = false);

}  // namespace forms
