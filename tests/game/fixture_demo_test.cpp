// The headless runs' demo: the engine's playback reads it as written, and the
// writer's bytes are the same every time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_demo.h"
#include "game/demos/demos.h"
#include "game/network/network.h"
#include "game/network/tic_command.h"
#include "world/world_state.h"
#include "utility/allocator.h"
#include "utility/random.h"
#include "support/print_capture.h"

namespace
{

uint32_t FixtureBig32(const std::vector<uint8_t>& data, size_t at)
{
	return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 3];
}

class FixtureDemoTest : public ::testing::Test
{
protected:
	void SetUp() override { savedSeed = rngseed; }

	void TearDown() override
	{
		M_Free(demobuffer);
		demobuffer = demo_p = demobodyspot = qvembodyend = qvemformend = nullptr;
		demolength = 0;
		demoplayback = false;
		netgame = multiplayer = false;
		for (bool& inGame : playeringame)
		{
			inGame = false;
		}
		consoleplayer = 0;
		rngseed = savedSeed;
	}

	// Hands the bytes to the engine's demo parser; true when it accepts them.
	bool Parse(const std::vector<uint8_t>& file, FString& mapname)
	{
		M_Free(demobuffer);
		demobuffer = static_cast<uint8_t*>(M_Malloc(file.size()));
		memcpy(demobuffer, file.data(), file.size());
		demolength = file.size();
		PrintCapture quiet;
		return !G_ProcessIFFDemo(mapname);
	}

	uint32_t savedSeed = 0;
};

}

TEST_F(FixtureDemoTest, PlaybackReadsEveryTicAndTheEnd)
{
	// A form that claims 1000 bytes more than the file holds is read within
	// the file, to the same tics.
	for (const uint32_t excess : { 0u, 1000u })
	{
		FFixtureDemo settings;
		settings.tics = 70;
		settings.formLengthExcess = excess;
		const std::vector<uint8_t> file = WriteFixtureDemo(settings);
		FString mapname;
		ASSERT_TRUE(Parse(file, mapname)) << excess;
		EXPECT_STREQ(mapname.GetChars(), "MAP01");
		EXPECT_EQ(rngseed, settings.seed);
		EXPECT_EQ(consoleplayer, 0);
		EXPECT_EQ(std::count(std::begin(playeringame), std::end(playeringame), true), 1);
		EXPECT_TRUE(playeringame[0]);
		EXPECT_FALSE(netgame);

		// Each record is a command message; the first carries the command, the
		// rest repeat it; the end byte closes the body.
		FByteReader body(demobodyspot, size_t(qvembodyend - demobodyspot));
		usercmd_t cmd;
		int records = 0;
		while (!body.AtEnd() && body.Position()[0] != DEM_STOP)
		{
			const uint8_t code = body.ReadInt8();
			ASSERT_TRUE(code == NETCMD_USERCMD || code == NETCMD_EMPTYUSERCMD) << "record " << records;
			EXPECT_EQ(code, records == 0 ? NETCMD_USERCMD : NETCMD_EMPTYUSERCMD) << "record " << records;
			if (code == NETCMD_USERCMD)
			{
				UnpackUserCmd(cmd, &cmd, body);
				ASSERT_FALSE(body.Failed());
			}
			EXPECT_EQ(cmd.forwardmove, FixtureDemoForwardMove);
			EXPECT_EQ(cmd.yaw, FixtureDemoYaw);
			records++;
		}
		EXPECT_EQ(records, 70);
		ASSERT_EQ(body.Remaining(), 1u) << "the end byte is the body's last";
		EXPECT_EQ(body.ReadInt8(), DEM_STOP);
		TearDown();
	}
}

TEST_F(FixtureDemoTest, TheFileIsAWellFramedFormAndAlwaysTheSame)
{
	FFixtureDemo settings;
	const std::vector<uint8_t> file = WriteFixtureDemo(settings);
	ASSERT_GE(file.size(), 12u);
	EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
	EXPECT_EQ(FixtureBig32(file, 4), file.size() - 8);
	EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "QVEM");

	// Every chunk of odd length is followed by one zero byte, and the chunks
	// end where the file does.
	std::vector<std::string> ids;
	std::string userInfo;
	size_t at = 12;
	while (at + 8 <= file.size())
	{
		const uint32_t length = FixtureBig32(file, at + 4);
		ids.emplace_back(file.begin() + at, file.begin() + at + 4);
		ASSERT_LE(at + 8 + length + (length & 1), file.size()) << ids.back();
		if (ids.back() == "UINF")
		{
			userInfo.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
		}
		if (length & 1)
		{
			EXPECT_EQ(file[at + 8 + length], 0) << "pad byte of " << ids.back();
		}
		at += 8 + length + (length & 1);
	}
	EXPECT_EQ(at, file.size());
	EXPECT_EQ(ids, (std::vector<std::string>{ "QVHD", "UINF", "BODY" }));
	// The header's odd length (version, minimum version, "MAP01", seed,
	// player: 15 bytes) makes the pad byte show.
	EXPECT_EQ(FixtureBig32(file, 16), 15u);
	EXPECT_EQ(userInfo, std::string("\0\\name\\Bench", 12)) << "player 0 and its name";

	EXPECT_EQ(WriteFixtureDemo(settings), file);
	settings.tics = 2100;
	EXPECT_EQ(WriteFixtureDemo(settings), WriteFixtureDemo(settings));
	EXPECT_EQ(WriteFixtureDemo(settings).size(), file.size() + 2030) << "one byte for each further tic";
}

TEST_F(FixtureDemoTest, TheCommittedRouteDemoIsTheWritersRoute)
{
	// The end-state test drives a loaded game with the writer's route and
	// compares it with the committed demo: the two must be the same commands.
	FILE* file = fopen(VELMOR_ROUTE_DEMO, "rb");
	ASSERT_NE(file, nullptr) << VELMOR_ROUTE_DEMO;
	std::vector<uint8_t> committed(1 << 16);
	committed.resize(fread(committed.data(), 1, committed.size(), file));
	fclose(file);
	FFixtureDemo settings;
	settings.route = true;
	settings.tics = 2135;
	EXPECT_EQ(WriteFixtureDemo(settings), committed)
		<< "rewrite it with: fixture_demo_writer --route tests/data/game/route_map01.lmp 2135, and its hash";

	// The route walks, fires and presses use; past its end it keeps turning.
	FString mapname;
	ASSERT_TRUE(Parse(committed, mapname));
	FByteReader body(demobodyspot, size_t(qvembodyend - demobodyspot));
	usercmd_t cmd;
	uint32_t buttons = 0;
	bool moved = false;
	int cheats = 0;
	for (int tic = 0; !body.AtEnd() && body.Position()[0] != DEM_STOP; tic++)
	{
		const uint8_t message = body.ReadInt8();
		if (message == NETCMD_GENERICCHEAT)
		{
			// The cheat goes with the first tic's command.
			EXPECT_EQ(tic, 0);
			EXPECT_EQ(body.ReadInt8(), FixtureRouteCheat);
			cheats++;
			tic--;
			continue;
		}
		if (message == NETCMD_USERCMD)
		{
			UnpackUserCmd(cmd, &cmd, body);
		}
		ASSERT_EQ(cmd, FixtureRouteCommand(tic)) << "tic " << tic;
		buttons |= cmd.buttons;
		moved |= cmd.forwardmove != 0;
	}
	EXPECT_EQ(cheats, 1) << "the route plays in god mode";
	EXPECT_EQ(buttons, FixtureAttackButton | FixtureUseButton);
	EXPECT_TRUE(moved);
	EXPECT_EQ(FixtureRouteCommand(5000), FixtureRouteCommand(2134));
}
