/*
 * Maps each Cmd to one handler slot in a fixed array indexed by the enum's value, and to its name
 * from the same command list. Handlers are added once at start, may be swapped only where one
 * exists, and are run by copy; requireAll reports every empty slot at once.
 */
#include "shop/commands.h"

#include <stdexcept>

namespace {

// Built from the same list as the enum, so kNames[i] is the name of Cmd(i).
const char* const kNames[] = {
#define BRIM_COMMAND_NAME(name) #name,
    BRIM_SHOP_COMMANDS(BRIM_COMMAND_NAME)
#undef BRIM_COMMAND_NAME
};
// Fails the build if the name table and the command count ever differ.
static_assert(std::size(kNames) == kCommandCount);

std::size_t slot(Cmd cmd)
{
    return static_cast<std::size_t>(cmd);
}

}  // namespace

QString commandName(Cmd cmd)
{
    return QString::fromLatin1(kNames[slot(cmd)]);
}

void CommandTable::add(Cmd cmd, std::function<void()> handler)
{
    // Refusing a second add keeps two pages from silently claiming one command.
    if (handlers_[slot(cmd)])
        throw std::logic_error("a second handler for " + commandName(cmd).toStdString());
    handlers_[slot(cmd)] = std::move(handler);
}

void CommandTable::replace(Cmd cmd, std::function<void()> handler)
{
    if (!handlers_[slot(cmd)])
        throw std::logic_error("no handler to replace for " + commandName(cmd).toStdString());
    handlers_[slot(cmd)] = std::move(handler);
}

bool CommandTable::run(Cmd cmd) const
{
    if (!handlers_[slot(cmd)])
        return false;
    // A copy: the handler may replace handlers while it runs.
    const std::function<void()> handler = handlers_[slot(cmd)];
    handler();
    return true;
}

QStringList CommandTable::missing() const
{
    QStringList names;
    // Walks slots in enum order, so names come out in the list's order.
    for (int i = 0; i < kCommandCount; ++i)
        if (!handlers_[i])
            names << commandName(Cmd(i));
    return names;
}

void CommandTable::requireAll() const
{
    const QStringList names = missing();
    if (!names.isEmpty())
        throw std::logic_error("no handler for " + names.join(QStringLiteral(", ")).toStdString());
}
