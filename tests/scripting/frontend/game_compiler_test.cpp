// The game's script compiler: declared properties and flags, default
// blocks, state tables and action functions, through the whole load.

#include "support/text_search.h"
#include "actor_loading_fixture.h"

#include <strings.h>

#include "world/state_lights.h"
#include "world/sprites.h"
#include "world/state_labels.h"
#include "world/label_lists.h"

using loadtest::ActorLoading;

namespace
{

using testsupport::ContainsNoCase;

class GameCompiler : public ActorLoading
{
protected:
	// Loads one unit, of the given version, holding text.
	std::string LoadUnit(const std::string& text, const char* version = "4.14")
	{
		return Load({std::string("version \"") + version + "\"\n" + text});
	}

	void Restart()
	{
		TearDown();
		SetUp();
	}

	struct Case
	{
		const char* text;
		const char* message;
	};

	// Each unit must fail to load and print its message.
	void ExpectErrors(std::initializer_list<Case> cases)
	{
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.text);
			EXPECT_NE(LoadUnit(c.text), "");
			EXPECT_TRUE(ContainsNoCase(printed, c.message)) << printed;
			Restart();
		}
	}
};

TEST_F(GameCompiler, DefaultBlocksSetPropertiesAndFlags)
{
	const std::string error = LoadUnit(R"(
class P : Actor
{
	bool Flying;
	bool Plain;
	int barfield;
	double Speeds[2];
	Vector2 Push;
	Name Kind;
	Function<play int(int)> Pick;
	property Flying: Flying;
	property Plain: Plain;
	property Pick: Pick;
	property Push: Push;
	property Kind: Kind;
	flagdef Bar: barfield, 3;

	static int Twice(int v) { return v * 2; }

	Default
	{
		P.Flying;
		P.Plain false;
		P.Push (1.5, -2);
		P.Kind "Heavy";
		P.Pick "P::Twice";
		+self.Bar;
		+FIREDAMAGE;
		+SOLID;
	}
}
)");
	ASSERT_EQ(error, "") << printed;
	EXPECT_TRUE(Field<bool>("P", "Flying"));
	EXPECT_FALSE(Field<bool>("P", "Plain"));
	EXPECT_EQ(Field<int>("P", "barfield"), 8);
	EXPECT_EQ(Field<double>("P", "Push"), 1.5);
	EXPECT_EQ((&Field<double>("P", "Push"))[1], -2.0);
	EXPECT_EQ(Field<FName>("P", "Kind"), FName("Heavy"));
	EXPECT_NE(Field<PFunction*>("P", "Pick"), nullptr);
	EXPECT_EQ(Defaults("P")->DamageType, FName("Fire"));
	EXPECT_NE(Defaults("P")->flags & MF_SOLID, 0u);
	EXPECT_TRUE(ContainsNoCase(printed, "Deprecated flag 'FIREDAMAGE' used, deprecated since 4.13.0")) << printed;
	// The flag is a field of the class as well.
	auto* flagField = dynamic_cast<PField*>(Class("P")->FindSymbol(FName("bBar"), false));
	ASSERT_NE(flagField, nullptr);
	EXPECT_EQ(flagField->BitValue, 3);
}

TEST_F(GameCompiler, DeprecatedFlagsWarnOnlyFromTheirVersion)
{
	ASSERT_EQ(LoadUnit("class Old : Actor { Default { +FIREDAMAGE; } }\n", "4.12"), "") << printed;
	EXPECT_EQ(Defaults("Old")->DamageType, FName("Fire"));
	EXPECT_FALSE(ContainsNoCase(printed, "Deprecated flag")) << printed;
}

TEST_F(GameCompiler, BadDefaultsAreReported)
{
	ExpectErrors({
		{"class P : Actor { bool F; property F: F; Default { P.F true, false; } }",
			"Argument count mismatch: Got 2, expected 1"},
		{"class P : Actor { Function<play int(int)> Fn; property Foo: Fn; Default { P.Foo \"Foo\"; } }",
			"Malformed function pointer property \"Foo\", must be \"Class::Function\""},
		{"class P : Actor { Function<play int(int)> Fn; property Foo: Fn; Default { P.Foo \"P::Nope\"; } }",
			"Could not find function 'Nope' in class 'P'"},
		{"class P : Actor { Function<play int(int)> Fn; property Foo: Fn; static void Wrong(String s) {} "
		 "Default { P.Foo \"P::Wrong\"; } }",
			"Function has incompatible types, cannot convert from"},
		{"class P : Actor { Function<play int(int)> Fn; property Foo: Fn; Default { P.Foo \"Nowhere::Fn\"; } }",
			"Could not find class 'Nowhere'"},
		{"class P : Actor { Default { +NOPE; } }", "Unknown flag 'NOPE'"},
		{"class P : Actor { Default { +P.Nope; } }", "Unknown flag 'P.Nope'"},
		{"class P : Actor { Default { +a.b.c; } }", "Flag name may at most contain two parts"},
		{"class P : Actor { Default { Nope 3; } }", "'@property@Nope' is an unknown actor property"},
		{"class P : Actor { Default { a.b.c 3; } }", "Property name may at most contain two parts"},
		{"class P : Actor { Default { Player.DamageScreenColor \"Red\"; } }",
			"'Player.DamageScreenColor' requires an actor of type 'PlayerPawn'"},
		{"class P : Actor { Default { Threshold 10, 20; } }", "Too many values for 'threshold'"},
		{"class P : Actor { Default { Tag; } }", "tag: arguments missing"},
		{"class P : Actor { Default { Threshold Random(1, 2); } }", "threshold: non-constant parameter"},
		{"class P : Actor { Default { Threshold -1; } }", "Threshold cannot be negative."},
		{"class N { action void F() {} }", "'Action' can only be used in child classes of Actor"},
		{"class P : Actor { action void F() const {} }", "Action functions cannot be declared const"},
		{"class N { int x; Default { x 1; } }", "N: Non-actor classes may not have defaults"},
		{"class N { States { Spawn: TNT1 A 1; Stop; } }", "N: States can only be defined for actors."},
		{"class N { int x; property X: x; }", "Properties can only be defined for actors"},
		{"class P : Actor { property X: nope; }", "Variable nope not found in P"},
		{"class P : Actor { flagdef X: nope, 1; }", "Variable nope not found in P"},
		{"class P : Actor { double d; flagdef X: d, 1; }",
			"Variable d in P must have a size of 4 bytes for use as flag storage"},
	});
}

TEST_F(GameCompiler, StateLinesBecomeStates)
{
	const std::string error = LoadUnit(R"(
class S : Actor
{
	action void Ping() {}

	States
	{
	Spawn:
		TNT1 A Random(3, 1) NoDelay Bright Light("L1", "L2");
		TNT1 B 4 Offset(3, -4) Ping;
		TNT1 C 2 A_Jump(256, 2);
		TNT1 D 1 { A_Jump(256, "See"); }
		TNT1 E 1 Fast CanRaise;
		Stop;
	See:
		TNT1 F 1 Slow;
		Goto Spawn + 1;
	}
}
)");
	ASSERT_EQ(error, "") << printed;
	EXPECT_FALSE(ContainsNoCase(printed, "NODELAY")) << printed;
	FState* spawn = FindState(Class("S"), FName("Spawn"));
	ASSERT_NE(spawn, nullptr);
	EXPECT_EQ(spawn[0].Tics, 1);
	EXPECT_EQ(spawn[0].TicRange, 2);
	EXPECT_EQ(spawn[0].StateFlags & (STF_NODELAY | STF_FULLBRIGHT), STF_NODELAY | STF_FULLBRIGHT);
	const TArray<FName> lights = GetStateLightNames(&spawn[0]);
	ASSERT_EQ(lights.Size(), 2u);
	EXPECT_EQ(lights[0], FName("L1"));
	EXPECT_EQ(lights[1], FName("L2"));
	EXPECT_EQ(spawn[1].Misc1, 3);
	EXPECT_EQ(spawn[1].Misc2, -4);
	EXPECT_EQ(spawn[1].Frame, 1);
	EXPECT_NE(spawn[1].ActionFunc, nullptr);
	EXPECT_NE(spawn[2].ActionFunc, nullptr);
	EXPECT_NE(spawn[3].ActionFunc, nullptr);
	EXPECT_EQ(spawn[4].StateFlags & (STF_FAST | STF_CANRAISE), STF_FAST | STF_CANRAISE);
	EXPECT_EQ(spawn[4].NextState, nullptr);
	FState* see = FindState(Class("S"), FName("See"));
	ASSERT_NE(see, nullptr);
	EXPECT_NE(see->StateFlags & STF_SLOW, 0);
	EXPECT_EQ(see->NextState, &spawn[1]);
	EXPECT_EQ(spawn[0].sprite, GetSpriteIndex("TNT1", false));
}

TEST_F(GameCompiler, BadStatesAreReported)
{
	ExpectErrors({
		{"class S : Actor { States { Wait; } }", "Wait before first state"},
		{"class S : Actor { States { Fail; } }", "Fail before first state"},
		{"class S : Actor { States { Loop; } }", "LOOP before first state"},
		{"class S : Actor { States { Stop; } }", "STOP before first state"},
		{"class S : Actor { States { Goto Spawn; } }", "GOTO before first state"},
		{"class S : Actor { States { Spawn: TNT1 A 1; Goto Spawn + -1; } }", "GOTO offset must be positive"},
		{"class S : Actor { States { Spawn: POS A 1; Stop; } }",
			"Sprite name must be exactly 4 characters. Found 'POS'"},
		{"class S : Actor { States { Spawn: TNT1 A Random(1); Stop; } }",
			"Random duration requires exactly 2 parameters"},
		{"class S : Actor { States { Spawn: TNT1 A 1 A_Nope; Stop; } }", "A_Nope: action function not found in S"},
		{"class S : Actor { States(Bogus) { Spawn: TNT1 A 1; Stop; } }", "Unknown States qualifier Bogus"},
		{"class S : Actor { States { Spawn: TNT1 AB 1 A_Jump(256, 1); Stop; } }",
			"State jumps with index cannot be used on multistate definitions"},
		{"class S : Actor { States { Spawn: TNT1 A 1 A_Jump(256, 0); Stop; } }", "State index must be positive"},
		{"class S : Actor { action(Actor) void Plain() {} States(Actor, Weapon) { Spawn: TNT1 A 1 Plain; Stop; } }",
			"Cannot use non-action function Plain here."},
	});
}

TEST_F(GameCompiler, NoDelayAwayFromSpawnOnlyWarns)
{
	ASSERT_EQ(LoadUnit("class S : Actor { States { Spawn: TNT1 A 1; TNT1 B 1 NoDelay; Stop; } }"), "") << printed;
	EXPECT_TRUE(ContainsNoCase(printed, "NODELAY only has an effect on the first state after 'Spawn:'")) << printed;
	EXPECT_TRUE(ContainsNoCase(printed, "1 warnings while parsing scripts")) << printed;
}

TEST_F(GameCompiler, MorphOverrideMayNarrowTheMonsterClass)
{
	ASSERT_EQ(LoadUnit(R"(
class MorphedMonster : Actor {}
class Shifter : Actor
{
	override Actor Morph(Actor activator, class<Actor> playerclass, class<MorphedMonster> monsterclass, int duration)
	{
		return null;
	}
}
)"), "") << printed;
}

}
