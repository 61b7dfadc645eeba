// The specials that change properties of sectors, lines and the level at run
// time: flags, sounds, damage, gravity, friction, colours, glow, reflection,
// translucency, plane panning, scale and rotation, wall offsets and scales,
// blocking and automap flags, sector links, portals and fog.

#include <algorithm>
#include <cstdint>

#include "level/line_specials.h"
#include "level/tag_iterators.h"
#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "simulation/specials/movers/linked_sectors.h"
#include "simulation/specials/sector_effects.h"
#include "utility/printf.h"

namespace
{

// Every sector of the tag; tag 0 the sectors without one. True when one was
// found.
template <class Change>
bool EachSector(FLevelLocals* level, int tag, Change&& change)
{
	bool found = false;
	FSectorTagIterator it(level->tagManager, tag);
	for (int index; (index = it.Next()) >= 0;)
	{
		change(level->sectors[unsigned(index)]);
		found = true;
	}
	return found;
}

template <class Change>
bool EachLine(FLevelLocals* level, int id, Change&& change)
{
	bool found = false;
	FLineIdIterator it(level->tagManager, id);
	for (int index; (index = it.Next()) >= 0;)
	{
		change(level->lines[unsigned(index)]);
		found = true;
	}
	return found;
}

uint32_t Rgb(int red, int green, int blue)
{
	return uint32_t(red & 255) << 16 | uint32_t(green & 255) << 8 | uint32_t(blue & 255);
}

// A number whole + hundredths / 100.
double Hundredths(int whole, int hundredths)
{
	return whole + hundredths / 100.;
}

int SetGlow(FLevelLocals* level, int tag, int pos, int height, int red, int green, int blue)
{
	EachSector(level, tag, [&](sector_t& sector) {
		sector.planes[pos].GlowColor = height < 0 ? 0xFFFFFFFF : Rgb(red, green, blue);
		sector.planes[pos].GlowHeight = float(height);
	});
	return 1;
}

int SetPanning(FLevelLocals* level, int tag, int pos, int xWhole, int xHundredths, int yWhole, int yHundredths)
{
	EachSector(level, tag, [&](sector_t& sector) {
		sector.planes[pos].xform.xOffs = Hundredths(xWhole, xHundredths);
		sector.planes[pos].xform.yOffs = Hundredths(yWhole, yHundredths);
	});
	return 1;
}

// Scales given as the texture's size factor: 0 leaves the scale alone.
int SetScale(FLevelLocals* level, int tag, int pos, double x, double y)
{
	EachSector(level, tag, [&](sector_t& sector) {
		if (x != 0) sector.planes[pos].xform.xScale = 1 / x;
		if (y != 0) sector.planes[pos].xform.yScale = 1 / y;
	});
	return 1;
}

// The flag bits of the blocking special, from bit 0 up; bit 11 lives in the
// second flag word.
constexpr uint32_t BlockingFlags[] = { 0x1, 0x2, 0x4000, 0x40000, 0x1000000, 0x8000, 0x20000, 0x2000000, 0x4000000,
	0x8000000, 0x40 };
constexpr int LandMonstersBit = 11;
constexpr uint32_t ML2_BLOCKLANDMONSTERS = 0x1;

uint32_t MapBits(int bits, const uint32_t* flags, int count)
{
	uint32_t mapped = 0;
	for (int i = 0; i < count; i++)
	{
		if (bits & (1 << i)) mapped |= flags[i];
	}
	return mapped;
}

constexpr uint32_t AutomapFlags[] = { 0x20, 0x80, 0x100, 0x20000000 };
// A wall offset of this exact value leaves that axis as it is.
constexpr int KeepOffset = 0x7FFF0000;

// The wall parts the flags name (1 top, 2 middle, 4 bottom) of the chosen
// side of every line with the id.
template <class Change>
int EachSidePart(FLevelLocals* level, int id, int sideIndex, int flags, Change&& change)
{
	if (id == 0 || unsigned(sideIndex) > 1) return 0;
	EachLine(level, id, [&](line_t& line) {
		side_t* side = line.sidedef[sideIndex];
		if (side == nullptr) return;
		for (int part = 0; part < 3; part++)
		{
			if (flags & (1 << part)) change(side->textures[part]);
		}
	});
	return 1;
}

}

int LS_Sector_ChangeFlags(FLevelLocals* level, line_t*, AActor*, bool, int tag, int set, int clear, int, int)
{
	if (tag == 0) return 0;
	// The two top bits belong to the engine, never to a map.
	return EachSector(level, tag, [&](sector_t& sector) {
		sector.Flags = (sector.Flags | (uint32_t(set) & 0x3FFFFFFF)) & (~uint32_t(clear) | 0xC0000000);
	});
}

int LS_Sector_ChangeSound(FLevelLocals* level, line_t*, AActor*, bool, int tag, int sequence, int, int, int)
{
	if (tag == 0) return 0;
	return EachSector(level, tag, [&](sector_t& sector) { sector.seqType = int16_t(sequence); });
}

int LS_Sector_SetDamage(FLevelLocals* level, line_t*, AActor*, bool, int tag, int amount, int mod, int interval,
	int leak)
{
	// The default interval and leak go by the amount as given, before it is
	// kept in 16 bits.
	const int16_t everyTics = interval >= 1 ? int16_t(interval) : int16_t(amount < 50 ? 32 : 1);
	const int16_t leaking = interval >= 1 ? int16_t(leak) : int16_t(amount < 20 ? 0 : amount < 50 ? 5 : 256);
	const FName type = MODtoDamageType(mod);
	EachSector(level, tag, [&](sector_t& sector) {
		sector.damageamount = int16_t(amount);
		sector.damagetype = type;
		sector.damageinterval = everyTics;
		sector.leakydamage = leaking;
	});
	return 1;
}

int LS_Sector_SetGravity(FLevelLocals* level, line_t*, AActor*, bool, int tag, int whole, int hundredths, int, int)
{
	const double gravity = whole + std::min(hundredths, 99) * 0.01;
	EachSector(level, tag, [&](sector_t& sector) { sector.gravity = gravity; });
	return 1;
}

int LS_Sector_SetFriction(FLevelLocals* level, line_t*, AActor*, bool, int tag, int amount, int, int, int)
{
	P_SetSectorFriction(level, tag, amount, true);
	return 1;
}

int LS_Sector_SetColor(FLevelLocals* level, line_t*, AActor*, bool, int tag, int red, int green, int blue,
	int desaturation)
{
	EachSector(level, tag, [&](sector_t& sector) {
		sector.SetColor(Rgb(red, green, blue), desaturation);
	});
	return 1;
}

int LS_Sector_SetFade(FLevelLocals* level, line_t*, AActor*, bool, int tag, int red, int green, int blue, int)
{
	EachSector(level, tag, [&](sector_t& sector) {
		sector.SetFade(Rgb(red, green, blue));
	});
	return 1;
}

int LS_Sector_SetFloorGlow(FLevelLocals* level, line_t*, AActor*, bool, int tag, int height, int red, int green,
	int blue)
{
	return SetGlow(level, tag, sector_t::floor, height, red, green, blue);
}

int LS_Sector_SetCeilingGlow(FLevelLocals* level, line_t*, AActor*, bool, int tag, int height, int red, int green,
	int blue)
{
	return SetGlow(level, tag, sector_t::ceiling, height, red, green, blue);
}

int LS_Sector_SetPlaneReflection(FLevelLocals* level, line_t*, AActor*, bool, int tag, int floor, int ceiling, int,
	int)
{
	EachSector(level, tag, [&](sector_t& sector) {
		if (!sector.floorplane.isSlope()) sector.reflect[sector_t::floor] = float(floor / 255.);
		if (!sector.ceilingplane.isSlope()) sector.reflect[sector_t::ceiling] = float(ceiling / 255.);
	});
	return 1;
}

int LS_Sector_SetTranslucent(FLevelLocals* level, line_t*, AActor*, bool, int tag, int plane, int amount, int type,
	int)
{
	// A plane other than the floor and the ceiling names nothing.
	if (tag == 0 || unsigned(plane) > 1) return 0;
	constexpr int Additive = 4;
	EachSector(level, tag, [&](sector_t& sector) {
		sector.SetAlpha(plane, std::clamp(amount, 0, 255) / 255.);
		int& flags = sector.planes[plane].Flags;
		flags = type != 0 ? Additive : flags & Additive;
	});
	return 1;
}

int LS_Sector_SetRotation(FLevelLocals* level, line_t*, AActor*, bool, int tag, int floor, int ceiling, int, int)
{
	EachSector(level, tag, [&](sector_t& sector) {
		sector.planes[sector_t::floor].xform.Angle = floor;
		sector.planes[sector_t::ceiling].xform.Angle = ceiling;
	});
	return 1;
}

int LS_Sector_SetFloorPanning(FLevelLocals* level, line_t*, AActor*, bool, int tag, int xw, int xh, int yw, int yh)
{
	return SetPanning(level, tag, sector_t::floor, xw, xh, yw, yh);
}

int LS_Sector_SetCeilingPanning(FLevelLocals* level, line_t*, AActor*, bool, int tag, int xw, int xh, int yw, int yh)
{
	return SetPanning(level, tag, sector_t::ceiling, xw, xh, yw, yh);
}

int LS_Sector_SetFloorScale(FLevelLocals* level, line_t*, AActor*, bool, int tag, int xw, int xh, int yw, int yh)
{
	return SetScale(level, tag, sector_t::floor, Hundredths(xw, xh), Hundredths(yw, yh));
}

int LS_Sector_SetCeilingScale(FLevelLocals* level, line_t*, AActor*, bool, int tag, int xw, int xh, int yw, int yh)
{
	return SetScale(level, tag, sector_t::ceiling, Hundredths(xw, xh), Hundredths(yw, yh));
}

int LS_Sector_SetFloorScale2(FLevelLocals* level, line_t*, AActor*, bool, int tag, int x, int y, int, int)
{
	return SetScale(level, tag, sector_t::floor, x / 65536., y / 65536.);
}

int LS_Sector_SetCeilingScale2(FLevelLocals* level, line_t*, AActor*, bool, int tag, int x, int y, int, int)
{
	return SetScale(level, tag, sector_t::ceiling, x / 65536., y / 65536.);
}

int LS_Sector_SetLink(FLevelLocals* level, line_t*, AActor*, bool, int controlTag, int linkTag, int floor,
	int moveType, int)
{
	if (controlTag == 0) return 0;
	FSectorTagIterator it(level->tagManager, controlTag);
	const int control = it.Next();
	if (control < 0) return 0;
	return P_AddSectorLinks(&level->sectors[unsigned(control)], linkTag, floor, moveType);
}

int LS_Line_SetBlocking(FLevelLocals* level, line_t*, AActor*, bool, int id, int set, int clear, int, int)
{
	if (id == 0) return 0;
	constexpr int count = int(sizeof(BlockingFlags) / sizeof(BlockingFlags[0]));
	const uint32_t setFlags = MapBits(set, BlockingFlags, count), clearFlags = MapBits(clear, BlockingFlags, count);
	const uint32_t setFlags2 = (set & (1 << LandMonstersBit)) ? ML2_BLOCKLANDMONSTERS : 0;
	const uint32_t clearFlags2 = (clear & (1 << LandMonstersBit)) ? ML2_BLOCKLANDMONSTERS : 0;
	EachLine(level, id, [&](line_t& line) {
		line.flags = setFlags | (line.flags & ~clearFlags);
		line.flags2 = setFlags2 | (line.flags2 & ~clearFlags2);
	});
	return 1;
}

int LS_Line_SetAutomapFlags(FLevelLocals* level, line_t*, AActor*, bool, int id, int set, int clear, int, int)
{
	if (id == 0) return 0;
	const uint32_t setFlags = MapBits(set, AutomapFlags, 4), clearFlags = MapBits(clear, AutomapFlags, 4);
	EachLine(level, id, [&](line_t& line) { line.flags = setFlags | (line.flags & ~clearFlags); });
	return 1;
}

int LS_Line_SetAutomapStyle(FLevelLocals* level, line_t*, AActor*, bool, int id, int style, int, int, int)
{
	if (unsigned(style) > 13) return 0;
	EachLine(level, id, [&](line_t& line) { line.automapstyle = style; });
	return 1;
}

int LS_TranslucentLine(FLevelLocals* level, line_t*, AActor*, bool, int id, int amount, int additive, int, int)
{
	EachLine(level, id, [&](line_t& line) {
		line.alpha = std::clamp(amount, 0, 255) / 255.;
		if (additive == 1) line.flags |= ML_ADDTRANS;
		else if (additive == 0) line.flags &= ~ML_ADDTRANS;
		else Printf("Unknown translucency type used with TranslucentLine\n");
	});
	return 1;
}

int LS_Line_SetTextureOffset(FLevelLocals* level, line_t*, AActor*, bool, int id, int x, int y, int side, int flags)
{
	const bool add = (flags & 8) != 0;
	return EachSidePart(level, id, side, flags, [&](side_t::part& part) {
		if (x != KeepOffset) part.xOffset = (add ? part.xOffset : 0) + x / 65536.;
		if (y != KeepOffset) part.yOffset = (add ? part.yOffset : 0) + y / 65536.;
	});
}

int LS_Line_SetTextureScale(FLevelLocals* level, line_t*, AActor*, bool, int id, int x, int y, int side, int flags)
{
	const bool multiply = (flags & 8) != 0;
	const auto scaled = [&](double current, int value) {
		const double factor = value / 65536.;
		if (multiply) return current * factor;
		return value == 0 ? 1. : factor;
	};
	return EachSidePart(level, id, side, flags, [&](side_t::part& part) {
		if (x != KeepOffset) part.xScale = scaled(part.xScale, x);
		if (y != KeepOffset) part.yScale = scaled(part.yScale, y);
	});
}

int LS_Line_SetPortalTarget(FLevelLocals* level, line_t* line, AActor*, bool, int id, int target, int, int, int)
{
	return level->ChangePortal(line, id, target);
}

int LS_SetGlobalFogParameter(FLevelLocals* level, line_t*, AActor*, bool, int property, int value, int, int, int)
{
	switch (property)
	{
	case 0: level->fogdensity = value >> 1; return 1;
	case 1: level->outsidefogdensity = value >> 1; return 1;
	case 2: level->skyfog = value; return 1;
	default: return 0;
	}
}

int LS_Line_AlignCeiling(FLevelLocals* level, line_t*, AActor*, bool, int id, int side, int, int, int)
{
	bool aligned = false;
	EachLine(level, id, [&](line_t& line) { aligned |= level->AlignFlat(line.Index(), side != 0, sector_t::ceiling); });
	return aligned;
}

int LS_Line_AlignFloor(FLevelLocals* level, line_t*, AActor*, bool, int id, int side, int, int, int)
{
	bool aligned = false;
	EachLine(level, id, [&](line_t& line) { aligned |= level->AlignFlat(line.Index(), side != 0, sector_t::floor); });
	return aligned;
}

int LS_Line_SetHealth(FLevelLocals* level, line_t*, AActor*, bool, int id, int health, int, int, int)
{
	const int value = std::max(health, 0);
	EachLine(level, id, [&](line_t& line) {
		line.health = value;
		if (line.healthgroup != 0) P_SetHealthGroupHealth(level, line.healthgroup, value);
	});
	return 1;
}

int LS_Sector_SetHealth(FLevelLocals* level, line_t*, AActor*, bool, int tag, int part, int health, int, int)
{
	const int value = std::max(health, 0);
	EachSector(level, tag, [&](sector_t& sector) {
		int group;
		switch (part)
		{
		case SECPART_Floor:
			sector.healthfloor = value;
			group = sector.healthfloorgroup;
			break;
		case SECPART_Ceiling:
			sector.healthceiling = value;
			group = sector.healthceilinggroup;
			break;
		case SECPART_3D:
			sector.health3d = value;
			group = sector.health3dgroup;
			break;
		default:
			return;
		}
		if (group != 0) P_SetHealthGroupHealth(level, group, value);
	});
	return 1;
}
