#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../vm/vm_builder.h"
#include "console/dispatch.h"
#include "utility/engine_errors.h"
#include "support/fixtures.h"
#include "filesystem/filesystem.h"
#include "world/world_state.h"
#include "ui/menu/menu.h"
#include "native_call.h"
#include "support/print_capture.h"
#include "console/printf.h"
#include "support/tempdir.h"
#include "scripting/vm/types.h"

extern VMNativeFunction* DOptionMenuItemCommand_DoCommand_VMPtr;
extern VMNativeFunction* _Console_Printf_VMPtr;
extern VMNativeFunction* _Console_PrintfEx_VMPtr;
extern VMNativeFunction* _Console_DebugPrintf_VMPtr;

using nativetest::AbortOf;
using nativetest::Call;

namespace
{

// Counts the runs of a console command and the unsafe flag each saw.
struct CommandProbe
{
	int runs = 0;
	std::vector<bool> unsafeSeen;
	bool fail = false;
};

CommandProbe probe;

// Prints with their print levels.
using LevelCapture = ::PrintCapture;

class ConsoleNatives : public nativetest::NativeWorld
{
protected:
	void SetUp() override
	{
		nativetest::NativeWorld::SetUp();
		probe = CommandProbe();
		savedState = gamestate;
		gamestate = GS_LEVEL;
		DMenu::InMenu = 1;
		UnsafeContext = false;
	}

	void TearDown() override
	{
		DMenu::InMenu = 0;
		UnsafeContext = false;
		gamestate = savedState;
		fileSystem.DeleteAll();
		fileSystem.SetEngineArchiveName(nullptr);
		nativetest::NativeWorld::TearDown();
	}

	// Runs the command as a script compiled from the named lump would.
	void DoCommandFrom(const char* sourceFile, const char* command, bool unsafe)
	{
		vmtest::ScriptFunctionPtr caller = vmtest::FunctionBuilder().Make("Menu.Activate");
		caller->SourceFile = sourceFile;
		GlobalVMStack.AllocFrame(caller.get());
		const FString text = command;
		vmtest::AbortResult result = vmtest::CatchAbort(
			[&] { Call(DOptionMenuItemCommand_DoCommand_VMPtr, { VMValue(&text), VMValue(int(unsafe)) }); });
		GlobalVMStack.PopFrame();
		EXPECT_FALSE(result.Aborted) << result.Message;
	}

	gamestate_t savedState = GS_LEVEL;
	FConsoleCommand safeCommand { "nativesprobe", [](FCommandLine&, int) {
		probe.runs++;
		probe.unsafeSeen.push_back(UnsafeContext);
		if (probe.fail)
		{
			I_Error("The probe failed");
		}
	} };
	FUnsafeConsoleCommand unsafeCommand { "nativesunsafeprobe", [](FCommandLine&, int) { probe.runs++; } };
};

TEST_F(ConsoleNatives, CommandsRunOnlyInMenus)
{
	DMenu::InMenu = 0;
	const FString command = "nativesprobe";
	EXPECT_EQ(AbortOf(DOptionMenuItemCommand_DoCommand_VMPtr, { VMValue(&command), VMValue(0) }),
		"VM execution aborted: Attempt to execute CCMD 'nativesprobe' outside of menu code");
	EXPECT_EQ(probe.runs, 0);

	DMenu::InMenu = 1;
	EXPECT_EQ(AbortOf(DOptionMenuItemCommand_DoCommand_VMPtr, { VMValue(&command), VMValue(0) }), "");
	EXPECT_EQ(probe.runs, 1);
}

TEST_F(ConsoleNatives, UnsafeFlagIsSetForTheCommandAndRestoredAfterIt)
{
	const FString command = "nativesprobe";
	for (int unsafe : { 0, 1 })
	{
		Call(DOptionMenuItemCommand_DoCommand_VMPtr, { VMValue(&command), VMValue(unsafe) });
		EXPECT_FALSE(UnsafeContext);
	}
	ASSERT_EQ(probe.unsafeSeen.size(), 2u);
	EXPECT_FALSE(probe.unsafeSeen[0]);
	EXPECT_TRUE(probe.unsafeSeen[1]);

	// Also when the command throws.
	probe.fail = true;
	EXPECT_THROW(Call(DOptionMenuItemCommand_DoCommand_VMPtr, { VMValue(&command), VMValue(1) }), CRecoverableError);
	EXPECT_FALSE(UnsafeContext);
	UnsafeContext = true;
	EXPECT_THROW(Call(DOptionMenuItemCommand_DoCommand_VMPtr, { VMValue(&command), VMValue(0) }), CRecoverableError);
	EXPECT_TRUE(UnsafeContext);
	ASSERT_EQ(probe.unsafeSeen.size(), 4u);
	EXPECT_TRUE(probe.unsafeSeen[3]) << "false does not lift an unsafe context";
}

TEST_F(ConsoleNatives, UnsafeCommandsAreRefusedInTheUnsafeContext)
{
	const FString command = "nativesunsafeprobe";
	LevelCapture capture;
	Call(DOptionMenuItemCommand_DoCommand_VMPtr, { VMValue(&command), VMValue(1) });
	EXPECT_EQ(probe.runs, 0);
	EXPECT_NE(capture.text.find("Cannot execute unsafe command"), std::string::npos) << capture.text;
	Call(DOptionMenuItemCommand_DoCommand_VMPtr, { VMValue(&command), VMValue(0) });
	EXPECT_EQ(probe.runs, 1);
}

TEST_F(ConsoleNatives, ScriptsOutsideTheEngineArchiveRunCommandsAsUntrusted)
{
	testsupport::TempDir folder;
	const auto engine = folder.write("engine/velmor.pk3", testsupport::ZipBuilder()
		.member("fennic/menu.fn", std::string("// menus"))
		.build());
	// A mod that names itself like the engine archive.
	const auto imitation = folder.write("mods/velmor.pk3", testsupport::ZipBuilder()
		.member("fennic/mymenu.fn", std::string("// more menus"))
		.build());
	const auto mod = folder.write("mods/mod.pk3", testsupport::ZipBuilder()
		.member("fennic/menu.fn", std::string("// replaced menus"))
		.build());
	std::vector<std::string> names = { engine.string(), imitation.string(), mod.string() };
	fileSystem.SetEngineArchiveName(engine.string().c_str());
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));

	struct Case
	{
		const char* sourceFile;
		bool unsafeArgument;
		bool expectUnsafe;
	};
	const Case cases[] = {
		{ "velmor.pk3:fennic/menu.fn", false, false },
		{ "velmor.pk3:fennic/menu.fn", true, true },
		{ "mod.pk3:fennic/menu.fn", false, true },
		{ "velmor.pk3:fennic/mymenu.fn", false, true },
		{ "velmor.pk3", false, true },
		{ "", false, true },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.sourceFile) + (c.unsafeArgument ? ", unsafe" : ""));
		probe.unsafeSeen.clear();
		DoCommandFrom(c.sourceFile, "nativesprobe", c.unsafeArgument);
		ASSERT_EQ(probe.unsafeSeen.size(), 1u);
		EXPECT_EQ(probe.unsafeSeen[0], c.expectUnsafe);
		EXPECT_FALSE(UnsafeContext);
	}
}

// Trust goes with the engine archive start-up named, not with the first
// file: a mod loaded before it is not trusted, and with no engine archive
// loaded nothing is.
TEST_F(ConsoleNatives, TheEngineArchiveIsTrustedWhereverItLoads)
{
	testsupport::TempDir folder;
	const std::string engine = folder.write("engine/velmor.pk3", testsupport::ZipBuilder()
		.member("fennic/menu.fn", std::string("// menus"))
		.build()).string();
	const std::string mod = folder.write("mods/mod.pk3", testsupport::ZipBuilder()
		.member("fennic/mymenu.fn", std::string("// mod menus"))
		.build()).string();
	struct Case
	{
		const char* label;
		std::vector<std::string> order;
		bool engineTrusted;
	};
	const Case cases[] = {
		{ "mod first", { mod, engine }, true },
		{ "no engine archive", { mod }, false },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.label);
		std::vector<std::string> names = c.order;
		fileSystem.SetEngineArchiveName(engine.c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		probe.unsafeSeen.clear();
		DoCommandFrom("mod.pk3:fennic/mymenu.fn", "nativesprobe", false);
		DoCommandFrom("velmor.pk3:fennic/menu.fn", "nativesprobe", false);
		ASSERT_EQ(probe.unsafeSeen.size(), 2u);
		EXPECT_TRUE(probe.unsafeSeen[0]) << "the mod's script is trusted";
		EXPECT_EQ(probe.unsafeSeen[1], !c.engineTrusted);
	}
}

// The same through the interpreters: the compiled menu code's own frame is
// what the command runner looks at.
TEST_F(ConsoleNatives, CompiledMenuCodeIsJudgedByItsLump)
{
	testsupport::TempDir folder;
	const auto engine = folder.write("velmor.pk3", testsupport::ZipBuilder()
		.member("fennic/menu.fn", std::string("// menus"))
		.build());
	const auto mod = folder.write("mod.pk3", testsupport::ZipBuilder()
		.member("fennic/menu.fn", std::string("// replaced menus"))
		.build());
	std::vector<std::string> names = { engine.string(), mod.string() };
	fileSystem.SetEngineArchiveName(engine.string().c_str());
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));

	for (const vmtest::Engine& interpreter : vmtest::Engines)
	{
		for (const char* source : { "velmor.pk3:fennic/menu.fn", "mod.pk3:fennic/menu.fn" })
		{
			SCOPED_TRACE(std::string(interpreter.Name) + " " + source);
			vmtest::FunctionBuilder b;
			b.MaxParam = 2;
			b.EmitBC(OP_PARAM, REGT_STRING | REGT_KONST, b.KonstS("nativesprobe"));
			b.EmitBC(OP_PARAM, REGT_INT | REGT_KONST, b.KonstD(0));
			b.Emit(OP_CALL_K, b.KonstA(DOptionMenuItemCommand_DoCommand_VMPtr), 2, 0);
			b.EmitBC(OP_RETI, 0x80, 0);
			vmtest::ScriptFunctionPtr menuCode = b.Make("OptionMenuItemCommand.Activate");
			menuCode->SourceFile = source;

			probe.unsafeSeen.clear();
			vmtest::AbortResult result = vmtest::CatchAbort([&] { interpreter.Exec(menuCode.get(), nullptr, 0, nullptr, 0); });
			EXPECT_FALSE(result.Aborted) << result.Message;
			ASSERT_EQ(probe.unsafeSeen.size(), 1u);
			EXPECT_EQ(probe.unsafeSeen[0], source[0] == 'm') << "mod code runs its commands as untrusted text";
			EXPECT_FALSE(UnsafeContext);
			EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);
		}
	}
}

// A variadic call: the declared parameters, the values, and the hidden list
// of register kinds.
struct VariadicCall
{
	std::vector<VMValue> params;
	std::vector<uint8_t> kinds;

	VariadicCall& Int(int value)
	{
		params.emplace_back(value);
		kinds.push_back(0);
		return *this;
	}
	VariadicCall& String(const FString* value)
	{
		params.emplace_back(value);
		kinds.push_back(2);
		return *this;
	}
	std::vector<VMValue> Build()
	{
		std::vector<VMValue> all = params;
		all.emplace_back(static_cast<void*>(kinds.data()));
		return all;
	}
};


TEST_F(ConsoleNatives, PrintsFormatTheirArguments)
{
	const FString format = "%d %s";
	const FString word = "apples";
	LevelCapture capture;

	VariadicCall plain;
	plain.String(&format).Int(3).String(&word);
	Call(_Console_Printf_VMPtr, plain.Build());
	EXPECT_EQ(capture.text, "3 apples\n");
	ASSERT_EQ(capture.levels.size(), 1u);
	EXPECT_EQ(capture.levels[0], PRINT_HIGH);

	capture.text.clear();
	capture.levels.clear();
	VariadicCall levelled;
	levelled.Int(PRINT_BOLD | PRINT_NONOTIFY).String(&format).Int(4).String(&word);
	Call(_Console_PrintfEx_VMPtr, levelled.Build());
	EXPECT_EQ(capture.text, "4 apples\n");
	ASSERT_EQ(capture.levels.size(), 1u);
	EXPECT_EQ(capture.levels[0], PRINT_BOLD | PRINT_NONOTIFY);

	developer = 2;
	capture.text.clear();
	for (int level : { 3, 2, 1 })
	{
		VariadicCall debug;
		debug.Int(level).String(&format).Int(level).String(&word);
		Call(_Console_DebugPrintf_VMPtr, debug.Build());
	}
	EXPECT_EQ(capture.text, "2 apples\n1 apples\n") << "only up to the developer level";
}

}
