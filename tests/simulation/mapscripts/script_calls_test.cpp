// Calls from ACS into static script functions (extended function 210): the
// activator as an actor parameter, each argument converted by its declared
// type, defaults for optional parameters, each result converted back, and
// every refused call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "acs_world.h"
#include "filesystem/filesystem.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/frontend/declaration_compiler.h"
#include "scripting/frontend/parser.h"
#include "scripting/vm/natives.h"
#include "support/fixtures.h"
#include "support/sound_table.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "world/actor.h"

using namespace acstest;

namespace
{

// The classes the scripts call, with the native roots they stand on.
constexpr const char* CalledUnit = R"(version "4.14"
class Object native {}
class Thinker : Object native {}
class Actor : Thinker native {}

class AcsCalls
{
	static int Who(Actor who, int extra = 5) { return (who ? 1000 : 0) + extra; }
	static int Sum(int a, bool b, Color c) { return a + b + c; }
	static double Fixed(double d) { return d; }
	static double Tiny() { return 2.5 / 65536; }
	static String Join(String a, String b) { return a .. b; }
	static Name NameOf(Name n) { return n; }
	static Sound SoundOf(Sound s) { return s; }
	static int Required(int a, int b) { return a + b; }
	static void Nothing(int a) {}
	static int Unsigned(uint u) { return 1; }
	static int StringThenUnsigned(String s, uint u) { return 1; }
	int Method() { return 1; }
}

class AcsCallsChild : AcsCalls
{
}
)";

class ScriptCalls : public ExtendedFunctionWorld
{
protected:
	void SetUp() override
	{
		ExtendedFunctionWorld::SetUp();
		InitImports();
		CompileCalledUnit();
		strings = { "AcsCalls", "Who", "Sum", "Fixed", "Tiny", "Join", "NameOf", "SoundOf", "Required", "Nothing",
			"Unsigned", "StringThenUnsigned", "Method", "NoSuchClass", "NoSuchFunction", "AcsCallsChild", "hello",
			"acstest/chime", "world" };
		Level();
	}

	void TearDown() override
	{
		ExtendedFunctionWorld::TearDown();
		compiler.reset();
		parse.reset();
		FxAlloc.FreeAllBlocks();
		fileSystem.DeleteAll();
		fileSystem.SetEngineArchiveName(nullptr);
	}

	void CompileCalledUnit()
	{
		testsupport::ZipBuilder zip;
		zip.member("calls.fs", CalledUnit);
		std::vector<std::string> paths = { dir.write("velmor.pk3", zip.build()).string() };
		fileSystem.SetEngineArchiveName(paths[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(paths));
		const int lump = fileSystem.CheckNumForFullName("calls.fs");
		ASSERT_GE(lump, 0);
		PrintCapture capture;
		parse = std::make_unique<FNXParseState>();
		PNamespace* ns = ParseOneScript(lump, *parse);
		compiler = std::make_unique<FNXCompiler>(*parse, nullptr, treeNodes, ns, lump, parse->ParseVersion);
		ASSERT_EQ(compiler->Compile(), 0) << capture.Take();
		FunctionBuildList.Build();
		const std::string printed = capture.Take();
		ASSERT_EQ(printed.find("rror"), std::string::npos) << printed;
	}

	// The string id of a module string.
	int32_t Id(const std::string& text)
	{
		for (size_t i = 0; i < strings.size(); i++)
		{
			if (strings[i] == text) return int32_t(i);
		}
		ADD_FAILURE() << text;
		return -1;
	}

	// Calls class.function with the arguments; the error that ended the
	// call, or "" with the result in result.
	std::string Try(const std::vector<int32_t>& args, int32_t& result, AActor* activator = nullptr)
	{
		try
		{
			result = Call(210, args, activator);
		}
		catch (const CRecoverableError& error)
		{
			level->Behaviors.UnloadModules();
			return error.GetMessage();
		}
		return "";
	}

	int32_t Result(const std::vector<int32_t>& args, AActor* activator = nullptr)
	{
		int32_t result = 0;
		const std::string error = Try(args, result, activator);
		EXPECT_EQ(error, "");
		return result;
	}

	testsupport::TempDir dir;
	PSymbolTable treeNodes;
	std::unique_ptr<FNXParseState> parse;
	std::unique_ptr<FNXCompiler> compiler;
};

TEST_F(ScriptCalls, TheActivatorComesFirstForAnActorParameter)
{
	AActor* who = AActor::StaticSpawn(level, Derive("Caller"), TVector3<double>(64, 64, 0), NO_REPLACE);
	const int32_t cls = Id("AcsCalls"), fn = Id("Who");
	EXPECT_EQ(Result({ cls, fn }, who), 1005) << "the activator alone, the default after it";
	EXPECT_EQ(Result({ cls, fn }), 5) << "no activator: null";
	EXPECT_EQ(Result({ cls, fn, 7 }, who), 1007) << "the ACS arguments from the second parameter on";
	EXPECT_EQ(Result({ Id("AcsCallsChild"), fn, 9 }, who), 1009) << "found in the parent class";
}

TEST_F(ScriptCalls, ArgumentsAndResultsAreConverted)
{
	const int32_t cls = Id("AcsCalls");
	EXPECT_EQ(Result({ cls, Id("Sum"), 10, 7, 0x100 }), 10 + 1 + 0x100) << "a nonzero Bool is 1";
	EXPECT_EQ(Result({ cls, Id("Fixed"), 0x18000 }), 98304);
	EXPECT_EQ(Result({ cls, Id("Fixed"), -0x8000 }), -0x8000);
	EXPECT_EQ(Result({ cls, Id("Tiny") }), 2) << "a tie goes to even";
	EXPECT_EQ(Result({ cls, Id("Nothing"), 3 }), 0) << "no result";

	const int32_t hello = GlobalStringPool.AddString("helloworld");
	EXPECT_EQ(Result({ cls, Id("Join"), Id("hello"), Id("world") }), hello) << "an equal pool text's id";
	const int32_t fresh = Result({ cls, Id("Join"), Id("world"), 0x7FFFFFF0 });
	EXPECT_EQ(PoolText(fresh), "world") << "a missing text is the empty string";
	EXPECT_EQ(uint32_t(fresh) & 0x7FF00000u, 0x7FF00000u);

	EXPECT_EQ(PoolText(Result({ cls, Id("NameOf"), Id("NoSuchFunction") })), "NoSuchFunction");

	const int chime = testsupport::DefineSound("acstest/chime");
	ASSERT_GT(chime, 0);
	EXPECT_EQ(PoolText(Result({ cls, Id("SoundOf"), Id("acstest/chime") })), "acstest/chime");
	EXPECT_EQ(PoolText(Result({ cls, Id("SoundOf"), Id("hello") })), "") << "no such sound";
}

TEST_F(ScriptCalls, RefusedCallsNameTheFunction)
{
	const int32_t cls = Id("AcsCalls");
	struct Case
	{
		std::vector<int32_t> args;
		const char* error;
	};
	const Case cases[] = {
		{ { Id("NoSuchClass"), Id("Who") }, "ACS call to unknown class in script function NoSuchClass.Who" },
		{ { 0x7FFFFFF0, Id("Who") }, "ACS call to unknown class in script function .Who" },
		{ { cls, Id("NoSuchFunction") }, "ACS call to unknown script function AcsCalls.NoSuchFunction" },
		{ { cls, Id("Method") }, "ACS call to non-static script function AcsCalls.Method" },
		{ { cls, Id("Required"), 1 }, "Insufficient parameters in call to AcsCalls.Required" },
		{ { cls, Id("Required"), 1, 2, 3 }, "Too many parameters in call to AcsCalls.Required" },
		{ { cls, Id("Unsigned"), 1 }, "Invalid type UInt4 in call to AcsCalls.Unsigned" },
		{ { cls, Id("StringThenUnsigned"), Id("hello"), 1 }, "Invalid type UInt4 in call to AcsCalls.StringThenUnsigned" },
	};
	for (const Case& c : cases)
	{
		int32_t result = 0;
		EXPECT_EQ(Try(c.args, result), c.error);
	}
	EXPECT_EQ(Result({ cls, Id("Required"), 1, 2 }), 3) << "a refused call leaves the next one working";
}

TEST_F(ScriptCalls, FewerThanTwoArgumentsDoNothing)
{
	PrintCapture capture;
	EXPECT_EQ(Result({ Id("AcsCalls") }), 0);
	EXPECT_EQ(capture.Take(), "");
	level->i_compatflags2 |= 0x20000;
	EXPECT_EQ(Result({}), 0) << "unchecked, with no arguments at all";
	level->i_compatflags2 &= ~0x20000u;
}

}
