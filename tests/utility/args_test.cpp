#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utility/arguments.h"

namespace
{

using Words = std::vector<std::string>;

FArgs Make(const Words& words)
{
	std::vector<const char*> argv;
	for (const std::string& word : words)
	{
		argv.push_back(word.c_str());
	}
	return FArgs(int(argv.size()), argv.data());
}

Words List(const FArgs& args)
{
	Words words;
	for (int i = 0; i < args.NumArgs(); i++)
	{
		words.push_back(args.GetArg(i));
	}
	return words;
}

const Words FileLine = { "prog", "-file", "a.wad", "b.wad", "-skill", "3" };

TEST(FArgs, Queries)
{
	FArgs args = Make(FileLine);
	EXPECT_EQ(args.NumArgs(), 6);
	EXPECT_EQ(args.CheckParm("-FILE"), 1);
	EXPECT_EQ(args.CheckParm("-skill"), 4);
	EXPECT_EQ(args.CheckParm("-skill", 5), 0);
	EXPECT_EQ(args.CheckParm("-file", 99), 0);
	EXPECT_EQ(args.CheckParm("prog"), 0);            // the program name is never an option
	EXPECT_EQ(args.CheckParm(static_cast<const char*>(nullptr)), 0);
	const char* names[] = { "-nothing", "-SKILL", "-file", nullptr };
	EXPECT_EQ(args.CheckParm(names), 1);
	EXPECT_EQ(args.CheckParm(names, 2), 4);

	FString* values = nullptr;
	ASSERT_EQ(args.CheckParmList("-file", &values), 2);
	ASSERT_NE(values, nullptr);
	EXPECT_STREQ(values[0].GetChars(), "a.wad");
	EXPECT_STREQ(values[1].GetChars(), "b.wad");
	EXPECT_EQ(args.CheckParmList("-skill", &values), 1);
	EXPECT_EQ(args.CheckParmList("-warp", &values), 0);
	EXPECT_EQ(values, nullptr);

	EXPECT_STREQ(args.CheckValue("-skill"), "3");
	EXPECT_STREQ(args.CheckValue("-file"), "a.wad");
	EXPECT_EQ(args.CheckValue("-warp"), nullptr);

	EXPECT_EQ(args.GetArg(6), nullptr);
	EXPECT_EQ(args.GetArg(-1), nullptr);
	EXPECT_EQ(args.GetArgList(6), nullptr);
	EXPECT_STREQ(args.GetArgList(2)->GetChars(), "a.wad");
}

TEST(FArgs, CheckValueRefusesOptionsAndTheEnd)
{
	FArgs args = Make({ "prog", "-warp", "-skill", "3", "-last" });
	EXPECT_EQ(args.CheckValue("-warp"), nullptr);
	EXPECT_EQ(args.CheckValue("-last"), nullptr);
	FArgs plus = Make({ "prog", "-x", "+map" });
	EXPECT_EQ(plus.CheckValue("-x"), nullptr);
}

TEST(FArgs, TakeValueAndRemove)
{
	struct Case { Words line; const char* name; const char* value; Words after; };
	const Case cases[] = {
		{ { "prog", "-warp", "-skill", "3" }, "-warp", "", { "prog", "-skill", "3" } },
		{ { "prog", "+logfile", "log.txt", "-iwad", "x" }, "+logfile", "log.txt", { "prog", "-iwad", "x" } },
		{ { "prog", "-iwad", "x" }, "-config", "", { "prog", "-iwad", "x" } },
		{ { "prog", "-iwad" }, "-IWAD", "", { "prog" } },
	};
	for (const Case& c : cases)
	{
		FArgs args = Make(c.line);
		EXPECT_EQ(std::string(args.TakeValue(c.name).GetChars()), c.value) << c.name;
		EXPECT_EQ(List(args), c.after) << c.name;
	}

	struct RemoveCase { Words line; const char* name; Words after; };
	const RemoveCase removes[] = {
		{ { "prog", "-file", "a", "b" }, "-file", { "prog" } },
		{ { "prog", "-skill", "3", "-altdeath" }, "-altdeath", { "prog", "-skill", "3" } },
		{ { "prog", "-file", "a", "+map", "e1m1" }, "-file", { "prog", "+map", "e1m1" } },
		{ { "prog", "-file", "a" }, "-nothing", { "prog", "-file", "a" } },
	};
	for (const RemoveCase& c : removes)
	{
		FArgs args = Make(c.line);
		args.RemoveArgs(c.name);
		EXPECT_EQ(List(args), c.after) << c.name;
	}

	FArgs args = Make({ "prog", "a", "b" });
	args.RemoveArg(1);
	args.RemoveArg(7);
	args.RemoveArg(-1);
	EXPECT_EQ(List(args), (Words{ "prog", "b" }));
}

TEST(FArgs, BuildingAndCopying)
{
	FArgs args;
	EXPECT_EQ(args.NumArgs(), 0);
	FString words[] = { "prog", "-nomonsters" };
	args.AppendArgs(2, words);
	args.AppendArgs(0, words);
	args.AppendArgs(3, nullptr);
	args.AppendArg("-fast");
	EXPECT_EQ(List(args), (Words{ "prog", "-nomonsters", "-fast" }));

	FArgs copy(args);
	copy.AppendArg("x");
	EXPECT_EQ(args.NumArgs(), 3);
	EXPECT_EQ(copy.NumArgs(), 4);
	args = copy;
	EXPECT_EQ(List(args), List(copy));
	args.FlushArgs();
	EXPECT_EQ(args.NumArgs(), 0);

	FArgs fromStrings(2, words);
	EXPECT_EQ(List(fromStrings), (Words{ "prog", "-nomonsters" }));

	char first[] = "prog";
	char second[] = "x";
	char* argv[] = { first, second, nullptr };
	FArgs fromArgv(2, argv);
	EXPECT_EQ(List(fromArgv), (Words{ "prog", "x" }));
}

TEST(FArgs, CollectFilesGathersBehindOneOption)
{
	struct Case { Words line; const char* name; const char* extension; Words after; };
	const Case cases[] = {
		{ { "prog", "a.DEH", "b.wad", "-deh", "c.txt", "-file", "d.wad" }, "-deh", ".deh",
			{ "prog", "b.wad", "-file", "d.wad", "-deh", "a.DEH", "c.txt" } },
		{ { "prog", "a.wad", "b.pk3", "-file", "c.wad", "-skill", "2", "-FILE", "d.wad" }, "-file", nullptr,
			{ "prog", "-skill", "2", "-file", "a.wad", "b.pk3", "c.wad", "d.wad" } },
		{ { "prog", "x.wad", "-skill", "2" }, "-deh", ".deh", { "prog", "x.wad", "-skill", "2" } },
		{ { "prog", "h", "-deh" }, "-deh", ".deh", { "prog", "h" } },   // an empty option group goes
	};
	for (const Case& c : cases)
	{
		FArgs args = Make(c.line);
		args.CollectFiles(c.name, c.extension);
		EXPECT_EQ(List(args), c.after) << c.name;
	}

	FArgs aliases = Make({ "prog", "-bex", "a.bex", "-deh", "b.deh" });
	const char* names[] = { "-deh", "-bex", nullptr };
	aliases.CollectFiles("-deh", names, ".deh");
	EXPECT_EQ(List(aliases), (Words{ "prog", "-deh", "a.bex", "b.deh" }));
}

TEST(FArgs, GatherFilesCopiesTheValues)
{
	FArgs args = Make(FileLine);
	FArgs* files = args.GatherFiles("-file");
	EXPECT_EQ(List(*files), (Words{ "a.wad", "b.wad" }));
	delete files;
	FArgs* none = args.GatherFiles("-deh");
	EXPECT_EQ(none->NumArgs(), 0);
	delete none;
	EXPECT_EQ(List(args), FileLine);
}

TEST(FArgs, AppendArgsStringMergesAroundFile)
{
	struct Case { Words line; const char* text; Words after; };
	const Case cases[] = {
		{ { "prog", "-file", "a.wad", "-skill", "2" }, "x.wad -nomonsters +map e1m1",
			{ "prog", "-nomonsters", "+map", "e1m1", "-file", "a.wad", "x.wad", "-skill", "2" } },
		{ { "prog" }, "", { "prog", "-file" } },
		{ { "prog", "-skill", "2" }, "   ", { "prog", "-skill", "2", "-file" } },
		{ { "prog" }, "a.wad   b.wad", { "prog", "-file", "a.wad", "b.wad" } },
		{ { "prog" }, "\"my file.wad\" 'it''s.wad'", { "prog", "-file", "my file.wad", "its.wad" } },
		{ { "prog" }, "\"a \\\" b.wad\"", { "prog", "-file", "a \" b.wad" } },
		{ { "prog" }, "\"open ended", { "prog", "-file", "open ended" } },
		{ { "prog" }, "-fast -file z.wad", { "prog", "-fast", "-file", "z.wad" } },
		{ { "prog" }, "a\tb.wad", { "prog", "-file", "a\tb.wad" } },      // tabs do not separate
		{ { "prog", "-file", "a.wad" }, "-x", { "prog", "-file", "a.wad", "-x" } }, // the last word stays in file mode
	};
	for (const Case& c : cases)
	{
		FArgs args = Make(c.line);
		args.AppendArgsString(c.text);
		EXPECT_EQ(List(args), c.after) << c.text;
	}
}

TEST(FArgs, StrcasecmpOverList)
{
	const char* names[] = { "-deh", "-bex", nullptr };
	EXPECT_EQ(strcasecmp(names, "-BEX"), 0);
	EXPECT_EQ(strcasecmp(names, "-file"), 1);
	const char* none[] = { nullptr };
	EXPECT_EQ(strcasecmp(none, "x"), 1);
}

}
