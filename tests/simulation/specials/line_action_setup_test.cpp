// Sector types, the static line specials, scrollers, pushers and 3D floors
// as the map loader sets them up from a loaded map.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <array>
#include <string>

#include "console/cvars.h"
#include "world/actor.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/specials/sector_effects.h"
#include "filesystem/files.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "support/acs_assembler.h"
#include "support/line_action_setup_support.h"
#include "support/print_capture.h"
#include "level/level_object.h"

using namespace testsupport;

namespace
{

class SectorTypes : public setuptest::LoadedMap
{
protected:
	// A room per entry, each a sector of its own.
	void Rooms(int count, MapBuilder::Format format = MapBuilder::Hexen)
	{
		MapBuilder map(format);
		for (int i = 0; i < count; i++) map.room(int16_t(i * 256), 0, 128, 128);
		LoadMap(map);
	}

	sector_t& Sector(int index) { return level().sectors[unsigned(index)]; }
};

TEST_F(SectorTypes, SecretSlimeTypeCountsTheSecretAndClearsTheType)
{
	Rooms(1);
	Sector(0).special = 0x469;
	loader().InitSectorSpecial(&Sector(0));
	EXPECT_EQ(level().total_secrets, 1);
	EXPECT_EQ(Sector(0).Flags, 0xC0000400u);
	EXPECT_EQ(Sector(0).damageamount, 2);
	EXPECT_EQ(Sector(0).damageinterval, 32);
	EXPECT_EQ(Sector(0).leakydamage, 0);
	EXPECT_EQ(Sector(0).damagetype, FName("Slime"));
	EXPECT_EQ(Sector(0).special, 0);
}

TEST_F(SectorTypes, DamageSetBeforeIsKeptButTheTypeStillGoes)
{
	Rooms(1);
	Sector(0).damageamount = 7;
	Sector(0).damageinterval = 3;
	Sector(0).special = 69;
	loader().InitSectorSpecial(&Sector(0));
	EXPECT_EQ(Sector(0).damageamount, 7);
	EXPECT_EQ(Sector(0).damageinterval, 3);
	EXPECT_EQ(Sector(0).special, 0);
}

TEST_F(SectorTypes, LavaScrollerKeepsItsTypeWithAStrobeAndAFloorScroller)
{
	Rooms(2);
	Sector(0).special = 84;
	Sector(1).special = 229;
	loader().SpawnSpecials();
	EXPECT_EQ(Sector(0).special, 84);
	EXPECT_EQ(Sector(1).special, 229);
	const auto strobes = ThinkersOf<DStrobe>(STAT_LIGHT);
	ASSERT_EQ(strobes.size(), 1u);
	EXPECT_EQ(strobes[0]->m_Sector, &Sector(0));
	EXPECT_EQ(strobes[0]->m_DarkTime, 15);
	const auto scrollers = ThinkersOf<DScroller>(STAT_SCROLLER);
	ASSERT_EQ(scrollers.size(), 2u);
	for (const DScroller* scroller : scrollers)
	{
		EXPECT_EQ(scroller->type, EScroll::sc_floor);
		EXPECT_EQ(scroller->dy, 0);
		EXPECT_EQ(scroller->parts, scw_all);
		EXPECT_EQ(scroller->affect, 15);
		if (scroller->sector == &Sector(0))
		{
			EXPECT_EQ(scroller->dx, -4);
		}
		else EXPECT_EQ(scroller->dx, -8);
	}
	EXPECT_EQ(Sector(0).damageamount, 5);
	EXPECT_EQ(Sector(0).damageinterval, 16);
	EXPECT_EQ(Sector(0).Flags & SECF_DMGTERRAINFX, SECF_DMGTERRAINFX);
}

TEST_F(SectorTypes, NewerBitsFollowTheCompatibilityOfDoomMaps)
{
	struct Case
	{
		const char* name;
		int maptype;
		uint32_t compat2;
		int type;
		uint32_t flags;
		int damage;
	};
	const Case cases[] = {
		{ "exit bit in force", MAPTYPE_HEXEN, 0x4000, 0x8000 | 0x200 | 69, SECF_EXIT1, 0 },
		{ "secret exit in force", MAPTYPE_DOOM, 0, 0x8000 | 0x300, SECF_EXIT2, 0 },
		{ "instant death", MAPTYPE_DOOM, 0, 0x8000 | 0x100, 0, 1000000 },
		{ "monster killing", MAPTYPE_UDMF, 0x4000, 0x10000, SECF_KILLMONSTERS, 0 },
		{ "Doom map with compat_nombf21", MAPTYPE_DOOM, 0x4000, 0x8000 | 0x10000 | 0x200, 0, 10 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Rooms(1);
		level().maptype = c.maptype;
		level().i_compatflags2 = c.compat2;
		Sector(0).special = c.type;
		loader().InitSectorSpecial(&Sector(0));
		EXPECT_EQ(Sector(0).Flags, c.flags);
		EXPECT_EQ(Sector(0).damageamount, c.damage);
	}
}

class StaticSpecials : public setuptest::LoadedMap
{
protected:
	// Room 0 is the target (tag 1); room 1 holds the control line, whose
	// length is the room's width.
	void ControlLine(int width, int special, std::array<uint8_t, 5> args, uint16_t flags = 1)
	{
		MapBuilder map(MapBuilder::Hexen);
		MapSectorDef target;
		target.tag = 1;
		map.room(0, 0, 128, 128, target);
		map.room(256, 0, int16_t(width), 128);
		MapLineDef& line = map.lines[5];
		line.special = uint8_t(special);
		line.flags = flags;
		for (int i = 0; i < 5; i++) line.args[i] = args[size_t(i)];
		LoadMap(map);
	}
};

TEST_F(StaticSpecials, FrictionComesFromTheArgumentLimitedTo200OrTheLength)
{
	// 16.16 friction for an amount, as the friction formula gives it.
	const auto friction = [](int amount) { return std::min(((0x1EB8 * amount) / 0x80 + 0xD001) / 65536., 1.0); };
	struct Case
	{
		int width;
		int arg;
		double expected;
	};
	for (const Case& c : { Case { 128, 350, friction(200) }, Case { 50, 0, friction(50) }, Case { 128, 90, friction(90) } })
	{
		ControlLine(c.width, 219, { 1, uint8_t(c.arg > 255 ? 0 : c.arg), 0, 0, 0 });
		// Byte arguments cannot hold 350; the line record can.
		if (c.arg > 255) level().lines[5].args[1] = c.arg;
		loader().SpawnSpecials();
		EXPECT_DOUBLE_EQ(level().sectors[0].friction, c.expected) << c.width << " " << c.arg;
		EXPECT_TRUE(level().sectors[0].Flags & SECF_FRICTION);
		EXPECT_EQ(level().lines[5].special, 0);
	}
}

TEST_F(StaticSpecials, FrictionOfAmountsBeyondTheIntProductStaysInRange)
{
	ControlLine(128, 219, { 1, 0, 0, 0, 0 });
	loader().SpawnSpecials();
	// 300,000 × 7864 leaves the 32-bit range: the friction is the highest, not
	// a wrapped negative one clamped to 0.
	P_SetSectorFriction(&level(), 1, 300000, true);
	EXPECT_EQ(level().sectors[0].friction, 1.0);
	P_SetSectorFriction(&level(), 1, -300000, true);
	EXPECT_EQ(level().sectors[0].friction, 0.0);
	P_SetSectorFriction(&level(), 1, 100, true);
	EXPECT_EQ(level().sectors[0].friction, 0.90625);
	EXPECT_FALSE(level().sectors[0].Flags & SECF_FRICTION) << "the normal floor with the alter flag";
}

TEST_F(StaticSpecials, DamageFromALineHurtsByItsLength)
{
	struct Case
	{
		int width;
		int interval;
		int leak;
	};
	for (const Case& c : { Case { 19, 32, 0 }, Case { 30, 32, 5 }, Case { 50, 1, 256 } })
	{
		ControlLine(c.width, 190, { 1, 2, 0, 0, 0 });
		loader().SpawnSpecials();
		const sector_t& target = level().sectors[0];
		EXPECT_EQ(target.damageamount, c.width);
		EXPECT_EQ(target.damageinterval, c.interval) << c.width;
		EXPECT_EQ(target.leakydamage, c.leak) << c.width;
		EXPECT_EQ(level().lines[5].special, 190);
	}
}

TEST_F(StaticSpecials, TransferHeightsMarksUnderwaterByBitOrByTheSetting)
{
	struct Case
	{
		uint8_t flags;
		bool force;
		uint16_t expected;
	};
	const bool saved = forcewater;
	for (const Case& c : { Case { 0, true, SECMF_FORCEDUNDERWATER }, Case { 8, true, SECMF_UNDERWATER },
			 Case { 8, false, SECMF_UNDERWATER }, Case { 0, false, 0 } })
	{
		forcewater = c.force;
		ControlLine(128, 209, { 1, c.flags, 0, 0, 0 });
		loader().SpawnSpecials();
		const sector_t& control = level().sectors[1];
		EXPECT_EQ(control.MoreFlags & (SECMF_UNDERWATER | SECMF_FORCEDUNDERWATER), c.expected) << int(c.flags) << c.force;
		EXPECT_EQ(level().sectors[0].heightsec, &control);
		EXPECT_TRUE(level().hasheightsecs);
		ASSERT_NE(control.e, nullptr);
		EXPECT_EQ(control.e->fakefloor_sectors.Size(), 1u);
	}
	forcewater = saved;
}

TEST_F(StaticSpecials, OnlyRepeatableLiftsAreMarked)
{
	struct Case
	{
		int special;
		uint8_t arg3;
		uint16_t flags;
		bool marked;
	};
	const Case cases[] = {
		{ 62, 0, 1 | 0x200, true },
		{ 62, 0, 1, false },
		{ 203, 0, 1 | 0x200, false },
		{ 203, 1, 1 | 0x200, true },
		{ 206, 0, 1 | 0x200, true },
	};
	for (const Case& c : cases)
	{
		ControlLine(128, c.special, { 1, 0, 0, c.arg3, 0 }, c.flags);
		loader().SpawnSpecials();
		EXPECT_EQ((level().sectors[0].MoreFlags & SECMF_LIFT) != 0, c.marked) << c.special << " " << c.flags;
	}
}

TEST_F(StaticSpecials, OpenScriptsStartOnceSpecialsAreSpawned)
{
	// An Open script (type 1) waits in the level's script list.
	testsupport::AcsAssembler module(testsupport::AcsAssembler::Header::Enhanced);
	auto open = module.NewLabel();
	module.Bind(open).Op(1);
	module.Script(8, 1, 0, open);
	const std::vector<uint8_t> bytes = module.Build();
	ControlLine(128, 0, { 0, 0, 0, 0, 0 });
	FileSys::FileReader reader;
	ASSERT_TRUE(reader.OpenMemory(bytes.data(), int64_t(bytes.size())));
	ASSERT_NE(level().Behaviors.LoadModule(-1, &reader, int(bytes.size())), nullptr);
	EXPECT_EQ(ACSThinkerOf(&level()), nullptr);
	loader().SpawnSpecials();
	ASSERT_NE(ACSThinkerOf(&level()), nullptr);
	ASSERT_NE(ACSThinkerOf(&level())->Scripts, nullptr);
	EXPECT_EQ(ACSThinkerOf(&level())->Scripts->GetScriptNumber(), 8);
}

class Scrollers : public StaticSpecials
{
};

TEST_F(Scrollers, UnusedArgumentsAreReportedOneLineEach)
{
	ControlLine(128, 12, { 1, 16, 150, 0, 7 });
	PrintCapture capture;
	loader().SpawnScrollers();
	EXPECT_EQ(capture.Take(), "Line 5 (type 12:Door_Raise), arg 5 is 7 (should be 0)\n");
	EXPECT_EQ(level().lines[5].special, 12);
}

TEST_F(Scrollers, WallScrollersKeepTheirSpecialAndSectorScrollersLoseIt)
{
	ControlLine(128, 100, { 64, 0, 0, 0, 0 });
	loader().SpawnScrollers();
	EXPECT_EQ(level().lines[5].special, 100);
	auto walls = ThinkersOf<DScroller>(STAT_SCROLLER);
	ASSERT_EQ(walls.size(), 1u);
	EXPECT_EQ(walls[0]->dx, 1);
	EXPECT_EQ(walls[0]->side, level().lines[5].sidedef[0]);
	EXPECT_EQ(walls[0]->parts, scw_all);

	ControlLine(128, 221, { 3, 10, 0, 0, 0 });
	loader().SpawnScrollers();
	EXPECT_EQ(level().lines[5].special, 0);
	EXPECT_TRUE(ThinkersOf<DScroller>(STAT_SCROLLER).empty());
}

TEST_F(Scrollers, ScrollFloorMakesFloorCarryingOrBothByItsThirdArgument)
{
	struct Case
	{
		uint8_t which;
		int floors;
		int carriers;
	};
	for (const Case& c : { Case { 0, 1, 0 }, Case { 1, 0, 1 }, Case { 2, 1, 1 } })
	{
		ControlLine(128, 223, { 1, 0, c.which, 160, 128 });
		loader().SpawnScrollers();
		EXPECT_EQ(level().lines[5].special, 0);
		int floors = 0, carriers = 0;
		for (const DScroller* scroller : ThinkersOf<DScroller>(STAT_SCROLLER))
		{
			EXPECT_EQ(scroller->sector, &level().sectors[0]);
			if (scroller->type == EScroll::sc_floor)
			{
				floors++;
				EXPECT_EQ(scroller->dx, -1);
			}
			if (scroller->type == EScroll::sc_carry)
			{
				carriers++;
				EXPECT_EQ(scroller->dx, 1);
			}
		}
		EXPECT_EQ(floors, c.floors) << int(c.which);
		EXPECT_EQ(carriers, c.carriers) << int(c.which);
	}
}

TEST_F(Scrollers, WindAndCurrentPushTheTaggedSectors)
{
	ControlLine(128, 218, { 1, 40, 90, 1, 0 });
	loader().SpawnPushers();
	const auto pushers = ThinkersOf<DPusher>(STAT_PUSHER);
	ASSERT_EQ(pushers.size(), 1u);
	EXPECT_EQ(pushers[0]->type, DPusher::p_wind);
	// Pushed along the control line: its direction and length, not the
	// arguments.
	const DVector2 along = level().lines[5].delta;
	EXPECT_EQ(pushers[0]->pushvec.X, along.X);
	EXPECT_EQ(pushers[0]->pushvec.Y, along.Y);
	EXPECT_EQ(pushers[0]->magnitude, std::sqrt(along.X * along.X + along.Y * along.Y));
	EXPECT_EQ(pushers[0]->radius, 0);
	EXPECT_EQ(pushers[0]->affectee, 0);
	EXPECT_EQ(level().lines[5].special, 0);

	// Point pushers without a thing id to look for make nothing.
	ControlLine(128, 227, { 0, 0, 10, 0, 0 });
	loader().SpawnPushers();
	EXPECT_TRUE(ThinkersOf<DPusher>(STAT_PUSHER).empty());
}

class ThreeDFloors : public StaticSpecials
{
protected:
	// The slab the control line made. Flag 0x200 brings a second,
	// inside-out slab along, which is the only other one there may be.
	const F3DFloor* OnlyFloor()
	{
		const sectorextra_t* extra = level().sectors[0].e;
		EXPECT_NE(extra, nullptr);
		if (extra == nullptr) return nullptr;
		const F3DFloor* made = nullptr;
		unsigned insideOut = 0;
		for (const F3DFloor* floor : extra->extraFloors)
		{
			if (floor->flags & FF_THISINSIDE) insideOut++;
			else if (made == nullptr) made = floor;
			else return nullptr;
		}
		if (made == nullptr) return nullptr;
		EXPECT_EQ(insideOut, (made->flags & FF_DOUBLESHADOW) ? 1u : 0u);
		return made;
	}
};

TEST_F(ThreeDFloors, TypeAndFlagArgumentsGiveTheFloorFlags)
{
	struct Case
	{
		uint8_t type;
		uint8_t p2;
		uint8_t alpha;
		uint32_t expected;
	};
	const Case cases[] = {
		{ 1, 0, 255, 0xF },
		{ 2, 128, 255, 0x6004210 | 0xD | 0x26000000 },
		{ 1, 128, 255, 0xF },
		{ 1, 0, 0, 0x3 },
		{ 1, 0, 128, 0xF | 0x800 },
	};
	for (const Case& c : cases)
	{
		ControlLine(128, 160, { 1, c.type, c.p2, c.alpha, 0 });
		loader().Spawn3DFloors();
		const F3DFloor* floor = OnlyFloor();
		ASSERT_NE(floor, nullptr);
		EXPECT_EQ(floor->flags, c.expected) << int(c.type) << " " << int(c.p2) << " " << int(c.alpha);
		EXPECT_EQ(floor->model, &level().sectors[1]);
		EXPECT_EQ(level().lines[5].special, 0);
	}
}

TEST_F(ThreeDFloors, ANegativeTopTextureCarriesTheAlpha)
{
	ControlLine(128, 160, { 1, 1, 0, 200, 0 });
	level().lines[5].sidedef[0]->SetTexture(side_t::top, FTextureID(-100));
	loader().Spawn3DFloors();
	const F3DFloor* floor = OnlyFloor();
	ASSERT_NE(floor, nullptr);
	EXPECT_EQ(floor->alpha, 100);
	EXPECT_EQ(level().lines[5].sidedef[0]->GetTexture(side_t::top).GetIndex(), 0);
}

TEST_F(ThreeDFloors, HexenMapsTakeTheTagsHighByteFromTheLastArgument)
{
	MapBuilder map(MapBuilder::Hexen);
	MapSectorDef target;
	target.tag = 517;
	map.room(0, 0, 128, 128, target);
	map.room(256, 0, 128, 128);
	map.lines[5].special = 160;
	map.lines[5].args[0] = 5;
	map.lines[5].args[1] = 1;
	map.lines[5].args[4] = 2;
	LoadMap(map);
	loader().Spawn3DFloors();
	ASSERT_NE(OnlyFloor(), nullptr);
}

TEST_F(ThreeDFloors, VavoomContentsAndLightOnlyFloors)
{
	// A contents line (161) in the control sector sets the translucency and
	// the swimmable colour of a Vavoom-style floor (type 0).
	ControlLine(128, 160, { 1, 0, 0, 0, 0 });
	line_t& contents = level().lines[6];
	contents.special = 161;
	contents.args[0] = 2;
	contents.args[1] = 50;
	loader().Spawn3DFloors();
	const F3DFloor* floor = OnlyFloor();
	ASSERT_NE(floor, nullptr);
	EXPECT_EQ(floor->alpha, 127);
	EXPECT_EQ(floor->flags, 0x40000Fu | 0x800 | 0x20004210);
	EXPECT_EQ(level().sectors[1].Colormap.FadeColor, 0xFF5000u);

	// Light-only types past 2 act as type 0.
	ControlLine(128, 50, { 1, 7, 0, 0, 0 });
	loader().Spawn3DFloors();
	floor = OnlyFloor();
	ASSERT_NE(floor, nullptr);
	EXPECT_EQ(floor->alpha, 0);
	EXPECT_EQ(floor->flags, (0x6000000u | 0xD | 0x8000000 | 0x100000) & ~0x420Cu);
}

TEST_F(Scrollers, CopiedScrollersSkipControlLinesInsideTheirOwnTag)
{
	MapBuilder map(MapBuilder::Hexen);
	MapSectorDef tagged;
	tagged.tag = 1;
	map.room(0, 0, 128, 128, tagged);
	map.room(256, 0, 128, 128);
	map.room(512, 0, 128, 128, tagged);
	LoadMap(map);
	line_t& scroll = level().lines[4];
	scroll.special = 224;
	scroll.args[0] = 1;
	scroll.args[3] = 192;
	scroll.args[4] = 128;
	// Copies into room 1 (its own tag differs) and from room 2, which
	// carries the tag itself and is left out.
	for (line_t* copy : { &level().lines[5], &level().lines[8] })
	{
		copy->special = 58;
		copy->args[0] = 1;
		copy->args[1] = 1;
	}
	loader().SpawnScrollers();
	int rooms[3] = {};
	for (const DScroller* scroller : ThinkersOf<DScroller>(STAT_SCROLLER))
	{
		EXPECT_EQ(scroller->type, EScroll::sc_ceiling);
		EXPECT_EQ(scroller->dx, -2);
		rooms[scroller->sector->sectornum]++;
	}
	EXPECT_EQ(rooms[0], 1);
	EXPECT_EQ(rooms[1], 1);
	EXPECT_EQ(rooms[2], 1);
	EXPECT_EQ(level().lines[5].special, 0);
	EXPECT_EQ(level().lines[8].special, 0);
}

TEST_F(Scrollers, TextureOffsetScrollersDivideByAtLeastOne)
{
	for (uint8_t divisor : { 0, 4 })
	{
		ControlLine(128, 225, { 0, 0, 0, divisor, 0 });
		side_t* side = level().lines[5].sidedef[0];
		side->SetTextureXOffset(side_t::mid, 8);
		side->SetTextureYOffset(side_t::mid, 4);
		loader().SpawnScrollers();
		const auto scrollers = ThinkersOf<DScroller>(STAT_SCROLLER);
		ASSERT_EQ(scrollers.size(), 1u);
		const double by = divisor > 1 ? divisor : 1;
		EXPECT_EQ(scrollers[0]->dx, -8 / by);
		EXPECT_EQ(scrollers[0]->dy, 4 / by);
		EXPECT_EQ(scrollers[0]->side, side);
		EXPECT_EQ(level().lines[5].special, 0);
	}
}

TEST_F(StaticSpecials, LightTransfersGravityAndSkyStayOnTheirLines)
{
	ControlLine(128, 210, { 1, 0, 0, 0, 0 });
	loader().SpawnSpecials();
	auto floors = ThinkersOf<DLightTransfer>(STAT_LIGHTTRANSFER);
	ASSERT_EQ(floors.size(), 1u);
	EXPECT_EQ(floors[0]->m_Source, &level().sectors[1]);
	EXPECT_EQ(floors[0]->m_TargetTag, 1);
	EXPECT_TRUE(floors[0]->m_CopyFloor);
	EXPECT_EQ(level().lines[5].special, 210);

	ControlLine(128, 16, { 9, 0x1F, 0, 0, 0 });
	loader().SpawnSpecials();
	auto walls = ThinkersOf<DWallLightTransfer>(STAT_LIGHTTRANSFER);
	ASSERT_EQ(walls.size(), 1u);
	EXPECT_EQ(walls[0]->m_TargetID, 9);
	EXPECT_EQ(walls[0]->m_Flags, 0x1F);

	ControlLine(100, 190, { 1, 0, 0, 0, 0 });
	loader().SpawnSpecials();
	EXPECT_DOUBLE_EQ(level().sectors[0].gravity, 1.0);

	ControlLine(128, 190, { 1, 255, 0, 0, 0 });
	loader().SpawnSpecials();
	EXPECT_EQ(level().sectors[0].sky, (5 + 1) | 0x40000000);
	EXPECT_EQ(level().sectors[1].sky, 0);
}

TEST_F(Scrollers, PointPushersFindTheirThingByTagOrById)
{
	PClassActor* pusherClass = Derive("PointPusher");
	for (uint8_t tag : { 1, 0 })
	{
		ControlLine(128, 227, { tag, 4, 30, 0, 0 });
		auto* thing = static_cast<AActor*>(pusherClass->CreateNew());
		thing->Level = &level();
		thing->tid = 4;
		thing->Sector = &level().sectors[0];
		level().sectors[0].thinglist = thing;
		level().Thinkers.Link(thing, 100);
		loader().SpawnPushers();
		const auto pushers = ThinkersOf<DPusher>(STAT_PUSHER);
		ASSERT_EQ(pushers.size(), 1u) << int(tag);
		EXPECT_EQ(pushers[0]->type, DPusher::p_push);
		EXPECT_EQ(pushers[0]->source, thing);
		EXPECT_EQ(pushers[0]->magnitude, 30);
		EXPECT_EQ(pushers[0]->radius, 60);
		EXPECT_EQ(pushers[0]->affectee, 0);
		EXPECT_EQ(level().lines[5].special, 0);
		level().sectors[0].thinglist = nullptr;
	}
}

}
