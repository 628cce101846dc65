// What a page may ask of the main window. The frame implements it; pages hold
// only this interface, so a page builds, runs and is tested without the frame.
#pragma once

#include <QString>

#include <functional>

#include "shop/commands.h"

class QWidget;
struct ShopContext;
struct SharedLists;

namespace gridprint {
class GridPrinter;
}

class PageHost {
public:
    virtual ~PageHost() = default;

    virtual ShopContext& context() = 0;
    virtual SharedLists& lists() = 0;

    // The page control: makes `sheet` the active page; whether it is.
    virtual void activate(QWidget* sheet) = 0;
    virtual bool isActive(const QWidget* sheet) const = 0;
    // The navigation page's caption, written by each function switch.
    virtual QString navigationHint() const = 0;
    virtual void setNavigationHint(const QString& hint) = 0;
    // Returns the purchase, sales and party grids to one column per field.
    virtual void clearMainLists() = 0;
    // The main window's caption.
    virtual QString caption() const = 0;
    // The grid printer the tabs share (PrintDBGridEh1).
    virtual gridprint::GridPrinter& gridPrinter() = 0;

    // The commands the menus and buttons run: a page adds the handlers of its
    // entries, and any page runs another's (a window or a page opener). A second
    // handler for a command is refused (std::logic_error). False when the
    // command has no handler.
    virtual void addHandler(Cmd cmd, std::function<void()> handler) = 0;
    virtual bool run(Cmd cmd) = 0;
};
