// Skill blocks and the property queries on the current skill.

#include <cstring>

#include "world/world_state.h"
#include "mapinfo_support.h"
#include "../objects/objects_support.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "support/print_capture.h"

using namespace mapinfotest;

namespace
{

class Skills : public MapInfoTest
{
protected:
	void TearDown() override
	{
		dmflags = 0;
		dmflags2 = 0;
		MapInfoTest::TearDown();
	}

	const FSkillInfo& Skill(const char* name)
	{
		for (const FSkillInfo& skillInfo : SkillList)
		{
			if (skillInfo.Name == FName(name)) return skillInfo;
		}
		ADD_FAILURE() << name;
		static FSkillInfo missing;
		return missing;
	}
};

} // namespace

TEST_F(Skills, BlockValues)
{
	ASSERT_EQ(ParseText("skill baby { respawntime = 12.5 Aggressiveness = 1.5 SpawnFilter = 3 SpawnFilter = \"hard\" "
						"SpawnFilter = 0 NoInfighting TotalInfighting Key = \"B\" TextColor = \"Gold\" "
						"ReplaceActor = \"A\", \"B\" MustConfirm = \"Sure?\" PlayerClassName = \"Cleric\", \"Priest\" }\n"
						"skill easy { Aggressiveness = -1 ACSReturn = 7 DefaultSkill }\n"
						"skill normal { Name = \"Line\\nbreak\" }\n"
						"skill normal { respawntime = 1 }\n"),
		"");
	ASSERT_EQ(SkillList.Size(), 3u);
	EXPECT_EQ(SkillList[0].ACSReturn, 0);
	EXPECT_EQ(Skill("easy").ACSReturn, 7);
	// Redefined without ACSReturn: keeps the first definition's value.
	EXPECT_EQ(Skill("normal").ACSReturn, 2);
	EXPECT_EQ(Skill("normal").RespawnCounter, 35);
	EXPECT_TRUE(Skill("normal").MenuName.IsEmpty());
	EXPECT_EQ(DefaultSkillIndex, 1);
	EXPECT_DOUBLE_EQ(Skill("easy").Aggressiveness, 1.0);

	ResetTables();
	ASSERT_EQ(ParseText("skill baby { respawntime = 12.5 Aggressiveness = 1.5 SpawnFilter = 3 SpawnFilter = \"hard\" "
						"SpawnFilter = 0 NoInfighting TotalInfighting Key = \"B\" TextColor = \"Gold\" "
						"ReplaceActor = \"A\", \"B\" MustConfirm = \"Sure?\" }\n"
						"skill named { Name = \"Line\\nbreak\" }\n"),
		"");
	EXPECT_STREQ(SkillList[1].MenuName.GetChars(), "Line\nbreak");
	FSkillInfo& skillInfo = SkillList[0];
	EXPECT_EQ(skillInfo.RespawnCounter, 437);
	EXPECT_DOUBLE_EQ(skillInfo.Aggressiveness, 0.0);
	EXPECT_EQ(skillInfo.SpawnFilter, 0x4 | 0x8);
	EXPECT_EQ(skillInfo.Infighting, 0x2000);
	EXPECT_EQ(skillInfo.Shortcut, 'b');
	EXPECT_STREQ(skillInfo.TextColor.GetChars(), "[Gold]");
	EXPECT_TRUE(skillInfo.MustConfirm);
	EXPECT_STREQ(skillInfo.MustConfirmText.GetChars(), "Sure?");
	EXPECT_EQ(skillInfo.GetReplacement("A"), FName("B"));
	EXPECT_EQ(skillInfo.GetReplacedBy("B"), FName("A"));
	EXPECT_EQ(skillInfo.GetReplacement("B"), FName(NAME_None));
	skill = 0;
	EXPECT_EQ(G_SkillProperty(SKILLP_Infight), 1);
	EXPECT_EQ(G_SkillProperty(SKILLP_SpawnFilter), 0xc);
}

TEST_F(Skills, RespawnTimeFollowsTheGameRules)
{
	ASSERT_EQ(ParseText("skill plain { }\nskill timed { respawntime = 5 }\n"), "");
	gameinfo.defaultrespawntime = 12;
	struct Case
	{
		int skillIndex;
		int flags;
		int expected;
	};
	const Case cases[] = {
		{ 0, 0, 0 },
		{ 0, DF_MONSTERS_RESPAWN, 420 },
		{ 1, DF_MONSTERS_RESPAWN, 175 },
		{ 1, 0, 175 },
	};
	for (const Case& c : cases)
	{
		skill = c.skillIndex;
		dmflags = c.flags;
		EXPECT_EQ(G_SkillProperty(SKILLP_Respawn), c.expected) << c.skillIndex << " " << c.flags;
	}
	skill = 0;
	dmflags = DF_FAST_MONSTERS;
	EXPECT_EQ(G_SkillProperty(SKILLP_FastMonsters), 1);
	dmflags2 = DF2_YES_DOUBLEAMMO;
	EXPECT_DOUBLE_EQ(G_SkillProperty(SKILLP_AmmoFactor), 2.0);
}

TEST_F(Skills, OutOfRangeSkillIndexIsClamped)
{
	skill = 3;
	EXPECT_EQ(G_SkillProperty(SKILLP_ACSReturn), 0);
	EXPECT_DOUBLE_EQ(G_SkillProperty(SKILLP_DamageFactor), 0.0);
	EXPECT_STREQ(G_SkillName(), "");

	ASSERT_EQ(ParseText("skill a { Name = \"First\" damagefactor = 0.5 }\nskill b { Name = \"Last\" damagefactor = 2 }\n"), "");
	const int values[] = { 99, -5, 1 };
	const char* names[] = { "Last", "First", "Last" };
	for (int i = 0; i < 3; i++)
	{
		skill = values[i];
		EXPECT_STREQ(G_SkillName(), names[i]) << values[i];
		EXPECT_EQ(G_SkillProperty(SKILLP_ACSReturn), values[i] < 0 ? 0 : 1);
	}
	skill = 99;
	G_VerifySkill();
	EXPECT_EQ(*skill, 1);
}

TEST_F(Skills, TextColors)
{
	ASSERT_EQ(ParseText("skill plain { }\nskill odd { TextColor = \"NoSuchColour\" }\n"), "");
	PrintCapture capture;
	EXPECT_EQ(SkillList[0].GetTextColor(), 11);
	EXPECT_EQ(capture.Take(), "");
	EXPECT_EQ(SkillList[1].GetTextColor(), 11);
	EXPECT_EQ(capture.Take(), "Undefined color '[NoSuchColour]' in definition of skill odd\n");
}

TEST_F(Skills, ScriptNatives)
{
	ASSERT_EQ(ParseText("skill a { Name = \"Easy\" ACSReturn = 4 damagefactor = 0.25 }\nmap MAP07 \"S\" {}\n"), "");
	skill = 0;
	objectstest::StartRegistry();
	PType::StaticInit();
	InitImports();
	auto call = [](const char* cls, const char* name, VMValue argument, VMReturn result) {
		for (const NativeFunctionRecord& record : NativeFunctionTable)
		{
			if (strcmp(record.ClassName, cls) == 0 && strcmp(record.FunctionName, name) == 0)
			{
				return record.Entry(&argument, 1, &result, 1);
			}
		}
		ADD_FAILURE() << cls << "." << name;
		return 0;
	};
	int number = 0;
	EXPECT_EQ(call("DObject", "G_SkillPropertyInt", VMValue(int(SKILLP_ACSReturn)), VMReturn(&number)), 1);
	EXPECT_EQ(number, 4);
	// Out-of-range property numbers answer 0.
	EXPECT_EQ(call("DObject", "G_SkillPropertyInt", VMValue(99), VMReturn(&number)), 1);
	EXPECT_EQ(number, 0);
	double factor = 0;
	call("DObject", "G_SkillPropertyFloat", VMValue(int(SKILLP_DamageFactor)), VMReturn(&factor));
	EXPECT_DOUBLE_EQ(factor, 0.25);
	FString name;
	call("DObject", "G_SkillName", VMValue(0), VMReturn(&name));
	EXPECT_STREQ(name.GetChars(), "Easy");
	void* level = nullptr;
	call("_LevelInfo", "FindLevelByNum", VMValue(7), VMReturn(&level));
	EXPECT_EQ(level, FindLevelInfo("MAP07", false));

	bool gameinfoGlobal = false;
	bool levelField = false;
	for (const NativeFieldRecord& record : NativeFieldTable)
	{
		if (record.ClassName[0] == 0 && strcmp(record.FieldName, "gameinfo") == 0) gameinfoGlobal = true;
		if (strcmp(record.ClassName, "ALevelInfo") == 0 && strcmp(record.FieldName, "NextMap") == 0) levelField = true;
	}
	EXPECT_TRUE(gameinfoGlobal);
	EXPECT_TRUE(levelField);
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();
}
