// The level-facing work of the p-codes: flats and wall textures, lines and
// sides found by their id, the players in the game and random numbers.

#include "level/behavior_container.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "level/tag_iterators.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "draw2d/font.h"
#include "simulation/actors/thing_functions.h"
#include "simulation/movement/flash_fader.h"
#include "simulation/movement/position_check.h"
#include "world/actor_flag_bits.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/actor_info.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

// A missing name shows as the default texture, as the map loader does.
FTextureID TextureByName(const char* name, ETextureType use)
{
	const FTextureID texture = TexMan.CheckForTexture(name, use, TEXMAN_Overridable);
	return texture.Exists() ? texture : TexMan.GetDefaultTexture();
}

// The counted things: living map actors of the class (any when null) in
// sectors with the tag (any for -1).
bool Counts(FLevelLocals* level, AActor* actor, PClassActor* kind, int tag)
{
	if (actor->health <= 0 || (kind != nullptr && actor->GetClass() != kind)) return false;
	if (tag != -1 && !level->tagManager.SectorHasTag(actor->Sector, tag)) return false;
	return actor->IsMapActor();
}

int CountThings(FLevelLocals* level, PClassActor* kind, int tid, int tag)
{
	int count = 0;
	if (tid != 0)
	{
		for (AActor* actor = level->TIDHash[tid & 127]; actor != nullptr; actor = actor->tidNext)
		{
			if (actor->tid == tid && Counts(level, actor, kind, tag)) count++;
		}
		return count;
	}
	TThinkerIterator<AActor> it(level);
	for (AActor* actor; (actor = it.Next()) != nullptr;)
	{
		if (Counts(level, actor, kind, tag)) count++;
	}
	return count;
}

} // namespace

void DLevelScript::ChangeFlat(int tag, int name, bool ceiling)
{
	const char* flatName = Level->Behaviors.LookupString(uint32_t(name));
	if (flatName == nullptr) return;
	const FTextureID flat = TextureByName(flatName, ETextureType::Flat);
	const int position = ceiling ? sector_t::ceiling : sector_t::floor;
	FSectorTagIterator it(Level->tagManager, tag);
	for (int secnum; (secnum = it.Next()) >= 0;)
	{
		sector_t& sector = Level->sectors[unsigned(secnum)];
		if (sector.GetTexture(position) == flat) continue;
		sector.SetTexture(position, flat);
		// A new floor may be another terrain, which clips the feet of what
		// stands on it differently.
		if (ceiling) continue;
		for (AActor* actor = sector.thinglist; actor != nullptr; actor = actor->snext) actor->AdjustFloorClip();
	}
}

void DLevelScript::SetLineTexture(int lineid, int side, int position, int name)
{
	const char* textureName = Level->Behaviors.LookupString(uint32_t(name));
	if (textureName == nullptr || unsigned(position) > 2) return;
	const FTextureID texture = TextureByName(textureName, ETextureType::Wall);
	FLineIdIterator it(Level->tagManager, lineid);
	for (int linenum; (linenum = it.Next()) >= 0;)
	{
		side_t* sidedef = Level->lines[unsigned(linenum)].sidedef[side == 0 ? 0 : 1];
		if (sidedef != nullptr) sidedef->SetTexture(position, texture);
	}
}

int DLevelScript::LineFromID(int id)
{
	if (id == 0) return activationline != nullptr ? activationline->Index() : -1;
	FLineIdIterator it(Level->tagManager, id);
	return it.Next();
}

int DLevelScript::SideFromID(int id, int side)
{
	if (side != 0 && side != 1) return -1;
	const int linenum = LineFromID(id);
	if (linenum < 0) return -1;
	const side_t* sidedef = Level->lines[unsigned(linenum)].sidedef[side];
	return sidedef != nullptr ? sidedef->Index() : -1;
}

int DLevelScript::CountPlayers()
{
	int count = 0;
	for (bool inGame : playeringame) count += inGame ? 1 : 0;
	return count;
}

int DLevelScript::Random(int min, int max)
{
	return RandomBetween(min, max);
}

int DLevelScript::ThingCount(int type, int name, int tid, int tag)
{
	PClassActor* kind = nullptr;
	if (type >= 1)
	{
		kind = P_GetSpawnableType(type);
		if (kind == nullptr) return 0;
	}
	else if (name >= 0)
	{
		const char* className = Level->Behaviors.LookupString(uint32_t(name));
		if (className == nullptr) return 0;
		const FName existing(className, true);
		if (existing == NAME_None) return 0;
		PClass* cls = PClass::FindClass(existing);
		if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor))) return 0;
		kind = cls;
	}
	int count = CountThings(Level, kind, tid, tag);
	if (kind != nullptr)
	{
		PClassActor* replacement = GetReplacement(kind, Level);
		if (replacement != nullptr && replacement != kind) count += CountThings(Level, replacement, tid, tag);
	}
	return count;
}

void DLevelScript::DoFadeTo(int r, int g, int b, int a, int time)
{
	const auto clamp = [](int value, int high) { return value < 0 ? 0 : value > high ? high : value; };
	DoFadeRange(0, 0, 0, -1, clamp(r, 255), clamp(g, 255), clamp(b, 255), clamp(a, 65536), time);
}

void DLevelScript::DoFadeRange(int r1, int g1, int b1, int a1, int r2, int g2, int b2, int a2, int time)
{
	const float start[4] = { float(r1) / 255.f, float(g1) / 255.f, float(b1) / 255.f, float(a1) / 65536.f };
	const float end[4] = { float(r2) / 255.f, float(g2) / 255.f, float(b2) / 255.f, float(a2) / 65536.f };
	const float seconds = float(time) / 65536.f;

	player_t* targets[MAXPLAYERS];
	int count = 0;
	if (AActor* who = activator.Get())
	{
		// A monster's fade tints nobody's screen.
		if (who->player == nullptr) return;
		targets[count++] = who->player;
	}
	else
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i]) targets[count++] = &players[i];
		}
	}
	for (int i = 0; i < count; i++)
	{
		player_t* player = targets[i];
		if (seconds <= 0)
		{
			player->BlendR = end[0];
			player->BlendG = end[1];
			player->BlendB = end[2];
			player->BlendA = end[3];
			continue;
		}
		float from[4] = { start[0], start[1], start[2], start[3] };
		if (a1 < 0)
		{
			if (player->BlendA <= 0)
			{
				from[0] = end[0];
				from[1] = end[1];
				from[2] = end[2];
				from[3] = 0;
			}
			else
			{
				from[0] = player->BlendR;
				from[1] = player->BlendG;
				from[2] = player->BlendB;
				from[3] = player->BlendA;
			}
		}
		P_CreateFlashFader(Level, from[0], from[1], from[2], from[3], end[0], end[1], end[2], end[3], seconds,
			player->mo, false);
	}
}

void DLevelScript::CancelFades()
{
	AActor* who = activator.Get();
	TThinkerIterator<DFlashFader> it(Level);
	TArray<DFlashFader*> faders;
	while (DFlashFader* fader = it.Next()) faders.Push(fader);
	for (DFlashFader* fader : faders)
	{
		if (who == nullptr || fader->WhoFor() == who) fader->Cancel();
	}
}

void DLevelScript::DoSetFont(int fontnum)
{
	const char* name = Level->Behaviors.LookupString(uint32_t(fontnum));
	activefont = name != nullptr ? V_GetFont(name) : nullptr;
}

int DLevelScript::GetPlayerInput(int playerNum, int inputNum)
{
	player_t* player = nullptr;
	if (playerNum < 0)
	{
		AActor* who = activator.Get();
		if (who == nullptr || who->health <= 0) return 0;
		player = who->player;
	}
	else if (playerNum < MAXPLAYERS && playeringame[playerNum])
	{
		player = &players[playerNum];
	}
	return player != nullptr ? P_Thing_CheckInputNum(player, inputNum) : 0;
}

int DLevelScript::DoSpawn(int type, const TVector3<double>& pos, int tid, double angle, bool force)
{
	const char* name = Level->Behaviors.LookupString(uint32_t(type));
	if (name == nullptr) return 0;
	PClass* cls = PClass::FindClass(name);
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor))) return 0;
	PClassActor* kind = GetReplacement(cls, Level);
	if (kind == nullptr) return 0;
	if ((GetDefaultByType(kind)->flags3 & MF3_ISMONSTER) && ((dmflags & DF_NO_MONSTERS) || (Level->flags2 & LEVEL2_NOMONSTERS)))
	{
		return 0;
	}
	AActor* actor = AActor::StaticSpawn(Level, kind, pos, ALLOW_REPLACE);
	if (actor == nullptr) return 0;
	const uint32_t canPass = actor->flags2 & MF2_CANPASS;
	actor->flags2 |= MF2_CANPASS;
	if (force || P_TestMobjLocation(actor))
	{
		actor->Angles.Yaw = DAngle::fromDeg(angle);
		actor->SetTID(tid);
		if (actor->flags & MF_SPECIAL) actor->flags |= MF_DROPPED;
		actor->flags2 = (actor->flags2 & ~MF2_CANPASS) | canPass;
		return 1;
	}
	actor->ClearCounters();
	actor->Destroy();
	return 0;
}

int DLevelScript::DoSpawn(int type, int x, int y, int z, int tid, int angle, bool force)
{
	const TVector3<double> pos(x / 65536.0, y / 65536.0, z / 65536.0);
	return DoSpawn(type, pos, tid, angle * 1.40625, force);
}

int DLevelScript::DoSpawnSpot(int type, int spot, int tid, int angle, bool force)
{
	if (spot == 0)
	{
		AActor* who = activator.Get();
		return who != nullptr ? DoSpawn(type, who->pos, tid, angle * 1.40625, force) : 0;
	}
	// Spawning may add actors to the spot's chain: the spots are taken first.
	TArray<AActor*> spots;
	ForEachActorWithTid(Level, spot, [&](AActor* actor) { spots.Push(actor); });
	int spawned = 0;
	for (AActor* at : spots) spawned += DoSpawn(type, at->pos, tid, angle * 1.40625, force);
	return spawned;
}

int DLevelScript::DoSpawnSpotFacing(int type, int spot, int tid, bool force)
{
	if (spot == 0)
	{
		AActor* who = activator.Get();
		return who != nullptr ? DoSpawn(type, who->pos, tid, who->Angles.Yaw.Degrees(), force) : 0;
	}
	TArray<AActor*> spots;
	ForEachActorWithTid(Level, spot, [&](AActor* actor) { spots.Push(actor); });
	int spawned = 0;
	for (AActor* at : spots) spawned += DoSpawn(type, at->pos, tid, at->Angles.Yaw.Degrees(), force);
	return spawned;
}
