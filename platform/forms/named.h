// Components carry the names their windows give them, as Qt object names, so
// tests and layouts find them.
#pragma once

#include <QString>

namespace forms {

// Sets `name` (when given) as the object name and returns the widget.
template <class W>
W* named(W* w, const char* name)
{
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace forms
