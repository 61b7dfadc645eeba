// What the game adds to the common compiler, compiled and run through the
// whole load: defaults by class, line specials named as numbers, steps
// through a state array, and A_Jump with several targets.

#include "support/text_search.h"
#include "actor_loading_fixture.h"

#include <strings.h>

#include "scripting/vm/vm.h"
#include "world/state_labels.h"

using loadtest::ActorLoading;

namespace
{

using testsupport::ContainsNoCase;

class GameHooksTest : public ActorLoading
{
protected:
	VMFunction* Function(const char* className, const char* name)
	{
		auto* function = dynamic_cast<PFunction*>(Class(className)->FindSymbol(FName(name), false));
		EXPECT_NE(function, nullptr) << name;
		return function != nullptr ? function->Variants[0].Implementation : nullptr;
	}

	static int CallInt(VMFunction* function, std::vector<VMValue> args = {})
	{
		int result = -12345;
		VMReturn ret(&result);
		VMCall(function, args.empty() ? nullptr : args.data(), int(args.size()), &ret, 1);
		return result;
	}

	static void* CallPointer(VMFunction* function, std::vector<VMValue> args)
	{
		void* result = nullptr;
		VMReturn ret(&result);
		VMCall(function, args.data(), int(args.size()), &ret, 1);
		return result;
	}
};

TEST_F(GameHooksTest, DefaultsSpecialsAndStateSteps)
{
	const std::string error = Load({R"(version "4.14"
class P : Actor
{
	int count;
	property Count: count;
	Default { P.Count 7; }

	static int ByName() { return GetDefaultByType("P").count; }
	static int ByClass() { class<P> c = "P"; return GetDefaultByType(c).count; }
	static int ViaObject(P other) { return other.Default.count; }
	static int Special() { return Door_Open; }
	static State Step(State s) { return s + 2; }

	States
	{
	Spawn:
		TNT1 A 1;
		TNT1 B 1;
		TNT1 C 1;
		Stop;
	}
}
)"});
	ASSERT_EQ(error, "") << printed;
	EXPECT_EQ(CallInt(Function("P", "ByName")), 7);
	EXPECT_EQ(CallInt(Function("P", "ByClass")), 7);
	EXPECT_EQ(CallInt(Function("P", "ViaObject"), {VMValue(static_cast<DObject*>(Defaults("P")))}), 7);
	EXPECT_EQ(CallInt(Function("P", "Special")), 11);
	FState* spawn = FindState(Class("P"), FName("Spawn"));
	ASSERT_NE(spawn, nullptr);
	EXPECT_EQ(CallPointer(Function("P", "Step"), {VMValue(static_cast<void*>(spawn))}), &spawn[2]);
}

TEST_F(GameHooksTest, JumpWithSeveralTargetsPicksOne)
{
	const std::string error = Load({R"(version "4.14"
class J : Actor
{
	States
	{
	Spawn:
		TNT1 A 1 A_Jump(256, "See", "See", "See");
		Stop;
	See:
		TNT1 B 1;
		Stop;
	}
}
)"});
	ASSERT_EQ(error, "") << printed;
	FState* spawn = FindState(Class("J"), FName("Spawn"));
	ASSERT_NE(spawn, nullptr);
	AActor* self = Defaults("J");
	FState* next = nullptr;
	FStateParamInfo info;
	info.mCallingState = spawn;
	ASSERT_TRUE(spawn->CallAction(self, self, &info, &next));
	EXPECT_EQ(next, FindState(Class("J"), FName("See")));
}

TEST_F(GameHooksTest, BadUsesAreReported)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{"class P : Actor { static void F() { let d = GetDefaultByType(\"Nope\"); } }",
			"GetDefaultByType() requires an actor class type, but got Nope"},
		{"class P : Actor { static void F() { let d = GetDefaultByType(3); } }",
			"GetDefaultByType() requires an actor class type"},
		{"class P : Actor { static void F() { let d = GetDefaultByType(\"P\", 1); } }", "GetDefaultByType"},
		{"class P : Actor { static void F(Object o) { let d = o.Default; } }", "'Default' requires an actor type."},
		{"class P : Actor { static void F() { let d = Default; } }",
			"Unable to access class defaults from static function"},
		{"class P : Actor { void F() { Door_Open(1); } }", "Not enough parameters for 'Door_Open' (expected 2, got 1)"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		EXPECT_NE(Load({std::string("version \"4.14\"\n") + c.text}), "");
		EXPECT_TRUE(ContainsNoCase(printed, c.message)) << printed;
		TearDown();
		SetUp();
	}
}

}
