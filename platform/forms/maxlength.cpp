/*
 * Puts a character limit on line edits, on a combo's line edit and on plain-text memos.
 */
#include "platform/forms/maxlength.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/forms/skincontrols.h"

namespace forms {

void limitLength(QLineEdit* box, int chars)
{
    if (chars > 0)
        box->setMaxLength(chars);
}

void limitLength(SkinComboBox* box, int chars)
{
    if (QLineEdit* edit = box->lineEdit())
        limitLength(edit, chars);
}

void limitLength(QPlainTextEdit* box, int chars)
{
    if (chars <= 0)
        return;
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, chars] {
        if (box->toPlainText().size() <= chars)
            return;
        // Deleting from `chars` to the end trims typed or pasted overflow. The removal fires
        // textChanged again, and that call returns early because the length now fits.
        QTextCursor cut(box->document());
        cut.setPosition(chars);
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    });
}

}  // namespace forms
