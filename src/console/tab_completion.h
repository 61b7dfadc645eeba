#pragma once
// Tab completion of the console input line over one sorted list of every
// name that can start a command: commands, aliases, console variables and
// the "+"/"-" forms of the action buttons. A command and a variable may share
// a name, so every entry counts its registrations.

void C_AddTabCommand(const char* name);
void C_RemoveTabCommand(const char* name);
void C_ClearTabCommands();

// One Tab (forward) or Shift+Tab press on the console input line.
void C_TabComplete(bool goForward);
// Lists the matches of the typed prefix and extends the line to their common
// prefix; true when the press should go on and complete a name now.
bool C_TabCompleteList();
// Called by the input line on every edit.
void C_ResetTabCompletion();
