// The p-codes that read and change lines and sectors: their specials,
// blocking, heights and light, sounds, skies, damage, and the watchers that
// run a special once a plane passes a height.

#include <cstdint>

#include "common/audio/sound/sound_engine.h"
#include "level/level_locals.h"
#include "level/sky_setup.h"
#include "level/sound_sequences.h"
#include "level/tag_iterators.h"
#include "objects/class_registry.h"
#include "simulation/actors/sector_damage.h"
#include "simulation/mapscripts/acs/plane_watcher.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "textures/textures.h"
#include "utility/printf.h"

namespace
{

// Line flags by their text-map names.
constexpr uint32_t LineBlocking = 0x1;
constexpr uint32_t LineBlockMonsters = 0x2;
constexpr uint32_t LineBlockPlayers = 0x4000;
constexpr uint32_t LineBlockEverything = 0x8000;
constexpr uint32_t LineJumpover = 0x20000;

// The sector channel that plays over the sector's full height.
constexpr int SectorChannelFullHeight = 3;

// The script specials with a named script, from -39 down, and the specials
// they stand for.
constexpr int NamedScriptSpecials[] = { 80, 81, 82, 83, 85, 84, 226 };

sector_t* FirstSectorWithTag(FLevelLocals* level, int tag)
{
	FSectorTagIterator it(level->tagManager, tag);
	const int secnum = it.Next();
	return secnum >= 0 ? &level->sectors[unsigned(secnum)] : nullptr;
}

} // namespace

void ResolveNamedScriptSpecial(FLevelLocals* level, int& special, int32_t& firstArg)
{
	if (special < -45 || special > -39) return;
	special = NamedScriptSpecials[-39 - special];
	const char* name = level->Behaviors.LookupString(uint32_t(firstArg));
	firstArg = name != nullptr ? -FName(name).GetIndex() : 0;
}

void FScriptRun::ClearLineSpecial()
{
	line_t* line = self->activationline;
	if (line == nullptr) return;
	line->special = 0;
	DPrintf(4, "Cleared line special on line %d\n", line->Index());
}

void FScriptRun::SetLineBlocking(int lineid, int mode)
{
	uint32_t set = LineBlocking;
	switch (mode)
	{
	case 0: set = 0; break;
	case 2: set = LineBlocking | LineBlockEverything; break;
	case 3: set = LineBlocking | LineJumpover; break;
	case 4: set = LineBlockPlayers; break;
	default: break;
	}
	FLineIdIterator it(self->Level->tagManager, lineid);
	for (int linenum; (linenum = it.Next()) >= 0;)
	{
		line_t& line = self->Level->lines[unsigned(linenum)];
		line.flags &= ~(LineBlocking | LineBlockPlayers | LineBlockEverything | LineJumpover);
		line.flags |= set;
	}
}

void FScriptRun::SetLineMonsterBlocking(int lineid, bool on)
{
	FLineIdIterator it(self->Level->tagManager, lineid);
	for (int linenum; (linenum = it.Next()) >= 0;)
	{
		line_t& line = self->Level->lines[unsigned(linenum)];
		if (on) line.flags |= LineBlockMonsters;
		else line.flags &= ~LineBlockMonsters;
	}
}

void FScriptRun::SetLineSpecial(int lineid, const int32_t* args)
{
	int special = args[0];
	int32_t specialArgs[5] = { args[1], args[2], args[3], args[4], args[5] };
	ResolveNamedScriptSpecial(self->Level, special, specialArgs[0]);
	FLineIdIterator it(self->Level->tagManager, lineid);
	for (int linenum; (linenum = it.Next()) >= 0;)
	{
		line_t& line = self->Level->lines[unsigned(linenum)];
		line.special = special;
		for (int i = 0; i < 5; i++) line.args[i] = specialArgs[i];
		DPrintf(4, "Set special on line %d (id %d) to %d(%d,%d,%d,%d,%d)\n", linenum, lineid, special, specialArgs[0],
			specialArgs[1], specialArgs[2], specialArgs[3], specialArgs[4]);
	}
}

int32_t FScriptRun::ActivationLineOffsetY() const
{
	const line_t* line = self->activationline;
	if (line == nullptr || line->sidedef[0] == nullptr) return 0;
	return int32_t(line->sidedef[0]->textures[side_t::mid].yOffset);
}

void FScriptRun::SectorSound(int32_t name, int32_t volume)
{
	const char* soundName = String(name);
	if (soundName == nullptr || GlobalSoundEngine == nullptr) return;
	const FSoundID sound = GlobalSoundEngine->FindSound(soundName);
	const float level = float(volume) / 127.f;
	if (self->activationline != nullptr)
	{
		S_Sound(self->activationline->frontsector, CHAN_AUTO, 0, sound, level, 1.f);
	}
	else
	{
		S_Sound(CHAN_AUTO, 0, sound, level, 1.f);
	}
}

void FScriptRun::SectorSoundSequence(int32_t name)
{
	const char* sequence = String(name);
	if (sequence == nullptr || self->activationline == nullptr) return;
	SN_StartSequence(self->activationline->frontsector, SectorChannelFullHeight, sequence, 0);
}

void FScriptRun::WatchPlane(bool ceiling, const int32_t* args)
{
	sector_t* sector = FirstSectorWithTag(self->Level, args[0]);
	if (sector == nullptr) return;
	const int specialArgs[5] = { args[3], args[4], args[5], args[6], args[7] };
	P_CreatePlaneWatcher(self->Level, self->activator.Get(), self->activationline, self->backSide ? 1 : 0, ceiling,
		sector, args[1], args[2], specialArgs);
}

int32_t FScriptRun::SectorHeight(bool ceiling, int tag, int x, int y) const
{
	sector_t* sector = nullptr;
	if (tag != 0)
	{
		sector = FirstSectorWithTag(self->Level, tag);
	}
	else if (const subsector_t* subsector = self->Level->PointInSubsector(x, y))
	{
		sector = subsector->sector;
	}
	if (sector == nullptr) return 0;
	const secplane_t& plane = ceiling ? sector->ceilingplane : sector->floorplane;
	return DoubleToACS(plane.ZatPoint(x, y));
}

int32_t FScriptRun::SectorLight(int tag) const
{
	const sector_t* sector = FirstSectorWithTag(self->Level, tag);
	return sector != nullptr ? int32_t(sector->lightlevel) : -1;
}

void FScriptRun::ChangeSky(int32_t sky1, int32_t sky2)
{
	FLevelLocals* level = self->Level;
	const char* names[2] = { String(sky1), String(sky2) };
	FTextureID* skies[2] = { &level->skytexture1, &level->skytexture2 };
	for (int i = 0; i < 2; i++)
	{
		if (names[i] == nullptr || names[i][0] == 0) continue;
		const FTextureID sky = TexMan.CheckForTexture(names[i], ETextureType::Wall, TEXMAN_Overridable | TEXMAN_ReturnFirst);
		*skies[i] = sky.Exists() ? sky : TexMan.GetDefaultTexture();
	}
	InitSkyMap(level);
}

void FScriptRun::ReplaceTextures(int32_t from, int32_t to, int flags)
{
	const char* oldName = String(from);
	const char* newName = String(to);
	if (oldName == nullptr || newName == nullptr) return;
	self->Level->ReplaceTextures(oldName, newName, flags);
}

void FScriptRun::SectorDamage(int tag, int amount, int32_t type, int32_t protection, int flags)
{
	const char* typeName = String(type);
	const char* protectionName = String(protection);
	PClass* protectClass = protectionName != nullptr ? PClass::FindClass(protectionName) : nullptr;
	if (protectClass != nullptr && !protectClass->IsDescendantOf(RUNTIME_CLASS(AActor))) protectClass = nullptr;
	P_SectorDamage(self->Level, tag, amount, FName(typeName != nullptr ? typeName : ""), protectClass, flags);
}
