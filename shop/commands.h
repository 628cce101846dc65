// The commands the menus, toolbar, buttons, keys and pages run through
// PageHost, each under the handler name the shop's screens know it by. A
// misspelt command does not compile; commandName gives the name back for
// object names and messages.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// X(name): one entry per command; the enum member and its name come from it.
#define BRIM_SHOP_COMMANDS(X)                                                                      \
    /* purchases: switches, list load, range default window, repayment */                         \
    X(SBCgjhClick) X(MenuItem1Click) X(MenuItem2Click) X(cgsheetinit) X(But_findall1Click)         \
    X(cgmrfwClick) X(btncghkClick)                                                                 \
    /* sales */                                                                                    \
    X(SBXschClick) X(MenuItem3Click) X(MenuItem4Click) X(xssheetinit) X(But_findallClick)          \
    X(xsmrfwClick) X(btnhyhkClick)                                                                 \
    /* printing: list report, vouchers, designer */                                                \
    X(cButton_spintClick) X(MenuItem7Click) X(N27Click)                                            \
    /* stock, profit, commission */                                                                \
    X(SBKCCKClick) X(SBKCLRClick) X(MenuKHLRClick) X(MenuYGLRClick) X(BTYGTCClick)                 \
    /* sales statistics, debt statistics */                                                        \
    X(N1Click) X(NRXSTJClick) X(N2Click) X(NKHXSTJClick) X(KHQKTJClick) X(GHSQKTJClick)            \
    X(MKHQKClick) X(MGHSQKClick)                                                                   \
    /* parties, income and expenses, SMS */                                                        \
    X(SBKhglClick) X(MenuItem6Click) X(MenuwldwClick) X(SBKHGLAllClick) X(SBSZClick) X(NQFDXClick) \
    /* Excel import, settings */                                                                   \
    X(MenuDREXECELClick) X(N3Click)

enum class Cmd {
#define BRIM_COMMAND_MEMBER(name) name,
    BRIM_SHOP_COMMANDS(BRIM_COMMAND_MEMBER)
#undef BRIM_COMMAND_MEMBER
};

#define BRIM_COMMAND_ONE(name) +1
inline constexpr int kCommandCount = 0 BRIM_SHOP_COMMANDS(BRIM_COMMAND_ONE);
#undef BRIM_COMMAND_ONE

// The handler name of a command ("N27Click").
QString commandName(Cmd cmd);

// One handler per command. A second handler for a command is refused, and the
// frame asks at start that every command has one, so a click never runs into
// nothing.
class CommandTable {
public:
    // Throws std::logic_error when `cmd` has a handler already.
    void add(Cmd cmd, std::function<void()> handler);
    // Puts `handler` in the place of the one `cmd` has (tests watch a command
    // this way). Throws std::logic_error when it has none.
    void replace(Cmd cmd, std::function<void()> handler);
    // Runs the handler of `cmd`; false when it has none.
    bool run(Cmd cmd) const;
    // The names of the commands without a handler, in the table's order.
    QStringList missing() const;
    // Throws std::logic_error naming every command without a handler.
    void requireAll() const;

private:
    std::array<std::function<void()>, kCommandCount> handlers_;
};
