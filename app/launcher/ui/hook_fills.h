#pragma once
// What the launcher's drawing fills at start-up: the window the launch hook
// shows the launcher in (LauncherWindow) and the box a fatal error of the
// game is shown in (FatalErrorBox). Called once at start-up with the other
// folders' installers, in layer order (main/program_hooks.cpp, or a test
// program's set-up).

void InstallLauncherUIHooks();
