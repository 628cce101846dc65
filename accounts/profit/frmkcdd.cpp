/*
 * A borderless please-wait dialog, made on first use and kept between uses, and a guard that shows
 * it centred over a window, makes it paint at once, and hides it when the guard is destroyed.
 */
#include "accounts/profit/frmkcdd.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

QPointer<TFrmKCDD> FrmKCDD;

TFrmKCDD::TFrmKCDD(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmKCDD"));
    setWindowTitle(QStringLiteral("提醒"));
    setModal(false);
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    auto* inner = new QVBoxLayout(frame);
    Label1 = new QLabel(QStringLiteral("正在计算中，请等待......."));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    inner->addWidget(Label1);
    inner->setContentsMargins(32, 20, 32, 20);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

PleaseWait::PleaseWait(QWidget* over)
{
    if (!FrmKCDD)
        FrmKCDD = new TFrmKCDD;  // owned by the application: deleted with it
    FrmKCDD->adjustSize();
    // The dialog is centred only over a visible top-level window; otherwise it keeps its last
    // position.
    const QWidget* win = over ? over->window() : nullptr;
    if (win && win->isVisible()) {
        const QRect g = win->frameGeometry();
        FrmKCDD->move(g.center() - QPoint(FrmKCDD->width() / 2, FrmKCDD->height() / 2));
    }
    FrmKCDD->show();
    FrmKCDD->raise();
    // One event pass lets the dialog paint before the caller blocks the event loop with its long
    // work.
    QCoreApplication::processEvents();
}

PleaseWait::~PleaseWait()
{
    if (FrmKCDD)
        FrmKCDD->hide();
}
