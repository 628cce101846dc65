/*
 * Sends the report's modal windows to the newest live ModalScript. Each script's constructor saves
 * the previous g_script and its destructor puts it back, so scripts nest and must end in the
 * reverse order of their making. runModal returns Rejected under a bare forms::DialogScript and
 * calls exec() otherwise.
 */
#include "platform/report/modal.h"

#include "platform/forms/dialogs.h"

#include <QDialog>

namespace report {

namespace {
ModalScript* g_script = nullptr;
}

ModalScript::ModalScript() : previous_(g_script)
{
    g_script = this;
}

ModalScript::~ModalScript()
{
    g_script = previous_;
}

void ModalScript::then(Action a)
{
    actions_.append(std::move(a));
}

ModalScript* ModalScript::active()
{
    return g_script;
}

int ModalScript::run(QDialog* d)
{
    // The name is recorded even when no action is left, so shown() also lists windows that were
    // rejected without being shown.
    shown_ << d->objectName();
    if (actions_.isEmpty())
        return QDialog::Rejected;
    Action a = actions_.takeFirst();
    d->show();
    const int r = a(d);
    d->hide();
    return r;
}

int runModal(QDialog* d)
{
    if (ModalScript* s = ModalScript::active())
        return s->run(d);
    // A test that scripts only the message boxes must not hang on a report window.
    if (forms::DialogScript::active())
        return QDialog::Rejected;
    return d->exec();
}

}  // namespace report
