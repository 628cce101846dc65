// Every message box, question and file dialog of the program goes through here,
// so tests can script the answers (DialogScript) and never block on a modal window.
#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

class QWidget;

namespace forms {

enum class DialogKind { Message, Info, Warning, Error, ErrorBox, YesNo, YesNoCancel, OpenFile, SaveFile };
enum class Reply { Yes, No, Cancel };

// Caption used when a caller gives none: the application title (its name).
QString applicationTitle();

// parent: the owner window; without one the active window owns the box, so the
// focus goes back to where it was when the box closes.
void showMessage(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);
void showInfo(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);
void showWarning(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);
void showError(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);

bool askYesNo(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);
Reply askYesNoCancel(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);

// Empty when the user cancels. filter in Qt's form, e.g. "数据库文件 (*.db)".
QString getOpenFileName(const QString& caption, const QString& dir = {}, const QString& filter = {},
                        QWidget* parent = nullptr);
QString getSaveFileName(const QString& caption, const QString& dir = {}, const QString& filter = {},
                        QWidget* parent = nullptr);

// The application's standard error box for errors no handler caught; a database
// failure reads in Chinese (jet::userText).
void showException(const std::exception& e);
void showErrorText(const QString& text);
// Runs a handler's work; a failure goes to the standard error box.
void guarded(const std::function<void()>& work);

// The session ends (log-off, a closed terminal): from then on no box waits for
// an answer, since nobody is left to give one. Its text goes to the program's
// log instead, a question answers No (Cancel where it has one), a file dialog
// is cancelled, and no script records them. Tests set it back to false.
void setSessionEnded(bool ended);
bool sessionEnded();

// Closes every modal window and menu now open, unanswered (a box as cancelled,
// a window as rejected, without its own close questions), so that the nested
// loops they run return; true when there was one.
bool closeModalWindows();

struct ShownDialog {
    DialogKind kind;
    QString caption;
    QString text;    // message or question; the start folder for file dialogs
    QString filter;  // file dialogs only
    QString answer;  // "yes", "no", "cancel" or the file name; empty for messages
    bool scripted;   // the answer came from the test's queue
};

// While one exists, no window is shown: every dialog is recorded, questions and
// file dialogs are answered from the queues. An unscripted question answers No
// (Cancel for Yes/No/Cancel), an unscripted file dialog is cancelled.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answer(Reply reply);
    void answerFile(const QString& fileName);  // empty = cancelled

    const QList<ShownDialog>& shown() const { return shown_; }
    QStringList texts() const;
    int pendingReplies() const { return int(replies_.size()); }
    int pendingFiles() const { return int(files_.size()); }
    void clear() { shown_.clear(); }

    // Used by the dialog functions.
    static DialogScript* active();
    void record(ShownDialog d) { shown_.append(std::move(d)); }
    bool takeReply(Reply* out);
    bool takeFile(QString* out);

private:
    DialogScript* previous_;
    QList<ShownDialog> shown_;
    QList<Reply> replies_;
    QStringList files_;
};

}  // namespace forms
