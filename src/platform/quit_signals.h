#pragma once
// SIGINT and SIGTERM as a request to quit: the first one ends the engine the
// way the "quit" command does (the settings of the session are written); a
// second one, for an engine that does not get that far, ends the process at
// once.

// Installs the handlers; SDL is told to leave the two signals alone.
void I_InstallQuitSignals();
// Raises the quit (the engine's exit event) when a signal has asked for it;
// called by the event pump on every pass of the main loop.
void I_CheckQuitSignal();
