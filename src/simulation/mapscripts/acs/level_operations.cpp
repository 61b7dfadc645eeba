// The level-facing work of the p-codes: flats and wall textures, lines and
// sides found by their id, the players in the game and random numbers.

#include "level/behavior_container.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "level/tag_iterators.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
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
