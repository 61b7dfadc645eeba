// Switching the automap on and off, its keys, console commands and settings.

#include <strings.h>

#include "console/bindings.h"
#include "console/buttons.h"
#include "console/command_line.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "console/game_state.h"
#include "console/printf.h"
#include "world/world_state.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "scripting/vm/natives.h"
#include "ui/automap/automap.h"
#include "utility/string_table.h"
#include "console/cvar_definitions.h"

CVAR(Bool, am_followplayer, true, Archived)
CVAR(Int, am_rotate, 0, Archived)
CVAR(Float, am_zoomdir, 0, Archived)
CVAR(Bool, am_showgrid, false, Archived)
CVAR(Bool, am_textured, false, Archived)
CVAR(Bool, am_portaloverlay, true, Archived)
CVAR(Int, am_showsubsector, -1, 0)
CVAR(String, am_markfont, "AMMNUMx", Archived)
CVAR(Int, am_markcolor, 2, Archived)
CVAR(Float, am_linealpha, 1.0f, Archived)
CVAR(Int, am_linethickness, 1, Archived)
CVAR(Int, am_lineantialiasing, 0, Archived)
CVAR(Bool, am_thingrenderstyles, true, Archived)
CVAR(Int, am_showthingsprites, 0, Archived)
CVAR(Bool, am_showkeys, true, Archived)
CVAR(Bool, am_showkeys_always, false, Archived)
CVAR(Int, am_showtriggerlines, 0, Archived)
CVAR(Int, am_map_secrets, 1, Archived)
CVAR(Int, am_drawmapback, 1, Archived)
CVAR(Int, am_colorset, 0, Archived)
CVAR(Bool, am_customcolors, true, Archived)
// The switches of the map's text (time, statistics, name) live with the
// status bar that draws it (hud/automap_overlay.cpp).

CUSTOM_CVAR(Int, am_cheat, 0, 0)
{
	// The map cheat reveals the level, which a network game only allows with
	// cheats on.
	if (netgame && !*sv_cheats && self != 0)
	{
		self = 0;
	}
}

CUSTOM_CVAR(Int, am_overlay, 0, Archived)
{
	if (self == 0 && automapactive && viewactive)
	{
		AM_Stop();
	}
}

CUSTOM_CVAR(Int, am_emptyspacemargin, 0, Archived)
{
	if (self < 0) self = 0;
	else if (self > 90) self = 90;
	if (StatusBar == nullptr) return;
	if (DAutomapBase* automap = AM_CurrentAutomap())
	{
		automap->NewResolution();
	}
}

CUSTOM_CVAR(Int, am_showalllines, -1, Archived | NoInitialCallback)
{
	if (DAutomapBase* automap = AM_CurrentAutomap())
	{
		automap->UpdateShowAllLines();
	}
}

namespace
{

constexpr int COMMAND_PREFIX_LENGTH = 7;

const char* const AutomapButtonNames[] = { "am_panleft", "am_panright", "am_panup", "am_pandown", "am_zoomin",
	"am_zoomout" };

// The normal and overlay colour variables of the colour sets.
const char* const AutomapColorVariables[] = { "am_backcolor", "am_yourcolor", "am_wallcolor", "am_tswallcolor",
	"am_fdwallcolor", "am_cdwallcolor", "am_efwallcolor", "am_thingcolor", "am_thingcolor_item",
	"am_thingcolor_citem", "am_thingcolor_monster", "am_thingcolor_ncmonster", "am_thingcolor_friend",
	"am_specialwallcolor", "am_secretwallcolor", "am_gridcolor", "am_xhaircolor", "am_notseencolor",
	"am_lockedcolor", "am_intralevelcolor", "am_interlevelcolor", "am_secretsectorcolor",
	"am_unexploredsecretcolor", "am_portalcolor", "am_ovyourcolor", "am_ovwallcolor", "am_ovotherwallscolor",
	"am_ovfdwallcolor", "am_ovcdwallcolor", "am_ovefwallcolor", "am_ovthingcolor", "am_ovthingcolor_item",
	"am_ovthingcolor_citem", "am_ovthingcolor_monster", "am_ovthingcolor_ncmonster", "am_ovthingcolor_friend",
	"am_ovspecialwallcolor", "am_ovsecretwallcolor", "am_ovunseencolor", "am_ovlockedcolor", "am_ovtelecolor",
	"am_ovinterlevelcolor", "am_ovsecretsectorcolor", "am_ovunexploredsecretcolor", "am_ovportalcolor" };

void PrintLocalised(const char* label)
{
	Printf("%s\n", LocalStrings.GetString(label));
}

} // namespace

DAutomapBase* AM_CurrentAutomap()
{
	if (Level == nullptr || Level->automap == nullptr) return nullptr;
	if (Level->automap->Flags & FlagDestroyed)
	{
		Level->automap = nullptr;
		return nullptr;
	}
	return dynamic_cast<DAutomapBase*>(Level->automap);
}

bool AM_Responder(event_t* event, bool last)
{
	DAutomapBase* automap = AM_CurrentAutomap();
	return automap != nullptr && automap->Responder(event, last);
}

void AM_Ticker()
{
	// The server may take the map away while it is open (sv_noautomap): it
	// closes at the next tic.
	if (automapactive && *sv_noautomap) AM_Stop();
	if (DAutomapBase* automap = AM_CurrentAutomap()) automap->Ticker();
}

void AM_Drawer(int height)
{
	if (DAutomapBase* automap = AM_CurrentAutomap()) automap->Drawer(height);
}

bool DAutomap::Responder(event_t* event, bool last)
{
	if (!automapactive || (event->type != EV_KeyDown && event->type != EV_KeyUp)) return false;
	const int key = event->data1;
	if (*am_followplayer && key >= 0 && key < NUM_KEYS)
	{
		// While following, the pan keys belong to the normal bindings.
		const FString& binding = AutomapBindings.GetBinding(key);
		if (binding.Len() >= COMMAND_PREFIX_LENGTH
			&& strncasecmp(binding.GetChars(), "+am_pan", COMMAND_PREFIX_LENGTH) == 0)
		{
			return false;
		}
	}
	if (!C_DoKey(event, &AutomapBindings, nullptr)) return false;
	if (event->type == EV_KeyUp && !last && key >= 0 && key < NUM_KEYS)
	{
		// A normal "+" command of the same key must see the release too, or
		// its button would stay down.
		const FString& normal = Bindings.GetBinding(key);
		if (normal.IsNotEmpty() && normal[0] == '+') return false;
	}
	return true;
}

void AM_ToggleMap()
{
	if (gamestate != GS_LEVEL || *sv_noautomap) return;
	DAutomapBase* automap = AM_CurrentAutomap();
	if (automap == nullptr) return;

	if (!automapactive)
	{
		for (const char* name : AutomapButtonNames)
		{
			if (FButtonStatus* button = buttonMap.FindButton(name))
			{
				button->IsDown = false;
				button->WentDown = false;
				button->WentUp = false;
			}
		}
		automap->startDisplay();
		automapactive = true;
		viewactive = *am_overlay != 0;
		return;
	}
	if (*am_overlay == 1 && viewactive)
	{
		viewactive = false;
		return;
	}
	AM_Stop();
}

CCMD(am_togglefollow)
{
	DAutomapBase* automap = AM_CurrentAutomap();
	if (automap == nullptr) return;
	am_followplayer = !*am_followplayer;
	automap->ResetFollowLocation();
	PrintLocalised(*am_followplayer ? "AMSTR_FOLLOWON" : "AMSTR_FOLLOWOFF");
}

CCMD(am_togglegrid)
{
	if (AM_CurrentAutomap() == nullptr) return;
	am_showgrid = !*am_showgrid;
	PrintLocalised(*am_showgrid ? "AMSTR_GRIDON" : "AMSTR_GRIDOFF");
}

CCMD(am_toggletexture)
{
	if (AM_CurrentAutomap() == nullptr) return;
	am_textured = !*am_textured;
	PrintLocalised(*am_textured ? "AMSTR_TEXON" : "AMSTR_TEXOFF");
}

CCMD(am_setmark)
{
	DAutomapBase* automap = AM_CurrentAutomap();
	if (automap == nullptr) return;
	const int mark = automap->addMark();
	if (mark >= 0)
	{
		Printf("%s %d\n", LocalStrings.GetString("AMSTR_MARKEDSPOT"), mark);
	}
}

CCMD(am_clearmarks)
{
	DAutomapBase* automap = AM_CurrentAutomap();
	if (automap == nullptr) return;
	if (automap->clearMarks())
	{
		PrintLocalised("AMSTR_MARKSCLEARED");
	}
}

CCMD(am_gobig)
{
	if (DAutomapBase* automap = AM_CurrentAutomap()) automap->GoBig();
}

CCMD(togglemap)
{
	if (AM_CurrentAutomap() == nullptr) return;
	if (gameaction == ga_nothing)
	{
		gameaction = ga_togglemap;
	}
}

CCMD(am_zoom)
{
	if (AM_CurrentAutomap() == nullptr) return;
	if (argv.argc() >= 2)
	{
		am_zoomdir = float(atof(argv[1]));
	}
}

CCMD(am_restorecolors)
{
	if (AM_CurrentAutomap() == nullptr) return;
	for (const char* name : AutomapColorVariables)
	{
		if (FBaseCVar* variable = FindCVar(name, nullptr))
		{
			variable->ResetToDefault();
		}
	}
}

// Where the level's automap looks. A level without an automap (the title
// level before its first frame, or one being torn down) answers the origin
// rather than stopping the script.
VELMOR_NATIVE(_LevelLocals, GetAutomapPosition)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	if (returnCount < 1)
	{
		return 0;
	}
	DObject* object = self->automap;
	auto* automap = object != nullptr && !(object->Flags & FlagDestroyed) ? dynamic_cast<DAutomapBase*>(object) : nullptr;
	const TVector2<double> position = automap != nullptr ? automap->GetPosition() : TVector2<double>(0, 0);
	const double components[2] = { position.X, position.Y };
	ret[0].SetVector(components, 2);
	return 1;
}
