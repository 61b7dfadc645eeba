#include "actor_world.h"

#include <vector>

#include "console/dispatch.h"
#include "console/game_state.h"
#include "world/world_state.h"
#include "world/net_command_stream.h"

using actortest::ActorWorld;

namespace
{

using Bytes = std::vector<uint8_t>;

class SummonTest : public ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		Derive("Imp");
		maketic = 0;
		ticdup = 1;
		Net_NewMakeTic();
		// Commands typed during start-up wait for the game.
		gamestate = GS_LEVEL;
	}

	void TearDown() override
	{
		gamestate = GS_STARTUP;
		ActorWorld::TearDown();
	}

	Bytes Run(const char* command)
	{
		const size_t before = TicCommandStream.Used();
		C_DoCommand(command);
		const uint8_t* data = TicCommandStream.CurrentData();
		return Bytes(data + before, data + TicCommandStream.Used());
	}
};

TEST_F(SummonTest, CommandsGoOutAsNetworkCommands)
{
	struct Case
	{
		const char* command;
		uint8_t code;
	};
	// The MBF-friend form with placement has no code of its own and goes
	// as the friendly one.
	const Case plain[] = { { "summon Imp", 26 }, { "summonfriend Imp", 37 }, { "summonmbf Imp", 58 }, { "summonfoe imp", 44 } };
	for (const Case& test : plain)
	{
		EXPECT_EQ(Run(test.command), (Bytes { test.code, 'I', 'm', 'p', 0 })) << test.command;
	}
	const Case placed[] = { { "summon Imp 90", 52 }, { "summonfriend Imp 90", 53 }, { "summonmbf Imp 90", 53 },
		{ "summonfoe Imp 90", 54 } };
	for (const Case& test : placed)
	{
		// Angle 90, no thing id, no special, five zero arguments.
		Bytes expected { test.code, 'I', 'm', 'p', 0, 0, 90, 0, 0, 0 };
		expected.resize(expected.size() + 20);
		EXPECT_EQ(Run(test.command), expected) << test.command;
	}
	EXPECT_EQ(Run("summon Imp -1 7 80 1 2 3 4 5"),
		(Bytes { 52, 'I', 'm', 'p', 0, 0xFF, 0xFF, 0, 7, 80, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5 }));
}

TEST_F(SummonTest, UnknownClassesAndMissingNamesSendNothing)
{
	PrintCapture capture;
	EXPECT_EQ(Run("summon Nothing"), Bytes {});
	EXPECT_EQ(capture.Take(), "Unknown actor or visual thinker 'Nothing'\n");
	EXPECT_EQ(Run("summon Object"), Bytes {});
	EXPECT_EQ(capture.Take(), "Unknown actor or visual thinker 'Object'\n");
	EXPECT_EQ(Run("summon"), Bytes {});
	EXPECT_EQ(capture.Take(), "");
}

}
