// The level object's exits, slideshows and game-action requests as scripts
// call them.

#include "console/cvars.h"
#include "game/flow/game_ticker.h"
#include "game/flow/intermission.h"
#include "level/level_locals.h"
#include "scripting/vm/natives.h"

VELMOR_NATIVE(_LevelLocals, SecretExitLevel)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	self->SecretExitLevel(param[1].i);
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
