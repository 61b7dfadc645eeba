// The DeHackEd loader: headers and versions, the line reader, DEHSUPP, the
// lump selection, includes and hostile input.

#include "dehacked_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace
{

using dehtest::DehackedWorld;

constexpr const char* Signed30 = "Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n\n";

TEST_F(DehackedWorld, HeaderVersionsDecideWhetherThePatchApplies)
{
	struct Case
	{
		const char* header;
		int result;
		const char* message;
	};
	const Case cases[] = {
		{"Patch File for DeHackEd v2.2\nDoom version = 19\nPatch format = 6\n", 0, "is an old and unsupported DeHackEd patch\n"},
		{"Patch File for DeHackEd v2.3\nDoom version = 19\nPatch format = 6\n", 1, "Patch installed\n"},
		{"Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n", 1, "Patch installed\n"},
		{"Patch File for DeHackEd v3.0\nDoom version = 19\n", 0, "is not a DeHackEd patch file\n"},
		{"Patch File for DeHackEd v", 0, "is an old and unsupported DeHackEd patch\n"},
		{"Patch File for DeHackEd v3.0", 0, "is not a DeHackEd patch file\n"},
	};
	for (const Case& c : cases)
	{
		const std::string text = std::string(c.header) + "\nThing 2\nHit points = 77\n";
		EXPECT_EQ(Apply(text), c.result) << c.header;
		EXPECT_NE(printed.find(c.message), std::string::npos) << c.header << printed;
	}
	EXPECT_EQ(Defaults(monster)->health, 77);
}

TEST_F(DehackedWorld, RefusedOldPatchIsAWarningAtLevelTwoHundred)
{
	Load();
	dir.write("old.deh", "Patch File for DeHackEd v2.2\nDoom version = 19\nPatch format = 6\n");
	PrintCapture capture;
	EXPECT_FALSE(D_LoadDehFile((dir.path() / "old.deh").string().c_str(), 0));
	ASSERT_FALSE(capture.levels.empty());
	bool sawBold = false;
	for (int level : capture.levels)
	{
		sawBold |= level == PRINT_BOLD;
	}
	EXPECT_TRUE(sawBold) << capture.text;
}

TEST_F(DehackedWorld, UnsignedTextIsBexAndSkipsLeadingKeys)
{
	const std::string text = "Stray = 5\n\nThing 2\nHit points = 31\n";
	EXPECT_EQ(Apply(text), 1);
	EXPECT_EQ(Deh.PatchSize, int(text.size()));
	EXPECT_EQ(Defaults(monster)->health, 31);
	EXPECT_EQ(printed.find("out of context"), std::string::npos) << printed;
}

TEST_F(DehackedWorld, KeyOutOfContextOrWithoutValueEndsThePatchKeepingEarlierChanges)
{
	EXPECT_EQ(Apply(std::string(Signed30) + "Thing 2\nHit points = 12\n\nMisc\nMax Health = 150\nHit points =\n"
		"Thing 3\nHit points = 99\n"), 1);
	EXPECT_EQ(Defaults(monster)->health, 12);
	EXPECT_EQ(deh.MaxHealth, 150);
	EXPECT_NE(Defaults(barrel)->health, 99);
}

TEST_F(DehackedWorld, CommentsBlankLinesAndUnknownChunks)
{
	EXPECT_EQ(Apply("# a comment = with equals\n\n   \nBogus 4\nKey = 1\nThing 2\n# Hit points = 5\nHit points = 6\n"), 1);
	EXPECT_NE(printed.find("Unknown chunk Bogus encountered. Skipping.\n"), std::string::npos) << printed;
	EXPECT_EQ(Defaults(monster)->health, 6);
}

TEST_F(DehackedWorld, UnknownDoomVersionAssumesNineteen)
{
	EXPECT_EQ(Apply("Patch File for DeHackEd v3.0\nDoom version = 7\nPatch format = 4\n\nThing 2\nHit points = 1\n"), 1);
	EXPECT_NE(printed.find("DeHackEd patch version is 4.\nUnexpected results may occur.\n"), std::string::npos);
	EXPECT_NE(printed.find("Patch created with unknown DOOM version.\nAssuming version 1.9.\n"), std::string::npos);
	EXPECT_EQ(Deh.dversion, 3);
}

TEST_F(DehackedWorld, ExtendedNumberingCreatesClassesAndStates)
{
	EXPECT_EQ(Apply("Patch File for DeHackEd v3.0\nDoom version = 2021\nPatch format = 6\n\n"
		"Thing 2000\nHit points = 9\n\nFrame 5000\nUnknown 2 = 3\n"), 1) << printed;
	PClass* created = PClass::FindClass("~Dsdhacked~1999");
	ASSERT_NE(created, nullptr);
	EXPECT_TRUE(created->IsDescendantOf(actor));
	EXPECT_EQ(Defaults(created)->health, 9);
	EXPECT_TRUE(Defaults(created)->flags8 & MF8_RETARGETAFTERSLAM);
	FState* state = Frame(5000);
	ASSERT_NE(state, nullptr);
	EXPECT_EQ(state->NextState, state);
	EXPECT_EQ(state->Tics, -1);
	EXPECT_EQ(state->Misc2, 3);
	EXPECT_EQ(state->DehIndex, 5000);
	EXPECT_EQ(FindDehExtraState(5000), state);
	// Frames inside the ranges stay the classes' own.
	EXPECT_EQ(Frame(1), &monsterStates[0]);
	EXPECT_EQ(FindDehExtraState(0), &monsterStates[0]);
}

TEST_F(DehackedWorld, WithoutExtendedNumberingThingsBeyondTheTableAreRefused)
{
	EXPECT_EQ(Apply("Thing 2000\nHit points = 9\nFrame 5000\nDuration = 3\n"), 1);
	EXPECT_NE(printed.find("Thing 2000 out of range or invalid.\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Frame 5000 out of range\n"), std::string::npos) << printed;
	EXPECT_EQ(PClass::FindClass("~Dsdhacked~1999"), nullptr);
}

TEST_F(DehackedWorld, TwoPatchesReadTheSupportTablesOnce)
{
	EXPECT_EQ(Apply("Thing 2\nHit points = 5\n"), 1);
	ASSERT_EQ(StateMap.Size(), 3u);
	EXPECT_EQ(StateMap[0].State, &monsterStates[0]);
	EXPECT_EQ(StateMap[2].Count, dehtest::BFGStates);
	// A second DEHSUPP would add a second set of ranges.
	EXPECT_EQ(Apply("Thing 3\nHit points = 6\n"), 1);
	EXPECT_EQ(StateMap.Size(), 3u);
	EXPECT_EQ(InfoNames.Size(), 4u);
	EXPECT_EQ(Defaults(barrel)->health, 6);
}

TEST_F(DehackedWorld, SupportLumpInAnAddOnDisablesPatches)
{
	Load({}, {{{"DEHSUPP", SupportText()}}});
	EXPECT_EQ(Apply("Thing 2\nHit points = 5\n"), 0);
	EXPECT_NE(printed.find("Warning: DEHSUPP no longer supported. DEHACKED patch disabled.\n"), std::string::npos)
		<< printed;
	EXPECT_NE(printed.find("Could not load DEH support data\n"), std::string::npos);
	EXPECT_NE(Defaults(monster)->health, 5);
	EXPECT_EQ(StateMap.Size(), 0u);
}

TEST_F(DehackedWorld, SupportErrorsAreReportedAndRefuseThePatch)
{
	struct Case
	{
		const char* support;
		const char* message;
	};
	const Case cases[] = {
		{"ActionList { Nowhere };", "Unknown code pointer 'A_Nowhere'"},
		{"OrgSprNames { TOOLONG };", "Invalid sprite name 'TOOLONG' (must be 4 characters)"},
		{"StateMap { NoSuchClass, Spawn, 3 };", "Can't find type NoSuchClass"},
		{"StateMap { Zombie, Spawn, 41 };", "Invalid state range in 'Zombie'"},
		{"StateMap { Zombie, See, 4 };", "Invalid state 'See' in 'Zombie'"},
		{"InfoNames { Nothing };", "Unknown actor type 'Nothing'"},
		{"ThingBits { 40, 0, X };", "Invalid bit value 40"},
		{"ThingBits { 1, 3, X };", "Invalid flag word 3"},
		{"AmmoNames { Zombie };", "Unknown ammo type 'Zombie'"},
		{"WeaponNames { Clip };", "Unknown weapon type 'Clip'"},
		{"Mystery { };", "Unknown section 'Mystery'"},
		{"CodePConv { 1, 2 }", "Could not load DEH support data"},
	};
	for (const Case& c : cases)
	{
		testsupport::WadBuilder base;
		base.lump("DEHSUPP", c.support);
		fileSystem.DeleteAll();
		const std::string path = dir.write(std::string("bad") + std::to_string(loads++) + ".wad", base.build()).string();
		std::vector<std::string> files = {path};
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		EXPECT_EQ(Apply("Thing 2\nHit points = 5\n"), 0) << c.support;
		EXPECT_NE(printed.find(c.message), std::string::npos) << c.support << "\n" << printed;
		EXPECT_NE(printed.find("Could not load DEH support data\n"), std::string::npos) << c.support;
	}
	EXPECT_NE(Defaults(monster)->health, 5);
}

TEST_F(DehackedWorld, IncompatibleActionListEntryIsOnlyReported)
{
	testsupport::WadBuilder base;
	base.lump("DEHSUPP", "ActionList { NeedsArgument }; StateMap { Zombie, Spawn, 2 };");
	std::vector<std::string> files = {dir.write("inc.wad", base.build()).string()};
	ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
	EXPECT_EQ(Apply("Thing 2\nHit points = 5\n"), 1);
	EXPECT_NE(printed.find("Incompatible code pointer 'A_NeedsArgument'"), std::string::npos) << printed;
	ASSERT_EQ(ActionList.Size(), 1u);
	EXPECT_NE(ActionList[0], nullptr);
}

TEST_F(DehackedWorld, LumpSelectionByBaseGameAndAddOns)
{
	const std::string patch = "Thing 2\nHit points = 41\n";
	Load({{"DEHACKED", "Thing 3\nHit points = 42\n"}}, {{{"DEHACKED", patch}}});
	PrintCapture capture;
	EXPECT_EQ(D_LoadDehLumps(DehFromBaseGame, 0), 1);
	EXPECT_EQ(Defaults(barrel)->health, 42);
	EXPECT_NE(Defaults(monster)->health, 41);
	EXPECT_EQ(D_LoadDehLumps(DehFromAddons, 0), 1);
	EXPECT_EQ(Defaults(monster)->health, 41);
}

TEST_F(DehackedWorld, DehloadPicksTheLastOrAllOrNoneOfTheLooseLumps)
{
	struct Case
	{
		int dehload;
		int applied;
		int health;
	};
	const Case cases[] = {{0, 0, 20}, {1, 3, 3}, {2, 1, 3}};
	for (const Case& c : cases)
	{
		Defaults(monster)->health = 20;
		Deh.PatchSize = 0;
		dehload = c.dehload;
		Load({}, {{{"ONE.DEH", "Thing 2\nHit points = 1\n"}}, {{"TWO.BEX", "Thing 2\nHit points = 2\n"}},
					 {{"TRI.DEH", "Thing 2\nHit points = 3\n"}}});
		PrintCapture capture;
		EXPECT_EQ(D_LoadDehLumps(DehFromAddons, 0), c.applied) << c.dehload;
		EXPECT_EQ(Defaults(monster)->health, c.health) << c.dehload;
	}
	// Once any patch was read, loose lumps stay out.
	Defaults(monster)->health = 20;
	Load({}, {{{"ONE.DEH", "Thing 2\nHit points = 1\n"}}});
	PrintCapture capture;
	EXPECT_EQ(D_LoadDehLumps(DehFromAddons, 0), 0);
	EXPECT_EQ(Defaults(monster)->health, 20);
}

TEST_F(DehackedWorld, DiskIncludesStayBelowThePatchFolder)
{
	Load();
	dir.write("sub/inner.deh", "Thing 3\nHit points = 55\n");
	dir.write("secret.deh", "Thing 2\nHit points = 66\n");
	EXPECT_EQ(Apply("include inner.deh\nThing 4\nHit points = 7\n", 0, "sub/main.deh"), 1) << printed;
	EXPECT_EQ(Defaults(barrel)->health, 55);
	EXPECT_EQ(Defaults(medikit)->health, 7);

	const std::string absolute = (dir.path() / "secret.deh").string();
	for (const std::string& name : {std::string("../secret.deh"), absolute, std::string("a/../../secret.deh")})
	{
		EXPECT_EQ(Apply("include " + name + "\n", 0, "sub/main.deh"), 1);
		EXPECT_NE(printed.find("Cannot include \"" + name + "\": not below the patch's folder\n"), std::string::npos)
			<< printed;
	}
	EXPECT_NE(Defaults(monster)->health, 66);
}

TEST_F(DehackedWorld, LumpIncludesResolveAsLumpsOnly)
{
	// A disk file of the same name must not be read.
	dir.write("INNER.deh", "Thing 2\nHit points = 66\n");
	Load({}, {{{"DEHACKED", "include \"INNER.deh\"\ninclude notext INNER\n"}, {"INNER", "Thing 3\nHit points = 55\n"}}});
	PrintCapture capture;
	EXPECT_EQ(D_LoadDehLumps(DehFromAddons, 0), 1);
	EXPECT_EQ(Defaults(barrel)->health, 55);
	EXPECT_NE(Defaults(monster)->health, 66);
}

TEST_F(DehackedWorld, NestedIncludesAreRefusedWithoutEndlessRecursion)
{
	Load();
	dir.write("self.deh", "include self.deh\ninclude self.deh\nThing 3\nHit points = 8\n");
	EXPECT_EQ(Apply("include self.deh\n"), 1);
	EXPECT_NE(printed.find("Sorry, can't nest includes\n"), std::string::npos) << printed;
	EXPECT_EQ(Defaults(barrel)->health, 8);
}

TEST_F(DehackedWorld, MissingPatchFileIsReported)
{
	Load();
	PrintCapture capture;
	EXPECT_FALSE(D_LoadDehFile((dir.path() / "nothing.deh").string().c_str(), 0));
	EXPECT_NE(capture.text.find("Could not open DeHackEd patch"), std::string::npos);
}

TEST_F(DehackedWorld, RandomBytesAreReadAsBexWithoutHarm)
{
	std::mt19937 random(1234);
	for (int round = 0; round < 4; round++)
	{
		std::string noise(64 * 1024, 0);
		for (char& c : noise)
		{
			c = char(random());
		}
		// Some structure, so that the blocks get exercised too.
		if (round > 0)
		{
			for (size_t i = 0; i < noise.size(); i += 97)
			{
				const char* words[] = {"\nThing 2\n", "\nText 9999999 4\n", "\n[STRINGS]\nA = \\", "\nFrame 3\n",
					"\n[PARS]\npar ", "\nPointer 0 (Frame ", "\n[CODEPTR]\nFrame 2 = ", "\nWeapon -3\nAmmo type = -9\n"};
				const std::string word = words[(i / 97 + round) % 8];
				noise.replace(i, std::min(word.size(), noise.size() - i), word);
			}
		}
		const int result = Apply(noise);
		EXPECT_GE(result, 0) << lastError;
	}
}

}
