#pragma once
// Parses Fennic text from small fixture archives: an engine archive as file 0
// and the lumps under test in archives after it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../objects/objects_support.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/frontend/parser.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

struct ParseOutcome
{
	std::unique_ptr<FNXParseState> state = std::make_unique<FNXParseState>();
	PNamespace* ns = nullptr;
	std::string error;   // the recoverable error raised, or ""
	std::string printed; // everything printed while parsing
	int errors = 0;      // errors counted while parsing
};

class FennicParserTest : public ::testing::Test
{
protected:
	using Members = std::vector<std::pair<std::string, std::string>>;

	// Constants and vectors carry the built-in types.
	static void SetUpTestSuite()
	{
		PClass::StaticInit();
		PType::StaticInit();
	}

	static void TearDownTestSuite()
	{
		// The types are collector objects: freed here as the engine's
		// collector would.
		objectstest::FreeAllObjects();
		objectstest::StopRegistry();
	}

	void TearDown() override
	{
		fileSystem.DeleteAll();
		fileSystem.SetEngineArchiveName(nullptr);
	}

	// Loads the engine archive (file 0) and one archive per entry of
	// archives, each a name and its members.
	void Load(const Members& engine, const std::vector<std::pair<std::string, Members>>& archives)
	{
		std::vector<std::string> names;
		testsupport::ZipBuilder engineZip;
		engineZip.member("engine.txt", std::string("engine"));
		for (const auto& [name, text] : engine)
		{
			engineZip.member(name, text);
		}
		names.push_back(dir.write("velmor.pk3", engineZip.build()).string());
		for (const auto& [archive, members] : archives)
		{
			testsupport::ZipBuilder zip;
			for (const auto& [name, text] : members)
			{
				zip.member(name, text);
			}
			names.push_back(dir.write(archive, zip.build()).string());
		}
		fileSystem.SetEngineArchiveName(names[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	static ParseOutcome ParseLump(const char* fullName)
	{
		ParseOutcome outcome;
		int lump = fileSystem.CheckNumForFullName(fullName);
		EXPECT_GE(lump, 0) << fullName;
		if (lump < 0)
		{
			return outcome;
		}
		PrintCapture capture;
		const int before = FScriptPosition::ErrorCount;
		try
		{
			outcome.ns = ParseOneScript(lump, *outcome.state);
		}
		catch (const CRecoverableError& error)
		{
			outcome.error = error.GetMessage();
		}
		outcome.errors = FScriptPosition::ErrorCount - before;
		outcome.printed = capture.Take();
		return outcome;
	}

	// One lump "mod.pk3:scripts/a.fs" holding text, parsed.
	ParseOutcome Parse(const std::string& text)
	{
		Load({}, {{"mod.pk3", {{"scripts/a.fs", text}}}});
		return ParseLump("scripts/a.fs");
	}

	testsupport::TempDir dir;
};

// The nodes of a sibling ring, in order.
inline std::vector<FNX_TreeNode*> Ring(FNX_TreeNode* first)
{
	std::vector<FNX_TreeNode*> nodes;
	if (first == nullptr)
	{
		return nodes;
	}
	FNX_TreeNode* node = first;
	do
	{
		nodes.push_back(node);
		node = node->SiblingNext;
	} while (node != first && nodes.size() < 10000);
	return nodes;
}

inline std::vector<int> RingTypes(FNX_TreeNode* first)
{
	std::vector<int> types;
	for (FNX_TreeNode* node : Ring(first))
	{
		types.push_back(node->NodeType);
	}
	return types;
}
