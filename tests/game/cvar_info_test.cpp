#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "game/configuration/configuration.h"
#include "game/configuration/cvar_info.h"
#include "game/configuration/game_config_file.h"
#include "support/cvar_text.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"

namespace
{

using namespace CVarFlags;
using testsupport::CVarText;

// Loads WADs holding one CVARINFO lump each, with a configuration of the
// test's own home.
class CVarInfo : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char* oldHome = getenv("VELMOR_HOME");
		hadHome = oldHome != nullptr;
		if (hadHome) savedHome = oldHome;
		setenv("VELMOR_HOME", home.path().c_str(), 1);
		GameConfigName = "Doom";
	}

	void TearDown() override
	{
		DestroyCVarsFlagged(ModDefined);
		delete GameConfig;
		GameConfig = nullptr;
		GameConfigName = "";
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		if (hadHome)
			setenv("VELMOR_HOME", savedHome.c_str(), 1);
		else
			unsetenv("VELMOR_HOME");
	}

	void UseConfig(const std::string& ini)
	{
		home.write(".config/velmor/velmor.ini", ini);
		GameConfig = new FGameConfigFile;
	}

	void Load(const std::vector<std::string>& lumps)
	{
		std::vector<std::string> files;
		for (size_t i = 0; i < lumps.size(); i++)
		{
			const std::string name = "mod" + std::to_string(i) + ".wad";
			files.push_back(home.write(name, testsupport::WadBuilder().lump("CVARINFO", lumps[i]).build()).string());
		}
		fileSystem.InitMultipleFiles(files);
	}

	std::string Error(const std::string& lump)
	{
		Load({lump});
		try
		{
			ParseCVarInfo();
		}
		catch (const CRecoverableError& error)
		{
			return error.GetMessage();
		}
		return "";
	}

	testsupport::TempDir home;
	bool hadHome = false;
	std::string savedHome;
};

} // namespace

TEST_F(CVarInfo, DeclarationsCreateVariables)
{
	Load({"// settings of the first mod\nnosave int ci_x = 3;\nuser noarchive int ci_z;\n",
		"server cheat latch float ci_f = 2.5;\nserver bool ci_b = true; user string ci_s = \"hello\";\n"
		"user color ci_c = \"ff 00 00\"; nosave user server int ci_n = -4;\n"
		"user handlerClass(\"CiHandler\") int ci_h = 5;\n"});
	ParseCVarInfo();
	struct Case
	{
		const char* name;
		ECVarType type;
		uint32_t flags;
		const char* value;
	};
	const Case cases[] = {
		{"ci_x", ECVarType::Int, 0x42001, "3"},
		{"ci_z", ECVarType::Int, 0x2002, "0"},
		{"ci_f", ECVarType::Float, 0x2001 | ServerInfo | Cheat | Latched, "2.5"},
		{"ci_b", ECVarType::Bool, 0x2005, "true"},
		{"ci_s", ECVarType::String, 0x2003, "hello"},
		{"ci_c", ECVarType::Color, 0x2003, "ff 00 00"},
		{"ci_n", ECVarType::Int, 0x42001, "-4"},
		{"ci_h", ECVarType::Int, 0x2003 | ScriptHandled, "5"},
	};
	for (const Case& c : cases)
	{
		FBaseCVar* variable = FindCVar(c.name, nullptr);
		ASSERT_NE(variable, nullptr) << c.name;
		EXPECT_EQ(variable->GetRealType(), c.type) << c.name;
		EXPECT_EQ(variable->GetFlags() & ~uint32_t(CreatedAtRunTime | AtDefault), c.flags) << c.name;
		EXPECT_EQ(CVarText(c.name), c.value) << c.name;
		EXPECT_STREQ(variable->GetGenericRepDefault(ECVarType::String).String, c.value) << c.name << " default";
	}
}

TEST_F(CVarInfo, BadDeclarationsAreScriptErrors)
{
	struct Case
	{
		const char* lump;
		const char* message;
	};
	const Case cases[] = {
		{"server bool ci_b = yes;", "Expected true or false"},
		{"int ci_w;", "One of 'server', 'user', or 'nosave' must be specified"},
		{"server user int ci_w;", "One of 'server', 'user', or 'nosave' must be specified"},
		{"server sticky int ci_w;", "Unknown cvar attribute 'sticky'"},
		{"server double ci_w;", "Bad cvar type 'double'"},
		{"server int ci_w = 3", "unexpected end of file"},
		{"server int ci_w = 3\nuser int ci_v;", "Expected ';'"},
	};
	for (const Case& c : cases)
	{
		const std::string message = Error(c.lump);
		EXPECT_NE(message.find(c.message), std::string::npos) << c.lump << " -> " << message;
		EXPECT_NE(message.find("CVARINFO"), std::string::npos) << message;
		DestroyCVarsFlagged(ModDefined);
	}
}

TEST_F(CVarInfo, SavedValuesReturnOnlyAfterADeclaration)
{
	UseConfig("[Doom.LocalServerInfo.Mod]\nci_saved=7\nci_orphan=1\n");
	Load({"/* nothing declared */\n"});
	ParseCVarInfo();
	EXPECT_EQ(FindCVar("ci_orphan", nullptr), nullptr) << "the mod set-up must not run";

	Load({"server int ci_saved = 2;\n"});
	ParseCVarInfo();
	EXPECT_EQ(CVarText("ci_saved"), "7");
}

TEST_F(CVarInfo, NamesTooLongForTheServerAreSkipped)
{
	const std::string name(64, 'v');
	Load({"server int " + name + " = 1;\nserver int ci_after = 2;\n"});
	ParseCVarInfo();
	EXPECT_EQ(FindCVar(name.c_str(), nullptr), nullptr);
	EXPECT_EQ(CVarText("ci_after"), "2");
}
