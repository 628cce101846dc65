// Components carry the names their windows give them, as Qt object names, so
// tests and layouts find them.
#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace forms {

class SkinComboBox;

// Sets `name` (when given) as the object name and returns the widget.
template <class W>
W* named(W* w, const char* name)
{
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A named button that never takes Enter as the window's default button (Enter
// moves along the fields or runs the page's own key), with an optional hint.
QPushButton* button(const char* name, const QString& caption, const QString& hint = {});
// The same button made on `parent`, so it takes its place in the window's focus
// order when it is made.
QPushButton* button(QWidget* parent, const char* name, const QString& caption);

// A named editable list box wide enough for `chars` characters.
SkinComboBox* combo(const char* name, int chars = 8);

}  // namespace forms
