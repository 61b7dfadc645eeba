// The p-codes that read and change lines and sectors, and the level
// operations behind them: specials and blocking of lines found by id,
// textures, sector heights and light, plane watchers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "acs_world.h"
#include "console/cvars.h"
#include "console/printf.h"
#include "level/script_starts.h"
#include "objects/thinker_iterator.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "simulation/mapscripts/acs/plane_watcher.h"
#include "support/node_builder_support.h"
#include "textures/textures.h"

using namespace acstest;

namespace
{

constexpr int AssignGlobal = 181;

class LineSectorPCodes : public AcsWorld
{
protected:
	void SetUp() override
	{
		AcsWorld::SetUp();
		Level({}, 2);
	}

	// Runs script 1 of a module whose body the function writes, once, from
	// the line (or none).
	void RunBody(const std::function<void(AcsAssembler&)>& body, line_t* line = nullptr)
	{
		StartBody(body, nullptr, line);
	}

	line_t* Line(int index) { return &level->lines[unsigned(index)]; }
};

TEST_F(LineSectorPCodes, LineBlockingAndSpecialsByLineId)
{
	level->tagManager.AddLineID(0, 7);
	level->tagManager.AddLineID(1, 7);
	level->tagManager.HashTags();
	Line(0)->flags |= 0x1 | 0x8000;
	Line(2)->flags |= 0x1;
	RunBody([](AcsAssembler& a) {
		const int door = a.String("OpenDoor");
		a.Push(7).Push(4).Op(PCD_SETLINEBLOCKING);
		a.Push(7).Push(1).Op(PCD_SETLINEMONSTERBLOCKING);
		a.Push(7).Push(-45).Push(door).Push(1).Push(2).Push(3).Push(4).Op(PCD_SETLINESPECIAL);
	});
	for (int index : { 0, 1 })
	{
		EXPECT_EQ(Line(index)->flags & (0x1 | 0x2 | 0x4000 | 0x8000 | 0x20000), 0x2u | 0x4000u)
			<< "only Blockplayers and Blockmonsters, line " << index;
		EXPECT_EQ(Line(index)->special, 226) << "the named form of ACS_ExecuteAlways";
		EXPECT_EQ(Line(index)->args[0], -FName("OpenDoor").GetIndex());
		EXPECT_EQ(Line(index)->args[4], 4);
	}
	EXPECT_EQ(Line(2)->flags & 0x1, 0x1u) << "a line without the id keeps its flags";

	const struct
	{
		int mode;
		uint32_t flags;
	} modes[] = { { 0, 0 }, { 1, 0x1 }, { -3, 0x1 }, { 2, 0x8001 }, { 3, 0x20001 } };
	for (const auto& m : modes)
	{
		level->Behaviors.UnloadModules();
		RunBody([&](AcsAssembler& a) { a.Push(7).Push(m.mode).Op(PCD_SETLINEBLOCKING); });
		EXPECT_EQ(Line(0)->flags & (0x1 | 0x4000 | 0x8000 | 0x20000), m.flags) << m.mode;
	}
}

TEST_F(LineSectorPCodes, ClearingTheActivationLinesSpecial)
{
	Line(3)->special = 80;
	developer = 4;
	PrintCapture capture;
	RunBody([](AcsAssembler& a) { a.Op(PCD_CLEARLINESPECIAL); });
	EXPECT_EQ(capture.Take().find("Cleared line special"), std::string::npos) << "no activation line";
	level->Behaviors.UnloadModules();
	RunBody([](AcsAssembler& a) { a.Op(PCD_CLEARLINESPECIAL); }, Line(3));
	developer = 0;
	EXPECT_EQ(Line(3)->special, 0);
	EXPECT_NE(capture.Take().find("Cleared line special on line 3\n"), std::string::npos);
}

TEST_F(LineSectorPCodes, SectorHeightsAndLight)
{
	level->tagManager.AddSectorTag(1, 5);
	level->tagManager.HashTags();
	level->sectors[0].floorplane.SetAtHeight(8, sector_t::floor);
	level->sectors[1].floorplane.SetAtHeight(24, sector_t::floor);
	level->sectors[1].lightlevel = 144;
	// Tag 0 finds its sector through the BSP.
	FNodeBuilder::FLevel description;
	nodetest::BuildNodes(*level, description);
	for (subsector_t& subsector : level->subsectors)
	{
		for (uint32_t i = 0; i < subsector.numlines && subsector.sector == nullptr; i++)
		{
			if (subsector.firstline[i].sidedef != nullptr) subsector.sector = subsector.firstline[i].sidedef->sector;
		}
	}
	RunBody([](AcsAssembler& a) {
		a.Push(5).Push(0).Push(0).Op(PCD_GETSECTORFLOORZ).Op(AssignGlobal).Word(0);
		a.Push(99).Push(0).Push(0).Op(PCD_GETSECTORFLOORZ).Op(AssignGlobal).Word(1);
		a.Push(0).Push(64).Push(64).Op(PCD_GETSECTORFLOORZ).Op(AssignGlobal).Word(2);
		a.Push(5).Push(0).Push(0).Op(PCD_GETSECTORCEILINGZ).Op(AssignGlobal).Word(3);
		a.Push(5).Op(PCD_GETSECTORLIGHTLEVEL).Op(AssignGlobal).Word(4);
		a.Push(99).Op(PCD_GETSECTORLIGHTLEVEL).Op(AssignGlobal).Word(5);
		// A floor watcher of tag 5, 16 units up, running special 80 (3, 0).
		a.Push(5).Push(16).Push(80).Push(3).Push(0).Push(0).Push(0).Push(0).Op(PCD_SETFLOORTRIGGER);
	});
	EXPECT_EQ(GlobalVariables[0], 24 << 16);
	EXPECT_EQ(GlobalVariables[1], 0) << "no sector carries the tag";
	EXPECT_EQ(GlobalVariables[2], 8 << 16) << "tag 0 measures the sector at the point";
	EXPECT_EQ(GlobalVariables[3], int(level->sectors[1].ceilingplane.ZatPoint(0., 0.)) << 16);
	EXPECT_EQ(GlobalVariables[4], 144);
	EXPECT_EQ(GlobalVariables[5], -1);

	TThinkerIterator<DPlaneWatcher> watchers(level);
	DPlaneWatcher* watcher = watchers.Next();
	ASSERT_NE(watcher, nullptr);
	EXPECT_EQ(watcher->Sector, &level->sectors[1]);
	EXPECT_FALSE(watcher->bCeiling);
	EXPECT_EQ(watcher->Special, 80);
	EXPECT_EQ(watcher->Args[0], 3);
}

TEST_F(LineSectorPCodes, FlatsWallTexturesLinesAndSides)
{
	TexMan.Init();
	const FTextureID flat = TexMan.AddGameTexture(std::make_unique<FGameTexture>("SCRFLAT", ETextureType::Flat));
	const FTextureID wall = TexMan.AddGameTexture(std::make_unique<FGameTexture>("SCRWALL", ETextureType::Wall));
	level->tagManager.AddSectorTag(1, 5);
	level->tagManager.AddLineID(2, 9);
	level->tagManager.HashTags();
	// The recomputed sky decides its stretch anew: not stretched unless
	// r_skymode asks for it.
	const FTextureID firstSky = TexMan.AddGameTexture(std::make_unique<FGameTexture>("SCRSKY1", ETextureType::Wall));
	level->skytexture1 = firstSky;
	level->skystretch = true;
	RunBody([](AcsAssembler& a) {
		const int noName = a.String("");
		const int flatName = a.String("SCRFLAT");
		const int wallName = a.String("SCRWALL");
		a.Push(5).Push(flatName).Op(PCD_CHANGECEILING);
		a.Op(PCD_CHANGEFLOORDIRECT).Word(5).Word(uint32_t(flatName));
		a.Push(9).Push(0).Push(side_t::bottom).Push(wallName).Op(PCD_SETLINETEXTURE);
		a.Push(9).Push(0).Push(3).Push(wallName).Op(PCD_SETLINETEXTURE);
		a.Push(noName).Push(wallName).Op(PCD_CHANGESKY);
	});
	EXPECT_EQ(level->skytexture1, firstSky) << "an empty name changes nothing";
	EXPECT_EQ(level->skytexture2, wall);
	EXPECT_FALSE(level->skystretch) << "the sky is recomputed";
	EXPECT_EQ(level->sectors[1].GetTexture(sector_t::ceiling), flat);
	EXPECT_EQ(level->sectors[1].GetTexture(sector_t::floor), flat);
	EXPECT_NE(level->sectors[0].GetTexture(sector_t::floor), flat) << "another tag";
	EXPECT_EQ(Line(2)->sidedef[0]->GetTexture(side_t::bottom), wall);
	EXPECT_NE(Line(2)->sidedef[0]->GetTexture(side_t::top), wall) << "position 3 is ignored";

	// The lookups by id the extended functions share.
	level->Behaviors.UnloadModules();
	AcsAssembler a(AcsAssembler::Header::Enhanced);
	auto idle = a.NewLabel();
	a.Bind(idle).Op(PCD_DELAYDIRECT).Word(100).Terminate();
	a.Script(2, 0, 0, idle);
	LoadMap(a.Build());
	P_StartScript(level, nullptr, Line(0), 2, nullptr, nullptr, 0, 0);
	DLevelScript* script = *Thinker()->RunningScripts.CheckKey(2);
	EXPECT_EQ(script->LineFromID(9), 2);
	EXPECT_EQ(script->LineFromID(0), 0) << "the activation line";
	EXPECT_EQ(script->LineFromID(44), -1);
	EXPECT_EQ(script->SideFromID(0, 1), -1) << "the activation line has one side";
	EXPECT_EQ(script->SideFromID(0, 0), Line(0)->sidedef[0]->Index());
	EXPECT_EQ(script->SideFromID(9, 2), -1);
	for (int i = 0; i < 20; i++)
	{
		const int value = DLevelScript::Random(5, 1);
		EXPECT_TRUE(value >= 1 && value <= 5) << value;
	}
	EXPECT_EQ(DLevelScript::Random(3, 3), 3);
	TexMan.DeleteAll();
}

}
