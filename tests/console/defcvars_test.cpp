#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/defcvars.h"
#include "utility/engine_errors.h"
#include "support/fixtures.h"
#include "filesystem/filesystem.h"
#include "support/print_capture.h"
#include "scoped_cvar.h"
#include "support/tempdir.h"

namespace
{

using namespace CVarFlags;
using testsupport::TempDir;
using testsupport::WadBuilder;

class DefCVars : public ::testing::Test
{
protected:
	void TearDown() override
	{
		fileSystem.DeleteAll();
		fileSystem.lastIwadFile = savedLastIwad;
	}

	// Loads the files, the first `baseFiles` of them counting as the base
	// game's, and reads the DEFCVARS lumps. Returns what was printed, or the
	// message of the script error.
	std::string Load(const std::vector<std::vector<uint8_t>>& wads, int baseFiles = 1)
	{
		std::vector<std::string> names;
		for (size_t i = 0; i < wads.size(); i++)
		{
			names.push_back(folder.write("file" + std::to_string(i) + ".wad", wads[i]).string());
		}
		EXPECT_TRUE(fileSystem.InitMultipleFiles(names));
		fileSystem.lastIwadFile = baseFiles - 1;
		output.Take();
		try
		{
			D_GrabCVarDefaults();
		}
		catch (const CRecoverableError& error)
		{
			return output.Take() + "error: " + error.GetMessage();
		}
		return output.Take();
	}

	std::string LoadLump(const std::string& text) { return Load({WadBuilder(true).lump("DEFCVARS", text).build()}); }

	TempDir folder;
	PrintCapture output;
	int savedLastIwad = fileSystem.lastIwadFile;
	ScopedCVar<FIntCVar> channels{"dc_channels", 32, Archived};
	ScopedCVar<FStringCVar> name{"dc_name", "player", Archived};
	ScopedCVar<FIntCVar> session{"dc_session", 1, 0};
	ScopedCVar<FIntCVar> machine{"dc_machine", 1, Archived | SystemOnly};
};

struct VersionCase
{
	const char* lump;
	const char* error; // null: accepted
};

class DefCVarsVersion : public DefCVars, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(DefCVarsVersion, OnlySupportedVersionsAreRead)
{
	const std::string printed = LoadLump(GetParam().lump);
	if (GetParam().error == nullptr)
	{
		EXPECT_EQ(printed, "");
		EXPECT_EQ(channels->GetDefault(), 64);
	}
	else
	{
		EXPECT_NE(printed.find(std::string("error: ")), std::string::npos) << printed;
		EXPECT_NE(printed.find(GetParam().error), std::string::npos) << printed;
		EXPECT_EQ(channels->GetDefault(), 32);
	}
}

const VersionCase versionCases[] = {
	{"VERSION 225\ndc_channels 64\n", nullptr},
	{"Version 219 dc_channels 64", nullptr},
	{"version 226\ndc_channels 64\n", "Unsupported version 226 (225 supported)"},
	{"version 218\ndc_channels 64\n", "Version must be at least 219 (current version 225)"},
	{"dc_channels 64\n", "Must declare version for defcvars! (currently: 225)"},
	{"", "Must declare version for defcvars! (currently: 225)"},
};
INSTANTIATE_TEST_SUITE_P(Cases, DefCVarsVersion, ::testing::ValuesIn(versionCases));

TEST_F(DefCVars, AssignmentsChangeDefaultsAndKeepTheUsersValue)
{
	UCVarValue value;
	value.String = "mine";
	name->SetGenericRep(value, ECVarType::String);

	EXPECT_EQ(LoadLump("version 225\nset dc_channels 64\n\"dc_name\" \"new default\"\n"), "");
	EXPECT_EQ(channels->GetDefault(), 64);
	EXPECT_EQ(**channels, 64) << "a variable the user never set follows its default";
	EXPECT_STREQ(name->GetDefault(), "new default");
	EXPECT_STREQ(**name, "mine");
}

TEST_F(DefCVars, RefusedNamesAreReportedAndReadingGoesOn)
{
	const std::string printed = LoadLump(
		"version 225\n"
		"set save_dir x\n"
		"SAVE_DIR y\n"
		"dc_machine 5\n"
		"dc_session 7\n"
		"dc_nosuch 8\n"
		"dc_channels 64\n");
	EXPECT_NE(printed.find("Cannot set cvar default for blacklisted cvar 'save_dir'"), std::string::npos);
	EXPECT_NE(printed.find("Cannot set cvar default for blacklisted cvar 'SAVE_DIR'"), std::string::npos);
	EXPECT_NE(printed.find("Cannot set cvar default for blacklisted cvar 'dc_machine'"), std::string::npos);
	EXPECT_NE(printed.find("Cannot set cvar default for non-config cvar 'dc_session'"), std::string::npos);
	EXPECT_NE(printed.find("Unknown cvar 'dc_nosuch' in defcvars"), std::string::npos);
	EXPECT_EQ(machine->GetDefault(), 1);
	EXPECT_EQ(session->GetDefault(), 1);
	EXPECT_EQ(channels->GetDefault(), 64);
}

TEST_F(DefCVars, OldVersionsUseTheOldNames)
{
	FBaseCVar* existing = FindCVar("vid_gamma", nullptr);
	std::unique_ptr<ScopedCVar<FFloatCVar>> own;
	if (existing == nullptr)
	{
		own = std::make_unique<ScopedCVar<FFloatCVar>>("vid_gamma", 1.f, Archived);
		existing = own->get();
	}
	ASSERT_TRUE(existing->GetFlags() & Archived);
	const FString savedDefault = existing->GetGenericRepDefault(ECVarType::String).String;

	EXPECT_EQ(LoadLump("version 219\nGAMMA 1.25\nDC_CHANNELS 48\n"), "");
	EXPECT_STREQ(existing->GetGenericRepDefault(ECVarType::String).String, "1.25");
	EXPECT_EQ(channels->GetDefault(), 48);

	fileSystem.DeleteAll();
	EXPECT_NE(LoadLump("version 221\ngamma 1.5\n").find("Unknown cvar 'gamma' in defcvars"), std::string::npos);
	EXPECT_STREQ(existing->GetGenericRepDefault(ECVarType::String).String, "1.25");

	UCVarValue restored;
	restored.String = savedDefault.GetChars();
	existing->SetGenericRepDefault(restored, ECVarType::String);
}

TEST_F(DefCVars, MachineSettingsEndAnOldLump)
{
	struct Case
	{
		const char* lump;
		int channels;
	};
	const Case cases[] = {
		{"version 219\ndc_channels 40\ncd_drive d\ndc_channels 50\n", 40},
		{"version 220\ndc_channels 40\nmouse_sensitivity 2\ndc_channels 50\n", 40},
		{"version 220\ndc_channels 40\nm_noprescale 1\ndc_channels 50\n", 40},
		{"version 221\ndc_channels 40\nm_noprescale 1\ndc_channels 50\n", 50},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.lump);
		LoadLump(c.lump);
		EXPECT_EQ(channels->GetDefault(), c.channels);
		fileSystem.DeleteAll();
	}
}

TEST_F(DefCVars, ALumpAfterTheBaseGameStopsAllReading)
{
	const std::vector<uint8_t> base =
		WadBuilder(true).lump("OTHER", "x").lump("DEFCVARS", "version 225\ndc_channels 40\n").build();
	const std::vector<uint8_t> mod = WadBuilder().lump("DEFCVARS", "version 225\ndc_channels 50\n").build();
	const std::vector<uint8_t> later = WadBuilder().lump("DEFCVARS", "version 225\ndc_name late\n").build();
	EXPECT_EQ(Load({base, mod, later}), "\x1cGCannot load DEFCVARS from a wadfile!\n");
	EXPECT_EQ(channels->GetDefault(), 40) << "the base game's own lump, its last, is used";
	EXPECT_STREQ(name->GetDefault(), "player");

	fileSystem.DeleteAll();
	EXPECT_EQ(Load({base, mod}, 2), "");
	EXPECT_EQ(channels->GetDefault(), 50);
}

}
