// Running scripts: the p-code encodings, arithmetic, control flow, calls and
// variables; starts, suspension and the thinker's order and save form; the
// script specials, the plane watcher and the run's checks on bad code.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "acs_world.h"
#include "level/game_serializer.h"
#include "level/gamedefs/game_info.h"
#include "level/polyobjects.h"
#include "level/script_starts.h"
#include "objects/serializer.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "simulation/mapscripts/acs/plane_watcher.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/actions/special_handlers.h"
#include "simulation/specials/actions/specials.h"
#include "support/special_runs.h"
#include "utility/engine_errors.h"
#include "utility/random.h"

using namespace acstest;
using testsupport::RecordedSpecial;

namespace
{

using Header = AcsAssembler::Header;
using Body = std::function<void(AcsAssembler&)>;

class Interpreter : public AcsWorld
{
protected:
	void SetUp() override
	{
		AcsWorld::SetUp();
		Level();
		savedGame = gameinfo.gametype;
	}
	void TearDown() override
	{
		gameinfo.gametype = savedGame;
		AcsWorld::TearDown();
	}

	// A module of one script (number 1, two parameters) with the body.
	FBehavior* Module(const Body& body, Header header = Header::Enhanced, int number = 1)
	{
		AcsAssembler a(header);
		auto start = a.NewLabel();
		a.Bind(start);
		body(a);
		a.Script(number, 0, 2, start);
		return LoadMap(a.Build());
	}

	// The result value of the body's first pass.
	int Eval(const Body& body, Header header = Header::Enhanced)
	{
		Module(
			[&](AcsAssembler& a) {
				body(a);
				a.Op(PCD_SETRESULTVALUE).Terminate();
			},
			header);
		const int result = P_StartScript(level, nullptr, nullptr, 1, nullptr, nullptr, 0, ACS_ALWAYS | ACS_WANTRESULT);
		level->Behaviors.UnloadModules();
		return result;
	}

	static Body Binary(int32_t a, int32_t b, int pcode)
	{
		return [=](AcsAssembler& code) { code.Push(a).Push(b).Op(pcode); };
	}

	DLevelScript* Running(int number)
	{
		DACSThinker* thinker = Thinker();
		if (thinker == nullptr) return nullptr;
		DLevelScript** found = thinker->RunningScripts.CheckKey(number);
		return found != nullptr ? *found : nullptr;
	}

	int Start(int number, std::vector<int> args = {}, int flags = 0)
	{
		return P_StartScript(level, nullptr, nullptr, number, nullptr, args.data(), int(args.size()), flags);
	}

	int savedGame = 0;
};

TEST_F(Interpreter, ArithmeticWrapsAndSaturates)
{
	struct Case
	{
		int32_t a, b;
		int pcode;
		int32_t expected;
	};
	const Case cases[] = {
		{ INT32_MIN, -1, PCD_DIVIDE, INT32_MIN },
		{ INT32_MIN, -1, PCD_MODULUS, 0 },
		{ -7, 2, PCD_DIVIDE, -3 },
		{ -7, 2, PCD_MODULUS, -1 },
		{ 1, 33, PCD_LSHIFT, 2 },
		{ -16, 2, PCD_RSHIFT, -4 },
		{ INT32_MAX, 1, PCD_ADD, INT32_MIN },
		{ 65536, 0, PCD_FIXEDDIV, 0x7FFFFFFF },
		{ -65536, 0, PCD_FIXEDDIV, INT32_MIN },
		{ 0x30000, 0x20000, PCD_FIXEDDIV, 0x18000 },
		{ 0x10000, 0x10000, PCD_FIXEDMUL, 0x10000 },
		{ 0, 65536, PCD_VECTORANGLE, 16384 },
		{ -65536, 0, PCD_VECTORANGLE, 32768 },
		{ 0, 0, PCD_VECTORANGLE, 0 },
		{ 5, 0, PCD_ANDLOGICAL, 0 },
		{ 0, 3, PCD_ORLOGICAL, 1 },
		{ 3, 4, PCD_LT, 1 },
		{ 6, 3, PCD_EORBITWISE, 5 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(Eval(Binary(c.a, c.b, c.pcode)), c.expected) << c.a << " " << c.pcode << " " << c.b;
	}
	EXPECT_EQ(Eval([](AcsAssembler& a) { a.Push(16384).Op(PCD_SIN); }), 65536) << "a quarter turn";
	EXPECT_EQ(Eval([](AcsAssembler& a) { a.Push(5).Op(PCD_UNARYMINUS); }), -5);
}

TEST_F(Interpreter, RandomTakesOneOutputAndEitherOrder)
{
	pr_acs.Init(1234);
	EXPECT_EQ(Eval(Binary(5, 5, PCD_RANDOM)), 5);
	const uint32_t after = pr_acs.GenRand32();
	pr_acs.Init(1234);
	pr_acs.GenRand32();
	EXPECT_EQ(after, pr_acs.GenRand32()) << "(5, 5) used one output";
	for (int i = 0; i < 20; i++)
	{
		const int value = Eval(Binary(10, 1, PCD_RANDOM));
		EXPECT_GE(value, 1);
		EXPECT_LE(value, 10);
	}
}

TEST_F(Interpreter, CompactCodesAndUndefinedNumbers)
{
	GlobalArrays[1][0] = 10;
	// 240,0 is p-code 240: divide a global array element.
	Module(
		[](AcsAssembler& a) {
			a.Push(0).Push(2).Byte(240).Byte(0).Byte(1).Terminate();
		},
		Header::Compact);
	Start(1);
	Tic();
	EXPECT_EQ(GlobalArrays[1][0], 5);
	level->Behaviors.UnloadModules();

	PrintCapture capture;
	Module([](AcsAssembler& a) { a.Byte(241).Byte(0).Push(1); }, Header::Compact);
	Start(1);
	Tic();
	EXPECT_EQ(capture.Take(), "Unknown P-Code 496 in script 1\n");
	EXPECT_EQ(Running(1), nullptr);
	level->Behaviors.UnloadModules();

	const int undefined[] = { 105, 117, 123, 130, 163, 164, 218, 219, 277, 279 };
	for (int pcode : undefined)
	{
		Module([=](AcsAssembler& a) { a.Op(pcode); });
		Start(1);
		Tic();
		EXPECT_EQ(capture.Take(), "Unknown P-Code " + std::to_string(pcode) + " in script 1\n");
		EXPECT_EQ(Running(1), nullptr) << pcode;
		level->Behaviors.UnloadModules();
	}
}

TEST_F(Interpreter, CasesKeepOrDropTheTestedValue)
{
	// 84 with another value leaves it for the next test; 256 with no cases
	// pops nothing.
	EXPECT_EQ(Eval([](AcsAssembler& a) {
		auto hit = a.NewLabel();
		a.Push(4).Op(PCD_CASEGOTO).Word(3).WordLabel(hit).Push(100).Op(PCD_ADD).Bind(hit);
	}),
		104);
	EXPECT_EQ(Eval([](AcsAssembler& a) {
		a.Push(9).Op(PCD_CASEGOTOSORTED).CaseTable({});
	}),
		9);
	EXPECT_EQ(Eval([](AcsAssembler& a) {
		auto two = a.NewLabel();
		auto seven = a.NewLabel();
		auto end = a.NewLabel();
		a.Push(7).Op(PCD_CASEGOTOSORTED).CaseTable({ { 2, two }, { 7, seven } });
		a.Push(-1).Op(PCD_GOTO).WordLabel(end);
		a.Bind(two).Push(20).Op(PCD_GOTO).WordLabel(end);
		a.Bind(seven).Push(70).Bind(end);
	}),
		70);
}

TEST_F(Interpreter, DelaysAndWaits)
{
	Module([](AcsAssembler& a) { a.Op(PCD_DELAYDIRECT).Word(0).Op(PCD_DELAYDIRECT).Word(2).Terminate(); });
	Start(1);
	Tic();
	ASSERT_NE(Running(1), nullptr);
	EXPECT_EQ(Running(1)->GetState(), DLevelScript::SCRIPT_Delayed) << "0 ran on, 2 waits";
	Tic();
	EXPECT_EQ(Running(1)->GetState(), DLevelScript::SCRIPT_Delayed);
	Tic();
	EXPECT_EQ(Running(1), nullptr) << "ends on the run whose count reached 0";
	level->Behaviors.UnloadModules();

	// Old modules of Hexen wait a tic for a delay of 0.
	gameinfo.gametype = GAME_Hexen;
	Module([](AcsAssembler& a) { a.Op(PCD_DELAYDIRECT).Word(0).Terminate(); }, Header::Old);
	Start(1);
	Tic();
	ASSERT_NE(Running(1), nullptr);
	EXPECT_EQ(Running(1)->GetState(), DLevelScript::SCRIPT_Delayed);
	level->Behaviors.UnloadModules();
	gameinfo.gametype = savedGame;

	AcsAssembler a(Header::Enhanced);
	auto waiter = a.NewLabel();
	auto sleeper = a.NewLabel();
	a.Bind(waiter).Op(PCD_SCRIPTWAITDIRECT).Word(2).Op(PCD_SCRIPTWAITDIRECT).Word(3).Terminate();
	a.Bind(sleeper).Op(PCD_DELAYDIRECT).Word(1).Terminate();
	a.Script(1, 0, 0, waiter);
	a.Script(2, 0, 0, sleeper);
	a.Script(3, 0, 0, sleeper);
	LoadMap(a.Build());
	Start(2);
	Start(1);
	Tic();
	EXPECT_EQ(Running(1)->GetState(), DLevelScript::SCRIPT_ScriptWait) << "script 2 runs";
	Tic();
	Tic();
	EXPECT_EQ(Running(2), nullptr);
	EXPECT_EQ(Running(1)->GetState(), DLevelScript::SCRIPT_ScriptWaitPre) << "script 3 never started";
}

TEST_F(Interpreter, PolyobjectWaitsLastWhileAMoverDrivesIt)
{
	FPolyObj& poly = level->Polyobjects[level->Polyobjects.Push(FPolyObj())];
	poly.tag = 7;
	// Any live thinker in the mover slot counts as a mover.
	const int noArgs[5] = {};
	DPlaneWatcher* mover = P_CreatePlaneWatcher(level, nullptr, nullptr, 0, false, &level->sectors[0], 0, 0, noArgs);
	poly.specialdata = mover;
	GlobalVariables[2] = 0;
	Module([](AcsAssembler& a) { a.Op(PCD_POLYWAITDIRECT).Word(7).Op(188).VarWidth(2).Terminate(); });
	Start(1);
	Tic();
	Tic();
	EXPECT_EQ(GlobalVariables[2], 0) << "the mover still drives it";
	mover->Destroy();
	Tic();
	EXPECT_EQ(GlobalVariables[2], 1);
	level->Polyobjects.Clear();
}

// A script that wants its own result again and again would recurse on the
// native stack without end.
TEST_F(Interpreter, ResultStartsNestOnlySoDeep)
{
	GlobalVariables[0] = 0;
	Module([](AcsAssembler& a) { a.Op(188).VarWidth(0).Push(1).Op(PCD_LSPEC1).Word(84).Terminate(); });
	PrintCapture capture;
	Start(1, {}, ACS_ALWAYS | ACS_WANTRESULT);
	EXPECT_EQ(GlobalVariables[0], 32);
	EXPECT_EQ(capture.Take(), "Too many nested script starts: script 1 not started\n");
	Start(1, {}, ACS_ALWAYS | ACS_WANTRESULT);
	EXPECT_EQ(GlobalVariables[0], 64) << "the count of nested starts went back to 0";
}

TEST_F(Interpreter, FunctionCallsAcrossModules)
{
	Level({ { "BEHAVIOR", {} }, { "A_START", {} }, { "LIBB", [] {
			   AcsAssembler lib(Header::Enhanced);
			   auto twice = lib.NewLabel();
			   lib.Op(PCD_NOP);
			   lib.Bind(twice).Op(28).VarWidth(0).Push(2).Op(PCD_MULTIPLY).Op(PCD_RETURNVAL);
			   lib.Function(1, 0, true, twice);
			   return lib.Build();
		   }() },
		{ "A_END", {} } });
	AcsAssembler a(Header::Enhanced);
	auto start = a.NewLabel();
	auto add = a.NewLabel();
	a.Bind(start).Push(20).Push(1).Op(PCD_CALL).VarWidth(0);
	a.Op(PCD_PUSHNUMBER).Word(21).Op(PCD_PUSHNUMBER).Word(1u << 20).Op(PCD_CALLSTACK);
	a.Op(PCD_ADD).Op(PCD_SETRESULTVALUE).Terminate();
	a.Bind(add).Op(28).VarWidth(0).Op(28).VarWidth(1).Op(PCD_ADD).Op(PCD_RETURNVAL);
	a.Function(2, 0, true, add);
	a.Chunk("LOAD", { 'L', 'I', 'B', 'B', 0 });
	a.Script(1, 0, 0, start);
	ASSERT_NE(LoadMap(a.Build()), nullptr);
	ASSERT_EQ(level->Behaviors.Count(), 2u);
	// 20 + 1 from the own function, 21 * 2 from the library's by id.
	EXPECT_EQ(Start(1, {}, ACS_WANTRESULT), 21 + 42);
	EXPECT_EQ(level->Behaviors.GetModule(1)->GetFunctionProfileData(0)->NumRuns, 1u);
}

TEST_F(Interpreter, StartsSuspendsAndArguments)
{
	AcsAssembler a(Header::Enhanced);
	auto args = a.NewLabel();
	auto idle = a.NewLabel();
	a.Bind(args).Op(28).VarWidth(0).Op(28).VarWidth(1).Op(PCD_ADD).Op(PCD_SETRESULTVALUE).Terminate();
	a.Bind(idle).Op(PCD_DELAYDIRECT).Word(1000).Terminate();
	a.Script(2, 0, 2, args);
	a.Script(3, 0, 0, idle);
	LoadMap(a.Build());

	EXPECT_EQ(Start(2, { 4, 5, 6, 7 }, ACS_WANTRESULT), 9) << "two parameters see two";
	EXPECT_EQ(Start(2, { 4 }, ACS_WANTRESULT), 4) << "a missing one is 0";

	EXPECT_EQ(Start(3), 1);
	EXPECT_EQ(Start(3), 0) << "already running";
	DLevelScript* first = Running(3);
	EXPECT_EQ(Start(3, {}, ACS_ALWAYS), 1);
	DLevelScript* copy = Thinker()->Scripts;
	EXPECT_NE(copy, first);
	EXPECT_EQ(Running(3), first) << "the copy stays out of the map";
	P_SuspendScript(level, 3, nullptr);
	EXPECT_EQ(first->GetState(), DLevelScript::SCRIPT_Suspended);
	EXPECT_EQ(copy->GetState(), DLevelScript::SCRIPT_Running);
	EXPECT_EQ(Start(3), 1) << "resumes";
	EXPECT_EQ(first->GetState(), DLevelScript::SCRIPT_Running);

	PrintCapture capture;
	EXPECT_EQ(Start(44), 0);
	EXPECT_EQ(capture.Take(), "P_StartScript: Unknown script 44\n");
	P_TerminateScript(level, 3, nullptr);
	Tic();
	EXPECT_EQ(Running(3), nullptr);
}

TEST_F(Interpreter, ScriptSpecialsPickTheirMap)
{
	AcsAssembler a(Header::Enhanced);
	auto idle = a.NewLabel();
	a.Bind(idle).Op(PCD_DELAYDIRECT).Word(1000).Terminate();
	a.Script(3, 0, 0, idle);
	LoadMap(a.Build());
	level->MapName = "MAP01";
	EXPECT_EQ(LS_ACS_Execute(level, nullptr, nullptr, false, 3, 987, 0, 0, 0), 0) << "no level 987";
	EXPECT_EQ(LS_ACS_Suspend(level, nullptr, nullptr, false, 3, 987, 0, 0, 0), 1);
	EXPECT_EQ(LS_ACS_Execute(level, nullptr, nullptr, false, 3, 0, 0, 0, 0), 1);
	ASSERT_NE(Running(3), nullptr);
	EXPECT_EQ(LS_ACS_Suspend(level, nullptr, nullptr, false, 3, 0, 0, 0, 0), 1);
	EXPECT_EQ(Running(3)->GetState(), DLevelScript::SCRIPT_Suspended);
	EXPECT_EQ(LS_ACS_Terminate(level, nullptr, nullptr, false, 3, 0, 0, 0, 0), 1);
	EXPECT_EQ(Running(3)->GetState(), DLevelScript::SCRIPT_PleaseRemove);
	EXPECT_EQ(LS_FS_Execute(level, &level->lines[0], nullptr, true, 1, 1, 0, 0, 0), 0) << "from the back";
}

// The script specials run from a line through the special table: the line
// starts its script with the line's arguments, its side and its activator.
TEST_F(Interpreter, LinesStartScriptsThroughTheSpecialTable)
{
	AcsAssembler a(Header::Enhanced);
	auto record = a.NewLabel();
	auto result = a.NewLabel();
	// Globals 0 and 1: the first argument and the side.
	a.Bind(record).Op(28).VarWidth(0).Op(181).VarWidth(0).Op(PCD_LINESIDE).Op(181).VarWidth(1).Terminate();
	a.Bind(result).Op(28).VarWidth(1).Op(PCD_SETRESULTVALUE).Terminate();
	a.Script(4, 0, 1, record);
	a.Script(5, 0, 2, result);
	LoadMap(a.Build());
	AActor* crosser = AActor::StaticSpawn(level, Derive("LineCrosser"), TVector3<double>(64, 64, 0), NO_REPLACE);
	line_t* line = &level->lines[0];
	line->special = 80;
	line->activation = SPAC_Cross;
	line->flags |= ML_MONSTERSCANACTIVATE;
	line->args[0] = 4;
	line->args[1] = 0;
	line->args[2] = 9;
	EXPECT_TRUE(P_ActivateLine(line, crosser, 1, SPAC_Cross));
	EXPECT_EQ(line->special, 0) << "a one-shot line whose script started";
	Tic();
	EXPECT_EQ(GlobalVariables[0], 9);
	EXPECT_EQ(GlobalVariables[1], 1) << "crossed from the back";

	EXPECT_EQ(P_ExecuteSpecial(level, 84, nullptr, crosser, false, 5, 1, 33, 0, 0), 33)
		<< "the script's own result";
	PrintCapture capture;
	EXPECT_EQ(P_ExecuteSpecial(level, 226, nullptr, nullptr, false, 44, 0, 0, 0, 0), 0);
	EXPECT_EQ(capture.Take(), "P_StartScript: Unknown script 44\n");
}

TEST_F(Interpreter, SpecialsRunForTheScript)
{
	// An old module of a Hexen-compatible level passes the stack's arguments
	// as bytes; the byte form passes its bytes as they are.
	static std::vector<int> seen;
	seen.clear();
	RecordedSpecialHook = [](int special, line_t*, AActor*, bool, const int* args) {
		seen.push_back(special);
		seen.push_back(args[0]);
		return 1;
	};
	level->flags2 |= 0x800000;
	AcsAssembler a(Header::Old);
	auto start = a.NewLabel();
	a.Bind(start).Push(300).Op(PCD_LSPEC1).Word(RecordedSpecial).Op(PCD_LSPEC1DIRECTB).Byte(RecordedSpecial).Byte(200).Terminate();
	a.Script(1, 0, 0, start);
	LoadMap(a.Build());
	Start(1);
	Tic();
	RecordedSpecialHook = nullptr;
	level->flags2 &= ~0x800000u;
	EXPECT_EQ(seen, (std::vector<int>{ RecordedSpecial, 44, RecordedSpecial, 200 }));
}

TEST_F(Interpreter, VariableScopes)
{
	EXPECT_EQ(Eval([](AcsAssembler& a) { a.Push(7).Op(226).VarWidth(4); }), 0);
	ASSERT_NE(WorldArrays[4].CheckKey(7), nullptr) << "a read creates the key";

	// Map array element -1 reads 0 and ignores writes.
	AcsAssembler m(Header::Enhanced);
	auto start = m.NewLabel();
	m.Bind(start).Push(-1).Push(55).Op(208).VarWidth(0).Push(-1).Op(207).VarWidth(0).Op(PCD_SETRESULTVALUE).Terminate();
	m.Script(1, 0, 0, start);
	m.Chunk("ARAY", AcsAssembler::Words({ 0, 2 }));
	LoadMap(m.Build());
	EXPECT_EQ(Start(1, {}, ACS_WANTRESULT), 0);
	level->Behaviors.UnloadModules();

	GlobalVariables[2] = 8;
	Eval([](AcsAssembler& a) { a.Push(33).Op(322).VarWidth(2).Push(0); });
	EXPECT_EQ(GlobalVariables[2], 4) << "a shift of 33 is a shift of 1";

	Module([](AcsAssembler& a) { a.Push(1).Op(26).VarWidth(128); }, Header::Compact);
	Start(1);
	EXPECT_THROW(Tic(), CRecoverableError) << "map variable 128";
}

TEST_F(Interpreter, ThinkerOrderStopsAndSaveForm)
{
	AcsAssembler a(Header::Enhanced);
	for (int n : { 1, 2 })
	{
		auto start = a.NewLabel();
		a.Bind(start).Op(182).VarWidth(0).Push(10).Op(PCD_MULTIPLY).Push(n).Op(PCD_ADD).Op(181).VarWidth(0).Terminate();
		a.Script(n, 0, 0, start);
	}
	auto idle = a.NewLabel();
	a.Bind(idle).Op(PCD_DELAYDIRECT).Word(1000).Terminate();
	a.Script(5, 0, 0, idle);
	a.Script(6, 0, 0, idle);
	const std::vector<uint8_t> bytes = a.Build();
	LoadMap(bytes);
	Start(1);
	Start(2);
	Tic();
	EXPECT_EQ(GlobalVariables[0], 21) << "newest first";

	GlobalVariables[0] = 0;
	level->flags2 |= 0x800000;
	Start(1);
	Start(2);
	Tic();
	EXPECT_EQ(GlobalVariables[0], 12) << "oldest first with the Hexen order";
	level->flags2 &= ~0x800000u;

	FDoomSerializer empty(level);
	ASSERT_TRUE(empty.OpenWriter());
	Thinker()->Serialize(empty);
	EXPECT_EQ(std::string(empty.GetOutput()).find("runningscripts"), std::string::npos);

	PClassActor* cls = Derive("ScriptStarter");
	AActor* starter = AActor::StaticSpawn(level, cls, TVector3<double>(64, 64, 0), NO_REPLACE);
	AActor* other = AActor::StaticSpawn(level, cls, TVector3<double>(64, 64, 0), NO_REPLACE);
	P_StartScript(level, starter, nullptr, 5, nullptr, nullptr, 0, 0);
	P_StartScript(level, starter, nullptr, 6, nullptr, nullptr, 0, 0);
	P_StartScript(level, other, nullptr, 6, nullptr, nullptr, 0, ACS_ALWAYS);
	DLevelScript* others = Thinker()->Scripts;
	Thinker()->StopScriptsFor(starter);
	EXPECT_EQ(Running(5)->GetState(), DLevelScript::SCRIPT_PleaseRemove);
	EXPECT_EQ(Running(6)->GetState(), DLevelScript::SCRIPT_PleaseRemove);
	EXPECT_EQ(others->GetState(), DLevelScript::SCRIPT_Running);

	PrintCapture capture;
	Thinker()->DumpScriptStatus();
	EXPECT_EQ(capture.Take(), "script 6: Running\nscript 6: PleaseRemove\nscript 5: PleaseRemove\n");
}

TEST_F(Interpreter, SavedScriptsCheckModuleAndPosition)
{
	Module([](AcsAssembler& a) { a.Op(PCD_DELAYDIRECT).Word(5).Terminate(); });
	Start(1);
	Tic();
	DLevelScript* script = Running(1);
	ASSERT_NE(script, nullptr);
	FDoomSerializer writer(level);
	ASSERT_TRUE(writer.OpenWriter());
	writer.BeginObject("s");
	script->Serialize(writer);
	writer.EndObject();
	const std::string text = writer.GetOutput();
	EXPECT_NE(text.find("\"pc\":"), std::string::npos) << text;

	struct Case
	{
		std::string key, value, message;
	};
	const std::string size = std::to_string(level->Behaviors.GetModule(0)->GetDataSize());
	const Case cases[] = {
		{ "\"lib\":", "3", "Could not find ACS module" },
		{ "\"pc\":", size, "ACS script script 1 was saved at offset " + size },
	};
	for (const Case& c : cases)
	{
		std::string changed = text;
		const size_t at = changed.find(c.key);
		if (at == std::string::npos)
		{
			changed.insert(changed.find("\"scriptnum\""), c.key + c.value + ",");
		}
		else
		{
			const size_t end = changed.find_first_of(",}", at);
			changed.replace(at + c.key.size(), end - at - c.key.size(), c.value);
		}
		// A document of one script and an empty object table.
		changed.insert(changed.size() - 1, ",\"objects\":[]");
		FDoomSerializer reader(level);
		ASSERT_TRUE(reader.OpenReader(changed.data(), changed.size()));
		reader.ReadObjects(false);
		reader.BeginObject("s");
		DLevelScript* loaded = Create<DLevelScript>();
		try
		{
			loaded->Serialize(reader);
			ADD_FAILURE() << changed;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_EQ(std::string(error.GetMessage()).substr(0, c.message.size()), c.message);
		}
		loaded->Destroy();
	}
}

TEST_F(Interpreter, BadCodeEndsTheScript)
{
	struct Case
	{
		const char* name;
		Body body;
		bool removed;
	};
	const Case cases[] = {
		{ "jump to the module's end", [](AcsAssembler& a) { a.Op(PCD_GOTO).Word(0x7FFF); }, true },
		{ "computed jump past the list", [](AcsAssembler& a) { a.Push(0).Op(PCD_GOTOSTACK); }, true },
		{ "pop below the frame", [](AcsAssembler& a) {
			 auto function = a.NewLabel();
			 auto after = a.NewLabel();
			 a.Op(PCD_CALLDISCARD).Word(0).Op(PCD_GOTO).WordLabel(after);
			 a.Bind(function).Op(PCD_DROP).Op(PCD_RETURNVOID);
			 a.Function(0, 0, false, function);
			 a.Bind(after).Terminate();
		 },
			false },
		{ "return outside a function", [](AcsAssembler& a) { for (int i = 0; i < 16; i++) a.Push(0); a.Op(PCD_RETURNVOID); },
			false },
		{ "pop of an empty stack", [](AcsAssembler& a) { a.Op(PCD_DROP); }, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Module(c.body);
		Start(1);
		try
		{
			Tic();
			ADD_FAILURE() << "no error";
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_STREQ(error.GetMessage(), "Out of bounds memory access in ACS VM");
		}
		EXPECT_EQ(Running(1) == nullptr, c.removed);
		if (DLevelScript* left = Running(1))
		{
			left->Unlink();
			Thinker()->RunningScripts.Remove(1);
		}
		level->Behaviors.UnloadModules();
	}
}

TEST_F(Interpreter, PlaneWatcherFiresOnceWhenReached)
{
	sector_t* sector = &level->sectors[0];
	const int args[5] = { 9, 0, 0, 0, 0 };
	DPlaneWatcher* idle = P_CreatePlaneWatcher(level, nullptr, nullptr, 0, false, sector, 0, 0, args);
	DPlaneWatcher* watcher = P_CreatePlaneWatcher(level, nullptr, nullptr, 0, false, sector, 16, 0, args);
	auto tick = [&] {
		for (DPlaneWatcher* w : { idle, watcher })
		{
			if (!(w->Flags & FlagDestroyed)) w->Tick();
		}
	};
	tick();
	EXPECT_FALSE(watcher->Flags & FlagDestroyed);
	sector->floorplane.D -= 8; // up by 8
	tick();
	EXPECT_FALSE(watcher->Flags & FlagDestroyed);
	sector->floorplane.D -= 10; // past the target
	tick();
	EXPECT_TRUE(watcher->Flags & FlagDestroyed);
	EXPECT_FALSE(idle->Flags & FlagDestroyed) << "height 0 never fires";

	FDoomSerializer writer(level);
	ASSERT_TRUE(writer.OpenWriter());
	writer.BeginObject("w");
	idle->Serialize(writer);
	writer.EndObject();
	const std::string text = writer.GetOutput();
	size_t last = 0;
	for (const char* key : { "\"special\"", "\"sector\"", "\"ceiling\"", "\"watchd\"", "\"lastd\"", "\"lineside\"",
			 "\"args\"" })
	{
		const size_t at = text.find(key);
		if (at == std::string::npos) continue;
		EXPECT_GT(at, last) << key << " in " << text;
		last = at;
	}
}

} // namespace
