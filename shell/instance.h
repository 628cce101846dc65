// The start-up checks that keep a second copy of the program from running.
#pragma once

#include <QString>

namespace os {
class InstanceChannel;
}

// The per-user channel name of the running copy.
extern const QString InstanceName;

// Gives the application its title as its own name. Only that: a display name
// would be appended to every window's and message box's caption by the desktop
// (" — Corrandel"), and each window shows its own caption alone.
void NameApplication();

// Refuses a second copy with the message that fits what the first copy shows and
// returns false; otherwise makes `channel` the first copy's and returns true.
bool CheckSingleInstance(os::InstanceChannel& channel, const QString& name = InstanceName);

// What a session end (a termination request) does at once, also while work it
// waits for is stopping (a network call, an import, a print): no box waits for
// an answer from then on, and every box and modal window closes unanswered.
void CloseBoxesForSessionEnd();

// What a session end does once no such work holds it: closes the boxes, then,
// once their loops have returned, closes the program the way its window does,
// the main window while it is shown, else the sign-in window, so that the
// database gets its marker back.
void CloseForSessionEnd();

// Makes a termination request (SIGTERM, SIGHUP, SIGINT) the session end above.
void HandleSessionEnd();

// The program's message loop; a session that ended while a start box was open
// closes the program from it.
int RunMessageLoop();
