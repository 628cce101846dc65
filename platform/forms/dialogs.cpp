/*
 * Sends every message box, question and file dialog down one path: first the ended-session check,
 * then any active DialogScript, and only then a real modal window. After the session ends, the
 * text is logged and the negative answer returned. An active script records the dialog and answers
 * from its queues. Otherwise runBox or QFileDialog runs and the focus is put back afterwards.
 * closeModalWindows closes open popups and modal windows so their nested loops return.
 */
#include "platform/forms/dialogs.h"

#include "platform/jet/jet.h"

#include <QApplication>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QAbstractButton>

#include <cstdio>

namespace forms {

namespace {

Q_LOGGING_CATEGORY(lcDialogs, "brim.dialogs")

bool g_sessionEnded = false;

// One program-wide slot, held as a function-local static; the returned reference lets the
// DialogScript constructor and destructor overwrite it.
DialogScript*& activeScript()
{
    static DialogScript* script = nullptr;
    return script;
}

// A box nobody is left to answer: its text is kept in the program's log.
bool notShownAtSessionEnd(const QString& caption, const QString& text)
{
    // Before the session ends this returns false and the caller goes on to the script or a window;
    // after, the text is logged and true tells the caller to return its negative answer at once.
    if (!g_sessionEnded)
        return false;
    qCWarning(lcDialogs).noquote() << "not shown, the session has ended:" << caption << "-" << text;
    return true;
}

QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? applicationTitle() : caption;
}

QString replyText(Reply r)
{
    switch (r) {
    case Reply::Yes:
        return QStringLiteral("yes");
    case Reply::No:
        return QStringLiteral("no");
    case Reply::Cancel:
        break;
    }
    return QStringLiteral("cancel");
}

// The focus goes back to the widget that had it before a modal window; a window
// manager usually does that, but not every session has one.
void restoreFocus(const QPointer<QWidget>& focus)
{
    // Does nothing when the earlier focus widget was deleted (the QPointer reads null) or hidden
    // while the dialog ran.
    if (!focus || !focus->isVisible())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    // Another modal window, under a different top-level window, is still open; taking the focus
    // would pull it away from that window.
    if (modal && modal != focus->window())
        return;
    focus->activateWindow();
    focus->setFocus(Qt::OtherFocusReason);
}

int runModal(QDialog& dialog)
{
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const int r = dialog.exec();
    restoreFocus(focus);
    return r;
}

void setText(QMessageBox& box, QMessageBox::StandardButton which, const char* text)
{
    if (QAbstractButton* b = box.button(which))
        b->setText(QString::fromUtf8(text));
}

QMessageBox::StandardButton runBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                   QMessageBox::StandardButtons buttons, QWidget* parent)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No windows yet (or a console run): the text must not get lost.
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        // A plain message gets Ok. A question gets Cancel, which askYesNo reads as false and
        // askYesNoCancel maps to Reply::Cancel through its default case.
        return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Cancel;
    }
    QMessageBox box(icon, caption, text, buttons, parent ? parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Relabels the standard buttons. box.button gives null for a button this box lacks, so that
    // label is skipped.
    setText(box, QMessageBox::Ok, "确定");
    setText(box, QMessageBox::Cancel, "取消");
    setText(box, QMessageBox::Yes, "是");
    setText(box, QMessageBox::No, "否");
    const int r = runModal(box);
    return static_cast<QMessageBox::StandardButton>(r);
}

void message(DialogKind kind, QMessageBox::Icon icon, const QString& text, const QString& caption,
             QWidget* parent)
{
    const QString cap = captionOr(caption);
    if (notShownAtSessionEnd(cap, text))
        return;
    if (DialogScript* s = DialogScript::active()) {
        s->record({kind, cap, text, {}, {}, false});
        return;
    }
    runBox(icon, cap, text, QMessageBox::Ok, parent);
}

QString fileDialog(DialogKind kind, const QString& caption, const QString& dir, const QString& filter,
                   QWidget* parent)
{
    // The start folder is logged as the text, the same slot ShownDialog uses for file dialogs; the
    // empty return reads as cancelled.
    if (notShownAtSessionEnd(caption, dir))
        return {};
    if (DialogScript* s = DialogScript::active()) {
        QString name;
        // An empty queue leaves name empty, so an unscripted dialog returns what a cancelled one
        // would.
        const bool scripted = s->takeFile(&name);
        s->record({kind, caption, dir, filter, name, scripted});
        return name;
    }
    QWidget* owner = parent ? parent : QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QString name = kind == DialogKind::OpenFile ? QFileDialog::getOpenFileName(owner, caption, dir, filter)
                                                      : QFileDialog::getSaveFileName(owner, caption, dir, filter);
    restoreFocus(focus);
    return name;
}

}  // namespace

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

void showMessage(const QString& text, const QString& caption, QWidget* parent)
{
    message(DialogKind::Message, QMessageBox::NoIcon, text, caption, parent);
}

void showInfo(const QString& text, const QString& caption, QWidget* parent)
{
    message(DialogKind::Info, QMessageBox::Information, text, caption, parent);
}

void showWarning(const QString& text, const QString& caption, QWidget* parent)
{
    message(DialogKind::Warning, QMessageBox::Warning, text, caption, parent);
}

void showError(const QString& text, const QString& caption, QWidget* parent)
{
    message(DialogKind::Error, QMessageBox::Critical, text, caption, parent);
}

bool askYesNo(const QString& text, const QString& caption, QWidget* parent)
{
    const QString cap = captionOr(caption);
    if (notShownAtSessionEnd(cap, text))
        return false;
    if (DialogScript* s = DialogScript::active()) {
        Reply r = Reply::No;
        const bool scripted = s->takeReply(&r);
        // r starts as No, so an empty queue answers No. A scripted Cancel is not Yes either, so it
        // is recorded and returned as No.
        const bool yes = r == Reply::Yes;
        s->record({DialogKind::YesNo, cap, text, {}, replyText(yes ? Reply::Yes : Reply::No), scripted});
        return yes;
    }
    return runBox(QMessageBox::Question, cap, text, QMessageBox::Yes | QMessageBox::No, parent)
           == QMessageBox::Yes;
}

Reply askYesNoCancel(const QString& text, const QString& caption, QWidget* parent)
{
    const QString cap = captionOr(caption);
    if (notShownAtSessionEnd(cap, text))
        return Reply::Cancel;
    if (DialogScript* s = DialogScript::active()) {
        Reply r = Reply::Cancel;
        const bool scripted = s->takeReply(&r);
        s->record({DialogKind::YesNoCancel, cap, text, {}, replyText(r), scripted});
        return r;
    }
    switch (runBox(QMessageBox::Question, cap, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                   parent)) {
    case QMessageBox::Yes:
        return Reply::Yes;
    case QMessageBox::No:
        return Reply::No;
    default:
        return Reply::Cancel;
    }
}

QString getOpenFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    return fileDialog(DialogKind::OpenFile, caption, dir, filter, parent);
}

QString getSaveFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    return fileDialog(DialogKind::SaveFile, caption, dir, filter, parent);
}

void showException(const std::exception& e)
{
    showErrorText(jet::userText(e));
}

void showErrorText(const QString& text)
{
    message(DialogKind::ErrorBox, QMessageBox::Critical, text, QString(), nullptr);
}

void guarded(const std::function<void()>& work)
{
    // Only std::exception and its subclasses are caught; any other thrown type passes on to the
    // caller.
    try {
        work();
    } catch (const std::exception& e) {
        showException(e);
    }
}

void setSessionEnded(bool ended)
{
    g_sessionEnded = ended;
}

bool sessionEnded()
{
    return g_sessionEnded;
}

bool closeModalWindows()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    bool any = false;
    // Menus and other popups come first. Each close normally stops it being the active popup, so
    // the loop moves on to the next.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        any = true;
        popup->close();
        // A popup that stays active after close would keep the loop going forever, so the loop
        // stops here.
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    // Guarded pointers are taken first because closing one window can delete others; a deleted one
    // then reads null and is skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows) {
        if (!w || !w->isVisible() || !w->isModal())
            continue;
        any = true;
        // done() rather than reject(): a window's own close questions would wait
        // for an answer, and what it has not saved stays unsaved.
        if (auto* dialog = qobject_cast<QDialog*>(w.data()))
            dialog->done(QDialog::Rejected);
        else
            w->close();
    }
    return any;
}

// Scripts nest like a stack: the new one remembers the script active before it and takes its
// place.
DialogScript::DialogScript() : previous_(activeScript())
{
    activeScript() = this;
}

// Puts the earlier script back, so scripts must be destroyed in reverse order of creation.
DialogScript::~DialogScript()
{
    activeScript() = previous_;
}

DialogScript* DialogScript::active()
{
    return activeScript();
}

void DialogScript::answer(Reply reply)
{
    replies_.append(reply);
}

void DialogScript::answerFile(const QString& fileName)
{
    files_.append(fileName);
}

QStringList DialogScript::texts() const
{
    QStringList out;
    for (const ShownDialog& d : shown_)
        out.append(d.text);
    return out;
}

bool DialogScript::takeReply(Reply* out)
{
    // On an empty queue *out keeps the value the caller set, which is how the callers' defaults
    // become the answer.
    if (replies_.isEmpty())
        return false;
    *out = replies_.takeFirst();
    return true;
}

bool DialogScript::takeFile(QString* out)
{
    if (files_.isEmpty())
        return false;
    *out = files_.takeFirst();
    return true;
}

}  // namespace forms
