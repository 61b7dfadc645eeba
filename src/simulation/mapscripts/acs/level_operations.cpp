// The level-facing work of the p-codes: flats and wall textures, lines and
// sides found by their id, the players in the game and random numbers.

#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "level/tag_iterators.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "textures/textures.h"
#include "world/actor.h"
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
