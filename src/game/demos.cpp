#include "game/demos.h"

#include "console/printf.h"
#include "game/network.h"
#include "game/state.h"
#include "game/title_sequence.h"
#include "level/weapon_slots.h"

FString defdemoname;
bool singledemo = false;

void G_DeferedPlayDemo(const char* name)
{
	defdemoname = name;
	gameaction = gameaction == ga_loadgame ? gameaction_t(7) : ga_playdemo;
}

bool G_CheckDemoStatus()
{
	if (!demoplayback)
		return false;
	demoplayback = false;
	// The demo may have brought its own weapon numbering.
	P_SetupWeapons_ntohton();
	netgame = false;
	multiplayer = false;
	if (singledemo)
	{
		Printf("Demo ended.\n");
		gameaction = ga_fullconsole;
		return false;
	}
	D_AdvanceDemo();
	return true;
}
