// The choice of the status bar a level starts with: GAMEINFO's class when
// it is the newest definition, an SBARINFO bar, the game's own class, or the
// plain base bar.

#include "hud/sbarinfo/status_bar_creation.h"

#include "filesystem/filesystem.h"
#include "hud/sbarinfo/custom_status_bar.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "utility/printf.h"

namespace
{

PClass* StatusBarClass()
{
	return RUNTIME_CLASS(DBaseStatusBar);
}

bool IsStatusBarClass(PClass* cls)
{
	return cls != nullptr && cls->IsDescendantOf(StatusBarClass());
}

// The bar GAMEINFO names; each complaint is printed once per creation.
DBaseStatusBar* CreateGameInfoStatusBar(bool& complained)
{
	const FName name = gameinfo.statusbarclass;
	if (name == NAME_None)
	{
		return nullptr;
	}
	PClass* cls = PClass::FindClass(name);
	if (IsStatusBarClass(cls))
	{
		return static_cast<DBaseStatusBar*>(cls->CreateNew());
	}
	if (!complained)
	{
		complained = true;
		if (cls != nullptr)
		{
			Printf("\x1cGStatus bar class \"%s\" is not derived from BaseStatusBar\n", name.GetChars());
		}
		else
		{
			Printf("\x1cGUnknown status bar class \"%s\"\n", name.GetChars());
		}
	}
	return nullptr;
}

const char* DefaultStatusBarClassName()
{
	switch (gameinfo.gametype)
	{
	case GAME_Doom:
	case GAME_Chex:
		return "DoomStatusBar";
	case GAME_Heretic:
		return "HereticStatusBar";
	case GAME_Hexen:
		return "HexenStatusBar";
	case GAME_Strife:
		return "StrifeStatusBar";
	default:
		return nullptr;
	}
}

DBaseStatusBar* CreatePlainStatusBar()
{
	auto* bar = static_cast<DBaseStatusBar*>(StatusBarClass()->CreateNew());
	bar->SetSize(0, 320, 200, -1, -1);
	return bar;
}

// Whether GAMEINFO's class was given in a file no older than the
// status-bar definitions, so that it wins over them.
bool GameInfoClassIsNewest()
{
	const int sbarinfoFile = fileSystem.GetFileContainer(fileSystem.CheckNumForName("SBARINFO"));
	return gameinfo.statusbarclassfile >= gameinfo.statusbarfile && gameinfo.statusbarclassfile >= sbarinfoFile;
}

}

void ST_CreateStatusBar(bool titleLevel)
{
	if (StatusBar != nullptr)
	{
		StatusBar->Destroy();
		StatusBar = nullptr;
	}
	// Without the class registry (a program that never started it) there is
	// no class to make a bar of.
	if (StatusBarClass() == nullptr)
	{
		return;
	}
	DBaseStatusBar* bar = nullptr;
	if (titleLevel)
	{
		bar = CreatePlainStatusBar();
	}
	else
	{
		bool complained = false;
		if (GameInfoClassIsNewest())
		{
			bar = CreateGameInfoStatusBar(complained);
		}
		if (bar == nullptr)
		{
			const int script = CustomStatusBarScript();
			if (script >= 0)
			{
				bar = CreateCustomStatusBar(script);
				if (bar == nullptr)
				{
					bar = CreateGameInfoStatusBar(complained);
				}
			}
		}
		if (bar == nullptr)
		{
			if (const char* name = DefaultStatusBarClassName())
			{
				PClass* cls = PClass::FindClass(name);
				if (IsStatusBarClass(cls))
				{
					bar = static_cast<DBaseStatusBar*>(cls->CreateNew());
				}
			}
		}
		if (bar == nullptr)
		{
			bar = CreatePlainStatusBar();
		}
	}
	ST_ShowStatusBar(bar);
}

