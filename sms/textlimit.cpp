#include "sms/textlimit.h"

#include <QPlainTextEdit>
#include <QTextCursor>

void limitText(QPlainTextEdit* edit, int max)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, max] {
        const QString text = edit->toPlainText();
        if (text.size() <= max)
            return;
        // Cut where the caret is, so the characters typed last are the ones dropped.
        QTextCursor c = edit->textCursor();
        const int over = int(text.size()) - max;
        const int caret = c.position();
        // Text set by program leaves the caret at the start: then the tail goes.
        const int end = caret >= over ? caret : int(text.size());
        c.setPosition(end - over);
        c.setPosition(end, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        edit->setTextCursor(c);
    });
}
