// The natives of the level and of level information through their VM
// entries: movement rules from the server and the map, positions across
// portal groups, spherical coordinates, freezing, the map name the automap
// shows, the spot state, checksums, and maps looked up in freedoom.

#include "map_natives_support.h"

#include <filesystem>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "hud/automap_overlay.h"
#include "level/mapinfo/level_info.h"
#include "simulation/actors/states/spot_state.h"
#include "world/world_state.h"

using mapnatives::P;
using mapnatives::Result;

namespace
{

class LevelNativeTest : public mapnatives::TwoSectorTest
{
protected:
	void SetUp() override
	{
		TwoSectorTest::SetUp();
		savedDmflags = dmflags;
		savedLabel = am_showmaplabel;
		savedName = am_showlevelname;
	}

	void TearDown() override
	{
		dmflags = savedDmflags;
		am_showmaplabel = savedLabel;
		am_showlevelname = savedName;
		fileSystem.DeleteAll();
		TwoSectorTest::TearDown();
	}

	FLevelLocals* level() { return &map.level; }

	static std::vector<double> Vector(const char* name, std::vector<VMValue> args, char kind)
	{
		std::vector<Result> out;
		const char kinds[2] = { kind, 0 };
		Run("FLevelLocals", name, std::move(args), out, kinds);
		return std::vector<double>(out[0].v, out[0].v + (kind == '2' ? 2 : 3));
	}

	// Two portal groups: group 0 (sector 0) sees group 1 (sector 1) moved
	// by (1000, 0), and the other way round.
	void TwoGroups()
	{
		map.level.portalOffsets.Create(2);
		map.level.portalOffsets.Entry(1, 0).delta = { 1000, 0 };
		map.level.portalOffsets.Entry(0, 1).delta = { -1000, 0 };
		Sector(1)->PortalGroup = 1;
	}

	int savedDmflags = 0;
	int savedLabel = 0;
	bool savedName = true;
};

TEST_F(LevelNativeTest, MovementRulesTakeTheServerBeforeTheMap)
{
	const struct
	{
		const char* name;
		int forbid, allow;
		uint32_t mapFlag;
	} rules[] = {
		{ "IsJumpingAllowed", 0x10000, 0x20000, 0x8000 },
		{ "IsCrouchingAllowed", 0x400000, 0x800000, 0x4000 },
		{ "IsFreelookAllowed", 0x40000, 0x80000, 0x10000 },
	};
	for (const auto& r : rules)
	{
		const struct
		{
			int dmflags;
			uint32_t levelFlags;
			int allowed;
		} cases[] = {
			{ 0, 0, 1 },
			{ 0, r.mapFlag, 0 },
			{ r.allow, r.mapFlag, 1 },
			{ r.forbid, 0, 0 },
			{ r.forbid | r.allow, 0, 0 },
		};
		for (const auto& c : cases)
		{
			dmflags = c.dmflags;
			map.level.flags = c.levelFlags;
			EXPECT_EQ(Int("FLevelLocals", r.name, { P(level()) }), c.allowed)
				<< r.name << " dmflags " << c.dmflags << " level " << c.levelFlags;
		}
	}
}

TEST_F(LevelNativeTest, PositionsAcrossPortalGroups)
{
	TwoGroups();
	EXPECT_EQ(Pointer("FLevelLocals", "PointInSector", { P(level()), 400.0, 100.0 }), Sector(1));
	EXPECT_EQ(Pointer("FLevelLocals", "PointInSector", { P(level()), 100.0, 100.0 }), Sector(0));

	// The second point seen from the first one's group.
	EXPECT_EQ(Vector("Vec2Diff", { P(level()), 100.0, 100.0, 400.0, 150.0 }, '2'), (std::vector<double>{ 1300, 50 }));
	EXPECT_EQ(Vector("Vec2Diff", { P(level()), 100.0, 100.0, 200.0, 150.0 }, '2'), (std::vector<double>{ 100, 50 }));
	EXPECT_EQ(Vector("Vec3Diff", { P(level()), 400.0, 100.0, 5.0, 100.0, 100.0, 25.0 }, '3'),
		(std::vector<double>{ -1300, 0, 20 }));

	EXPECT_EQ(Vector("Vec2Offset", { P(level()), 10.0, 20.0, 5.0, -5.0, 1 }, '2'), (std::vector<double>{ 15, 15 }));
	EXPECT_EQ(Vector("Vec2OffsetZ", { P(level()), 10.0, 20.0, 5.0, -5.0, 7.0, 1 }, '3'),
		(std::vector<double>{ 15, 15, 7 }));
	EXPECT_EQ(Vector("Vec3Offset", { P(level()), 10.0, 20.0, 30.0, 5.0, -5.0, 2.0, 1 }, '3'),
		(std::vector<double>{ 15, 15, 32 }));

	// Equal groups, or groups past the table, are not displaced.
	EXPECT_EQ(Vector("GetDisplacement", { P(level()), 1, 0 }, '2'), (std::vector<double>{ 1000, 0 }));
	EXPECT_EQ(Vector("GetDisplacement", { P(level()), 1, 1 }, '2'), (std::vector<double>{ 0, 0 }));
	EXPECT_EQ(Vector("GetDisplacement", { P(level()), 3, 3 }, '2'), (std::vector<double>{ 0, 0 }));
	EXPECT_EQ(Vector("GetDisplacement", { P(level()), 0, 5 }, '2'), (std::vector<double>{ 0, 0 }));
}

TEST_F(LevelNativeTest, SphericalCoordsOfATarget)
{
	const auto coords = [&](double tx, double ty, double tz, double yaw, double pitch, bool absolute = true) {
		return Vector("SphericalCoords", { P(level()), 100.0, 100.0, 10.0, tx, ty, tz, yaw, pitch, int(absolute) }, '3');
	};
	// Straight ahead at the view's own yaw, level: no angles, the distance.
	EXPECT_EQ(coords(100, 200, 10, 90, 0), (std::vector<double>{ 0, 0, 100 }));
	const std::vector<double> behind = coords(100, 0, 10, 100, 0);
	EXPECT_NEAR(behind[0], -170, 1e-6);
	EXPECT_NEAR(behind[2], 100, 1e-9);
	const std::vector<double> above = coords(200, 100, 110, 0, 5);
	EXPECT_NEAR(above[0], 0, 1e-9);
	EXPECT_NEAR(above[1], 50, 1e-6);
	EXPECT_NEAR(above[2], std::sqrt(20000.0), 1e-9);

	// Not absolute: the target in the other group is seen displaced.
	TwoGroups();
	const std::vector<double> across = coords(400, 100, 10, 0, 0, false);
	EXPECT_NEAR(across[0], 0, 1e-9);
	EXPECT_NEAR(across[2], 1300, 1e-9);
}

TEST_F(LevelNativeTest, FreezingKeepsTheOtherBits)
{
	map.level.frozenstate = 3;
	Do("FLevelLocals", "setFrozen", { P(level()), 0 });
	EXPECT_EQ(map.level.frozenstate, 2u);
	EXPECT_EQ(Int("FLevelLocals", "isFrozen", { P(level()) }), 1);
	map.level.frozenstate = 0;
	EXPECT_EQ(Int("FLevelLocals", "isFrozen", { P(level()) }), 0);
	Do("FLevelLocals", "setFrozen", { P(level()), 1 });
	EXPECT_EQ(map.level.frozenstate, 1u);
}

TEST_F(LevelNativeTest, MapNameAsTheAutomapShowsIt)
{
	level_info_t info;
	map.level.info = &info;
	map.level.MapName = "MAP07";
	map.level.LevelName = "Dead Simple";
	am_showlevelname = false;
	am_showmaplabel = 0;
	EXPECT_EQ(String("FLevelLocals", "FormatMapName", { P(level()), 3 }), "");
	am_showmaplabel = 1;
	EXPECT_EQ(String("FLevelLocals", "FormatMapName", { P(level()), 3 }), "MAP07");
	am_showlevelname = true;
	EXPECT_EQ(String("FLevelLocals", "FormatMapName", { P(level()), 3 }), "MAP07: \x1c" "DDead Simple");
	// A label of "*" hides the map's lump name.
	info.MapLabel = "*";
	EXPECT_EQ(String("FLevelLocals", "FormatMapName", { P(level()), 0 }), "\x1c" "ADead Simple");
	map.level.info = nullptr;
}

TEST_F(LevelNativeTest, SpotStateIsMadeOnlyWhenAskedFor)
{
	EXPECT_EQ(Pointer("FLevelLocals", "GetSpotState", { P(level()), 0 }), nullptr);
	EXPECT_EQ(Pointer("FLevelLocals", "GetSpotState", { P(level()), 0 }), nullptr);
	void* made = Pointer("FLevelLocals", "GetSpotState", { P(level()), 1 });
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(Pointer("FLevelLocals", "GetSpotState", { P(level()), 1 }), made);
	EXPECT_EQ(Pointer("FLevelLocals", "GetSpotState", { P(level()), 0 }), made);
	// The registry outlives this level only in the test.
	ReleaseSpotState(level());
}

TEST_F(LevelNativeTest, ChecksumIsLowerCaseHexadecimal)
{
	for (int i = 0; i < 16; i++) map.level.md5[i] = uint8_t(i * 17);
	EXPECT_EQ(String("FLevelLocals", "GetChecksum", { P(level()) }), "00112233445566778899aabbccddeeff");
}

TEST_F(LevelNativeTest, LevelInformationRecords)
{
	const int count = Int("_LevelInfo", "GetLevelInfoCount", {});
	EXPECT_EQ(count, int(LevelInfos.Size()));
	EXPECT_EQ(Pointer("_LevelInfo", "GetLevelInfo", { -1 }), nullptr);
	EXPECT_EQ(Pointer("_LevelInfo", "GetLevelInfo", { count }), nullptr);
	EXPECT_EQ(AbortOf("_LevelInfo", "isValid", { P(nullptr) }, "i"),
		"VM execution aborted: tried to read from address zero. In function parameter \"self\"");
}

TEST_F(LevelNativeTest, MapsOfFreedoom)
{
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad not installed";
	ASSERT_TRUE(fileSystem.InitSingleFile(wad.string().c_str()));
	const FString map99 = "MAP99", map01 = "MAP01";
	EXPECT_EQ(Int("_LevelInfo", "MapExists", { &map99 }), 0);
	EXPECT_EQ(Int("_LevelInfo", "MapExists", { &map01 }), 1);
	EXPECT_EQ(String("_LevelInfo", "MapChecksum", { &map99 }), "");
	const std::string checksum = String("_LevelInfo", "MapChecksum", { &map01 });
	EXPECT_EQ(checksum.size(), 32u);
	EXPECT_EQ(checksum.find_first_not_of("0123456789abcdef"), std::string::npos) << checksum;
}

}
