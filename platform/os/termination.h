// SIGTERM and SIGINT delivered as a call on the event loop, the counterpart of the
// system asking a program to end at log-off.
#pragma once

#include <functional>

namespace os {

// Installs the handlers once; `onRequest` runs on the thread of the event loop.
void onTerminationRequest(std::function<void()> onRequest);

}  // namespace os
