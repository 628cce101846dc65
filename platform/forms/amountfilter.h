// Key filter of amount and quantity fields: only digits and points get in.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QMenu;

namespace forms {

// The rule on a piece of inserted text: digits and "." pass, full-width
// punctuation of the GBK row A1A1-A1FE (。、·…“”【】 and so on) becomes ".",
// everything else is dropped. No check of the number of points, no minus sign.
QString filterAmountText(const QString& inserted);

// Applies filterAmountText to everything that inserts text into the edit:
// typed keys, input-method commits, paste (keys, context menu, middle button)
// and drops. Deleting, moving and Enter are left alone. Owned by the edit.
class AmountKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit AmountKeyFilter(QLineEdit* edit);

    QLineEdit* edit() const { return edit_; }
    // The edit's own context menu with Paste going through the filter.
    QMenu* createContextMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void insertFiltered(const QString& text);

    QLineEdit* edit_;
};

AmountKeyFilter* installAmountKeyFilter(QLineEdit* edit);

}  // namespace forms
