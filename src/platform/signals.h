#pragma once
// The system's requests to end the program (SIGTERM, SIGINT). The engine's own handlers only note them;
// the frame loop and the statement loop read the note, so the game ends through its own close path even
// while a script loops without yielding.

// Installs the handlers (nothing on the headless platform, where a signal ends the process as usual).
// A second signal of the same kind ends the process at once, should the close path itself hang.
void PLTcatchQuitSignals();
// 1 once such a request came.
int PLTquitSignalled();
// Sets (1) or clears (0) the note as a handler does (tests).
void PLTraiseQuitSignal(int on);
