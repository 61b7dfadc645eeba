// The level object's exits, slideshows and game-action requests as scripts
// call them.

#include "console/cvars.h"
#include "game/game_ticker.h"
#include "game/intermission.h"
#include "game/level_exit.h"
#include "level/level_locals.h"
#include "scripting/vm/natives.h"

EXTERN_CVAR(Bool, enablescriptscreenshot)

VELMOR_NATIVE(_LevelLocals, ChangeLevel)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	const FString& levelName = NativeStringParam(param, 1);
	self->ChangeLevel(levelName.GetChars(), param[2].i, param[3].i, param[4].i);
	return 0;
}

VELMOR_NATIVE(_LevelLocals, ExitLevel)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	self->ExitLevel(param[1].i, param[2].i != 0);
	return 0;
}

VELMOR_NATIVE(_LevelLocals, SecretExitLevel)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	self->SecretExitLevel(param[1].i);
	return 0;
}

VELMOR_NATIVE(_LevelLocals, WorldDone)
{
	// The intermission's completion ends the level; scripts that still call
	// this must not end it a second time.
	return 0;
}

VELMOR_NATIVE(_LevelLocals, StartSlideshow)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	G_StartSlideshow(self, FName(ENamedName(param[1].i)), 2);
	return 0;
}

VELMOR_NATIVE(_LevelLocals, MakeScreenShot)
{
	// Off unless the user allows it: a script could otherwise fill the
	// screenshot folder.
	if (enablescriptscreenshot)
	{
		G_ScreenShot("");
	}
	return 0;
}

VELMOR_NATIVE(_LevelLocals, MakeAutoSave)
{
	G_MakeAutoSave();
	return 0;
}
