// Old-style actor definitions loaded through LoadActors: headers, bodies,
// constants, damage types, includes and state tables, over the small engine
// archive of the actor-loading tests with a test monster class that carries
// the actions the definitions call.

#include "actor_loading_fixture.h"

#include "world/state_lights.h"
#include "world/sprites.h"
#include "scripting/frontend/zovavivo.h"
#include "scripting/frontend/zovavivo_parsing.h"
#include "scripting/compiler/nesting_limit.h"
#include "scripting/vm/scope_barrier.h"
#include "scripting/vm/vm.h"
#include "level/line_specials.h"
#include "world/actor_flag_bits.h"
#include "world/label_lists.h"
#include "world/state_labels.h"
#include "scripting/compiler/build_list.h"

namespace
{

const char* const MonsterClass = R"(
extend class Actor
{
	double DeathHeight;
	double BurnHeight;
	action void A_Look() {}
	action void A_Scream() {}
	int specialCalled;
	int specialArgs[2];
	action void A_CallSpecial(int special, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0, int a5 = 0)
	{
		self.specialCalled = special;
		self.specialArgs[0] = a1;
		self.specialArgs[1] = a2;
	}
	action void A_Chase(double speed = 1) {}
	action void A_NoBlocking() {}
	action void A_ScreamAndUnblock() {}
	action void A_ActiveSound() {}
	action void A_ActiveAndUnblock() {}
	action void A_FreezeDeath() {}
	action void A_FreezeDeathChunks() {}
	action native state ResolveState(statelabel st);
	native static int __zovavivo_internal_int__(int value);
	native static bool __zovavivo_internal_bool__(bool value);
	native static double __zovavivo_internal_float__(double value);
}

class ZNewer : Actor version("2.1")
{
}

class ZShape : Actor abstract
{
	abstract void Sides();
}

class ZTestMonster : Actor
{
	int calls;
	double reach;
	bool wary;
	Name kind;
	property Calls: calls;
	property Shape: reach, kind;
	property Reach: reach;
	property Wary: wary;
	void A_Record(int value) { calls = value; }
	class<Actor> picked;
	color shade;
	void A_Aim(double angle = 0, Name why = 'none', sound noise = "", color tint = 0) { reach = angle; kind = why; shade = tint; }
	void A_Pick(class<Actor> what) { picked = what; }
	action state A_Choose(statelabel next) { return ResolveState(next); }
}
)";

class ZovavivoLoading : public loadtest::ActorLoading
{
protected:
	void TearDown() override
	{
		DamageTypeDefinition::Clear();
		ActorLoading::TearDown();
	}

	// The engine archive with the test monster, then one archive per entry,
	// each member named as given (a ZOVAVIVO lump and what it includes).
	std::string LoadDefinitions(const std::vector<std::vector<std::pair<std::string, std::string>>>& archives,
		const std::vector<std::pair<std::string, std::string>>& engineMembers = {})
	{
		std::vector<std::string> names;
		testsupport::ZipBuilder engineZip;
		engineZip.member("fennic.txt", loadtest::BasePackage() + MonsterClass);
		for (const auto& [name, text] : engineMembers)
		{
			engineZip.member(name, text);
		}
		names.push_back(dir.write("velmor.pk3", engineZip.build()).string());
		for (size_t i = 0; i < archives.size(); i++)
		{
			testsupport::ZipBuilder zip;
			for (const auto& [name, text] : archives[i])
			{
				zip.member(name, text);
			}
			names.push_back(dir.write("mod" + std::to_string(i + 1) + ".pk3", zip.build()).string());
		}
		fileSystem.SetEngineArchiveName(names[0].c_str());
		if (!fileSystem.InitMultipleFiles(names))
		{
			return "mount failed";
		}
		PrintCapture capture;
		std::string error;
		try
		{
			LoadActors();
		}
		catch (const CRecoverableError& failure)
		{
			error = failure.GetMessage();
		}
		printed = capture.Take();
		return error;
	}

	std::string Load(const std::string& text) { return LoadDefinitions({{{"zovavivo.txt", text}}}); }

	static FState* State(const char* cls, const char* label) { return FindStateByString(Class(cls), label, true); }

	AActor* Spawn(const char* cls) { return static_cast<AActor*>(Class(cls)->CreateNew()); }

	// Runs a state's action on self; the value it returns, if any, in result.
	static int RunAction(FState* state, AActor* self, VMReturn* result = nullptr)
	{
		EXPECT_NE(state->ActionFunc, nullptr);
		if (state->ActionFunc == nullptr)
		{
			return -1;
		}
		VMValue params[3] = {VMValue(static_cast<void*>(self)), VMValue(static_cast<void*>(self)),
			VMValue(static_cast<void*>(nullptr))};
		return VMCall(state->ActionFunc, params, state->ActionFunc->ImplicitArgs, result, result != nullptr ? 1 : 0);
	}

	static int RunDamage(AActor* self)
	{
		AActor* defaults = GetDefaultByType(self->GetClass());
		EXPECT_NE(defaults->DamageFunc, nullptr);
		if (defaults->DamageFunc == nullptr)
		{
			return -1;
		}
		VMValue params[1] = {VMValue(static_cast<void*>(self))};
		int damage = 0;
		VMReturn ret(&damage);
		VMCall(defaults->DamageFunc, params, 1, &ret, 1);
		return damage;
	}
};

TEST_F(ZovavivoLoading, HeadersNameParentAndEditorNumber)
{
	ASSERT_EQ(Load("ACTOR Foo : ZTestMonster 1234 {}\n"
				   "ACTOR Bar:ZTestMonster 1235 {}\n"
				   "ACTOR Baz 0 {}\n"
				   "ACTOR Qux : Foo replaces Bar {}\n"),
		"") << printed;
	for (const auto& [name, parent, number] :
		{std::tuple{"Foo", "ZTestMonster", 1234}, {"Bar", "ZTestMonster", 1235}, {"Baz", "Actor", -1}, {"Qux", "Foo", -1}})
	{
		PClassActor* cls = Class(name);
		ASSERT_NE(cls, nullptr) << name;
		EXPECT_STREQ(cls->ParentClass->TypeName(), parent) << name;
		EXPECT_EQ(ActorInfo(cls)->DoomEdNum, number) << name;
		EXPECT_TRUE(cls->FromActorDefinitions) << name;
		EXPECT_EQ(cls->SourceName, FName("mod1.pk3:zovavivo.txt")) << name;
		EXPECT_TRUE(cls->ScriptType->ObjectScope & Scope_Play) << name;
	}
	EXPECT_EQ(ActorInfo(Class("Bar"))->Replacement, Class("Qux"));
	EXPECT_EQ(ActorInfo(Class("Qux"))->Replacee, Class("Bar"));
}

TEST_F(ZovavivoLoading, BadDefinitionsFailTheLoadWithTheirMessage)
{
	const std::pair<const char*, const char*> cases[] = {
		{"ACTOR Foo replaces Foo {}", "Cannot replace class Foo with itself"},
		{"ACTOR Foo 40000 {}", "DoomEdNum must be in the range [-1,32767]"},
		{"ACTOR Foo native {}", "Cannot define native classes in ZOVAVIVO"},
		{"ACTOR Foo : Nope {}", "Parent type 'Nope' not found in Foo"},
		{"ACTOR Foo : ZNewer {}", "Parent class ZNewer of Foo not accessible to ZOVAVIVO"},
		{"ACTOR Foo : ZShape {}", "Parent class ZShape of Foo cannot have abstract functions."},
		{"ACTOR Foo { +NOPE }", "\"NOPE\" is an unknown flag"},
		{"ACTOR Foo { var int x; }", "User variable names must begin with \"user_\""},
		{"ACTOR Foo { var string user_s; }", "User variables must be of type 'int' or 'float'"},
		{"ACTOR Foo { var int user_x[2000000000]; }", "Array size overflow. Total size must be less than 2GB"},
		{"ACTOR Foo { var float user_x[0]; }", "Array size must be positive"},
		{";", "Unexpected ';'"},
		{"ACTOR Foo {}\n7", "Unexpected '7'"},
		{"ACTOR Foo { 7 }", "Unexpected '7' in definition of 'Foo'"},
		{"ACTOR Foo { Nonsense 3 }", "'Nonsense' is an unknown actor property"},
		{"DAMAGETYPE Ice { Colour 3 }", "Unexpected data (Colour) in damagetype definition."},
		{"ACTOR Foo : ZTestMonster { States { Spawn: POS A 1 Stop } }", "Sprite names must be exactly 4 characters"},
		{"ACTOR Foo : ZTestMonster { States { Spawn: POSS A1 1 Stop } }", "Invalid frame character string 'A1'"},
		{"ACTOR Foo : ZTestMonster { States { Spawn: POSS A 1 Door_Open(1) Stop } }", "Too few arguments to Door_Open"},
		{"ACTOR Foo : ZTestMonster { States { Spawn: POSS A 1 Door_Open(1, 16, 0, 0) Stop } }",
			"Too many arguments to Door_Open"},
		{"ACTOR Foo : ZTestMonster { States { Stop } }", "STOP before first state"},
		{"ACTOR Foo : ZTestMonster { States {\n Spawn:\n POSS A 1\n A_Look\n Stop } }",
			"Sprite names must be exactly 4 characters"},
		{"ACTOR Foo { const int X = 1 / 0; }", "Division by 0"},
		{"const int X = !!1;", "Unexpected '!'"},
	};
	for (const auto& [text, message] : cases)
	{
		const std::string error = Load(text);
		EXPECT_NE(error, "") << text;
		EXPECT_NE((error + printed).find(message), std::string::npos) << text << "\n" << error << printed;
		TearDown();
		SetUp();
	}
}

TEST_F(ZovavivoLoading, ScriptErrorsNameTheLumpAndLine)
{
	const std::string error = Load("ACTOR Foo\n{\n\tThreshold 10\n\tzap\n}\n");
	EXPECT_NE(error.find("zovavivo.txt"), std::string::npos) << error;
	EXPECT_NE(error.find("line 4"), std::string::npos) << error;
}

TEST_F(ZovavivoLoading, BodySetsFlagsPropertiesAndConstants)
{
	ASSERT_EQ(Load("const int Twice = 2 * 3;\n"
				   "enum { EA, EB = 5, EC, };\n"
				   "ACTOR Solid : ZTestMonster { +SOLID Threshold 55 const float Half = Twice / 4.0; var int user_count[3];\n"
				   "  States {\n Spawn:\n POSS A 1\n Stop\n See:\n POSS B 1\n Stop\n } }\n"
				   "ACTOR Loose : Solid { -SOLID Spawn 0\n See\n }\n"
				   "DAMAGETYPE Ice { FACTOR 0 }\n"
				   "DAMAGETYPE Fire { FACTOR 0.5 NOARMOR }\n"),
		"") << printed;
	EXPECT_NE(Defaults("Solid")->flags & MF_SOLID, 0u);
	EXPECT_EQ(Defaults("Loose")->flags & MF_SOLID, 0u);
	EXPECT_EQ(Defaults("Solid")->threshold, 55);
	ASSERT_NE(State("Solid", "Spawn"), nullptr);
	EXPECT_NE(State("Solid", "See"), nullptr);
	// A class without a Spawn state still spawns: it falls back to the root
	// class's, not to the one it cleared.
	EXPECT_EQ(State("Loose", "Spawn"), State("Actor", "Spawn"));
	EXPECT_NE(State("Loose", "Spawn"), State("Solid", "Spawn"));
	EXPECT_EQ(State("Loose", "See"), nullptr);

	PNamespace* ns = nullptr;
	for (PNamespace* candidate : Namespaces.AllNamespaces)
	{
		if (candidate->FindSymbol(FName("Twice"), false) != nullptr)
		{
			ns = candidate;
		}
	}
	ASSERT_NE(ns, nullptr);
	const std::pair<const char*, int> values[] = {{"Twice", 6}, {"EA", 0}, {"EB", 5}, {"EC", 6}};
	for (const auto& [name, value] : values)
	{
		auto* constant = dynamic_cast<PSymbolConstNumeric*>(ns->FindSymbol(FName(name), false));
		ASSERT_NE(constant, nullptr) << name;
		EXPECT_EQ(constant->Value, value) << name;
	}
	auto* half = dynamic_cast<PSymbolConstNumeric*>(Class("Solid")->FindSymbol(FName("Half"), false));
	ASSERT_NE(half, nullptr);
	EXPECT_DOUBLE_EQ(half->Float, 1.5);
	auto* field = dynamic_cast<PField*>(Class("Solid")->FindSymbol(FName("user_count"), false));
	ASSERT_NE(field, nullptr);
	EXPECT_EQ(field->Type->Size, 3 * BuiltinInt32->Size);

	const DamageTypeDefinition* ice = DamageTypeDefinition::Get(FName("Ice"));
	ASSERT_NE(ice, nullptr);
	EXPECT_EQ(ice->DefaultFactor, 0.0);
	EXPECT_TRUE(ice->ReplaceFactor);
	const DamageTypeDefinition* fire = DamageTypeDefinition::Get(FName("Fire"));
	ASSERT_NE(fire, nullptr);
	EXPECT_EQ(fire->DefaultFactor, 0.5);
	EXPECT_FALSE(fire->ReplaceFactor);
	EXPECT_TRUE(fire->NoArmor);
}

TEST_F(ZovavivoLoading, StatesFramesDurationsAndActions)
{
	ASSERT_EQ(Load("ACTOR Mon : ZTestMonster\n"
				   "{\n"
				   "  States\n"
				   "  {\n"
				   "  Spawn:\n"
				   "    POSS A 10 A_Look\n"
				   "    POSS AB 10 A_Scream\n"
				   "    Loop\n"
				   "  See:\n"
				   "    POSS C RANDOM(10, 5)\n"
				   "    POSS D -5 BRIGHT\n"
				   "    POSS E 40000\n"
				   "    POSS F 2\n"
				   "      { A_Chase(2.5); }\n"
				   "    Goto Spawn + 1\n"
				   "  Death:\n"
				   "    POSS G 1 Door_Open(1, 16)\n"
				   "    Stop\n"
				   "  }\n"
				   "}\n"),
		"") << printed;
	FState* spawn = State("Mon", "Spawn");
	ASSERT_NE(spawn, nullptr);
	EXPECT_EQ(spawn->Tics, 10);
	ASSERT_NE(spawn->ActionFunc, nullptr);
	FState* second = spawn->NextState;
	ASSERT_EQ(second, spawn + 1);
	EXPECT_EQ(second->Frame, 0);
	EXPECT_EQ(second[1].Frame, 1);
	EXPECT_NE(second->ActionFunc, nullptr);
	EXPECT_EQ(second->ActionFunc, second[1].ActionFunc) << "frames of one line share their action";
	EXPECT_EQ(second[1].NextState, spawn) << "Loop returns to the label";

	FState* see = State("Mon", "See");
	ASSERT_NE(see, nullptr);
	EXPECT_EQ(see->Tics, 5);
	EXPECT_EQ(see->TicRange, 5);
	EXPECT_EQ(see[1].Tics, -1);
	EXPECT_TRUE(see[1].StateFlags & STF_FULLBRIGHT);
	EXPECT_EQ(see[2].Tics, 32767);
	EXPECT_EQ(see[2].ActionFunc, nullptr);
	EXPECT_NE(see[3].ActionFunc, nullptr);
	EXPECT_EQ(see[3].NextState, second);

	FState* death = State("Mon", "Death");
	ASSERT_NE(death, nullptr);
	EXPECT_NE(death->ActionFunc, nullptr);
	EXPECT_EQ(death->NextState, nullptr);
	int minArgs = 0;
	EXPECT_EQ(P_FindLineSpecial("Door_Open", &minArgs), 11);
	AActor* mon = Spawn("Mon");
	RunAction(death, mon);
	EXPECT_EQ(Field<int>("Actor", "specialCalled"), 0) << "the defaults stay untouched";
	auto* called = dynamic_cast<PField*>(Class("Mon")->FindSymbol(FName("specialCalled"), true));
	auto* args = dynamic_cast<PField*>(Class("Mon")->FindSymbol(FName("specialArgs"), true));
	ASSERT_NE(called, nullptr);
	ASSERT_NE(args, nullptr);
	const auto* base = reinterpret_cast<uint8_t*>(mon);
	EXPECT_EQ(*reinterpret_cast<const int*>(base + called->Offset), 11);
	EXPECT_EQ(reinterpret_cast<const int*>(base + args->Offset)[0], 1);
	EXPECT_EQ(reinterpret_cast<const int*>(base + args->Offset)[1], 16);
}

TEST_F(ZovavivoLoading, ScriptDeclaredProperties)
{
	// A plain number ends its value: the flags on the next lines are
	// flags, not terms of a sum.
	ASSERT_EQ(Load("ACTOR M : ZTestMonster { ZTestMonster.Calls (2 + 3) ZTestMonster.Shape 1.5, Round ZTestMonster.Wary }\n"
				   "ACTOR N : ZTestMonster { ZTestMonster.Wary 0 }\n"
				   "ACTOR O : ZTestMonster {\n +SOLID\n ZTestMonster.Calls 7\n +SHOOTABLE\n ZTestMonster.Reach -2.5\n -SOLID\n}\n"),
		"") << printed;
	EXPECT_EQ(Field<int>("M", "calls"), 5);
	EXPECT_DOUBLE_EQ(Field<double>("M", "reach"), 1.5);
	EXPECT_EQ(Field<FName>("M", "kind"), FName("Round"));
	EXPECT_TRUE(Field<bool>("M", "wary"));
	EXPECT_FALSE(Field<bool>("N", "wary"));
	EXPECT_EQ(Field<int>("O", "calls"), 7);
	EXPECT_DOUBLE_EQ(Field<double>("O", "reach"), -2.5);
	EXPECT_NE(Defaults("O")->flags & MF_SHOOTABLE, 0u);
	EXPECT_EQ(Defaults("O")->flags & MF_SOLID, 0u);
	TearDown();
	SetUp();
	const std::string error = Load("ACTOR M : ZTestMonster { ZTestMonster.Shape 1.5 Round }\n");
	EXPECT_NE(error.find("Expected ','"), std::string::npos) << error;
}

TEST_F(ZovavivoLoading, ConstantExpressions)
{
	ASSERT_EQ(Load("const int Sum = 1 + 2 * 3;\n"
				   "const int Clamped = Clamp(5, 0, 3);\n"
				   "const float Angle = VectorAngle(1, 0) - ATan2(0, 1);\n"
				   "const float Up = VectorAngle(0, 2);\n"
				   "const int Chain = 1 < 2 < 3;\n"
				   "const int Down = 3 > 2 > 1;\n"
				   "const int Shifted = (1 << 4) | 3 & ~1;\n"
				   "const int Picked = 0 ? 7 : Min(9, 4, 6);\n"
				   "const int Wrapped = 2147483647 + 1;\n"),
		"") << printed;
	PNamespace* ns = nullptr;
	for (PNamespace* candidate : Namespaces.AllNamespaces)
	{
		if (candidate->FindSymbol(FName("Sum"), false) != nullptr)
		{
			ns = candidate;
		}
	}
	ASSERT_NE(ns, nullptr);
	auto value = [&](const char* name) {
		auto* constant = dynamic_cast<PSymbolConstNumeric*>(ns->FindSymbol(FName(name), false));
		EXPECT_NE(constant, nullptr) << name;
		return constant;
	};
	EXPECT_EQ(value("Sum")->Value, 7);
	EXPECT_EQ(value("Clamped")->Value, 3);
	EXPECT_DOUBLE_EQ(value("Angle")->Float, 0.0);
	EXPECT_DOUBLE_EQ(value("Up")->Float, 90.0);
	EXPECT_EQ(value("Chain")->Value, 1) << "(1 < 2) < 3";
	EXPECT_EQ(value("Down")->Value, 0) << "(3 > 2) > 1 is 1 > 1";
	EXPECT_EQ(value("Shifted")->Value, 16 | (3 & ~1));
	EXPECT_EQ(value("Picked")->Value, 4);
	EXPECT_EQ(value("Wrapped")->Value, INT32_MIN);
	TearDown();
	SetUp();
	EXPECT_NE(Load("const int X = 1;\nconst int Y = X++ ++;\n"), "");
	TearDown();
	SetUp();
	ASSERT_EQ(Load("const int Base = 4;\nACTOR Hit { Damage (Base * 2) }\nACTOR Plain { Damage 3 }\n"), "") << printed;
	EXPECT_NE(Defaults("Hit")->DamageFunc, nullptr);
	EXPECT_EQ(Defaults("Plain")->DamageFunc, nullptr);
	EXPECT_EQ(Defaults("Plain")->Damage, 3);
}

TEST_F(ZovavivoLoading, OldDecorationsBuildTheirStateChains)
{
	ASSERT_EQ(Load("Lamp { DoomEdNum 2000 Sprite LAMP Frames \"AB\" SOLID Translation1 2 Scale 0.3 RenderStyle STYLE_Add }\n"
				   "Torch { Frames \"8:A*B, C D\" }\n"
				   "Rock { Frames \"A\" }\n"
				   "BREAKABLE Vase { Health 20 Frames \"A\" DeathFrames \"CD\" IceDeathFrames \"EF\" BurnDeathFrames \"G\" }\n"
				   "BREAKABLE Pot { Frames \"A\" DeathFrames \"C\" DiesAway GenericIceDeath DeathHeight 7 }\n"
				   "PROJECTILE Glass { Frames \"A\" Speed 5 DamageType Fire HereticBounce }\n"
				   "PROJECTILE Shot { Frames \"A\" DeathFrames \"BC\" DamageType Normal }\n"),
		"") << printed;
	FState* lamp = State("Lamp", "Spawn");
	ASSERT_NE(lamp, nullptr);
	EXPECT_EQ(ActorInfo(Class("Lamp"))->DoomEdNum, 2000);
	EXPECT_NE(Defaults("Lamp")->flags & MF_SOLID, 0u);
	EXPECT_EQ(lamp->Frame, 0);
	EXPECT_EQ(lamp->Tics, 4);
	ASSERT_EQ(lamp->NextState, lamp + 1);
	EXPECT_EQ(lamp[1].Frame, 1);
	EXPECT_EQ(lamp[1].Tics, 4);
	EXPECT_EQ(lamp[1].NextState, lamp);
	EXPECT_EQ(lamp->sprite, GetSpriteIndex("LAMP", false));

	FState* torch = State("Torch", "Spawn");
	ASSERT_NE(torch, nullptr);
	const std::tuple<int, int, bool> torchStates[] = {{0, 8, true}, {1, 8, true}, {2, 4, false}, {3, 4, false}};
	for (int i = 0; i < 4; i++)
	{
		const auto& [frame, tics, bright] = torchStates[i];
		EXPECT_EQ(torch[i].Frame, frame) << i;
		EXPECT_EQ(torch[i].Tics, tics) << i;
		EXPECT_EQ((torch[i].StateFlags & STF_FULLBRIGHT) != 0, bright) << i;
	}

	FState* rock = State("Rock", "Spawn");
	ASSERT_NE(rock, nullptr);
	EXPECT_EQ(rock->Tics, -1);
	EXPECT_EQ(State("Rock", "Death"), nullptr);
	EXPECT_EQ(State("Glass", "Death"), nullptr) << "one frame in all never leaves its state";
	EXPECT_EQ(State("Glass", "Spawn")->Tics, -1);
	EXPECT_EQ(Defaults("Glass")->Speed, 5.0);
	EXPECT_EQ(Defaults("Glass")->DamageType, FName("Fire"));
	EXPECT_EQ(Defaults("Glass")->bounceflags, 0xC6u);
	EXPECT_EQ(Defaults("Lamp")->Translation, 0x30002u);
	EXPECT_EQ(Defaults("Lamp")->RenderStyle, LegacyRenderStyles[STYLE_Add]);
	EXPECT_EQ(Defaults("Rock")->RenderStyle, Defaults("Actor")->RenderStyle);
	EXPECT_DOUBLE_EQ(Defaults("Lamp")->Scale.X, double(0.3f));
	EXPECT_EQ(Defaults("Shot")->DamageType, NAME_None);
	EXPECT_NE(Defaults("Glass")->flags & MF_MISSILE, 0u);
	FState* shot = State("Shot", "Death");
	ASSERT_NE(shot, nullptr);
	EXPECT_EQ(shot[1].NextState, nullptr) << "a projectile's death ends with its removal";
	EXPECT_EQ(shot[1].Tics, 4);
	EXPECT_EQ(shot->ActionFunc, nullptr) << "no explosion defined";

	FState* death = State("Vase", "Death");
	ASSERT_NE(death, nullptr);
	EXPECT_NE(Defaults("Vase")->flags & MF_SHOOTABLE, 0u);
	EXPECT_EQ(Defaults("Vase")->health, 20);
	EXPECT_NE(death->ActionFunc, nullptr);
	ASSERT_EQ(death->NextState, death + 1);
	EXPECT_NE(death[1].ActionFunc, nullptr);
	EXPECT_NE(death->ActionFunc, death[1].ActionFunc);
	EXPECT_EQ(death[1].Tics, -1);
	FState* ice = State("Vase", "Ice");
	ASSERT_NE(ice, nullptr);
	EXPECT_EQ(ice->Frame, 4);
	EXPECT_EQ(ice->NextState, ice + 1);
	EXPECT_EQ(ice[1].Frame, 5);
	EXPECT_EQ(ice[1].Tics, 5);
	EXPECT_EQ(ice[1].NextState, ice + 2);
	EXPECT_EQ(ice[2].Frame, 5);
	EXPECT_EQ(ice[2].Tics, 1);
	EXPECT_EQ(ice[2].NextState, ice + 2);
	EXPECT_NE(ice[2].ActionFunc, nullptr);
	FState* burn = State("Vase", "Burn");
	ASSERT_NE(burn, nullptr);
	EXPECT_EQ(burn->Tics, -1);
	EXPECT_NE(burn->ActionFunc, nullptr);

	FState* potDeath = State("Pot", "Death");
	ASSERT_NE(potDeath, nullptr);
	EXPECT_NE(potDeath->ActionFunc, nullptr);
	EXPECT_EQ(potDeath->NextState, nullptr);
	EXPECT_EQ(potDeath->Tics, 4) << "DiesAway removes the actor after its last frame";
	EXPECT_EQ(State("Pot", "Ice"), FindStateByString(Class("Actor"), "GenericFreezeDeath", true));
	EXPECT_DOUBLE_EQ(Field<double>("Pot", "DeathHeight"), 7.0);
	EXPECT_DOUBLE_EQ(Field<double>("Vase", "DeathHeight"), Defaults("Vase")->Height);
}

TEST_F(ZovavivoLoading, OldDecorationErrors)
{
	const std::pair<const char*, const char*> cases[] = {
		{"Lamp { Frames \"*A\" }", "* must come after a frame"},
		{"Lamp { Frames \"0:A\" }", "Rates must be in the range [0,65534]"},
		{"Lamp { Frames \"65535:A\" }", "Rates must be in the range [0,65534]"},
		{"Lamp { Frames \"a\" }", "Frames must be A-Z, [, \\, or ]"},
		{"Lamp { Sprite LAM Frames \"A\" }", "Sprite name must be exactly four characters long"},
		{"Lamp { DoomEdNum 2 }", "Lamp does not define any animation frames"},
		{"BREAKABLE Vase { Frames \"A\" }", "Vase does not have a DeathFrames definition"},
		{"BREAKABLE Vase { Frames \"A\" DeathFrames \"B\" IceDeathFrames \"C\" GenericIceDeath }",
			"You cannot use IceDeathFrames and GenericIceDeath together"},
		{"Lamp { SpawnNum 300 Frames \"A\" }", "SpawnNum must be in the range [0,255]"},
		{"Lamp { Translation1 3 Frames \"A\" }", "Translation1 must be in the range [0,2]"},
		{"Lamp { Translation2 65535 Frames \"A\" }", "Translation2 must be in the range [0,MAX_ACS_TRANSLATIONS]"},
		{"Lamp { Frames \"A\" NOPE }", "\"NOPE\" is an unknown flag"},
		{"Lamp { Frames \"A\" RenderStyle STYLE_Shaded }", "Unknown keyword 'STYLE_Shaded'"},
	};
	for (const auto& [text, message] : cases)
	{
		const std::string error = Load(text);
		EXPECT_NE(error, "") << text;
		EXPECT_NE((error + printed).find(message), std::string::npos) << text << "\n" << error << printed;
		TearDown();
		SetUp();
	}
}

TEST_F(ZovavivoLoading, SecondDefinitionIsRenamedOrRefused)
{
	ASSERT_EQ(Load("ACTOR Twin {}\nACTOR Twin 5 {}\n"), "") << printed;
	EXPECT_NE(printed.find("Tried to define class 'Twin' more than once. Renaming class to 'Twin@mod1.pk3@zovavivo.txt'"),
		std::string::npos) << printed;
	ASSERT_NE(Class("Twin@mod1.pk3@zovavivo.txt"), nullptr);
	EXPECT_EQ(ActorInfo(Class("Twin@mod1.pk3@zovavivo.txt"))->DoomEdNum, 5);
	TearDown();
	SetUp();
	strictzovavivo = true;
	const std::string error = Load("ACTOR Twin {}\nACTOR Twin {}\n");
	strictzovavivo = false;
	EXPECT_NE((error + printed).find("Tried to define class 'Twin' more than once."), std::string::npos) << printed;
}

TEST_F(ZovavivoLoading, IncludesAndTheirLoops)
{
	ASSERT_EQ(LoadDefinitions({{{"zovavivo.txt", "#include \"actors/more.txt\"\nACTOR Outer : Inner {}\n"},
								  {"actors/more.txt", "ACTOR Inner 77 {}\n"}}}),
		"") << printed;
	ASSERT_NE(Class("Outer"), nullptr);
	EXPECT_EQ(ActorInfo(Class("Inner"))->DoomEdNum, 77);
	TearDown();
	SetUp();

	const std::string error = LoadDefinitions({{{"zovavivo.txt", "#include \"loop.txt\"\n"},
		{"loop.txt", "#include \"loop.txt\"\n"}}});
	EXPECT_NE(error.find("Recursive #include of loop.txt"), std::string::npos) << error;
	TearDown();
	SetUp();

	// A chain of distinct files deeper than the limit.
	std::vector<std::pair<std::string, std::string>> chain = {{"zovavivo.txt", "#include \"deep0.txt\"\n"}};
	for (int i = 0; i < 70; i++)
	{
		chain.push_back({"deep" + std::to_string(i) + ".txt", "#include \"deep" + std::to_string(i + 1) + ".txt\"\n"});
	}
	chain.push_back({"deep70.txt", "ACTOR Bottom {}\n"});
	const std::string deep = LoadDefinitions({chain});
	EXPECT_NE(deep.find("#include nested too deeply (limit 64)"), std::string::npos) << deep;
	TearDown();
	SetUp();

	// The engine's own definitions include only the engine's own files.
	const std::string core = LoadDefinitions({{{"actors/core.txt", "ACTOR Hijack {}\n"}}},
		{{"zovavivo.txt", "#include \"actors/core.txt\"\n"}, {"actors/core.txt", "ACTOR Core {}\n"}});
	EXPECT_NE(core.find("is overriding core lump actors/core.txt."), std::string::npos) << core << printed;
	EXPECT_NE(core.find("mod1.pk3"), std::string::npos) << core;
	TearDown();
	SetUp();
	ASSERT_EQ(LoadDefinitions({}, {{"zovavivo.txt", "#include \"actors/core.txt\"\n"}, {"actors/core.txt", "ACTOR Core {}\n"}}),
		"") << printed;
	EXPECT_NE(Class("Core"), nullptr);
}


TEST_F(ZovavivoLoading, ExpressionsCompileAndRun)
{
	ASSERT_EQ(Load("const int Base = 4;\n"
				   "ACTOR Mon : ZTestMonster\n"
				   "{\n"
				   "  var int user_bonus;\n"
				   "  var int user_list[3];\n"
				   "  Damage (random(1, 8) * 3)\n"
				   "  States\n"
				   "  {\n"
				   "  Spawn:\n"
				   "    POSS A 1 A_Record(user_bonus * Base + random(2, 2))\n"
				   "    POSS B 1 { if (calls > 3) { A_Record(1); } else { A_Record(2); } calls += 10; user_list[1] = -calls; }\n"
				   "    POSS C 1 Int(calls * 2)\n"
				   "    POSS D 1 { for (user_list[0] = 0; user_list[0] < 3; user_list[0]++) { if (user_list[0] == 2) { break; } user_bonus += 5; } return; }\n"
				   "    POSS E 1 A_Aim(Clamp(calls, 0, 90) + 0.5, \"Sharp\")\n"
				   "    POSS F 1 { user_bonus = calls > 0 ? (calls & 6) << 1 : ~0; calls = !user_bonus || max(1, 7, 3) == 7; }\n"
				   "    POSS G 1 A_Aim(1, \"Dull\", \"misc/noise\", \"ff 80 00\")\n"
				   "    POSS H 1 A_Pick(\"Mon\")\n"
				   "    POSS I 1 A_Jump(random(1, 255), \"Spawn\")\n"
				   "    Stop\n"
				   "  }\n"
				   "}\n"
				   "ACTOR Healthy : ZTestMonster { Damage (calls / 2 + user_extra) var int user_extra; }\n"),
		"") << printed;
	AActor* mon = Spawn("Mon");
	auto field = [&](AActor* actor, const char* name) -> int& {
		auto* symbol = dynamic_cast<PField*>(actor->GetClass()->FindSymbol(FName(name), true));
		EXPECT_NE(symbol, nullptr) << name;
		return *reinterpret_cast<int*>(reinterpret_cast<uint8_t*>(actor) + symbol->Offset);
	};
	FState* spawn = State("Mon", "Spawn");
	ASSERT_NE(spawn, nullptr);

	field(mon, "user_bonus") = 3;
	RunAction(&spawn[0], mon);
	EXPECT_EQ(field(mon, "calls"), 3 * 4 + 2) << "user variables and constants in an action argument";

	field(mon, "calls") = 5;
	RunAction(&spawn[1], mon);
	EXPECT_EQ(field(mon, "calls"), 11);
	field(mon, "calls") = 0;
	RunAction(&spawn[1], mon);
	EXPECT_EQ(field(mon, "calls"), 12);
	EXPECT_EQ((&field(mon, "user_list"))[1], -12);

	int doubled = 0;
	VMReturn ret(&doubled);
	field(mon, "calls") = 21;
	RunAction(&spawn[2], mon, &ret);
	EXPECT_EQ(doubled, 42) << "Int(...) runs the internal integer cast";

	field(mon, "user_bonus") = 0;
	RunAction(&spawn[3], mon);
	EXPECT_EQ(field(mon, "user_bonus"), 10) << "the loop breaks before its third pass";

	field(mon, "calls") = 120;
	RunAction(&spawn[4], mon);
	auto* reach = dynamic_cast<PField*>(Class("Mon")->FindSymbol(FName("reach"), true));
	auto* kind = dynamic_cast<PField*>(Class("Mon")->FindSymbol(FName("kind"), true));
	ASSERT_NE(reach, nullptr);
	ASSERT_NE(kind, nullptr);
	EXPECT_DOUBLE_EQ(*reinterpret_cast<double*>(reinterpret_cast<uint8_t*>(mon) + reach->Offset), 90.5);
	EXPECT_EQ(*reinterpret_cast<FName*>(reinterpret_cast<uint8_t*>(mon) + kind->Offset), FName("Sharp"));

	field(mon, "calls") = 7;
	RunAction(&spawn[5], mon);
	EXPECT_EQ(field(mon, "user_bonus"), (7 & 6) << 1);
	EXPECT_EQ(field(mon, "calls"), 1);
	field(mon, "calls") = 0;
	RunAction(&spawn[5], mon);
	EXPECT_EQ(field(mon, "user_bonus"), -1);
	EXPECT_EQ(field(mon, "calls"), 1);

	RunAction(&spawn[6], mon);
	auto* shade = dynamic_cast<PField*>(Class("Mon")->FindSymbol(FName("shade"), true));
	ASSERT_NE(shade, nullptr);
	EXPECT_EQ(*reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(mon) + shade->Offset), 0x1FF8000u)
		<< "a given colour carries the mark that tells it from none";
	RunAction(&spawn[7], mon);
	auto* picked = dynamic_cast<PField*>(Class("Mon")->FindSymbol(FName("picked"), true));
	ASSERT_NE(picked, nullptr);
	EXPECT_EQ(*reinterpret_cast<PClass**>(reinterpret_cast<uint8_t*>(mon) + picked->Offset), Class("Mon"));
	EXPECT_NE(spawn[8].ActionFunc, nullptr);

	for (int i = 0; i < 20; i++)
	{
		const int damage = RunDamage(mon);
		EXPECT_TRUE(damage >= 3 && damage <= 24 && damage % 3 == 0) << damage;
	}
	AActor* healthy = Spawn("Healthy");
	field(healthy, "calls") = 50;
	field(healthy, "user_extra") = 4;
	EXPECT_EQ(RunDamage(healthy), 29) << "class fields and user variables in a damage expression";
}

TEST_F(ZovavivoLoading, StateJumpsLightsAndOptions)
{
	ASSERT_EQ(Load("ACTOR Mon : ZTestMonster\n"
				   "{\n"
				   "  States(Actor, Item)\n"
				   "  {\n"
				   "  Spawn:\n"
				   "    POSS A 1 NoDelay Light(\"LAMP1\", LAMP2) A_Choose(2)\n"
				   "    POSS B 1 NODELAY A_Choose(\"See\")\n"
				   "    POSS C 1 A_Choose(0)\n"
				   "    #### # 3\n"
				   "    ---- A 2\n"
				   "    Stop\n"
				   "  See:\n"
				   "    POSS D 1 A_Choose(\"None\")\n"
				   "    Stop\n"
				   "  }\n"
				   "}\n"),
		"") << printed;
	FState* spawn = State("Mon", "Spawn");
	ASSERT_NE(spawn, nullptr);
	EXPECT_EQ(spawn[0].UseFlags, SUF_ACTOR | SUF_ITEM);
	EXPECT_TRUE(spawn[0].StateFlags & STF_NODELAY);
	EXPECT_FALSE(spawn[1].StateFlags & STF_NODELAY);
	EXPECT_NE(printed.find("NODELAY may only be used immediately after Spawn:"), std::string::npos) << printed;
	const TArray<FName> lights = GetStateLightNames(&spawn[0]);
	ASSERT_EQ(lights.Size(), 2u);
	EXPECT_EQ(lights[0], FName("LAMP1"));
	EXPECT_EQ(lights[1], FName("LAMP2"));
	EXPECT_EQ(spawn[3].sprite, GetSpriteIndex("####", false));
	EXPECT_EQ(spawn[3].Tics, 3);
	EXPECT_EQ(spawn[4].sprite, GetSpriteIndex("----", false));

	AActor* mon = Spawn("Mon");
	const std::pair<int, FState*> jumps[] = {{0, &spawn[2]}, {1, State("Mon", "See")}, {2, nullptr}};
	for (const auto& [index, target] : jumps)
	{
		FState* result = nullptr;
		VMReturn ret(reinterpret_cast<void**>(&result));
		RunAction(&spawn[index], mon, &ret);
		EXPECT_EQ(result, target) << index;
	}
	FState* none = reinterpret_cast<FState*>(1);
	VMReturn ret(reinterpret_cast<void**>(&none));
	RunAction(State("Mon", "See"), mon, &ret);
	EXPECT_EQ(none, nullptr);
}

TEST_F(ZovavivoLoading, ActionAndExpressionErrors)
{
	const std::pair<const char*, const char*> cases[] = {
		{"POSS AB 1 A_Choose(2)", "You cannot use state jumps commands with a jump offset on multistate definitions"},
		{"POSS A 1 A_Choose(-1)", "Negative jump offsets are not allowed"},
		{"POSS A 1 A_Choose(\"*\")", "Invalid state name '*'"},
		{"POSS A 1 A_Nope", "Invalid parameter 'A_Nope'"},
		{"POSS A 1 A_Look(1)", "You cannot pass parameters to 'A_Look'"},
		{"POSS A 1 A_Record", "Expected '('"},
		{"POSS A 1 A_Record(!!calls)", "Unexpected token '!'"},
		{"POSS A 1 { calls++ ++; }", "Expected ';'"},
		{"POSS A 1 Door_Open(1, 2, 3, 4, 5, 6)", "Expected ')'"},
		{"POSS A 1 A_Record(nothing_here)", "Unknown identifier 'nothing_here'"},
	};
	for (const auto& [line, message] : cases)
	{
		const std::string text = std::string("ACTOR Foo : ZTestMonster { States { Spawn:\n ") + line + "\n Stop } }";
		const std::string error = Load(text);
		EXPECT_NE(error, "") << text;
		EXPECT_NE((error + printed).find(message), std::string::npos) << text << "\n" << error << printed;
		TearDown();
		SetUp();
	}
	const std::string error = Load("ACTOR Foo : ZTestMonster { States(Actor, Nope) { Spawn: POSS A 1 Stop } }");
	EXPECT_NE(error.find("Unknown state block qualifier Nope"), std::string::npos) << error;

	// Nesting far beyond any real definition is refused instead of running
	// the readers out of stack, and so are chains of operators, read in a
	// loop but building a tree as deep as they are long, which ran resolve
	// out of stack.
	const std::string deep(20000, '(');
	std::string negations;
	for (int i = 0; i < 20000; i++)
	{
		negations += "- ";
	}
	const std::string blocks = [] {
		std::string text;
		for (int i = 0; i < 20000; i++)
		{
			text += "if (1) { ";
		}
		return text;
	}();
	auto chain = [](const char* first, const char* more, int count = 100000) {
		std::string text = first;
		for (int i = 0; i < count; i++)
		{
			text += more;
		}
		return text;
	};
	const std::string state = "ACTOR Foo : ZTestMonster { States { Spawn: POSS A 1 ";
	for (const std::string& text : {"const int X = " + deep + "1;", "const int X = " + negations + "1;",
			 state + "A_Record(" + deep + "1) Stop } }",
			 state + "A_Record(calls + random(1, A_Record(" + deep + ")) Stop } }",
			 state + "{ " + blocks + " } Stop } }", state + "A_Record(" + chain("1", "+1") + ") Stop } }",
			 state + "A_Record(" + chain("calls", " && calls") + ") Stop } }",
			 state + "A_Record(" + chain("calls", "[0]") + ") Stop } }",
			 state + "{ calls = " + chain("calls", " | calls") + "; } Stop } }"})
	{
		TearDown();
		SetUp();
		const std::string nested = Load(text);
		EXPECT_NE(nested.find(NestingTooDeepText().GetChars()), std::string::npos) << nested.substr(0, 200);
	}

	// A chain inside the limit is read and resolved.
	TearDown();
	SetUp();
	EXPECT_EQ(Load(state + "A_Record(" + chain("calls", " + 1", MaxNestingDepth / 2) + ") Stop } }"), "")
		<< printed.substr(0, 300);
}


TEST_F(ZovavivoLoading, ExpressionTreesResolveInTheClassContext)
{
	ASSERT_EQ(Load("ACTOR Mon : ZTestMonster { const int Three = 3; }\n"), "") << printed;
	auto parse = [&](const char* text) {
		FScanner sc;
		sc.OpenString("expression", text);
		sc.SetCMode(true);
		return zovavivo_parse::ParseExpression(sc, Class("Mon"), Namespaces.GlobalNamespace);
	};
	const std::pair<const char*, double> cases[] = {
		{"1 + 2 * 3", 7},
		{"Clamp(5, 0, 3)", 3},
		{"VectorAngle(1, 0) - ATan2(0, 1)", 0},
		{"VectorAngle(0, 2)", 90},
		{"1 < 2 < 3", 1},
		{"3 > 2 > 1", 0},
		{"\"Foo\" == 'Foo'", 1},
		{"\"Foo\" == 'Bar'", 0},
		{"Three * -2", -6},
		{"0 ? 7 : Max(1, Three)", 3},
		{"(1 << 4) | 3 & ~1", 16 | (3 & ~1)},
		{"int(7.9) + float(1) / 4", 7.25},
	};
	for (const auto& [text, value] : cases)
	{
		FxExpression* resolved = parse(text);
		ASSERT_NE(resolved, nullptr) << text;
		ASSERT_TRUE(resolved->isConstant()) << text;
		EXPECT_DOUBLE_EQ(ConstantOf(resolved).GetFloat(), value) << text;
	}
	PrintCapture capture;
	EXPECT_EQ(parse("Nope + 1"), nullptr) << "a failed resolve gives no tree";
	EXPECT_NE(capture.Take().find("Unknown identifier 'Nope'"), std::string::npos);
	for (const char* text : {"!!1", "1 + )"})
	{
		EXPECT_THROW(parse(text), CRecoverableError) << text;
	}
}

}
