#include "game/state.h"

#include "console/cvars.h"

FLevelLocals* currentVMLevel = nullptr;
bool savegamerestore = false;

gameaction_t gameaction = ga_nothing;
FString savegamefile;
FString savedescription;
FString savename;
FString LastSavegameName;
FString newdemoname;
FString newdemomap;
int NextSkill = -1;

int paused = 0;
bool multiplayer = false;
bool demorecording = false;
bool demoplayback = false;
bool usergame = false;

// Read by the autosave requests: 2 and above turn autosaves off, and a
// rotation of 0 slots makes none.
CVAR(Int, disableautosave, 0, Archived)
CUSTOM_CVAR(Int, autosavecount, 4, Archived)
{
	if (self < 0)
	{
		self = 0;
	}
}
