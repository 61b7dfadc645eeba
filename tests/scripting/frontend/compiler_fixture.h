#pragma once
// Compiles Fennic units from small fixture archives: the engine archive as
// file 0 (the root archive, whose units may use the engine-only constructs)
// and add-on archives after it. Each unit is parsed, compiled with a plain
// FNXCompiler, and its bodies built, so that tests can call the functions
// through VMCall and read every printed message.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/frontend/declaration_compiler.h"
#include "scripting/frontend/parser.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "support/compiler_session.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

namespace fnxtest
{

// The root class every fixture unit derives from, with the engine's
// registered natives that the tests call.
constexpr const char* RootObject = R"(
class Object native
{
	native static uint MSTime();
	native static int BuiltinCallLineSpecial(int special, Object activator, int arg1, int arg2, int arg3, int arg4, int arg5);
}
)";

// Opens the compiler's steps to the tests.
class TestCompiler : public FNXCompiler
{
public:
	using FNXCompiler::FNXCompiler;
	using FNXCompiler::ClassVisits;
	using FNXCompiler::Classes;
	using FNXCompiler::ConvertAST;
	using FNXCompiler::ConvertNode;
	using FNXCompiler::DetermineType;
	using FNXCompiler::GetStringConst;
	using FNXCompiler::IntConstFromNode;
	using FNXCompiler::StringConstFromNode;
	using FNXCompiler::Structs;
};

struct UnitOutcome
{
	std::unique_ptr<FNXParseState> state = std::make_unique<FNXParseState>();
	std::unique_ptr<TestCompiler> compiler;
	PNamespace* ns = nullptr;
	int result = -1;     // what Compile answered
	std::string error;   // a recoverable error that ended the unit, or ""
	std::string printed; // everything printed while compiling
	int warnings = 0;
};

class CompilerTest : public ::testing::Test
{
protected:
	using Members = std::vector<std::pair<std::string, std::string>>;

	void SetUp() override
	{
		testsupport::StartCompilerSession();
		treeNodes = std::make_unique<PSymbolTable>();
	}

	void TearDown() override
	{
		testsupport::BuildQueuedFunctions();
		units.clear();
		treeNodes.reset();
		testsupport::EndCompilerSession();
	}

	// The engine archive holds "root.fs" (rootText, which may begin with a
	// version directive, then the root Object);
	// the add-on archive "mod.pk3" holds each unit of addOn by name.
	void Load(const std::string& rootText, const Members& addOn = {})
	{
		std::vector<std::string> names;
		testsupport::ZipBuilder engineZip;
		// The engine's own unit is a current one: below 2.4 every class
		// would be forced to play scope, and its children with it.
		const bool versioned = rootText.compare(0, 7, "version") == 0;
		engineZip.member("root.fs", (versioned ? "" : "version \"4.14\"\n") + rootText + RootObject);
		names.push_back(dir.write("velmor.pk3", engineZip.build()).string());
		if (!addOn.empty())
		{
			testsupport::ZipBuilder zip;
			for (const auto& [name, text] : addOn)
			{
				zip.member(name, text);
			}
			names.push_back(dir.write("mod.pk3", zip.build()).string());
		}
		fileSystem.SetEngineArchiveName(names[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	// Parses and compiles one unit; the outcome stays alive for the test.
	UnitOutcome& Compile(const char* fullName)
	{
		units.push_back(std::make_unique<UnitOutcome>());
		UnitOutcome& outcome = *units.back();
		const int lump = fileSystem.CheckNumForFullName(fullName);
		EXPECT_GE(lump, 0) << fullName;
		if (lump < 0)
		{
			return outcome;
		}
		PrintCapture capture;
		try
		{
			outcome.ns = ParseOneScript(lump, *outcome.state);
			outcome.compiler = std::make_unique<TestCompiler>(*outcome.state, nullptr, *treeNodes, outcome.ns, lump,
				outcome.state->ParseVersion);
			outcome.result = outcome.compiler->Compile();
		}
		catch (const CRecoverableError& error)
		{
			outcome.error = error.GetMessage();
		}
		outcome.warnings = FScriptPosition::WarningCount;
		outcome.printed = capture.Take();
		return outcome;
	}

	// The root unit alone, then the add-on unit "a.fs" holding text.
	UnitOutcome& CompileAddOn(const std::string& text, const std::string& rootText = "")
	{
		Load(rootText, {{"a.fs", text}});
		UnitOutcome& root = Compile("root.fs");
		EXPECT_EQ(root.result, 0) << root.printed << root.error;
		return Compile("a.fs");
	}

	// The root unit holding text (before the root Object).
	UnitOutcome& CompileRoot(const std::string& text)
	{
		Load(text);
		return Compile("root.fs");
	}

	// Builds every queued body; the build's own messages are returned.
	std::string Build()
	{
		PrintCapture capture;
		FunctionBuildList.Build();
		return capture.Take();
	}

	static PClass* Class(const char* name) { return PClass::FindClass(name); }

	static PFunction* Function(const char* className, const char* name)
	{
		PClass* cls = PClass::FindClass(className);
		if (cls == nullptr || cls->ScriptType == nullptr)
		{
			return nullptr;
		}
		return dynamic_cast<PFunction*>(cls->ScriptType->MemberSymbols.FindSymbol(name, false));
	}

	static PField* Field(PContainerType* type, const char* name)
	{
		return type != nullptr ? dynamic_cast<PField*>(type->MemberSymbols.FindSymbol(name, false)) : nullptr;
	}

	static PField* Field(const char* className, const char* name)
	{
		PClass* cls = PClass::FindClass(className);
		return cls != nullptr ? Field(cls->ScriptType, name) : nullptr;
	}

	static int CallInt(VMFunction* function, std::vector<VMValue> args = {})
	{
		int result = -12345;
		VMReturn ret(&result);
		VMCall(function, args.empty() ? nullptr : args.data(), int(args.size()), &ret, 1);
		return result;
	}

	testsupport::TempDir dir;
	std::unique_ptr<PSymbolTable> treeNodes;
	std::vector<std::unique_ptr<UnitOutcome>> units;
};

// True when text holds needle, in any letter case: names keep the spelling
// the name table first saw, which other tests may have decided.
inline bool Holds(const std::string& text, const std::string& needle)
{
	auto lower = [](std::string value) {
		for (char& c : value)
		{
			c = char(tolower(static_cast<unsigned char>(c)));
		}
		return value;
	};
	return lower(text).find(lower(needle)) != std::string::npos;
}

}
