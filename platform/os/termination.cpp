/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call made from the Qt event loop. The handler writes a
 * byte into a socket pair, and a QSocketNotifier reads it and runs the request. While
 * TerminationHold objects exist, the request only asks each of them to stop. It runs once the last
 * hold is destroyed, through a zero-delay timer.
 */
#include "platform/os/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace os {

namespace {
int g_fds[2] = {-1, -1};
std::function<void()> g_onRequest;
std::function<void()> g_atOnce;
std::vector<TerminationHold*> g_holds;
bool g_pending = false;

void handler(int)
{
    // Only async-signal-safe work here: wake the event loop.
    const char c = 1;
    // A failed write is ignored; one byte already waiting is enough to wake the notifier.
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &c, 1);
}

void runRequest()
{
    g_pending = false;
    if (g_onRequest)
        g_onRequest();
}
}  // namespace

void runTerminationRequest()
{
    if (g_atOnce)
        g_atOnce();
    if (g_holds.empty()) {
        runRequest();
        return;
    }
    g_pending = true;
    // A stop may end a hold at once: the list is copied.
    const std::vector<TerminationHold*> holds = g_holds;
    for (TerminationHold* h : holds)
        if (std::find(g_holds.begin(), g_holds.end(), h) != g_holds.end() && h->stop_)
            h->stop_();
}

void onTerminationRequest(std::function<void()> onRequest, std::function<void()> atOnce)
{
    g_onRequest = std::move(onRequest);
    g_atOnce = std::move(atOnce);
    // Only the first successful call creates the socket pair and installs the handlers. Later
    // calls just replace the two callbacks.
    if (g_fds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_fds[1], &c, 1);
        runTerminationRequest();
    });
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &sa, nullptr);
}

bool terminationPending()
{
    return g_pending;
}

TerminationHold::TerminationHold(std::function<void()> stop) : stop_(std::move(stop))
{
    g_holds.push_back(this);
}

TerminationHold::~TerminationHold()
{
    g_holds.erase(std::remove(g_holds.begin(), g_holds.end(), this), g_holds.end());
    // From the event loop, not from inside the work that is unwinding.
    if (g_holds.empty() && g_pending)
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            // Checked again when the timer fires, because a new hold may have appeared since it
            // was scheduled. runRequest clears g_pending, so a second queued timer does nothing.
            if (g_pending && g_holds.empty())
                runRequest();
        });
}

}  // namespace os
