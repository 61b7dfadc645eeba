#pragma once
// The hook tables of the layers below that the level fills: the loaded
// game's type for the textures (textureGameHooks), the sky's answer to a
// free-look change (WorldHooks), and a thinker's level in savegames
// (ThinkerLevelHooks). Called once at start-up with the other folders'
// installers, in layer order (main/program_hooks.cpp, or a test program's
// set-up).

void InstallLevelHooks();
