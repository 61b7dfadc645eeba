// The KEYCONF commands that fill the list of player classes. They run only
// while KEYCONF is being read.

#include <strings.h>

#include "console/dispatch.h"
#include "console/printf.h"
#include "world/weapon_slots.h"
#include "objects/class_registry.h"
#include "simulation/actors/player_classes.h"

void ClearIWADPlayerClasses(PClass* cls)
{
	for (unsigned i = 0; i < PlayerClasses.Size();)
	{
		if (PlayerClasses[i].Type == cls)
		{
			PlayerClasses.Delete(i);
		}
		else
		{
			i++;
		}
	}
}

CCMD(addplayerclass)
{
	if (!KeyConfParsing || argv.argc() < 2)
	{
		return;
	}
	PClass* cls = FindPlayerClassCandidate(argv[1]);
	if (!ValidatePlayerClass(cls, argv[1]))
	{
		return;
	}
	for (const FPlayerClass& existing : PlayerClasses)
	{
		if (existing.Type == cls)
		{
			return;
		}
	}
	FPlayerClass entry;
	entry.Type = cls;
	for (int i = 2; i < argv.argc(); i++)
	{
		if (strcasecmp(argv[i], "nomenu") == 0)
		{
			entry.Flags |= 1;
		}
		else
		{
			Printf("Unknown flag '%s' for player class '%s'\n", argv[i], argv[1]);
		}
	}
	PlayerClasses.Push(entry);
}

CCMD(clearplayerclasses)
{
	if (!KeyConfParsing)
	{
		return;
	}
	if (setslotstrict)
	{
		PlayerClasses.Clear();
		return;
	}
	static const char* const baseGameClasses[] = {
		"DoomPlayer", "HereticPlayer", "StrifePlayer", "FighterPlayer", "ClericPlayer", "MagePlayer", "ChexPlayer",
	};
	for (const char* name : baseGameClasses)
	{
		if (PClass* cls = FindPlayerClassCandidate(name))
		{
			ClearIWADPlayerClasses(cls);
		}
	}
}
