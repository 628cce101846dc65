// The base of every tab page: it fills its sheet of the main window's page
// control and runs the page's show handler whenever the sheet becomes the
// active page (not while it stays so). It reaches the frame only through PageHost.
#pragma once

#include <QWidget>

class PageHost;
struct ShopContext;
struct SharedLists;

class ShopPage : public QWidget {
    Q_OBJECT
public:
    ShopPage(PageHost& host, QWidget* sheet);

    QWidget* sheet() const { return sheet_; }
    PageHost& host() const { return host_; }
    ShopContext& context() const;
    SharedLists& lists() const;

protected:
    // The page's named show handler.
    virtual void shown() {}

private:
    PageHost& host_;
    QWidget* sheet_;
    bool active_ = false;
};
