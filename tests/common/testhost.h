// A PageHost without a main window: a page built on it runs and is tested on
// its own. It records what the page asks of the frame.
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

#include "platform/gridprint/gridprint.h"
#include "shop/context.h"
#include "shop/pagehost.h"

class TestHost : public PageHost {
public:
    explicit TestHost(jet::Connection& conn) : shop(conn), shared(&conn) {}

    ShopContext& context() override { return shop; }
    SharedLists& lists() override { return shared; }
    void activate(QWidget* sheet) override { active = sheet; }
    bool isActive(const QWidget* sheet) const override { return active == sheet; }
    QString navigationHint() const override { return hint; }
    void setNavigationHint(const QString& text) override { hint = text; }
    void clearMainLists() override
    {
        ++cleared;
        if (onClear)
            onClear();
    }
    QString caption() const override { return QStringLiteral("Brimvale"); }
    gridprint::GridPrinter& gridPrinter() override { return printer; }
    void addHandler(Cmd cmd, std::function<void()> handler) override { handlers.add(cmd, std::move(handler)); }
    bool run(Cmd cmd) override
    {
        ran << commandName(cmd);
        return handlers.run(cmd);
    }

    ShopContext shop;
    SharedLists shared;
    gridprint::GridPrinter printer;
    QWidget* active = nullptr;
    QString hint;
    int cleared = 0;
    std::function<void()> onClear;  // what the frame would clear
    QStringList ran;  // by handler name
    CommandTable handlers;
};
