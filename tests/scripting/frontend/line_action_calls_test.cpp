// Map specials called by name from scripts: argument counts, the script
// name argument, and the call with no level loaded.

#include "compiler_fixture.h"

#include "world/world_state.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/frontend/game_nodes.h"

using fnxtest::CompilerTest;
using fnxtest::Holds;

namespace
{

class ActionSpecials : public CompilerTest
{
protected:
	void SetUp() override
	{
		CompilerTest::SetUp();
		saved = GameHooks;
		SetDoomCompileEnvironment();
	}

	void TearDown() override
	{
		GameHooks = saved;
		CompilerTest::TearDown();
	}

	FxGameHooks saved;
};

TEST_F(ActionSpecials, CallsCompileAndRunWithoutALevel)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Calls
{
	static int open() { return Door_Open(1, 16); }
	static int teleport() { return TeleportSpecial(3); }
	static int named() { return ACS_NamedExecuteWithResult('Script', 2.5); }
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed << unit.error;
	// A float argument is cut to an integer, with the cast's own warning.
	const std::string built = Build();
	EXPECT_TRUE(Holds(built, "Truncation of floating point constant 2.5")) << built;
	EXPECT_FALSE(Holds(built, "error")) << built;
	currentVMLevel = nullptr;
	EXPECT_EQ(CallInt(Function("Calls", "open")->Variants[0].Implementation), 0);
	EXPECT_EQ(CallInt(Function("Calls", "teleport")->Variants[0].Implementation), 0);
	EXPECT_EQ(CallInt(Function("Calls", "named")->Variants[0].Implementation), 0);
}

TEST_F(ActionSpecials, BadArgumentsAreReported)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Bad
{
	static void few() { Door_Open(1); }
	static void many() { Door_Open(1, 2, 3, 4); }
	static void notName(Name n) { ACS_NamedExecuteWithResult(n, 1); }
	static void notConstant(String n) { ACS_NamedExecuteWithResult(n, 1); }
	static void notInt() { Door_Open(1, "x"); }
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed << unit.error;
	const std::string built = Build();
	EXPECT_TRUE(Holds(built, "Not enough parameters for 'Door_Open' (expected 2, got 1)")) << built;
	EXPECT_TRUE(Holds(built, "too many parameters for 'Door_Open' (expected 3, got 4)")) << built;
	// A name variable, and a string one: neither is known before the call.
	size_t nameErrors = 0;
	for (size_t at = built.find("Name expected for parameter 0"); at != std::string::npos;
		 at = built.find("Name expected for parameter 0", at + 1))
		nameErrors++;
	EXPECT_EQ(nameErrors, 2u) << built;
	EXPECT_TRUE(Holds(built, "Integer expected for parameter 1")) << built;

}

}

namespace
{

TEST_F(ActionSpecials, DefaultsNeedAnActorSelf)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class NoActor
{
	int unusedField;
	void method() { let d = Default; }
	static void free() { let d = Default; }
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed << unit.error;
	const std::string built = Build();
	EXPECT_TRUE(Holds(built, "line 5:\n\x1cG'Default' requires an actor type.")) << built;
	EXPECT_TRUE(Holds(built, "line 6:\n\x1cGUnable to access class defaults from static function")) << built;
}

}
