// FraggleScript built-ins of the map: the sectors of a tag (heights, movers,
// lights and the light fader, textures, colours, doors), the lines of an id
// (textures, flags, specials) and action specials called by name, and the
// sounds and music.

#include <algorithm>
#include <cstdio>

#include "common/audio/music/music.h"
#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapload/binary_records.h"
#include "level/tag_iterators.h"
#include "objects/serializer.h"
#include "simulation/mapscripts/fragglescript/builtins.h"
#include "simulation/mapscripts/fragglescript/light_fader.h"
#include "simulation/specials/actions/specials.h"
#include "simulation/specials/movers/ceilings.h"
#include "simulation/specials/movers/doors.h"
#include "simulation/specials/movers/floors.h"
#include "simulation/specials/movers/sector_queries.h"
#include "textures/textures.h"
#include "world/actor.h"

IMPLEMENT_CLASS(DLightLevel, false, false)

void DLightLevel::Construct(sector_t* sector, int destination, int step)
{
	DSectorEffect::Construct(sector);
	destlevel = uint8_t(destination);
	speed = uint8_t(step);
	sector->lightingdata = this;
}

void DLightLevel::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "destlevel", destlevel, nullptr);
	::Serialize(arc, "speed", speed, nullptr);
}

void DLightLevel::OnDestroy()
{
	sector_t* sector = m_Sector;
	Super::OnDestroy();
	if (sector != nullptr && sector->lightingdata == this) sector->lightingdata = nullptr;
}

void DLightLevel::Tick()
{
	Super::Tick();
	if (m_Sector == nullptr) return;
	const int current = m_Sector->lightlevel;
	if (current < destlevel)
	{
		const int next = current + speed;
		if (next >= destlevel)
		{
			SetSectorLight(m_Sector, destlevel);
			Destroy();
			return;
		}
		SetSectorLight(m_Sector, next);
	}
	else
	{
		const int next = current - speed;
		if (next <= destlevel)
		{
			SetSectorLight(m_Sector, destlevel);
			Destroy();
			return;
		}
		SetSectorLight(m_Sector, next);
	}
}

namespace
{

// Line flag bits this family sets beyond the engine's named ones.
constexpr uint32_t LineBlockMonsters = 0x2;
constexpr uint32_t LineBlockEverything = 0x8000;

bool LiveThinker(DThinker*& slot)
{
	if (slot != nullptr && (slot->Flags & FlagDestroyed)) slot = nullptr;
	return slot != nullptr;
}

// Every sector of the tag, in the iterator's order.
template<class Visit>
void ForEachTagged(FParser& parser, int tag, Visit visit)
{
	FSectorTagIterator it(parser.level->tagManager, tag);
	for (int index; (index = it.Next()) >= 0;) visit(parser.level->sectors[unsigned(index)]);
}

sector_t* FirstTagged(FParser& parser, int tag)
{
	FSectorTagIterator it(parser.level->tagManager, tag);
	const int index = it.Next();
	return index >= 0 ? &parser.level->sectors[unsigned(index)] : nullptr;
}

double HeightAtCentre(const secplane_t& plane, const sector_t& sector)
{
	return plane.ZatPoint(sector.centerspot.X, sector.centerspot.Y);
}

// The height as the plane distance a mover takes.
double PlaneDistance(const secplane_t& plane, const sector_t& sector, double height)
{
	return -(plane.normal.X * sector.centerspot.X + plane.normal.Y * sector.centerspot.Y + height * plane.normal.Z);
}

void PlaneHeight(FParser& parser, bool ceiling)
{
	parser.CheckArgs(1);
	const int tag = intvalue(parser.args[0]);
	if (parser.argCount == 1)
	{
		sector_t* sector = FirstTagged(parser, tag);
		if (sector == nullptr) script_error("sector not found with tagnum %i\n", tag);
		const secplane_t& plane = ceiling ? sector->ceilingplane : sector->floorplane;
		parser.result.setFixed(FsDoubleToFixed(HeightAtCentre(plane, *sector)));
		return;
	}
	const double destination = floatvalue(parser.args[1]);
	const int crush = parser.argCount == 2 ? -1 : intvalue(parser.args[2]) != 0 ? 10 : -1;
	bool blocked = false;
	ForEachTagged(parser, tag, [&](sector_t& sector) {
		if (LiveThinker(ceiling ? sector.ceilingdata : sector.floordata)) return;
		const secplane_t& plane = ceiling ? sector.ceilingplane : sector.floorplane;
		const double current = HeightAtCentre(plane, sector);
		const double distance = PlaneDistance(plane, sector, destination);
		const int direction = destination > current ? 1 : -1;
		const double speed = std::abs(destination - current);
		const EMoveOutcome outcome = ceiling ? sector.MoveCeiling(speed, distance, crush, direction, false)
											 : sector.MoveFloor(speed, distance, crush, direction, false, false);
		// A one-step move that does not fit is undone and still reports its
		// arrival: the plane left where it was is the sign.
		if (outcome == EMoveOutcome::Blocked || plane.fD() != distance) blocked = true;
	});
	parser.result.setFixed(blocked ? 0 : 65536);
}

void SF_FloorHeight(FParser& parser)
{
	PlaneHeight(parser, false);
}

void SF_CeilingHeight(FParser& parser)
{
	PlaneHeight(parser, true);
}

void SF_MoveFloor(FParser& parser)
{
	parser.CheckArgs(2);
	const int tag = intvalue(parser.args[0]);
	const int height = intvalue(parser.args[1]);
	const double speed = parser.argCount >= 3 ? floatvalue(parser.args[2]) : 1.0;
	const int crush = parser.argCount >= 4 ? intvalue(parser.args[3]) : -1;
	ForEachTagged(parser, tag, [&](sector_t& sector) {
		CreateFloor(parser.level, &sector, DFloor::floorMoveToValue, nullptr, speed, height, crush, 0, false, false);
	});
}

void SF_MoveCeiling(FParser& parser)
{
	parser.CheckArgs(2);
	const int tag = intvalue(parser.args[0]);
	const int height = intvalue(parser.args[1]);
	const double speed = parser.argCount >= 3 ? floatvalue(parser.args[2]) : 1.0;
	const int crush = parser.argCount >= 4 ? intvalue(parser.args[3]) : -1;
	const int silent = parser.argCount >= 5 ? (intvalue(parser.args[4]) | 4) : 5;
	ForEachTagged(parser, tag, [&](sector_t& sector) {
		CreateCeiling(parser.level, &sector, DCeiling::ToValue, nullptr, tag, speed, speed, height, crush, silent, 0,
			DCeiling::DoomCrush);
	});
}

void SF_LightLevel(FParser& parser)
{
	parser.CheckArgs(1);
	const int tag = intvalue(parser.args[0]);
	sector_t* first = FirstTagged(parser, tag);
	if (first == nullptr) return;
	if (parser.argCount >= 2)
	{
		const int light = std::clamp(intvalue(parser.args[1]), -32768, 32767);
		ForEachTagged(parser, tag, [&](sector_t& sector) { sector.lightlevel = int16_t(light); });
	}
	parser.result.setInt(first->lightlevel);
}

void SF_FadeLight(FParser& parser)
{
	parser.CheckArgs(2);
	const int tag = intvalue(parser.args[0]);
	const int destination = intvalue(parser.args[1]);
	const int speed = parser.argCount >= 3 ? intvalue(parser.args[2]) : 1;
	ForEachTagged(parser, tag, [&](sector_t& sector) {
		if (LiveThinker(sector.lightingdata)) return;
		SpawnLevelThinker<DLightLevel>(parser.level, STAT_LIGHT, &sector, destination, speed);
	});
}

FString TextureName(FTextureID id)
{
	FGameTexture* texture = id.isValid() ? TexMan.GetGameTexture(id) : nullptr;
	return texture != nullptr ? texture->GetName() : FString();
}

void PlaneTexture(FParser& parser, int plane)
{
	parser.CheckArgs(1);
	const int tag = intvalue(parser.args[0]);
	sector_t* first = FirstTagged(parser, tag);
	if (first == nullptr) script_error("sector not found with tagnum %i\n", tag);
	if (parser.argCount >= 2)
	{
		const FTextureID id =
			TexMan.GetTextureID(parser.args[1].string.GetChars(), ETextureType::Flat, TEXMAN_Overridable);
		ForEachTagged(parser, tag, [&](sector_t& sector) {
			const bool changed = sector.GetTexture(plane) != id;
			sector.SetTexture(plane, id);
			if (changed && plane == sector_t::floor) AdjustFloorClip(&sector);
		});
	}
	parser.result.setString(TextureName(first->GetTexture(plane)));
}

void SF_FloorTexture(FParser& parser)
{
	PlaneTexture(parser, sector_t::floor);
}

void SF_CeilingTexture(FParser& parser)
{
	PlaneTexture(parser, sector_t::ceiling);
}

void SF_SetColor(FParser& parser)
{
	parser.CheckArgs(2);
	const int tag = intvalue(parser.args[0]);
	uint32_t color;
	if (parser.argCount < 4)
	{
		color = uint32_t(intvalue(parser.args[1]));
	}
	else
	{
		const uint32_t red = uint32_t(intvalue(parser.args[1])) & 255;
		const uint32_t green = uint32_t(intvalue(parser.args[2])) & 255;
		const uint32_t blue = uint32_t(intvalue(parser.args[3])) & 255;
		color = (red << 16) | (green << 8) | blue;
	}
	ForEachTagged(parser, tag, [&](sector_t& sector) { sector.SetColor(color, 0); });
}

void SF_OpenDoor(FParser& parser)
{
	parser.CheckArgs(1);
	const int tag = intvalue(parser.args[0]);
	if (tag == 0) return;
	const int delay = parser.argCount >= 2 ? FsHundredthsToTics(intvalue(parser.args[1])) : 0;
	const int speed = std::clamp(parser.argCount >= 3 ? intvalue(parser.args[2]) : 1, 1, 127);
	EV_DoDoor(parser.level, delay != 0 ? DDoor::doorRaise : DDoor::doorOpen, nullptr, nullptr, tag, 2.0 * speed, delay,
		0, 0, false, 0);
}

void SF_CloseDoor(FParser& parser)
{
	parser.CheckArgs(1);
	const int tag = intvalue(parser.args[0]);
	if (tag == 0) return;
	const int speed = std::clamp(parser.argCount >= 2 ? intvalue(parser.args[1]) : 1, 1, 127);
	EV_DoDoor(parser.level, DDoor::doorClose, nullptr, nullptr, tag, 2.0 * speed, 0, 0, 0, false, 0);
}

// Lines.

template<class Visit>
void ForEachLine(FParser& parser, int id, Visit visit)
{
	FLineIdIterator it(parser.level->tagManager, id);
	for (int index; (index = it.Next()) >= 0;) visit(parser.level->lines[unsigned(index)]);
}

void SF_SetLineTexture(FParser& parser)
{
	parser.CheckArgs(4);
	const int id = intvalue(parser.args[0]);
	if (parser.args[3].type != SvString)
	{
		const FTextureID texture =
			TexMan.GetTextureID(parser.args[1].string.GetChars(), ETextureType::Wall, TEXMAN_Overridable);
		const int side = intvalue(parser.args[2]) != 0 ? 1 : 0;
		const int sections = intvalue(parser.args[3]);
		ForEachLine(parser, id, [&](line_t& line) {
			side_t* sidedef = line.sidedef[side];
			if (sidedef == nullptr) return;
			if (sections & 1) sidedef->SetTexture(side_t::top, texture);
			if (sections & 2) sidedef->SetTexture(side_t::mid, texture);
			if (sections & 4) sidedef->SetTexture(side_t::bottom, texture);
		});
		return;
	}
	const int32_t side = intvalue(parser.args[1]);
	if (unsigned(side) > 1) script_error("invalid side number for texture change\n");
	const int32_t position = intvalue(parser.args[2]);
	if (position < 1 || position > 3) script_error("invalid position for texture change\n");
	const FTextureID texture =
		TexMan.GetTextureID(stringvalue(parser.args[3]).GetChars(), ETextureType::Wall, TEXMAN_Overridable);
	ForEachLine(parser, id, [&](line_t& line) {
		side_t* sidedef = line.sidedef[side];
		if (sidedef != nullptr) sidedef->SetTexture(3 - position, texture);
	});
}

maplinedef_t LineRecord(int special, int tag)
{
	maplinedef_t record = {};
	record.special = int16_t(special);
	record.tag = int16_t(tag);
	return record;
}

void SF_LineTrigger(FParser& parser)
{
	parser.CheckArgs(1);
	const maplinedef_t record =
		LineRecord(intvalue(parser.args[0]), parser.argCount >= 2 ? intvalue(parser.args[1]) : 0);
	line_t scratch = {};
	parser.level->TranslateLineDef(&scratch, &record, -1);
	P_ExecuteSpecial(parser.level, scratch.special, nullptr, FsTrigger(parser), false, scratch.args[0],
		scratch.args[1], scratch.args[2], scratch.args[3], scratch.args[4]);
}

void SF_SetLineTrigger(FParser& parser)
{
	parser.CheckArgs(2);
	const int id = intvalue(parser.args[0]);
	const maplinedef_t record =
		LineRecord(intvalue(parser.args[1]), parser.argCount >= 3 ? intvalue(parser.args[2]) : 0);
	ForEachLine(parser, id, [&](line_t& line) {
		const uint32_t kept = line.flags;
		parser.level->TranslateLineDef(&line, &record, -1);
		line.flags = (line.flags & 0x00803E00) | (kept & 0xFF7FC1FF);
	});
}

void SF_LineFlag(FParser& parser)
{
	parser.CheckArgs(2);
	const int32_t index = intvalue(parser.args[0]);
	if (unsigned(index) >= parser.level->lines.Size()) script_error("LineFlag: Invalid line number.\n");
	const int32_t flag = intvalue(parser.args[1]);
	if (!((flag >= 0 && flag <= 8) || flag == 15)) script_error("LineFlag: Invalid flag number.\n");
	line_t& line = parser.level->lines[unsigned(index)];
	const uint32_t bit = 1u << flag;
	// A one-sided line marked two-sided would send readers of the bit to a
	// back sector that does not exist.
	const bool refused = bit == ML_TWOSIDED && line.sidedef[1] == nullptr;
	if (parser.argCount >= 3 && !refused)
	{
		line.flags &= ~bit;
		if (intvalue(parser.args[2]) != 0) line.flags |= bit;
	}
	parser.result.setInt(int32_t(line.flags & bit));
}

void SF_SetLineBlocking(FParser& parser)
{
	parser.CheckArgs(2);
	const int32_t mode = intvalue(parser.args[1]);
	if (unsigned(mode) > 2) return;
	const uint32_t values[] = { 0, ML_BLOCKING, LineBlockEverything };
	ForEachLine(parser, intvalue(parser.args[0]),
		[&](line_t& line) { line.flags = (line.flags & ~uint32_t(ML_BLOCKING | LineBlockEverything)) | values[mode]; });
}

void SF_SetLineMonsterBlocking(FParser& parser)
{
	parser.CheckArgs(2);
	const bool block = intvalue(parser.args[1]) != 0;
	ForEachLine(parser, intvalue(parser.args[0]), [&](line_t& line) {
		if (block) line.flags |= LineBlockMonsters;
		else line.flags &= ~uint32_t(LineBlockMonsters);
	});
}

// Sounds and music.

FSoundID T_ResolveSound(const char* name)
{
	if (GlobalSoundEngine == nullptr) return FSoundID();
	const FSoundID found = GlobalSoundEngine->FindSound(name);
	if (found.isvalid()) return found;
	char lump[40];
	if (gameinfo.gametype & (GAME_Doom | GAME_Strife | GAME_Chex))
	{
		snprintf(lump, sizeof(lump), "DS%.35s", name);
		if (fileSystem.CheckNumForName(lump, FileSys::ns_sounds) < 0) snprintf(lump, sizeof(lump), "%s", name);
	}
	else
	{
		snprintf(lump, sizeof(lump), "%s", name);
		if (fileSystem.CheckNumForName(lump, FileSys::ns_sounds) < 0) snprintf(lump, sizeof(lump), "DS%.35s", name);
	}
	const FSoundID added = S_AddSound(name, lump);
	GlobalSoundEngine->HashSounds();
	return added;
}

void SF_Beep(FParser&)
{
	if (GlobalSoundEngine != nullptr) S_Sound(CHAN_AUTO, 0, GlobalSoundEngine->FindSound("misc/chat"), 1.f, 1.001f);
}

void SF_StartSound(FParser& parser)
{
	parser.CheckArgs(2);
	AActor* actor = actorvalue(parser.level, parser.args[0]);
	if (actor == nullptr) return;
	S_Sound(actor, CHAN_BODY, 0, T_ResolveSound(stringvalue(parser.args[1]).GetChars()), 1.f, 1.f);
}

void SF_StartSectorSound(FParser& parser)
{
	parser.CheckArgs(2);
	const FString name = stringvalue(parser.args[1]);
	ForEachTagged(parser, intvalue(parser.args[0]), [&](sector_t& sector) {
		S_Sound(&sector, CHAN_BODY, 0, T_ResolveSound(name.GetChars()), 1.f, 1.f);
	});
}

void SF_AmbientSound(FParser& parser)
{
	parser.CheckArgs(1);
	S_Sound(CHAN_AUTO, 0, T_ResolveSound(stringvalue(parser.args[0]).GetChars()), 1.f, 1.f);
}

void SF_ChangeMusic(FParser& parser)
{
	parser.CheckArgs(1);
	FS_ChangeMusic(stringvalue(parser.args[0]).GetChars());
}

const FsBuiltin SectorBuiltins[] = {
	{ "floorheight", SF_FloorHeight },
	{ "movefloor", SF_MoveFloor },
	{ "ceilheight", SF_CeilingHeight },
	{ "ceilingheight", SF_CeilingHeight },
	{ "moveceil", SF_MoveCeiling },
	{ "moveceiling", SF_MoveCeiling },
	{ "floortext", SF_FloorTexture },
	{ "floortexture", SF_FloorTexture },
	{ "ceilingtexture", SF_CeilingTexture },
	{ "ceiltext", SF_CeilingTexture },
	{ "lightlevel", SF_LightLevel },
	{ "fadelight", SF_FadeLight },
	{ "setcolor", SF_SetColor },
	{ "opendoor", SF_OpenDoor },
	{ "closedoor", SF_CloseDoor },
};

const FsBuiltin LineBuiltins[] = {
	{ "setlinetexture", SF_SetLineTexture },
	{ "linetrigger", SF_LineTrigger },
	{ "setlinetrigger", SF_SetLineTrigger },
	{ "lineflag", SF_LineFlag },
	{ "setlineblocking", SF_SetLineBlocking },
	{ "setlinemnblock", SF_SetLineMonsterBlocking },
};

const FsBuiltin SoundBuiltins[] = {
	{ "beep", SF_Beep },
	{ "startsound", SF_StartSound },
	{ "startsectorsound", SF_StartSectorSound },
	{ "ambientsound", SF_AmbientSound },
	{ "startambiantsound", SF_AmbientSound },
	{ "changemusic", SF_ChangeMusic },
};

} // namespace

// The first subsong: a MIDI song has no other, and asking for a second one
// would leave such a map silent.
bool FS_ChangeMusic(const char* name)
{
	if (fileSystem.CheckNumForName(name, FileSys::ns_music) >= 0 && S_ChangeMusic(name, 0, true, false)) return true;
	char lump[40];
	snprintf(lump, sizeof(lump), "O_%s", name);
	if (fileSystem.CheckNumForName(lump, FileSys::ns_music) >= 0 && S_ChangeMusic(lump, 0, true, false)) return true;
	snprintf(lump, sizeof(lump), "D_%s", name);
	if (fileSystem.CheckNumForName(lump, FileSys::ns_music) >= 0)
	{
		S_ChangeMusic(lump, 0, true, false);
		return true;
	}
	S_ChangeMusic(nullptr, 0, true, false);
	return false;
}

std::span<const FsBuiltin> FsSectorBuiltins()
{
	return SectorBuiltins;
}

std::span<const FsBuiltin> FsLineBuiltins()
{
	return LineBuiltins;
}

std::span<const FsBuiltin> FsSoundBuiltins()
{
	return SoundBuiltins;
}
