// The console commands that kill or remove actors: the net commands they
// queue, and the refusals of cheats in a network game.

#include <vector>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "simulation/actors/damage_world.h"
#include "support/print_capture.h"
#include "utility/system_hooks.h"
#include "world/net_command_stream.h"

using damagetest::DamageWorld;

namespace
{

class KillCommandTest : public DamageWorld
{
protected:
	void SetUp() override
	{
		DamageWorld::SetUp();
		maketic = 0;
		ticdup = 1;
		Net_NewMakeTic();
		gamestate = GS_LEVEL;
		savedNetGame = SystemHooks.System_NetGame;
	}

	void TearDown() override
	{
		SystemHooks.System_NetGame = savedNetGame;
		netgame = false;
		gamestate = GS_STARTUP;
		DamageWorld::TearDown();
	}

	std::vector<uint8_t> Run(const char* command)
	{
		const size_t before = TicCommandStream.Used();
		C_DoCommand(command);
		const uint8_t* data = TicCommandStream.CurrentData();
		return std::vector<uint8_t>(data + before, data + TicCommandStream.Used());
	}

	bool (*savedNetGame)() = nullptr;
};

TEST_F(KillCommandTest, CommandsQueueNetworkCommands)
{
	using Bytes = std::vector<uint8_t>;
	EXPECT_EQ(Run("kill"), (Bytes { 15 }));
	EXPECT_EQ(Run("kill monsters"), (Bytes { 10, 19 }));
	EXPECT_EQ(Run("kill Baddies"), (Bytes { 10, 53 }));
	EXPECT_EQ(Run("kill Imp"), (Bytes { 50, 'I', 'm', 'p', 0 }));
	EXPECT_EQ(Run("remove Imp"), (Bytes { 68, 'I', 'm', 'p', 0 }));

	dmflags2 = *dmflags2 | DF2_NOSUICIDE;
	EXPECT_TRUE(Run("kill").empty());

	PrintCapture print;
	EXPECT_TRUE(Run("remove").empty());
	EXPECT_TRUE(Run("remove Imp Imp").empty());
	EXPECT_EQ(print.Take(), "Usage: remove <actor class name>\nUsage: remove <actor class name>\n");
}

TEST_F(KillCommandTest, NetworkGamesRefuseCheatsUnlessTheServerAllowsThem)
{
	SystemHooks.System_NetGame = [] { return true; };
	netgame = true;
	sv_cheats = false;
	PrintCapture print;
	EXPECT_TRUE(Run("remove Imp").empty());
	EXPECT_TRUE(Run("kill monsters").empty());
	EXPECT_TRUE(Run("kill Imp").empty());
	EXPECT_NE(print.Take().find("Cheats are not allowed in this game."), std::string::npos);
	// Suicide is no cheat.
	EXPECT_EQ(Run("kill"), (std::vector<uint8_t> { 15 }));

	sv_cheats = true;
	EXPECT_EQ(Run("remove Imp"), (std::vector<uint8_t> { 68, 'I', 'm', 'p', 0 }));
}

}
