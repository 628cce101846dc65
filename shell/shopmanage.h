// The main window: one frame whose pages hold the shop's functions. It owns the
// shared state every tab uses, the status bar clock and the news line.
#pragma once

#include <QDateTime>
#include <QMainWindow>

#include <functional>

#include "shell/shopstate.h"

class QLabel;
class QStackedWidget;
class QStatusBar;
class QTimer;

class TFrm_shopmanage : public QMainWindow {
    Q_OBJECT
public:
    // `signInText` is the text of the sign-in window's user box.
    explicit TFrm_shopmanage(const QString& signInText, QWidget* parent = nullptr);
    ~TFrm_shopmanage() override;

    ShopState& state() { return *state_; }

    QStackedWidget* pagecontrol_xz = nullptr;
    QWidget* spSkinTabSheet1 = nullptr;
    QWidget* spSkinTabSheet2 = nullptr;
    QWidget* spSkinTabSheet3 = nullptr;
    QWidget* spSkinTabSheet4 = nullptr;
    QWidget* spSkinTabSheet5 = nullptr;
    QWidget* spSkinTabSheet6 = nullptr;
    QWidget* spSkinTabSheet7 = nullptr;
    QWidget* spSkinTabSheet8 = nullptr;
    QWidget* spSkinTabSheet9 = nullptr;
    QWidget* spSkinTabSheet10 = nullptr;
    QWidget* TabSheetKHLR = nullptr;
    QWidget* TabSheetYGLR = nullptr;
    QWidget* TabJMDH = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer* Timer1 = nullptr;

    void FormCreate(const QString& signInText);
    void FormShow();
    void Timer1Timer();
    void FormClose();

    // Opens the first page the user may use.
    void OpenFirstPage();
    void ActivatePage(QWidget* page);

    // The status bar's text as the last tick wrote it.
    QString statusText() const;

    // The clock the status bar shows; tests replace it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Fetches the news page; tests replace it. Returns empty on any failure.
    std::function<QByteArray(const QString& url)> fetchNews;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* addPage(const char* name, const QString& caption);

    std::unique_ptr<ShopState> state_;
    jet::Dataset* userQuery_ = nullptr;  // the status bar's own look-up of the user row
    QLabel* statusLabel_ = nullptr;
    bool shown_ = false;
};

extern TFrm_shopmanage* Frm_shopmanage;

// The text between the first occurrence of `startMarker` and the first occurrence
// of `endMarker`, counted as the news page expects.
QString GetBetweenStr(const QString& text, const QString& startMarker, const QString& endMarker);
