/*
 * Builds buttons and combo boxes that carry an object name set through named().
 */
#include "platform/forms/named.h"

#include <QPushButton>

#include "platform/forms/skincontrols.h"

namespace forms {

QPushButton* button(const char* name, const QString& caption, const QString& hint)
{
    auto* b = named(new QPushButton(caption), name);
    // With auto-default off, the button does not become the dialog's default when it takes the
    // focus.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    QPushButton* b = button(name, caption);
    b->setParent(parent);
    return b;
}

SkinComboBox* combo(const char* name, int chars)
{
    auto* c = named(new SkinComboBox, name);
    c->setMinimumContentsLength(chars);
    return c;
}

}  // namespace forms
