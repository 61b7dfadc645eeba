// The game's natives behind line-special calls and `new`: what they refuse,
// and what they do with and without a level loaded.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actor_world.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "objects/thinker.h"
#include "scripting/frontend/game_builtins.h"
#include "scripting/vm/errors.h"
#include "support/print_capture.h"

namespace
{

std::string AbortOf(PClass* cls, int compatible = 1)
{
	try
	{
		BuiltinNewDoom(cls, 0, compatible);
	}
	catch (const CVMAbortException& error)
	{
		return error.what();
	}
	return "";
}

class GameBuiltins : public actortest::ActorWorld
{
protected:
	void TearDown() override
	{
		if (level != nullptr)
		{
			level->Thinkers.DestroyAllThinkers(true);
		}
		currentVMLevel = nullptr;
		ActorWorld::TearDown();
	}

	std::unique_ptr<FLevelLocals> level;
};

TEST_F(GameBuiltins, NothingIsRunOrMadeWithoutALevel)
{
	currentVMLevel = nullptr;
	EXPECT_EQ(BuiltinCallLineSpecial(11, nullptr, 1, 16, 0, 0, 0), 0);
	EXPECT_NE(AbortOf(RUNTIME_CLASS(DThinker)).find("Cannot create thinkers with 'new' while no level is loaded"),
		std::string::npos);
	// Plain objects need no level.
	DObject* plain = BuiltinNewDoom(RUNTIME_CLASS(DObject), 0, 1);
	ASSERT_NE(plain, nullptr);
}

TEST_F(GameBuiltins, ActorsAreRefusedAndThinkersJoinTheLevel)
{
	level = std::make_unique<FLevelLocals>();
	currentVMLevel = level.get();
	EXPECT_NE(AbortOf(actor).find("Cannot create actors with 'new'"), std::string::npos);
	EXPECT_NE(AbortOf(Derive("NewChild")).find("Cannot create actors with 'new'"), std::string::npos);
	EXPECT_NE(AbortOf(nullptr).find("New without a class"), std::string::npos);

	PrintCapture capture;
	auto* made = static_cast<DThinker*>(BuiltinNewDoom(RUNTIME_CLASS(DThinker), 0, 0));
	ASSERT_NE(made, nullptr);
	EXPECT_NE(capture.Take().find("Using 'new' to create thinkers is deprecated."), std::string::npos);
	EXPECT_EQ(made->Level, level.get());
	EXPECT_NE(made->Flags & FlagJustSpawned, 0u);
	EXPECT_EQ(level->Thinkers.FirstThinker(StatnumDefault), made);

	// Old units are spared the warning unless it is asked for.
	BuiltinNewDoom(RUNTIME_CLASS(DThinker), 0, 1);
	EXPECT_EQ(capture.Take(), "");
}

}
