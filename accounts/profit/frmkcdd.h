// The please-wait window of the long profit computations: borderless, caption
// "提醒", one line of text. Made on first use, kept for the rest of the run.
#pragma once

#include <QDialog>
#include <QPointer>

#include "platform/os/termination.h"

class QLabel;

class TFrmKCDD : public QDialog {
    Q_OBJECT
public:
    explicit TFrmKCDD(QWidget* parent = nullptr);
    QLabel* Label1;
};

// The one instance; null until first used. Gone with the application.
extern QPointer<TFrmKCDD> FrmKCDD;

// Shows the window centred on `over` and lets it paint before the caller's long
// work; hides it again when the guard ends, however the work ends. The
// program's end waits for the work (one read) rather than closing the
// database under it.
class PleaseWait {
public:
    explicit PleaseWait(QWidget* over);
    ~PleaseWait();
    PleaseWait(const PleaseWait&) = delete;
    PleaseWait& operator=(const PleaseWait&) = delete;

private:
    os::TerminationHold hold_{[] {}};
};
