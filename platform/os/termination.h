// SIGTERM, SIGHUP and SIGINT delivered as a call on the event loop, the
// counterpart of the system asking a program to end at log-off: a closed
// terminal or a hung-up session ends the program the same orderly way.
#pragma once

#include <functional>

namespace os {

// Installs the handlers once; `onRequest` (the latest one given) runs on the
// thread of the event loop. `atOnce`, when given, runs first at every request,
// also while a TerminationHold puts onRequest off: what must not wait for that
// work (nobody is left to answer a box).
void onTerminationRequest(std::function<void()> onRequest, std::function<void()> atOnce = {});

// Whether a request has come that onRequest has not yet been run for: true
// only while a TerminationHold puts it off.
bool terminationPending();

// Work that must not be cut off by the program's end halfway (a send whose
// outcome has to be written down while the database is open). While a hold
// lives, a termination request calls its `stop` instead of onRequest; the
// work then ends as soon as it can, and onRequest runs, from the event loop,
// once the last hold is gone.
class TerminationHold {
public:
    explicit TerminationHold(std::function<void()> stop);
    ~TerminationHold();
    TerminationHold(const TerminationHold&) = delete;
    TerminationHold& operator=(const TerminationHold&) = delete;

private:
    friend void runTerminationRequest();
    std::function<void()> stop_;
};

}  // namespace os
