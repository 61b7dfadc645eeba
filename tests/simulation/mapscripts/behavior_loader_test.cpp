// The module loader over every header form the assembler makes, hostile
// modules, libraries and imports, and the level's module container.
#include <gtest/gtest.h>

#include <climits>

#include <cstdio>
#include <cstring>
#include <string>

#include "acs_world.h"
#include "objects/serializer.h"
#include "support/console_commands.h"
#include "utility/engine_errors.h"
#include "utility/name.h"

using namespace acstest;

namespace
{

using Header = AcsAssembler::Header;

std::vector<uint8_t> OneScriptModule(Header header, int number = 1)
{
	AcsAssembler a(header);
	auto start = a.NewLabel();
	a.Bind(start).Push(7).Op(54).Terminate();
	a.Script(number, 0, 2, start);
	a.String("first");
	a.String("second");
	return a.Build();
}

TEST(BehaviorLoader, EveryHeaderFormLoadsBack)
{
	struct Case
	{
		Header header;
		int format;
	};
	const Case cases[] = {
		{ Header::Old, ACS_Old },
		{ Header::Enhanced, ACS_Enhanced },
		{ Header::Compact, ACS_LittleEnhanced },
		{ Header::OldHeaderEnhanced, ACS_Enhanced },
		{ Header::OldHeaderCompact, ACS_LittleEnhanced },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(int(c.header));
		const std::vector<uint8_t> bytes = OneScriptModule(c.header, 3);
		auto module = LoadAlone(bytes);
		ASSERT_NE(module, nullptr);
		EXPECT_EQ(module->GetFormat(), c.format);
		ASSERT_EQ(module->GetScriptCount(), 1);
		const ScriptPtr* script = module->FindScript(3);
		ASSERT_NE(script, nullptr);
		EXPECT_EQ(script->Address, 8u) << "code starts behind the header";
		EXPECT_EQ(script->ArgCount, 2);
		EXPECT_EQ(script->VarCount, 20);
		EXPECT_STREQ(module->LookupString(0), "first");
		EXPECT_STREQ(module->LookupString(1), "second");
		EXPECT_EQ(module->LookupString(2), nullptr) << "the index equal to the count";
		EXPECT_STREQ(module->GetModuleName(), "BEHAVIOR");
	}
}

TEST(BehaviorLoader, SizesAndOldHeaders)
{
	std::vector<uint8_t> smallest(32, 0);
	memcpy(smallest.data(), "ACS\0\x08\0\0\0", 8);
	auto module = LoadAlone(smallest);
	ASSERT_NE(module, nullptr);
	EXPECT_EQ(module->GetScriptCount(), 0);
	EXPECT_EQ(module->LookupString(0), nullptr);

	EXPECT_EQ(LoadAlone(std::vector<uint8_t>(smallest.begin(), smallest.begin() + 31)), nullptr);

	// Below 24 the directory is old whatever precedes it.
	std::vector<uint8_t> early(smallest);
	early[4] = 16;
	memcpy(&early[12], "ACSE", 4);
	module = LoadAlone(early);
	ASSERT_NE(module, nullptr);
	EXPECT_EQ(module->GetFormat(), ACS_Old);

	for (const char* header : { "JUNK", "ACSx" })
	{
		std::vector<uint8_t> bad(smallest);
		memcpy(bad.data(), header, 4);
		EXPECT_EQ(LoadAlone(bad), nullptr) << header;
	}
}

TEST(BehaviorLoader, ScrambledTablesAndNamedScripts)
{
	AcsAssembler a(Header::Enhanced);
	auto start = a.NewLabel();
	a.Bind(start).Terminate();
	a.Script(-1, 0, 0, start);
	a.Script(-2, 0, 0, start);
	a.Script(4, 0, 0, start);
	a.String("scrambled one");
	a.ScrambleStrings();
	a.Chunk("STRE", AcsAssembler::StringList({ "second table" }, true));
	a.Chunk("SNAM", AcsAssembler::NameList({ "Gate", "Alarm" }));
	auto module = LoadAlone(a.Build());
	ASSERT_NE(module, nullptr);
	EXPECT_STREQ(module->LookupString(0), "scrambled one") << "the first table serves";
	EXPECT_EQ(module->FindChunk(MAKE_ID('S', 'T', 'R', 'E')), nullptr);
	const uint8_t* second = module->NextChunk(module->FindChunk(MAKE_ID('S', 'T', 'R', 'L')));
	ASSERT_NE(second, nullptr) << "both were relabelled";
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(second) + 8 + 16), "second table");

	// Named scripts take the negative index of their name and sort first.
	const ScriptPtr* scripts = module->GetScripts();
	EXPECT_EQ(scripts[2].Number, 4);
	EXPECT_LT(scripts[0].Number, 0);
	EXPECT_LT(scripts[1].Number, 0);
	EXPECT_NE(module->FindScript(-FName("Gate").GetIndex()), nullptr);
	EXPECT_NE(module->FindScript(-FName("Alarm").GetIndex()), nullptr);
	EXPECT_EQ(DescribeACSScript(-FName("Gate").GetIndex()), "script \"Gate\"");
	EXPECT_EQ(DescribeACSScript(12), "script 12");
	EXPECT_EQ(DescribeACSScript(INT_MIN), "script -2147483648");
}

TEST(BehaviorLoader, OldDuplicateScriptsPutClosedFirstAndSayItOnce)
{
	AcsAssembler a(Header::Old);
	auto start = a.NewLabel();
	auto other = a.NewLabel();
	a.Bind(start).Terminate().Bind(other).Terminate();
	a.Script(5, 1, 0, start);
	a.Script(5, 0, 0, other);
	PrintCapture capture;
	auto module = LoadAlone(a.Build());
	ASSERT_NE(module, nullptr);
	EXPECT_EQ(capture.Take(), "\x1cIscript 5 appears more than once.\n");
	EXPECT_EQ(module->GetScripts()[0].Type, 0) << "Closed first";
	EXPECT_EQ(module->FindScript(5)->Address, module->GetScripts()[0].Address);
}

TEST(BehaviorLoader, ChunkRecordsFillTheModule)
{
	AcsAssembler a(Header::Enhanced);
	auto start = a.NewLabel();
	a.Bind(start).Terminate();
	a.Script(2, 0, 0, start, 1);
	a.Chunk("SVCT", AcsAssembler::HalfPairs({ { 2, 30 }, { 99, 5 } }));
	a.Chunk("SARY", { 2, 0, 4, 0, 0, 0, 6, 0, 0, 0 });
	a.Chunk("MINI", AcsAssembler::Words({ 126, 11, 12, 13 }));
	a.Chunk("ARAY", AcsAssembler::Words({ 5, 3, 200, 2 }));
	a.Chunk("AINI", AcsAssembler::Words({ 5, 9, 8, 7, 6 }));
	a.Chunk("JUMP", AcsAssembler::Words({ 8, 12 }));
	auto module = LoadAlone(a.Build());
	ASSERT_NE(module, nullptr);
	const ScriptPtr* script = module->FindScript(2);
	EXPECT_EQ(script->Flags, 1);
	EXPECT_EQ(script->VarCount, 30 + 4 + 6);
	ASSERT_EQ(script->LocalArrays.Count, 2);
	EXPECT_EQ(script->LocalArrays.Info[1].Offset, 34);
	EXPECT_EQ(module->MapVarStore[126], 11);
	EXPECT_EQ(module->MapVarStore[127], 12) << "values past 127 are dropped";
	EXPECT_EQ(module->MapVarStore[5], 0) << "the array number";
	EXPECT_EQ(module->GetTotalArrays(), 2);
	EXPECT_EQ(module->GetArrayVal(0, 2), 7) << "three of the four initial values fit";
	EXPECT_EQ(module->GetArrayVal(0, 3), 0);
	EXPECT_EQ(module->GetArrayVal(-1, 0), 0);
	EXPECT_EQ(module->GetArrayVal(0, -1), 0);
	EXPECT_EQ(module->GetJumpPoints().Size(), 2u);
}

TEST(BehaviorLoader, HostileModulesFailOrReadNothing)
{
	// A size that would wrap the scan ends it.
	AcsAssembler wrap(Header::Enhanced);
	wrap.RawChunk("JUNK", 0xFFFFFFF8u, { 1, 2, 3, 4 });
	wrap.Chunk("MINI", AcsAssembler::Words({ 0, 5 }));
	auto module = LoadAlone(wrap.Build());
	ASSERT_NE(module, nullptr);
	EXPECT_EQ(module->FindChunk(MAKE_ID('M', 'I', 'N', 'I')), nullptr);

	// A string offset past the table and a last string without its NUL are
	// absent.
	AcsAssembler strings(Header::Enhanced);
	std::vector<uint8_t> list = AcsAssembler::Words({ 0, 3, 0, 24, 0x7FFF, 27 });
	list.insert(list.end(), { 'o', 'k', 0, 'n', 'o' });
	strings.Chunk("STRL", list);
	module = LoadAlone(strings.Build());
	ASSERT_NE(module, nullptr);
	EXPECT_STREQ(module->LookupString(0), "ok");
	EXPECT_EQ(module->LookupString(1), nullptr);
	EXPECT_EQ(module->LookupString(2), nullptr);

	// Impossible regions and allocations refuse the module.
	AcsAssembler huge(Header::Enhanced);
	huge.Chunk("ARAY", AcsAssembler::Words({ 0, 0x40000000 }));
	EXPECT_EQ(LoadAlone(huge.Build()), nullptr);
	AcsAssembler slots(Header::Enhanced);
	auto start = slots.NewLabel();
	slots.Bind(start).Terminate();
	slots.Script(1, 0, 0, start);
	std::vector<uint8_t> sary = { 1, 0 };
	for (uint32_t size : { 40000u, 30000u })
	{
		for (int i = 0; i < 4; i++) sary.push_back(uint8_t(size >> (8 * i)));
	}
	slots.Chunk("SARY", sary);
	EXPECT_EQ(LoadAlone(slots.Build()), nullptr);
	std::vector<uint8_t> outside = OneScriptModule(Header::Enhanced);
	outside[4] = 0xF0;
	outside[7] = 0x7F;
	EXPECT_EQ(LoadAlone(outside), nullptr);
	std::vector<uint8_t> oldDirectory = OneScriptModule(Header::Old);
	oldDirectory[oldDirectory[4]] = 0xFF;
	oldDirectory[oldDirectory[4] + 3u] = 0x40;
	EXPECT_EQ(LoadAlone(oldDirectory), nullptr) << "a script count past the lump";
}

class ModuleContainer : public AcsWorld
{
protected:
	// A library exporting a two-argument function "Add", map variable
	// "Shared" (initially 42), array "Table" of 4 and, for MSTR, variable 3
	// holding string index 1.
	static std::vector<uint8_t> Library()
	{
		AcsAssembler a(Header::Enhanced);
		auto add = a.NewLabel();
		a.Bind(add).Op(28).VarWidth(0).Op(28).VarWidth(1).Op(14).Op(206);
		a.Function(2, 0, true, add);
		a.Chunk("FNAM", AcsAssembler::NameList({ "Add" }));
		a.Chunk("MEXP", AcsAssembler::NameList({ "Shared", "Table" }));
		a.Chunk("MINI", AcsAssembler::Words({ 0, 42, 0, 0, 1 }));
		a.Chunk("ARAY", AcsAssembler::Words({ 1, 4 }));
		a.Chunk("MSTR", AcsAssembler::Words({ 3 }));
		a.String("zero");
		a.String("library text");
		return a.Build();
	}

	// A module importing "Add" with argCount arguments from LIBA (and any
	// other libraries named).
	static std::vector<uint8_t> Importer(int argCount, const std::string& libraries = std::string("LIBA\0", 5))
	{
		AcsAssembler a(Header::Enhanced);
		a.FunctionAt(argCount, 0, true, 0, 0);
		a.Chunk("FNAM", AcsAssembler::NameList({ "Add" }));
		a.Chunk("LOAD", std::vector<uint8_t>(libraries.begin(), libraries.end()));
		std::vector<uint8_t> mimp = AcsAssembler::Words({ 7 });
		for (char c : std::string("Shared")) mimp.push_back(uint8_t(c));
		mimp.push_back(0);
		a.Chunk("MIMP", mimp);
		std::vector<uint8_t> aimp = AcsAssembler::Words({ 1, 9, 4 });
		for (char c : std::string("Table")) aimp.push_back(uint8_t(c));
		aimp.push_back(0);
		a.Chunk("AIMP", aimp);
		return a.Build();
	}

	Lumps Libraries(const Lumps& libraries)
	{
		Lumps lumps = { { "BEHAVIOR", OneScriptModule(Header::Old) }, { "A_START", {} } };
		lumps.insert(lumps.end(), libraries.begin(), libraries.end());
		lumps.push_back({ "A_END", {} });
		return lumps;
	}
};

TEST_F(ModuleContainer, ImportsBindToOneSharedLibrary)
{
	Level(Libraries({ { "LIBA", Library() } }));
	FBehavior* first = LoadMap(Importer(2));
	ASSERT_NE(first, nullptr);
	FBehavior* second = level->Behaviors.LoadModule(-1, nullptr, 0, -1);
	EXPECT_EQ(second, nullptr) << "no reader and no lump";
	ASSERT_EQ(level->Behaviors.Count(), 2u) << "the library joined behind the module";
	FBehavior* library = level->Behaviors.GetModule(1);
	EXPECT_STREQ(library->GetModuleName(), "LIBA");
	EXPECT_EQ(first->GetImports()[0], library);

	// A second importer shares the library.
	AcsAssembler other(Header::Enhanced);
	other.Chunk("LOAD", { 'L', 'I', 'B', 'A', 0 });
	FileSys::FileReader reader;
	const std::vector<uint8_t> bytes = other.Build();
	ASSERT_TRUE(reader.OpenMemory(bytes.data(), int64_t(bytes.size())));
	FBehavior* another = level->Behaviors.LoadModule(-1, &reader, int(bytes.size()), -1);
	ASSERT_NE(another, nullptr);
	EXPECT_EQ(level->Behaviors.Count(), 3u);
	EXPECT_EQ(another->GetImports()[0], library);

	FBehavior* owner = nullptr;
	ACSFunctionRecord* function = first->GetFunction(0, owner);
	ASSERT_NE(function, nullptr);
	EXPECT_EQ(owner, library);
	EXPECT_EQ(function, &library->GetFunctions()[0]);
	EXPECT_EQ(*first->MapVars[7], 42) << "the imported variable is the library's";
	EXPECT_EQ(first->GetTotalArrays(), 1) << "the imported array";
	first->SetArrayVal(0, 3, 77);
	EXPECT_EQ(library->GetArrayVal(0, 3), 77);
	EXPECT_TRUE(level->Behaviors.CheckAllGood());

	// A library's strings in variables become pool strings.
	EXPECT_GE(library->MapVarStore[3], 0x7FF00000);
	EXPECT_STREQ(level->Behaviors.LookupString(uint32_t(library->MapVarStore[3])), "library text");
	EXPECT_STREQ(level->Behaviors.LookupString((1u << 20) | 0), "zero");
	EXPECT_EQ(level->Behaviors.LookupString(9u << 20), nullptr);
}

TEST_F(ModuleContainer, MismatchesAndMissingLibrariesFailTheCheck)
{
	Level(Libraries({ { "LIBA", Library() } }));
	PrintCapture capture;
	ASSERT_NE(LoadMap(Importer(3)), nullptr);
	EXPECT_EQ(capture.Take(), "\x1cIFunction Add in LIBA has 2 arguments. BEHAVIOR expects it to have 3.\n");
	EXPECT_FALSE(level->Behaviors.CheckAllGood());
	level->Behaviors.UnloadModules();
	EXPECT_EQ(level->Behaviors.Count(), 0u);

	ASSERT_NE(LoadMap(Importer(2, std::string("NOSUCH\0", 7))), nullptr);
	EXPECT_EQ(capture.Take(), "\x1cGCould not find ACS library NOSUCH.\n");
	EXPECT_FALSE(level->Behaviors.CheckAllGood());
	EXPECT_EQ(capture.Take(), "\x1cGCould not find ACS function Add for use in BEHAVIOR.\n");
}

// A library whose name list is longer than its function table names a
// function it does not hold: the import fails aloud and stays unbound.
TEST_F(ModuleContainer, AFunctionNamedButNotHeldByItsLibraryIsNotImported)
{
	AcsAssembler library(Header::Enhanced);
	auto add = library.NewLabel();
	library.Bind(add).Op(28).VarWidth(0).Op(28).VarWidth(1).Op(14).Op(206);
	library.Function(2, 0, true, add);
	library.Chunk("FNAM", AcsAssembler::NameList({ "Add", "Extra" }));
	AcsAssembler importer(Header::Enhanced);
	importer.FunctionAt(0, 0, true, 0, 0);
	importer.Chunk("FNAM", AcsAssembler::NameList({ "Extra" }));
	importer.Chunk("LOAD", { 'L', 'I', 'B', 'A', 0 });
	Level(Libraries({ { "LIBA", library.Build() } }));
	PrintCapture capture;
	FBehavior* module = LoadMap(importer.Build());
	ASSERT_NE(module, nullptr);
	EXPECT_EQ(capture.Take(), "\x1cGACS library LIBA names function Extra but holds no function of that number.\n");
	FBehavior* owner = nullptr;
	EXPECT_EQ(module->GetFunctions()[0].ImportNum, 0);
	EXPECT_NE(module->GetFunction(0, owner), nullptr);
	EXPECT_EQ(owner, module) << "left as the module's own unbound record";
	EXPECT_FALSE(level->Behaviors.CheckAllGood());
	EXPECT_EQ(capture.Take(), "\x1cGCould not find ACS function Extra for use in BEHAVIOR.\n");
}

// A function record names its library in one byte: a module loading more
// than 255 libraries gets the first 255, and a function of the 256th is
// not taken for one of its own.
TEST_F(ModuleContainer, NoMoreThan255LibrariesAreLoaded)
{
	Lumps lumps;
	std::string names;
	for (int i = 0; i < 256; i++)
	{
		char name[9];
		snprintf(name, sizeof(name), "LIB%03d", i);
		lumps.push_back({ name, i == 255 ? Library() : OneScriptModule(Header::Enhanced, 100 + i) });
		names += name;
		names.push_back('\0');
	}
	Level(Libraries(lumps));
	PrintCapture capture;
	FBehavior* module = LoadMap(Importer(2, names));
	ASSERT_NE(module, nullptr);
	EXPECT_EQ(module->GetImports().Size(), 255u);
	EXPECT_NE(capture.Take().find("\x1cGBEHAVIOR loads more than 255 ACS libraries: LIB255 and those after it are left out.\n"),
		std::string::npos);
	EXPECT_EQ(module->GetFunctions()[0].ImportNum, 0);
	EXPECT_EQ(module->GetFunctions()[0].Address, 0u) << "not bound";
	EXPECT_FALSE(level->Behaviors.CheckAllGood());
}

TEST_F(ModuleContainer, LoadacsLoadsWhatItFinds)
{
	const std::string text = "NOSUCH LIBA";
	Lumps lumps = Libraries({ { "LIBA", Library() } });
	lumps.push_back({ "LOADACS", std::vector<uint8_t>(text.begin(), text.end()) });
	Level(lumps);
	PrintCapture capture;
	level->Behaviors.LoadDefaultModules();
	EXPECT_EQ(capture.Take(), "\x1cGCould not find autoloaded ACS library NOSUCH\n");
	ASSERT_EQ(level->Behaviors.Count(), 1u);
	EXPECT_STREQ(level->Behaviors.GetModule(0)->GetModuleName(), "LIBA");
	EXPECT_EQ(level->Behaviors.GetModule(0)->GetLibraryID(), 0u);

	// A module that is no module is named and stays out.
	std::vector<uint8_t> junk(40, 'x');
	FileSys::FileReader reader;
	ASSERT_TRUE(reader.OpenMemory(junk.data(), int64_t(junk.size())));
	EXPECT_EQ(level->Behaviors.LoadModule(-1, &reader, int(junk.size()), -1), nullptr);
	EXPECT_EQ(capture.Take(), "\x1cGBEHAVIOR: invalid ACS module\n");
	EXPECT_EQ(level->Behaviors.Count(), 1u);
}

TEST_F(ModuleContainer, LookupsGoThroughModulesInOrder)
{
	Level();
	AcsAssembler a(Header::Enhanced);
	auto start = a.NewLabel();
	a.Bind(start).Terminate();
	a.Script(10, 0, 0, start);
	FBehavior* first = LoadMap(a.Build());
	AcsAssembler b(Header::Enhanced);
	auto other = b.NewLabel();
	b.Bind(other).Op(0).Terminate();
	b.Script(10, 0, 0, other);
	b.Script(11, 0, 0, other);
	FBehavior* second = LoadMap(b.Build());
	FBehavior* found = nullptr;
	EXPECT_EQ(level->Behaviors.FindScript(10, found), first->FindScript(10));
	EXPECT_EQ(found, first);
	EXPECT_EQ(level->Behaviors.FindScript(11, found), second->FindScript(11));
	EXPECT_EQ(found, second);
	EXPECT_EQ(level->Behaviors.FindScript(12, found), nullptr);
}

TEST_F(ModuleContainer, SavedStatesMatchTheModuleList)
{
	Level();
	FBehavior* module = LoadMap(OneScriptModule(Header::Enhanced));
	module->MapVarStore[5] = 9;
	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	level->Behaviors.SerializeModuleStates(writer);
	const std::string text = writer.GetOutput();
	EXPECT_NE(text.find("\"count\":1,\"first\":5,\"values\":[9]"), std::string::npos) << text;

	module->MapVarStore[5] = 0;
	{
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(text.data(), text.size()));
		level->Behaviors.SerializeModuleStates(reader);
	}
	EXPECT_EQ(module->MapVarStore[5], 9);

	struct Case
	{
		std::string from, to, message;
	};
	const std::string size = std::to_string(module->GetDataSize());
	const Case cases[] = {
		{ "BEHAVIOR", "LIBX",
			"Level was saved with a different set or order of ACS modules. (Have BEHAVIOR, save has LIBX)" },
		{ "\"modsize\":" + size, "\"modsize\":3",
			"ACS module BEHAVIOR has changed from what was saved. (Have " + size + " bytes, save has 3 bytes)" },
	};
	for (const Case& c : cases)
	{
		std::string changed = text;
		changed.replace(changed.find(c.from), c.from.size(), c.to);
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(changed.data(), changed.size()));
		try
		{
			level->Behaviors.SerializeModuleStates(reader);
			ADD_FAILURE() << c.message;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_EQ(std::string(error.GetMessage()), c.message);
		}
	}
}

TEST_F(ModuleContainer, CommandsListScriptsAndProfiles)
{
	Level();
	level->MapName = "MAP07";
	PrintCapture capture;
	testsupport::RunCommand("scriptstat");
	EXPECT_EQ(capture.Take(), "Script status for MAP07\nNo scripts are running.\n");

	LoadMap(OneScriptModule(Header::Enhanced));
	testsupport::RunCommand("acsprofile m");
	EXPECT_EQ(capture.Take(), "ACS profile for MAP07\nUnknown option 'm'\nacsprofile clear : Reset profiling information\n"
							  "acsprofile [total|min|max|avg|runs] [<limit>]\n");
	testsupport::RunCommand("acsprofile");
	EXPECT_EQ(capture.Take(),
		"ACS profile for MAP07\n\x1cITop 10 scripts:\n"
		"\x1cKModule       script                    Total    Runs     Avg     Min     Max\n"
		"\x1cK------------ -------------------- ---------- ------- ------- ------- -------\n");
}

} // namespace
