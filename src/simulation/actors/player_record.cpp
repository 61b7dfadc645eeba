// The operations that live on the player record: log and subtitle texts,
// field of view and pitch limits, the weapon-slot test, resurrection and
// the spawn-class query.

#include <algorithm>
#include <cstdio>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "world/world_state.h"
#include "level/events.h"
#include "world/net_command_stream.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "world/actor_info.h"
#include "scripting/vm/symbols.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/actor_hooks.h"
#include "simulation/actors/actor_movement.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/actors/ai/monster_support.h"
#include "world/player.h"
#include "simulation/actors/weapon_layers.h"
#include "simulation/actors/player_classes.h"
#include "textures/textures.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "draw2d/video.h"
#include "simulation/actors/player_record.h"

// How far the view may look up and down, in degrees; the player's pitch
// limits are sent from these. A game the user plays sends the console
// player's new limits at once.
CUSTOM_CVAR(Float, maxviewpitch, 90.f, Archived | ServerInfo)
{
	if (self > 90.f)
		self = 90.f;
	else if (self < -90.f)
		self = -90.f;
	else if (gamestate == GS_LEVEL && !demoplayback && consoleplayer >= 0 && consoleplayer < MAXPLAYERS)
		players[consoleplayer].SendPitchLimits();
}

CUSTOM_CVAR(Float, fov, 90.f, Archived | UserInfo | NoInitialCallback)
{
	if (consoleplayer >= 0 && consoleplayer < MAXPLAYERS)
	{
		players[consoleplayer].SetFOV(self);
	}
}

namespace
{

constexpr int DF_NO_FOV = 0x100000;
// The table kind of the per-player colour translations.
constexpr int TRANSLATION_Players = 1;
constexpr int ACS_SCRIPT_Respawn = 2;

void PrintLogText(const char* text)
{
	if (*text == '$')
	{
		text = LocalStrings.GetString(text + 1);
	}
	Printf(PRINT_HIGH | PRINT_NONOTIFY, "\034F%s\n", text);
}


}

void player_t::SetLogText(const char* text)
{
	LogText = text;
	if (mo != nullptr && mo->CheckLocalView())
	{
		PrintLogText(LogText.GetChars());
	}
}

void player_t::SetLogNumber(int num)
{
	char name[26];
	snprintf(name, sizeof(name), "$TXT_LOGTEXT%d", num);
	if (LocalStrings.CheckString(name + 1) != nullptr)
	{
		SetLogText(name);
		return;
	}
	snprintf(name, sizeof(name), "LOG%d", num);
	const int lump = fileSystem.CheckNumForName(name, FileSys::ns_global);
	if (lump < 0)
	{
		return;
	}
	// The retail and demo games' logs exist as translatable strings; their
	// lumps hold only the English text.
	if (IsStrifeLogArchive(fileSystem.GetResourceFileName(fileSystem.GetFileContainer(lump))))
	{
		snprintf(name, sizeof(name), "$TXT_ILOG%d", num);
		if (LocalStrings.CheckString(name + 1) != nullptr)
		{
			SetLogText(name);
			return;
		}
	}
	FileSys::FileData data = fileSystem.ReadFile(lump);
	SetLogText(data.empty() ? "" : FString(data.string(), size_t(data.size())).GetChars());
}

void player_t::SetSubtitle(int num, FSoundID soundid)
{
	if (gameinfo.flags & GI_SHAREWARE)
	{
		return;
	}
	char name[32];
	snprintf(name, sizeof(name), "$TXT_SUB_LOG%d", num);
	if (LocalStrings.GetLanguageString(name + 1, default_table) == nullptr)
	{
		return;
	}
	SubtitleText = name;
	// Short lines stay up long enough to be read.
	constexpr int MinimumShowTime = 7000;
	SubtitleCounter = soundid.isvalid() ? std::max(S_GetMSLength(soundid), MinimumShowTime) * TICRATE / 1000
										: MinimumShowTime * TICRATE / 1000;
}

int player_t::GetSpawnClass()
{
	// A game without player classes spawns the things of every class.
	if (PlayerClasses.Size() == 0)
	{
		return 0;
	}
	const unsigned index = CurrentPlayerClass < PlayerClasses.Size() ? CurrentPlayerClass : 0;
	PClassActor* type = PlayerClasses[index].Type;
	AActor* defaults = type != nullptr ? GetDefaultByType(type) : nullptr;
	if (defaults == nullptr)
	{
		return 0;
	}
	PSymbol* symbol = type->FindSymbol(NAME_SpawnMask, true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return 0;
	}
	return *reinterpret_cast<const int*>(reinterpret_cast<const uint8_t*>(defaults) + static_cast<PField*>(symbol)->Offset);
}

void player_t::SetFOV(float value)
{
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || players[consoleplayer].mo == nullptr)
	{
		return;
	}
	if ((*dmflags & DF_NO_FOV) && consoleplayer != Net_Arbitrator)
	{
		Printf("A setting controller has disabled FOV changes.\n");
		return;
	}
	Net_WriteInt8(NETCMD_MYFOV);
	Net_WriteFloat(std::clamp(value, 5.f, 179.f));
}

void player_t::SendPitchLimits() const
{
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || this != &players[consoleplayer])
	{
		return;
	}
	constexpr int HardwareRenderer = 4;
	const int limit = int(*maxviewpitch);
	int up = limit;
	int down = limit;
	if (*vid_rendermode != HardwareRenderer)
	{
		// The software renderer's view distorts past these angles.
		up = std::min(limit, *cl_oldfreelooklimit ? 32 : 56);
		down = std::min(limit, 56);
	}
	Net_WriteInt8(NETCMD_SETPITCHLIMIT);
	Net_WriteInt8(uint8_t(up));
	Net_WriteInt8(uint8_t(down));
}

void player_t::SetPitchLimits(int up, int down)
{
	// The bytes come from a peer: a limit past straight up or down would
	// let the view turn over.
	up = std::clamp(up, 0, 90);
	down = std::clamp(down, 0, 90);
	MinPitch = -up;
	MaxPitch = down;
}

bool player_t::HasWeaponsInSlot(int slot) const
{
	if (slot < 0 || slot >= NUM_WEAPON_SLOTS || mo == nullptr)
	{
		return false;
	}
	const FWeaponSlot& list = weapons.Slots[slot];
	for (int i = 0; i < list.Size(); i++)
	{
		PClassActor* weapon = list.GetWeapon(i);
		if (weapon != nullptr && mo->FindInventory(weapon) != nullptr)
		{
			return true;
		}
	}
	return false;
}

bool player_t::Resurrect()
{
	if (mo == nullptr || mo->GetClass()->IsDescendantOf(NAME_PlayerChunk))
	{
		return false;
	}
	mo->Revive();
	playerstate = PST_LIVE;
	const AActor* defaults = GetDefaultByType(mo->GetClass());
	health = mo->health = defaults->health;
	viewheight = ActorScriptDouble(mo, NAME_ViewHeight, viewheight);
	mo->renderflags &= ~RF_INVISIBLE;
	mo->radius = defaults->radius;
	mo->Height = defaults->Height;
	mo->special1 = 0;
	mo->SetState(mo->SpawnState);
	const int slot = PlayerSlotNumber(this);
	if (!(mo->flags2 & MF2_DONTTRANSLATE))
	{
		mo->Translation = uint32_t(TRANSLATION(TRANSLATION_Players, std::max(slot, 0)));
	}
	if (ReadyWeapon != nullptr)
	{
		PendingWeapon = ReadyWeapon;
		P_BringUpWeapon(this);
	}
	if (mo->alternative != nullptr)
	{
		P_UnmorphActor(mo, mo, 0, true);
	}
	FLevelLocals* level = mo->Level != nullptr ? mo->Level : Level;
	if (level != nullptr)
	{
		level->localEventManager.PlayerRespawned(slot);
		level->Behaviors.StartTypedScripts(ACS_SCRIPT_Respawn, mo, true, 0, false);
	}
	return true;
}
