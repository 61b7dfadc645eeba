// Whether classic translucency applies: the setting against the kinds of
// definition lumps in the loaded data, and the facts kept until the next
// update.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "render/scene/vanilla_translucency.h"
#include "support/fixtures.h"
#include "support/tempdir.h"

namespace
{

class VanillaTranslucencyTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		UpdateVanillaTransparency();
		r_vanillatrans = 0;
	}

	// The engine's own archive (one FENNIC lump), then a WAD of the lumps.
	void Mount(const std::vector<std::string>& lumps)
	{
		testsupport::WadBuilder engine;
		engine.lump("FENNIC", std::string("version \"4.14\"\n"));
		testsupport::WadBuilder data;
		for (const std::string& name : lumps)
		{
			data.lump(name, std::string("x"));
		}
		std::vector<std::string> names = { dir.write("engine.wad", engine.build()).string(),
			dir.write("data" + std::to_string(mounts++) + ".wad", data.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	bool Use(int setting)
	{
		r_vanillatrans = setting;
		return UseVanillaTransparency();
	}

	testsupport::TempDir dir;
	int mounts = 0;
};

TEST_F(VanillaTranslucencyTest, SettingsAgainstTheLoadedLumps)
{
	const struct
	{
		std::vector<std::string> lumps;
		int setting;
		bool expected;
	} cases[] = {
		{ {}, 0, false },
		{ {}, 1, true },
		{ { "DEHACKED" }, 0, false },
		{ { "FENNIC", "DEHACKED" }, 2, false },
		{ { "FENNIC", "DEHACKED" }, 3, true },
		{ {}, 3, true },
		{ {}, 2, false },
		{ { "ZOVAVIVO" }, 3, false },
		{ { "ZOVAVIVO", "DEHACKED" }, 3, true },
		{ { "DEHACKED" }, 2, true },
		{ { "DEHACKED" }, 7, true },
	};
	for (const auto& c : cases)
	{
		Mount(c.lumps);
		UpdateVanillaTransparency();
		std::string names;
		for (const std::string& name : c.lumps) names += name + " ";
		EXPECT_EQ(Use(c.setting), c.expected) << names << "setting " << c.setting;
	}
}

TEST_F(VanillaTranslucencyTest, FactsLastUntilTheNextUpdate)
{
	Mount({});
	UpdateVanillaTransparency();
	EXPECT_FALSE(Use(2));
	Mount({ "DEHACKED" });
	EXPECT_FALSE(Use(2)) << "further files without an update keep the earlier answer";
	UpdateVanillaTransparency();
	EXPECT_TRUE(Use(2));
}

}
