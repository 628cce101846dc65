// Text put into a line edit as a user puts it there: a click into the box, all
// of it selected, then typed keys, a paste (Ctrl+V) or an input method's
// committed text, so whatever key filter the box has sees it as it would.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

enum class Entered { Typed, Pasted, InputMethod };

inline void enterText(QLineEdit* box, Entered how, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    switch (how) {
    case Entered::Typed:
        QTest::keyClicks(box, text);
        break;
    case Entered::Pasted:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Entered::InputMethod: {
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(box, &im);
        break;
    }
    }
}
