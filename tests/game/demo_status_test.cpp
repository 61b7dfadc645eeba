// The end of a demo's playback: the game leaves the demo's network state
// and weapon numbering behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "game/demos/demos.h"
#include "game/network/network.h"
#include "world/world_state.h"
#include "world/weapon_slots.h"
#include "support/print_capture.h"

TEST(DemoStatus, EndOfPlaybackRestoresTheGamesWeaponNumbering)
{
	// A numbering a demo's chunk left, naming a class this game lacks.
	const uint8_t chunk[] = { 0, 2, 'G', 'o', 'n', 'e', 0 };
	const uint8_t* stream = chunk;
	P_ReadDemoWeaponsChunk(stream, chunk + sizeof(chunk));
	ASSERT_EQ(WeaponNetTable.Size(), 2u);

	EXPECT_FALSE(G_CheckDemoStatus()) << "nothing is played back";
	EXPECT_EQ(WeaponNetTable.Size(), 2u);

	// Ending playback restores colour settings, which look names up in the
	// mounted files: files an earlier test left would add their complaints.
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
	demoplayback = true;
	singledemo = true;
	PrintCapture capture;
	G_CheckDemoStatus();
	EXPECT_EQ(capture.Take(), "Demo ended.\n");
	EXPECT_FALSE(demoplayback);
	ASSERT_EQ(WeaponNetTable.Size(), 1u) << "this game has no weapon classes";
	EXPECT_EQ(WeaponNetTable[0], nullptr);
	singledemo = false;
	gameaction = ga_nothing;
}
