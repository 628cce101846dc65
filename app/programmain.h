#pragma once

// The program's entry: single-instance checks, the sign-in window as the main
// form, the message loop. Returns the exit code.
int ProgramMain(int argc, char** argv);
