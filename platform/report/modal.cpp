#include "platform/report/modal.h"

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
    return d->exec();
}

}  // namespace report
