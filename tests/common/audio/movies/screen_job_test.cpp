#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scripting/vm/vmcall_support.h"
#include "common/audio/movies/cutscene_definition.h"
#include "common/audio/movies/screen_job.h"
#include "common/audio/sound/recording_renderer.h"
#include "console/bindings.h"
#include "console/dispatch.h"
#include "console/events.h"
#include "draw2d/video.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "objects/objects_support.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "utility/system_hooks.h"

namespace
{

// A registry with a ScreenJobRunner class, and the script functions that
// cutscene code looks up by name faked: each answers through a behaviour the
// test chooses and is recorded.
class ScreenJobTest : public testing::Test
{
protected:
	using Behaviour = std::function<int(VMValue* params, int paramCount, VMReturn* returns, int returnCount)>;

	void SetUp() override
	{
		objectstest::StartRegistry();
		PType::StaticInit();
		NewClassType(RUNTIME_CLASS(DObject));
		runnerClass = RUNTIME_CLASS(DObject)->CreateDerivedClass(FName("ScreenJobRunner"), sizeof(DObject));
		NewClassType(runnerClass);
		saved = ScreenJobScriptCalls;
		savedConsole = CutsceneConsoleCalls;
		savedHooks = SystemHooks;
		ScreenJobScriptCalls = { &Find, &Call };
		functions.clear();
		behaviours.clear();
		calls.clear();
	}

	void TearDown() override
	{
		DeleteScreenJob();
		cutscene.completion = nullptr;
		ScreenJobScriptCalls = saved;
		CutsceneConsoleCalls = savedConsole;
		SystemHooks = savedHooks;
		functions.clear();
		behaviours.clear();
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
	}

	static VMFunction* Add(const char* qualifiedName, std::vector<PType*> arguments, std::vector<PType*> results = {},
		bool isStatic = true, Behaviour behaviour = nullptr)
	{
		VMNativeFunction* function = calltest::NewNativeFunction(qualifiedName, nullptr);
		TArray<PType*> args, rets;
		for (PType* type : arguments)
		{
			args.Push(type);
		}
		for (PType* type : results)
		{
			rets.Push(type);
		}
		function->Prototype = NewPrototype(rets, args);
		function->VarFlags = isStatic ? VARF_Static : VARF_Method;
		// Names live as long as the name table.
		function->FullName = FName(qualifiedName).GetChars();
		functions[qualifiedName] = function;
		behaviours[function] = behaviour;
		return function;
	}

	// A virtual of the runner class, declared on it in slot 0.
	void AddVirtual(const char* name, Behaviour behaviour)
	{
		VMFunction* function = Add((std::string("ScreenJobRunner.") + name).c_str(), {}, {}, false, behaviour);
		function->VirtualSlot = 0;
		auto* declared = new PFunction(runnerClass->ScriptType, FName(name));
		TArray<uint32_t> flags;
		TArray<FName> names;
		declared->AddVariant(function->Prototype, flags, names, function, VARF_Method, 0);
		runnerClass->ScriptType->MemberSymbols.AddSymbol(declared);
		runnerClass->Virtuals.Push(function);
	}

	PType* RunnerPointer() { return NewPointer(runnerClass); }

	static VMFunction* Find(FName className, FName functionName)
	{
		auto found = functions.find(std::string(className.GetChars()) + "." + functionName.GetChars());
		return found != functions.end() ? found->second : nullptr;
	}

	static int Call(VMFunction* function, VMValue* params, int paramCount, VMReturn* returns, int returnCount)
	{
		calls.push_back(function->FullName);
		const Behaviour& behaviour = behaviours[function];
		return behaviour ? behaviour(params, paramCount, returns, returnCount) : 0;
	}

	static inline std::map<std::string, VMFunction*> functions;
	static inline std::map<VMFunction*, Behaviour> behaviours;
	static inline std::vector<std::string> calls;
	PClass* runnerClass = nullptr;
	FScreenJobScriptCalls saved {};
	FCutsceneConsoleCalls savedConsole {};
	SystemCallbacks savedHooks {};
};

std::string ErrorOf(const std::function<void()>& action)
{
	try
	{
		action();
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "";
}

TEST_F(ScreenJobTest, LookupChecksTheBuildFunctions)
{
	Add("Cuts.Good", { RunnerPointer() });
	Add("Cuts.Returns", { RunnerPointer() }, { BuiltinInt32 });
	Add("Cuts.Method", { RunnerPointer() }, {}, false);
	Add("Cuts.Two", { RunnerPointer(), BuiltinInt32 });
	Add("Cuts.NotRunner", { BuiltinInt32 });
	EXPECT_EQ(ErrorOf([] { LookupFunction("NoDot", true); }), "Call to undefined function NoDot");
	EXPECT_EQ(ErrorOf([] { LookupFunction(".Good", true); }), "Call to undefined function .Good");
	EXPECT_EQ(ErrorOf([] { LookupFunction("Cuts.Missing", true); }), "Call to undefined function Cuts.Missing");
	EXPECT_EQ(LookupFunction("Cuts.Missing", false), nullptr);
	EXPECT_EQ(ErrorOf([] { LookupFunction("Cuts.Returns", true); }),
		"Bad cutscene function Cuts.Returns. Return value not allowed");
	EXPECT_EQ(ErrorOf([] { LookupFunction("Cuts.Method", true); }), "Bad cutscene function Cuts.Method. Must be static");
	EXPECT_EQ(ErrorOf([] { CallCreateFunction("Cuts.Two", nullptr); }),
		"Bad cutscene function Cuts.Two. Must receive precisely one argument.");
	EXPECT_EQ(ErrorOf([] { CallCreateFunction("Cuts.NotRunner", nullptr); }),
		"Bad cutscene function Cuts.NotRunner. Must receive ScreenJobRunner reference.");
	EXPECT_EQ(ErrorOf([] { CallCreateFunction("Cuts.Good", nullptr); }), "");
	EXPECT_EQ(calls, (std::vector<std::string> { "Cuts.Good" }));
}

TEST_F(ScreenJobTest, StartingACutscene)
{
	bool valid = true;
	AddVirtual("Validate", [&](VMValue*, int, VMReturn* returns, int) {
		returns[0].SetInt(valid);
		return 1;
	});
	Add("ScreenJobRunner.Init", { RunnerPointer(), BuiltinInt32, BuiltinInt32 });
	Add("ScreenJobRunner.AddGenericVideo", { RunnerPointer(), BuiltinString, BuiltinInt32, BuiltinInt32 });
	Add("Cuts.Build", { RunnerPointer() });
	int startedWith = -1;
	static int* startedSlot = nullptr;
	startedSlot = &startedWith;
	SystemHooks.StartCutscene = [](bool intro) { *startedSlot = intro ? 1 : 0; };

	CutsceneDef none;
	none.function = "NONE";
	none.video = "intro.ivf";
	EXPECT_FALSE(StartCutscene(none, 1, nullptr));
	EXPECT_TRUE(calls.empty()) << "nothing starts";
	CutsceneDef empty;
	EXPECT_FALSE(StartCutscene(empty, 1, nullptr)) << "neither a function nor a video";

	bool completed = false;
	EXPECT_TRUE(StartCutscene("Cuts.Build", 1, [&](bool) { completed = true; }));
	EXPECT_EQ(calls, (std::vector<std::string> { "ScreenJobRunner.Init", "Cuts.Build", "ScreenJobRunner.Validate" }));
	EXPECT_EQ(startedWith, 1);
	ASSERT_NE(cutscene.runner, nullptr);
	EndScreenJob();
	EXPECT_EQ(cutscene.runner, nullptr);
	EXPECT_TRUE(completed);

	valid = false;
	EXPECT_FALSE(StartCutscene("Cuts.Build", 0, nullptr));
	EXPECT_EQ(cutscene.runner, nullptr) << "a runner with nothing to do goes";

	Add("Cuts.Bad", { BuiltinInt32 });
	EXPECT_NE(ErrorOf([] { StartCutscene("Cuts.Bad", 0, nullptr); }), "");
	EXPECT_EQ(cutscene.runner, nullptr) << "an error leaves no runner behind";
}

TEST_F(ScreenJobTest, VideoDefinitionsUseTheirSound)
{
	soundtest::SoundFixture sound;
	const FSoundID named = sound.Define("intro/music", 3);
	// A sound with resource id 77.
	GlobalSoundEngine->AddSoundLump("intro/other", -1, 0, 77, 0);
	GlobalSoundEngine->HashSounds();
	int soundPassed = -2;
	static int* soundSlot = nullptr;
	soundSlot = &soundPassed;
	Add("ScreenJobRunner.AddGenericVideo", { RunnerPointer(), BuiltinString, BuiltinInt32, BuiltinInt32 }, {}, true,
		[](VMValue* params, int, VMReturn*, int) {
			*soundSlot = params[2].i;
			return 0;
		});
	CutsceneDef definition;
	definition.video = "intro.ivf";
	definition.soundName = "intro/music";
	DObject* runner = runnerClass->CreateNew();
	definition.Create(runner);
	runner->Destroy();
	EXPECT_EQ(soundPassed, named.index());

	definition.soundName = "no/such/sound";
	definition.soundID = 77;
	EXPECT_EQ(definition.GetSound(), GlobalSoundEngine->FindSoundByResID(77).index());
	EXPECT_GT(definition.GetSound(), 0);
}

TEST_F(ScreenJobTest, TestCutsceneCommand)
{
	PrintCapture prints;
	testsupport::RunCommand("testcutscene");
	EXPECT_EQ(prints.Take(), "Usage: testcutscene <buildfunction>\n");

	Add("Cuts.Two", { RunnerPointer(), BuiltinInt32 });
	testsupport::RunCommand("testcutscene Cuts.Two");
	EXPECT_EQ(prints.Take(),
		"\x1cGUnable to play cutscene: Bad cutscene function Cuts.Two. Must receive precisely one argument.\n");

	AddVirtual("Validate", [](VMValue*, int, VMReturn* returns, int) {
		returns[0].SetInt(1);
		return 1;
	});
	Add("Cuts.Build", { RunnerPointer() });
	static bool hidden = false;
	hidden = false;
	CutsceneConsoleCalls.hideConsole = [] { hidden = true; };
	testsupport::RunCommand("testcutscene Cuts.Build");
	EXPECT_TRUE(hidden);
	EXPECT_NE(cutscene.runner, nullptr);
}

TEST_F(ScreenJobTest, CanWipe)
{
	EXPECT_TRUE(CanWipe()) << "no runner";
	cutscene.runner = runnerClass->CreateNew();
	EXPECT_TRUE(CanWipe()) << "no CanWipe function";
	Add("ScreenJobRunner.CanWipe", { RunnerPointer() }, { BuiltinBool }, false, [](VMValue*, int, VMReturn* returns, int) {
		returns[0].SetInt(0);
		return 1;
	});
	EXPECT_FALSE(CanWipe());
}

TEST_F(ScreenJobTest, ConsoleKeysNeverReachTheRunner)
{
	static int toggled = 0;
	toggled = 0;
	CutsceneConsoleCalls.toggleConsole = [] { toggled++; };
	AddVirtual("OnEvent", [](VMValue*, int, VMReturn* returns, int) {
		returns[0].SetInt(1);
		return 1;
	});
	const FString savedBinding = Bindings.GetBinding(0x3b);
	Bindings.SetBind(0x3b, "toggleconsole");
	event_t key {};
	key.type = EV_KeyDown;
	key.data1 = 0x3b;
	EXPECT_TRUE(ScreenJobResponder(&key)) << "also without a runner";
	cutscene.runner = runnerClass->CreateNew();
	EXPECT_TRUE(ScreenJobResponder(&key));
	EXPECT_EQ(toggled, 2);
	EXPECT_TRUE(calls.empty()) << "the runner did not see the key";

	Bindings.SetBind(0x3b, "");
	EXPECT_TRUE(ScreenJobResponder(&key)) << "other keys go to the runner";
	EXPECT_EQ(calls, (std::vector<std::string> { "ScreenJobRunner.OnEvent" }));
	Bindings.SetBind(0x3b, savedBinding.GetChars());
}

TEST_F(ScreenJobTest, CleanScaleComesBackAfterAScriptError)
{
	AddVirtual("OnTick", [](VMValue*, int, VMReturn*, int) -> int {
		I_Error("script aborted");
	});
	cutscene.runner = runnerClass->CreateNew();
	const int savedX = CleanXfac, savedY = CleanYfac, savedWidth = CleanWidth, savedHeight = CleanHeight;
	EXPECT_EQ(ErrorOf([] { ScreenJobTick(); }), "script aborted");
	EXPECT_EQ(CleanXfac, savedX);
	EXPECT_EQ(CleanYfac, savedY);
	EXPECT_EQ(CleanWidth, savedWidth);
	EXPECT_EQ(CleanHeight, savedHeight);
}

TEST_F(ScreenJobTest, SetTransitionAsksTheGame)
{
	const NativeFunctionRecord* found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, "DScreenJobRunner") == 0 && strcmp(record->FunctionName, "setTransition") == 0)
		{
			found = record;
		}
	});
	ASSERT_NE(found, nullptr);
	static std::vector<int> requested;
	requested.clear();
	SystemHooks.SetTransitionType = [](int type) { requested.push_back(type); };
	for (int type : { 0, 2, 3 })
	{
		VMValue params[] = { type };
		found->Entry(params, 1, nullptr, 0);
	}
	EXPECT_EQ(requested, (std::vector<int> { 2, 3 })) << "type 0 asks for nothing";
}

} // namespace
