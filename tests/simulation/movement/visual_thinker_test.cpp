// Visual thinkers: making them (and refusing what is no visual thinker),
// the level's chain, the tic (moving, freezing, removal without anything to
// draw), the renderers' queries and the savegame form.

#include <gtest/gtest.h>

#include <string>

#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "objects/serializer.h"
#include "simulation/movement/movement_actors.h"
#include "simulation/movement/visual_thinker.h"
#include "support/print_capture.h"

using movementtest::MoverTest;

namespace
{

class VisualThinkerTest : public MoverTest
{
protected:
	void SetUp() override
	{
		MoverTest::SetUp();
		map.AddSector(0, 128);
		map.AddSector(0, 128);
		map.Box(0, 0, 1024, 1024, 0);
		map.SplitAtX(512, 0, 1);
		map.Finish();
	}

	void TearDown() override
	{
		map.level.ClearLevelData(false);
		MoverTest::TearDown();
	}

	DVisualThinker* Make(double x, double y, int texture = 5)
	{
		DVisualThinker* thinker = DVisualThinker::NewVisualThinker(&map.level, RUNTIME_CLASS(DVisualThinker));
		thinker->PT.Pos = TVector3<double>(x, y, 32);
		thinker->PT.Texture = FTextureID(texture);
		thinker->UpdateSector();
		return thinker;
	}

	std::vector<DVisualThinker*> Chain()
	{
		std::vector<DVisualThinker*> chain;
		for (auto* thinker = static_cast<DVisualThinker*>(map.level.visualthinkerhead); thinker != nullptr;
			 thinker = thinker->GetNext())
		{
			if (!chain.empty())
			{
				EXPECT_EQ(thinker->prevVisual, chain.back());
			}
			chain.push_back(thinker);
		}
		return chain;
	}

	void RunTic() { map.level.Thinkers.RunThinkers(&map.level); }

	testsupport::LevelBuilder map;
};

TEST_F(VisualThinkerTest, OnlyConcreteVisualThinkersAreMade)
{
	PrintCapture printed;
	EXPECT_EQ(DVisualThinker::NewVisualThinker(&map.level, nullptr), nullptr);
	EXPECT_EQ(printed.Take(), "") << "a null class is refused silently";
	EXPECT_EQ(DVisualThinker::NewVisualThinker(&map.level, RUNTIME_CLASS(DThinker)), nullptr);
	EXPECT_EQ(printed.Take(), "Attempt to spawn class not inherent to VisualThinker: Thinker\n");
	PClass* abstract = RUNTIME_CLASS(DVisualThinker)->CreateDerivedClass("AbstractSparkle", sizeof(DVisualThinker));
	ASSERT_NE(abstract, nullptr);
	abstract->IsAbstract = true;
	EXPECT_EQ(DVisualThinker::NewVisualThinker(&map.level, abstract), nullptr);
	EXPECT_EQ(printed.Take(), "Attempt to spawn an instance of abstract VisualThinker class AbstractSparkle\n");
	abstract->IsAbstract = false;

	DVisualThinker* made = DVisualThinker::NewVisualThinker(&map.level, RUNTIME_CLASS(DVisualThinker));
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->PT.Alpha, 1.f);
	EXPECT_EQ(made->PT.SColor, 0xFFFFFF);
	EXPECT_EQ(made->PT.style, 1);
	EXPECT_EQ(made->LightLevel, -1);
	EXPECT_EQ(made->Scale, TVector2<double>(1, 1));
}

TEST_F(VisualThinkerTest, TheLevelsChainStaysWholeAsThinkersGo)
{
	DVisualThinker* first = Make(100, 100);
	DVisualThinker* second = Make(200, 100);
	DVisualThinker* third = Make(300, 100);
	EXPECT_EQ(Chain(), (std::vector<DVisualThinker*>{ third, second, first }));
	second->Destroy();
	EXPECT_EQ(Chain(), (std::vector<DVisualThinker*>{ third, first }));
	third->Destroy();
	EXPECT_EQ(Chain(), (std::vector<DVisualThinker*>{ first }));
	EXPECT_EQ(first->prevVisual, nullptr);
	first->Destroy();
	EXPECT_EQ(map.level.visualthinkerhead, nullptr);
}

TEST_F(VisualThinkerTest, TicsMoveFreezeAndRemove)
{
	DVisualThinker* mover = Make(500, 100);
	mover->PT.Vel = TVector3<float>(20, 0, 1);
	mover->PT.Roll = 30;
	EXPECT_EQ(mover->cursector, &map.level.sectors[0]);
	RunTic();
	EXPECT_EQ(mover->PT.Pos, TVector3<double>(520, 100, 33));
	EXPECT_EQ(mover->Prev, TVector3<double>(500, 100, 32));
	EXPECT_EQ(mover->PrevRoll, 30.f);
	EXPECT_EQ(mover->cursector, &map.level.sectors[1]) << "across the split";
	EXPECT_EQ(mover->PT.Vel, TVector3<float>(20, 0, 1)) << "the engine leaves velocity to scripts";

	// Frozen: the interpolation origin stays, the subsector still follows.
	map.level.frozenstate = 1;
	mover->PT.Pos.X = 400;
	RunTic();
	EXPECT_EQ(mover->Prev, TVector3<double>(500, 100, 32));
	EXPECT_EQ(mover->PT.Pos.X, 400);
	EXPECT_EQ(mover->cursector, &map.level.sectors[0]);
	EXPECT_TRUE(mover->isFrozen());
	mover->PT.Flags |= PTF_IGNOREFREEZE;
	EXPECT_FALSE(mover->isFrozen());
	map.level.frozenstate = 0;

	// With no texture and no particle type there is nothing to draw.
	DVisualThinker* blank = Make(100, 100, 0);
	DVisualThinker* dot = Make(100, 100, 0);
	dot->VisualThinkerFlags = 0x080;
	RunTic();
	EXPECT_TRUE(blank->Flags & FlagDestroyed);
	EXPECT_FALSE(dot->Flags & FlagDestroyed);
	EXPECT_FALSE(mover->Flags & FlagDestroyed);
}

TEST_F(VisualThinkerTest, WhatTheRenderersAsk)
{
	DVisualThinker* thinker = Make(100, 100);
	struct TypeCase
	{
		int flags, type;
	};
	for (const TypeCase& c : { TypeCase{ 0, -1 }, TypeCase{ 0x080, 0 }, TypeCase{ 0x0C0, 1 }, TypeCase{ 0x100, 2 },
			 TypeCase{ 0x140, -1 }, TypeCase{ 0x1C0, -1 } })
	{
		thinker->VisualThinkerFlags = c.flags;
		EXPECT_EQ(thinker->GetParticleType(), c.type) << c.flags;
	}

	sector_t* sector = &map.level.sectors[0];
	sector->lightlevel = 160;
	struct LightCase
	{
		int flags, level, expected;
	};
	for (const LightCase& c : { LightCase{ 0, -1, 160 }, LightCase{ 0, 40, 40 }, LightCase{ VISF_ADDLIGHT, -1, 159 },
			 LightCase{ VISF_ADDLIGHT, 20, 180 } })
	{
		thinker->VisualThinkerFlags = c.flags;
		thinker->LightLevel = int16_t(c.level);
		EXPECT_EQ(thinker->GetLightLevel(sector), c.expected) << c.flags << " " << c.level;
	}

	thinker->VisualThinkerFlags = VISF_OFFSETY_AS_IS;
	thinker->Offset = TVector2<double>(3, 4);
	EXPECT_EQ(thinker->GetOffset(false), -3.f);
	EXPECT_EQ(thinker->GetOffset(true), 4.f);

	thinker->Prev = TVector3<double>(0, 0, 0);
	thinker->PT.Pos = TVector3<double>(10, 20, 30);
	thinker->PrevRoll = 0;
	thinker->PT.Roll = 40;
	EXPECT_EQ(thinker->InterpolatedPosition(0.5), TVector3<float>(5, 10, 15));
	EXPECT_EQ(thinker->InterpolatedRoll(0.25), 10.f);
	thinker->VisualThinkerFlags |= VISF_NOINTERPOLATE;
	EXPECT_EQ(thinker->InterpolatedPosition(0.5), TVector3<float>(10, 20, 30));
	EXPECT_EQ(thinker->InterpolatedRoll(0.25), 40.f);

	EXPECT_TRUE(thinker->ValidTexture());
	thinker->PT.Texture = FTextureID(0);
	EXPECT_FALSE(thinker->ValidTexture());
}

TEST_F(VisualThinkerTest, FrameListsHoldTheThinkersOfEachSubsector)
{
	DVisualThinker* west = Make(100, 100);
	DVisualThinker* east = Make(900, 100);
	DVisualThinker* alsoWest = Make(200, 100);
	P_FindVisualThinkerSubsectors(&map.level);
	const subsector_t* westSub = west->PT.ownerSubsector;
	ASSERT_NE(westSub, nullptr);
	std::vector<DVisualThinker*> inWest;
	for (DVisualThinker* t = FirstVisualThinker(&map.level, westSub); t != nullptr; t = t->nextInSubsector)
		inWest.push_back(t);
	EXPECT_EQ(inWest.size(), 2u);
	EXPECT_NE(std::find(inWest.begin(), inWest.end(), alsoWest), inWest.end());
	EXPECT_EQ(FirstVisualThinker(&map.level, east->PT.ownerSubsector), east);
	EXPECT_EQ(east->nextInSubsector, nullptr);
}

TEST_F(VisualThinkerTest, SavegameFormAndTheChainAfterLoading)
{
	DVisualThinker* older = Make(100, 100);
	DVisualThinker* newer = Make(900, 100);
	newer->PT.Vel = TVector3<float>(1, 2, 3);
	newer->Scale = TVector2<double>(2, 3);
	newer->LightLevel = 77;
	newer->VisualThinkerFlags = VISF_MIRRORX;
	newer->PT.Flags = PTF_LOCALANIM;
	FDoomSerializer writer(&map.level);
	writer.OpenWriter();
	newer->Serialize(writer);
	const std::string json = writer.GetOutput();
	size_t at = 0;
	for (const char* key : { "pos", "vel", "prev", "scale", "roll", "prevroll", "offset", "alpha", "texture", "style",
			 "translation", "cursector", "scolor", "lightlevel", "animData", "flags", "visualThinkerFlags", "next",
			 "prev" })
	{
		const size_t found = json.find(std::string("\"") + key + "\"", at);
		ASSERT_NE(found, std::string::npos) << key << " " << json;
		at = found + 1;
	}

	// A stored thinker comes back; short arrays fill what they hold, and
	// the backward link is made again from the forward one after loading.
	auto* copy = static_cast<DVisualThinker*>(RUNTIME_CLASS(DVisualThinker)->CreateNew());
	copy->Level = &map.level;
	map.level.Thinkers.Link(copy, STAT_VISUALTHINKER);
	const std::string text = R"({"pos":[900,100,32],"vel":[1,2],"scale":[2],"lightlevel":77,"visualThinkerFlags":4})";
	FDoomSerializer reader(&map.level);
	ASSERT_TRUE(reader.OpenReader(text.data(), text.size()));
	reader.ReadObjects(false);
	copy->Serialize(reader);
	copy->nextVisual = older;
	older->prevVisual = nullptr;
	copy->PostSerialize();
	EXPECT_EQ(copy->PT.Pos, TVector3<double>(900, 100, 32));
	EXPECT_EQ(copy->PT.Vel, TVector3<float>(1, 2, 0));
	EXPECT_EQ(copy->Scale, TVector2<double>(2, 1));
	EXPECT_EQ(copy->LightLevel, 77);
	EXPECT_EQ(copy->VisualThinkerFlags, VISF_MIRRORX);
	EXPECT_EQ(older->prevVisual, copy);
	EXPECT_EQ(copy->cursector, &map.level.sectors[1]);
}

} // namespace
