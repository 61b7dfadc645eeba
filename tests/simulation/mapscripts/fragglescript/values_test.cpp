// FraggleScript values and variables: the conversion table, assignment with
// conversion to the variable's kind, scope lookup and the saved form.

#include "fragglescript_world.h"

#include "level/game_serializer.h"

namespace fstest
{
namespace
{

svalue_t IntValue(int32_t number)
{
	svalue_t v;
	v.setInt(number);
	return v;
}

svalue_t FixedValue(int32_t number)
{
	svalue_t v;
	v.setFixed(number);
	return v;
}

svalue_t TextValue(const char* text)
{
	svalue_t v;
	v.setString(text);
	return v;
}

svalue_t ActorValue(AActor* actor)
{
	svalue_t v;
	v.setActor(actor);
	return v;
}

using Values = FraggleWorld;

TEST_F(Values, ConversionTable)
{
	AActor* actor = kit->Place(Derive("FsProbe"), 0, 64, 64);
	struct Case
	{
		const char* name;
		svalue_t value;
		int32_t integer;
		int32_t fixed;
		double number;
		const char* text;
	};
	const Case cases[] = {
		{ "fixed -1.5", FixedValue(-98304), -1, -98304, -1.5, "-1.5" },
		{ "fixed 1.5", FixedValue(98304), 1, 98304, 1.5, "1.5" },
		{ "text 2.5", TextValue(" 2.5xyz"), 2, 163840, 2.5, " 2.5xyz" },
		{ "text abc", TextValue("abc"), 0, 0, 0, "abc" },
		{ "text -12e1", TextValue("-12e1"), -12, -120 * 65536, -120, "-12e1" },
		{ "hexadecimal text is not a number", TextValue("0x10"), 0, 0, 0, "0x10" },
		{ "integer 40000 wraps", IntValue(40000), 40000, -1673527296, 40000, "40000" },
		{ "integer -7", IntValue(-7), -7, -7 * 65536, -7, "-7" },
		{ "actor", ActorValue(actor), -1, -65536, -1, "FsProbe" },
		{ "no actor", ActorValue(nullptr), -1, -65536, -1, "" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(intvalue(c.value), c.integer);
		EXPECT_EQ(fixedvalue(c.value), c.fixed);
		EXPECT_DOUBLE_EQ(floatvalue(c.value), c.number);
		EXPECT_STREQ(stringvalue(c.value).GetChars(), c.text);
	}
	EXPECT_EQ(fixedvalue(TextValue("1e30")), INT32_MAX) << "held in the 32-bit range";
	EXPECT_EQ(FsDoubleToFixed(-2.9999999 / 65536), -2) << "toward zero";
}

TEST_F(Values, AssignmentConvertsToTheVariablesKind)
{
	EXPECT_EQ(RunLevel("const c = \"x\"; c = 5; int i = 2.5; fixed f = 3; string s = 1.5; string t = 7;"
					   "mobj m; string n = 0; const k; k = 2.5;"),
		"");
	const svalue_t c = Variable("c");
	EXPECT_EQ(c.type, SvString);
	EXPECT_STREQ(c.string.GetChars(), "5");
	EXPECT_EQ(Variable("i").type, SvInt);
	EXPECT_EQ(Int("i"), 2);
	EXPECT_EQ(Variable("f").value.f, 3 * 65536);
	EXPECT_STREQ(Variable("s").string.GetChars(), "1.5");
	EXPECT_STREQ(Variable("t").string.GetChars(), "7");
	EXPECT_EQ(Variable("k").type, SvFixed);
	EXPECT_EQ(Variable("k").value.f, 163840);

	// An actor value with no actor gives the empty text.
	DFsVariable* n = thinker->levelscript->VariableForName("n");
	n->SetValue(level, ActorValue(nullptr));
	EXPECT_STREQ(n->string.GetChars(), "");
}

TEST_F(Values, BoundAndUnassignableVariables)
{
	int32_t bound = 4;
	DFsVariable* ref = thinker->globalScope->NewVariable("bound", SvIntRef);
	ref->value.pI = &bound;
	EXPECT_EQ(RunLevel("keep(bound); bound = 9.75; script 1 { } record = 1;"),
		"Script -1, line 0: attempt to set function to a value\n\n");
	EXPECT_EQ(intvalue(Kept), 4);
	EXPECT_EQ(bound, 9);

	DFsVariable* label = thinker->levelscript->NewVariable("here", SvLabel);
	EXPECT_THROW(label->SetValue(level, IntValue(1)), CFsError);
	try
	{
		label->SetValue(level, IntValue(1));
	}
	catch (const CFsError& error)
	{
		EXPECT_STREQ(error.msg, "invalid variable type\n");
	}
}

TEST_F(Values, ActorValueByNumber)
{
	PClassActor* cls = Derive("FsThing");
	AActor* first = kit->Place(cls, 0, 32, 32);
	AActor* second = kit->Place(cls, 0, 64, 64);
	AddSpawned(first);
	AddSpawned(nullptr);
	AddSpawned(second);
	EXPECT_EQ(actorvalue(level, IntValue(0)), first);
	EXPECT_EQ(actorvalue(level, FixedValue(2 * 65536 + 30000)), second);
	EXPECT_EQ(actorvalue(level, TextValue("2 things")), second);
	EXPECT_EQ(actorvalue(level, IntValue(1)), nullptr);
	EXPECT_EQ(actorvalue(level, IntValue(3)), nullptr);
	EXPECT_EQ(actorvalue(level, IntValue(-1)), nullptr);
	EXPECT_EQ(actorvalue(level, ActorValue(second)), second);
	second->Destroy();
	EXPECT_EQ(actorvalue(level, IntValue(2)), nullptr);
	EXPECT_EQ(thinker->spawnedthings[2].ForceGet(), nullptr) << "the entry of a destroyed actor is emptied";
}

TEST_F(Values, LookupGoesFromTheScriptToItsParentsAndTheGlobalScope)
{
	thinker->globalScope->NewVariable("shared", SvInt)->value.i = 1;
	RunLevel("int shared = 2; int mine = 3; int mine = 4;\n"
			 "script 1 { int shared = 5; record(shared, mine); }\n"
			 "script 2 { record(shared); }\n");
	EXPECT_EQ(Int("mine"), 3) << "a redefinition keeps the first value";
	ASSERT_TRUE(T_RunScript(level, 1, nullptr));
	ASSERT_TRUE(T_RunScript(level, 2, nullptr));
	Tics(1);
	const std::vector<std::vector<std::string>> expected = { { "2" }, { "5", "3" } };
	EXPECT_EQ(Recorded, expected) << "the later run is resumed first";

	// Two variables of one name in one script: the later one is found.
	DFsScript* script = thinker->levelscript;
	DFsVariable* older = script->NewVariable("twin", SvInt);
	DFsVariable* newer = script->NewVariable("twin", SvInt);
	EXPECT_EQ(script->VariableForName("twin"), newer);
	EXPECT_EQ(newer->next.Get(), older);
}

TEST_F(Values, VariableSavesItsKeysInOrder)
{
	DFsVariable* older = thinker->levelscript->NewVariable("v", SvInt);
	DFsVariable* variable = thinker->levelscript->NewVariable("v", SvString);
	variable->string = "text";
	variable->actor = kit->Place(Derive("FsSaved"), 0, 64, 64);
	ASSERT_EQ(variable->next.Get(), older);
	FDoomSerializer writer(level);
	ASSERT_TRUE(writer.OpenWriter());
	writer.BeginObject("v");
	variable->Serialize(writer);
	writer.EndObject();
	const std::string text = writer.GetOutput();
	size_t last = 0;
	for (const char* key : { "\"name\"", "\"type\"", "\"string\"", "\"actor\"", "\"value\"", "\"next\"" })
	{
		const size_t at = text.find(key);
		ASSERT_NE(at, std::string::npos) << key << " in " << text;
		EXPECT_GT(at, last) << key << " in " << text;
		last = at;
	}

	// A bound kind in a savegame reads back as a plain integer.
	std::string changed = text;
	const size_t type = changed.find("\"type\":");
	changed.replace(type, changed.find_first_of(",}", type) - type, "\"type\":7");
	FDoomSerializer reader(level);
	ASSERT_TRUE(reader.OpenReader(changed.data(), changed.size()));
	reader.ReadObjects(false);
	ASSERT_TRUE(reader.BeginObject("v"));
	DFsVariable* loaded = Create<DFsVariable>();
	loaded->Serialize(reader);
	reader.EndObject();
	EXPECT_EQ(loaded->type, SvInt);
	svalue_t value;
	loaded->GetValue(value);
	EXPECT_EQ(value.type, SvInt);
}

} // namespace
} // namespace fstest
