// Wall decals: where they stick and how they follow their wall, the impact
// decal limit, sides that refuse them, spreading onto neighbouring walls,
// lower decals, the map's decal actor, and the animators that change them.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "console/cvar_definitions.h"
#include "filesystem/filesystem.h"
#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "simulation/movement/decal_library.h"
#include "simulation/movement/decals.h"
#include "simulation/movement/movement_actors.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/textures.h"

using movementtest::MoverTest;
using testsupport::LevelBuilder;

namespace
{

class DecalTest : public MoverTest
{
protected:
	void SetUp() override
	{
		MoverTest::SetUp();
		TexMan.Init();
		auto wall = std::make_unique<FGameTexture>("WALLPIC", ETextureType::Wall);
		wall->SetSize(64, 128);
		wallTexture = TexMan.AddGameTexture(std::move(wall));
		auto plain = std::make_unique<FGameTexture>("PLAINPIC", ETextureType::Wall);
		plain->SetSize(64, 128);
		plain->SetFlags(GTex_NoDecals);
		refusingTexture = TexMan.AddGameTexture(std::move(plain));
		// 16 wide, its anchor 8 from its left edge.
		auto hole = std::make_unique<FGameTexture>("HOLEPIC", ETextureType::Decal);
		hole->SetSize(16, 16);
		hole->SetOffsets(8, 8);
		TexMan.AddGameTexture(std::move(hole));
		savedMax = cl_maxdecals;
		savedSpread = cl_spreaddecals;
		cl_maxdecals = 1024;
		cl_spreaddecals = false;
		LoadDecals("decal Hole { pic HOLEPIC }\n"
				   "decal Red { pic HOLEPIC shade \"ff 00 00\" }\n"
				   "decal Under { pic HOLEPIC shade \"ff 00 00\" }\n"
				   "decal OtherUnder { pic HOLEPIC }\n"
				   "decal Over { pic HOLEPIC shade \"ff 00 00\" lowerdecal Under }\n"
				   "decal OverOther { pic HOLEPIC shade \"ff 00 00\" lowerdecal OtherUnder }\n"
				   "decal Numbered 7 { pic HOLEPIC }\n");
	}

	void TearDown() override
	{
		map.level.Thinkers.DestroyAllThinkers(true);
		cl_maxdecals = savedMax;
		cl_spreaddecals = savedSpread;
		DecalLibrary.Clear();
		TexMan.DeleteAll();
		MoverTest::TearDown();
	}

	void LoadDecals(const std::string& text)
	{
		testsupport::WadBuilder wad;
		wad.lump("DECALDEF", text);
		std::vector<std::string> paths = { dir.write("decals.wad", wad.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(paths));
		DecalLibrary.ReadAllDecals();
	}

	// Gives every line its sides (front, and back on two-sided lines), with
	// every texture the wall picture, and links the front sides of lines
	// that meet end to start as left and right neighbours.
	void MakeSides()
	{
		level_sides.clear();
		for (line_t& line : map.level.lines)
		{
			level_sides.push_back({ &line, 0 });
			if (line.backsector != nullptr) level_sides.push_back({ &line, 1 });
		}
		map.level.sides.Resize(unsigned(level_sides.size()));
		for (unsigned i = 0; i < map.level.sides.Size(); i++)
		{
			side_t& side = map.level.sides[i];
			line_t* line = level_sides[i].line;
			side.sidenum = int(i);
			side.linedef = line;
			side.sector = level_sides[i].which == 0 ? line->frontsector : line->backsector;
			for (int part = 0; part < 3; part++) side.SetTexture(part, wallTexture);
			line->sidedef[level_sides[i].which] = &side;
		}
		for (side_t& side : map.level.sides)
		{
			if (side.linedef->sidedef[0] != &side) continue;
			for (side_t& other : map.level.sides)
			{
				if (other.linedef->sidedef[0] != &other) continue;
				if (other.linedef->v2->fX() == side.linedef->v1->fX() && other.linedef->v2->fY() == side.linedef->v1->fY())
					side.LeftSide = other.sidenum;
				if (other.linedef->v1->fX() == side.linedef->v2->fX() && other.linedef->v1->fY() == side.linedef->v2->fY())
					side.RightSide = other.sidenum;
			}
		}
	}

	// A room 0..256 square, floor 0 and ceiling 128, its north wall (line 0)
	// running from (0, 256) to (256, 256).
	void Room()
	{
		map.AddSector(0, 128);
		map.Box(0, 0, 256, 256, 0);
		map.Finish();
		MakeSides();
	}

	side_t* North() { return map.Line(0)->sidedef[0]; }

	DBaseDecal* Shoot(const char* name, const TVector3<double>& pos, side_t* wall = nullptr, bool permanent = false,
		uint32_t color = 0)
	{
		const FDecalTemplate* tpl = DecalLibrary.GetDecalByName(name);
		EXPECT_NE(tpl, nullptr) << name;
		return DImpactDecal::StaticCreate(&map.level, tpl, pos, wall != nullptr ? wall : North(), nullptr, color, 0,
			permanent);
	}

	std::vector<DBaseDecal*> WallList(side_t* wall)
	{
		std::vector<DBaseDecal*> list;
		for (auto* decal = static_cast<DBaseDecal*>(wall->AttachedDecals); decal != nullptr; decal = decal->WallNext)
			list.push_back(decal);
		return list;
	}

	int CountImpactDecals()
	{
		int count = 0;
		for (int fresh = 0; fresh < 2; fresh++)
		{
			FThinkerList& list = fresh ? map.level.Thinkers.FreshLists[STAT_AUTODECAL]
									   : map.level.Thinkers.NormalLists[STAT_AUTODECAL];
			for (DThinker* node = list.GetHead(); node != nullptr && node != list.RingHead; node = node->ListNext)
			{
				if (!(node->Flags & FlagDestroyed)) count++;
			}
		}
		return count;
	}

	struct SideOf
	{
		line_t* line;
		int which;
	};
	std::vector<SideOf> level_sides;
	LevelBuilder map;
	FTextureID wallTexture, refusingTexture;
	int savedMax = 1024;
	bool savedSpread = true;
	testsupport::TempDir dir;
};

} // namespace

TEST_F(DecalTest, ADecalSticksToTheTierItHitsAndFollowsItsPlane)
{
	// Sector 1 is a raised floor and lowered ceiling past a two-sided line
	// at y 256; its walls face sector 0 from the north.
	map.AddSector(0, 128);
	map.AddSector(32, 96);
	map.AddLine(0, 256, 256, 256, 0, 1);
	map.AddLine(256, 256, 256, 0, 0);
	map.AddLine(256, 0, 0, 0, 0);
	map.AddLine(0, 0, 0, 256, 0);
	map.AddLine(0, 300, 256, 300, 1);
	map.AddLine(256, 300, 256, 256, 1);
	map.AddLine(0, 256, 0, 300, 1);
	map.Finish();
	MakeSides();
	side_t* twoSided = map.Line(0)->sidedef[0];
	side_t* oneSided = map.Line(2)->sidedef[0];

	struct Case
	{
		const char* what;
		side_t* wall;
		double z;
		bool made;
		uint32_t flags;
		double relativeZ;
	};
	const Case cases[] = {
		{ "one-sided: middle, from the ceiling", oneSided, 100, true, DECAL_REL_MID, -28 },
		{ "below the raised floor: lower, from the other floor", twoSided, 20, true, DECAL_REL_LOWER | DECAL_CLIP_LOWER, -12 },
		{ "above the lowered ceiling: upper, from the other ceiling", twoSided, 110, true, DECAL_REL_UPPER | DECAL_CLIP_UPPER, 14 },
		{ "the open middle holds none", twoSided, 64, false, 0, 0 },
	};
	for (const Case& c : cases)
	{
		const TVector2<double> xy = c.wall == oneSided ? TVector2<double>(96, 0) : TVector2<double>(64, 256);
		DBaseDecal* decal = Shoot("Hole", { xy.X, xy.Y, c.z }, c.wall);
		if (!c.made)
		{
			EXPECT_EQ(decal, nullptr) << c.what;
			continue;
		}
		ASSERT_NE(decal, nullptr) << c.what;
		EXPECT_EQ(decal->RenderFlags & (DECAL_REL_MASK | DECAL_CLIP_MASK), c.flags) << c.what;
		EXPECT_DOUBLE_EQ(decal->Z, c.relativeZ) << c.what;
		EXPECT_DOUBLE_EQ(decal->GetRealZ(c.wall), c.z) << c.what;
		const TVector2<double> at = decal->GetXY(c.wall);
		EXPECT_NEAR(at.X, xy.X, 1e-9) << c.what;
		EXPECT_NEAR(at.Y, xy.Y, 1e-9) << c.what;
	}
	ASSERT_EQ(WallList(twoSided).size(), 2u) << "the refused decal left the list";

	// The lower decal rides on the floor behind it.
	DBaseDecal* lower = WallList(twoSided)[0];
	map.Sector(1)->SetPlaneTexZ(sector_t::floor, 40);
	EXPECT_DOUBLE_EQ(lower->GetRealZ(twoSided), 28);

	// A wall whose texture refuses decals keeps none.
	oneSided->SetTexture(side_t::mid, refusingTexture);
	EXPECT_EQ(Shoot("Hole", { 96, 0, 64 }, oneSided), nullptr);
}

TEST_F(DecalTest, ImpactDecalsAreCappedOldestFirst)
{
	Room();
	cl_maxdecals = 3;
	std::vector<DBaseDecal*> made;
	for (int i = 0; i < 4; i++)
	{
		made.push_back(Shoot("Hole", { 32.0 + 32 * i, 256, 64 }));
		ASSERT_NE(made.back(), nullptr);
	}
	EXPECT_TRUE(made[0]->Flags & FlagDestroyed) << "the fourth removed the first";
	EXPECT_EQ(CountImpactDecals(), 3);
	EXPECT_EQ(map.level.ImpactDecalCount, 3);
	EXPECT_EQ(WallList(North()), (std::vector<DBaseDecal*>{ made[1], made[2], made[3] }));

	// A permanent decal is neither counted nor ever removed by the cap.
	DBaseDecal* permanent = Shoot("Hole", { 200, 256, 64 }, nullptr, true);
	ASSERT_NE(permanent, nullptr);
	EXPECT_EQ(permanent->GetClass(), RUNTIME_CLASS(DBaseDecal));
	EXPECT_EQ(map.level.ImpactDecalCount, 3);

	// Lowering the cap removes the oldest until it holds.
	FLevelLocals* savedLevel = Level;
	const bool savedUseCallback = FBaseCVar::m_UseCallback;
	Level = &map.level;
	FBaseCVar::m_UseCallback = true;
	cl_maxdecals = 1;
	EXPECT_EQ(map.level.ImpactDecalCount, 1);
	EXPECT_TRUE(made[1]->Flags & FlagDestroyed);
	EXPECT_TRUE(made[2]->Flags & FlagDestroyed);
	EXPECT_FALSE(made[3]->Flags & FlagDestroyed);
	EXPECT_FALSE(permanent->Flags & FlagDestroyed);
	cl_maxdecals = -1;
	EXPECT_EQ(*cl_maxdecals, 0);
	EXPECT_EQ(map.level.ImpactDecalCount, 0);
	FBaseCVar::m_UseCallback = savedUseCallback;
	Level = savedLevel;

	// With no impact decals allowed only permanent ones are made.
	EXPECT_EQ(Shoot("Hole", { 40, 256, 64 }), nullptr);
	EXPECT_EQ(DImpactDecal::StaticCreate(&map.level, FName("Hole"), { 40, 256, 64 }, North(), nullptr), nullptr);
	EXPECT_NE(Shoot("Hole", { 40, 256, 64 }, nullptr, true), nullptr);
}

TEST_F(DecalTest, ASideWithoutAutomaticDecalsTakesOnlyPermanentOnes)
{
	Room();
	cl_spreaddecals = true;
	North()->Flags |= 0x2;
	map.Line(3)->sidedef[0]->Flags |= 0x2;
	// 4 from the north wall's left end with a left extent of 8: the clone
	// would go on the west wall, which refuses impact decals too.
	EXPECT_EQ(Shoot("Hole", { 4, 256, 64 }), nullptr);
	EXPECT_EQ(WallList(map.Line(3)->sidedef[0]).size(), 0u);
	DBaseDecal* permanent = Shoot("Hole", { 4, 256, 64 }, nullptr, true);
	ASSERT_NE(permanent, nullptr);
	EXPECT_EQ(WallList(map.Line(3)->sidedef[0]).size(), 1u) << "a permanent decal's clone is a base decal";
}

TEST_F(DecalTest, AWideDecalSpreadsOntoTheNeighbouringWall)
{
	Room();
	cl_spreaddecals = true;
	DBaseDecal* decal = Shoot("Hole", { 4, 256, 64 });
	ASSERT_NE(decal, nullptr);
	side_t* west = map.Line(3)->sidedef[0];
	const std::vector<DBaseDecal*> clones = WallList(west);
	ASSERT_EQ(clones.size(), 1u);
	// The west wall runs from (0, 0) to (0, 256): the clone's anchor lies 4
	// past its end, so its left part covers the wall's last 4 units.
	const TVector2<double> at = clones[0]->GetXY(west);
	EXPECT_NEAR(at.X, 0, 1e-9);
	EXPECT_NEAR(at.Y, 260, 1e-9);
	EXPECT_DOUBLE_EQ(clones[0]->GetRealZ(west), 64);
	EXPECT_EQ(clones[0]->GetClass(), RUNTIME_CLASS(DImpactDecal));
	EXPECT_EQ(map.level.ImpactDecalCount, 2);
	EXPECT_EQ(WallList(map.Line(1)->sidedef[0]).size(), 0u) << "nothing reaches past the right end";

	// Near the right end it goes onto the east wall instead.
	Shoot("Hole", { 250, 256, 64 });
	EXPECT_EQ(WallList(map.Line(1)->sidedef[0]).size(), 1u);
}

TEST_F(DecalTest, ALowerDecalGetsTheColourOnlyWithTheSameShade)
{
	Room();
	struct Case
	{
		const char* name;
		bool sameShade;
	};
	const Case cases[] = { { "Over", true }, { "OverOther", false } };
	for (const Case& c : cases)
	{
		DBaseDecal* decal = Shoot(c.name, { 128, 256, 64 }, nullptr, false, 0x0000FF00);
		ASSERT_NE(decal, nullptr);
		const std::vector<DBaseDecal*> list = WallList(North());
		ASSERT_GE(list.size(), 2u);
		DBaseDecal* under = list[list.size() - 2];
		EXPECT_EQ(decal->AlphaColor & 0xFFFFFF, 0x00FF00u) << c.name;
		EXPECT_EQ(under->AlphaColor & 0xFFFFFF, c.sameShade ? 0x00FF00u : 0u) << c.name;
	}
}

TEST_F(DecalTest, DestroyingADecalKeepsTheWallListWhole)
{
	Room();
	DBaseDecal* first = Shoot("Hole", { 32, 256, 64 });
	DBaseDecal* middle = Shoot("Hole", { 64, 256, 64 });
	DBaseDecal* last = Shoot("Hole", { 96, 256, 64 });
	middle->Destroy();
	EXPECT_EQ(WallList(North()), (std::vector<DBaseDecal*>{ first, last }));
	EXPECT_EQ(last->WallPrev.Get(), first);
	first->Destroy();
	EXPECT_EQ(WallList(North()), (std::vector<DBaseDecal*>{ last }));
	EXPECT_EQ(last->WallPrev.Get(), nullptr);
}

TEST_F(DecalTest, TheDecalActorPlacesItsDecalOnTheWallBehindIt)
{
	Room();
	cl_maxdecals = 0;
	testsupport::Developer developer;
	PrintCapture capture;
	struct Case
	{
		const char* what;
		int arg0, arg1;
		double x, y, angle;
		const char* message;
	};
	const Case cases[] = {
		{ "by number, facing away from the north wall", 7, 0, 128, 220, 270, "" },
		{ "by name index", -int(FName("Hole").GetIndex()), 0, 128, 220, 270, "" },
		{ "the most negative argument names nothing", INT_MIN, 0, 128, 220, 270,
			"Decal actor at (128.000000,220.000000) does not have a good template\n" },
		{ "an unknown number", 8, 0, 128, 220, 270,
			"Decal actor at (128.000000,220.000000) does not have a good template\n" },
		{ "no wall within 64", 7, 0, 128, 100, 270,
			"Could not find a wall to stick decal to at (128.000000,100.000000)\n" },
	};
	size_t expected = 0;
	for (const Case& c : cases)
	{
		AActor* actor = Put(map, c.x, c.y, 8, 32);
		actor->args[0] = c.arg0;
		actor->args[1] = c.arg1;
		actor->Angles.Yaw = DAngle::fromDeg(c.angle);
		capture.Take();
		SpawnDecal(actor);
		EXPECT_EQ(capture.Take(), c.message) << c.what;
		if (c.message[0] == 0) expected++;
		EXPECT_EQ(WallList(North()).size(), expected) << c.what;
		actor->Destroy();
	}
	EXPECT_EQ(map.level.ImpactDecalCount, 0) << "decal actors place permanent decals";
}

TEST_F(DecalTest, AnimatorsChangeTheirDecalOverTime)
{
	Room();
	DBaseDecal* decal = Shoot("Red", { 128, 256, 64 });
	ASSERT_NE(decal, nullptr);
	decal->RenderStyle = LegacyRenderStyles[STYLE_Shaded];
	map.level.maptime = 0;
	auto start = [&](PClass* type, int duration) {
		auto* thinker = static_cast<DDecalThinker*>(type->CreateNew());
		thinker->Level = &map.level;
		thinker->TheDecal = decal;
		thinker->TimeToStart = 0;
		thinker->TimeToEnd = duration;
		map.level.Thinkers.Link(thinker, STAT_DECALTHINKER);
		return thinker;
	};
	auto run = [&](DThinker* thinker, int tics) {
		for (int i = 0; i < tics; i++)
		{
			if (thinker->Flags & FlagDestroyed) return;
			thinker->Tick();
			map.level.maptime++;
		}
	};

	// A stretcher with goal y -1 changes only the horizontal scale.
	auto* stretcher = static_cast<DDecalStretcher*>(start(RUNTIME_CLASS(DDecalStretcher), 10));
	stretcher->GoalX = 2;
	stretcher->bStretchX = true;
	run(stretcher, 5);
	EXPECT_DOUBLE_EQ(decal->ScaleX, 1.4);
	run(stretcher, 10);
	EXPECT_TRUE(stretcher->Flags & FlagDestroyed);
	EXPECT_DOUBLE_EQ(decal->ScaleX, 2);
	EXPECT_DOUBLE_EQ(decal->ScaleY, 1);

	// A slider of -16 over 16 tics moves one unit a tic.
	map.level.maptime = 0;
	const double z = decal->Z;
	auto* slider = static_cast<DDecalSlider*>(start(RUNTIME_CLASS(DDecalSlider), 16));
	slider->DistY = -16;
	for (int i = 0; i < 4; i++)
	{
		run(slider, 1);
		EXPECT_DOUBLE_EQ(decal->Z, z - i) << "tic " << i;
	}
	// Frozen, nothing moves.
	map.level.frozenstate = 1;
	run(slider, 3);
	EXPECT_DOUBLE_EQ(decal->Z, z - 3);
	map.level.frozenstate = 0;
	run(slider, 20);
	EXPECT_DOUBLE_EQ(decal->Z, z - 16);

	// A colorer whose goal is the current shade ends without a change.
	map.level.maptime = 0;
	auto* colorer = static_cast<DDecalColorer*>(start(RUNTIME_CLASS(DDecalColorer), 10));
	colorer->StartColor = 0xFF000000u;
	colorer->GoalColor = 0xFF0000;
	const uint32_t shade = decal->AlphaColor;
	run(colorer, 1);
	EXPECT_TRUE(colorer->Flags & FlagDestroyed);
	EXPECT_EQ(decal->AlphaColor, shade);

	// A fader of 35 tics: 25/35 after 10, gone and uncounted on the 35th.
	map.level.maptime = 0;
	auto* fader = static_cast<DDecalFader*>(start(RUNTIME_CLASS(DDecalFader), 35));
	run(fader, 11);
	EXPECT_DOUBLE_EQ(decal->Alpha, 25.0 / 35.0);
	EXPECT_EQ(map.level.ImpactDecalCount, 1);
	run(fader, 30);
	EXPECT_TRUE(decal->Flags & FlagDestroyed);
	EXPECT_TRUE(fader->Flags & FlagDestroyed);
	EXPECT_EQ(map.level.ImpactDecalCount, 0);
	EXPECT_EQ(North()->AttachedDecals, nullptr);

	// An animator whose decal is gone ends on its next tic.
	auto* orphan = start(RUNTIME_CLASS(DDecalSlider), 10);
	orphan->Tick();
	EXPECT_TRUE(orphan->Flags & FlagDestroyed);

}

TEST_F(DecalTest, DecalsAndTheirAnimatorsComeBackFromASavegame)
{
	Room();
	DBaseDecal* first = Shoot("Red", { 128, 256, 64 });
	DBaseDecal* second = Shoot("Hole", { 160, 256, 40 });
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	first->Alpha = 0.8;
	map.level.maptime = 0;
	auto* fader = static_cast<DDecalFader*>(RUNTIME_CLASS(DDecalFader)->CreateNew());
	fader->Level = &map.level;
	fader->TheDecal = first;
	fader->TimeToStart = 0;
	fader->TimeToEnd = 20;
	map.level.Thinkers.Link(fader, STAT_DECALTHINKER);
	for (; map.level.maptime < 5; map.level.maptime++) fader->Tick();
	const double alphaAtSave = first->Alpha;

	FDoomSerializer writer(&map.level);
	writer.OpenWriter();
	map.level.Thinkers.SerializeThinkers(writer, false);
	const std::string json = writer.GetOutput();
	writer.Close();
	// What the original does from here on.
	for (int tic = 5; tic < 15; tic++, map.level.maptime++) fader->Tick();
	const double alphaLater = first->Alpha;
	const FTextureID redPicture = first->PicNum;
	const double redLeft = first->LeftDistance, redZ = first->Z, holeZ = second->Z;
	const uint32_t redColor = first->AlphaColor;

	map.level.Thinkers.DestroyAllThinkers(true);
	North()->AttachedDecals = nullptr;
	FDoomSerializer reader(&map.level);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	map.level.Thinkers.SerializeThinkers(reader, false);
	reader.Close();

	std::vector<DBaseDecal*> decals;
	DDecalFader* restoredFader = nullptr;
	for (int statnum : { int(STAT_AUTODECAL), int(STAT_DECALTHINKER) })
	{
		for (DThinker* node = map.level.Thinkers.NormalLists[statnum].GetHead();
			 node != nullptr && node != map.level.Thinkers.NormalLists[statnum].RingHead; node = node->ListNext)
		{
			if (auto* decal = dynamic_cast<DBaseDecal*>(node)) decals.push_back(decal);
			if (auto* animator = dynamic_cast<DDecalFader*>(node)) restoredFader = animator;
		}
	}
	ASSERT_EQ(decals.size(), 2u);
	ASSERT_NE(restoredFader, nullptr);
	DBaseDecal* red = restoredFader->TheDecal.Get();
	ASSERT_NE(red, nullptr);
	DBaseDecal* hole = decals[0] == red ? decals[1] : decals[0];
	EXPECT_EQ(red->Side, North());
	EXPECT_EQ(red->Alpha, alphaAtSave);
	EXPECT_EQ(red->PicNum, redPicture);
	EXPECT_EQ(red->LeftDistance, redLeft);
	EXPECT_EQ(red->Z, redZ);
	EXPECT_EQ(red->AlphaColor, redColor);
	EXPECT_EQ(hole->Z, holeZ);
	// The wall chain links the two restored decals to each other.
	EXPECT_TRUE((red->WallNext.Get() == hole && hole->WallPrev.Get() == red) ||
		(hole->WallNext.Get() == red && red->WallPrev.Get() == hole));
	EXPECT_EQ(restoredFader->StartTrans, 0.8);
	map.level.maptime = 5;
	for (int tic = 5; tic < 15; tic++, map.level.maptime++) restoredFader->Tick();
	EXPECT_EQ(red->Alpha, alphaLater) << "the restored fader goes on where the saved one was";
}
