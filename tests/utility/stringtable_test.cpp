#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "utility/engine_errors.h"
#include "support/print_capture.h"
#include "support/string_table_text.h"
#include "utility/string_table.h"
#include "utility/system_hooks.h"

namespace
{

// Keeps the hook table as a test found it.
class ScopedHooks
{
public:
	ScopedHooks() : saved(SystemHooks) {}
	~ScopedHooks() { SystemHooks = saved; }

private:
	SystemCallbacks saved;
};

using testsupport::LanguageCode;
using testsupport::LookupOrder;
using testsupport::TableText;

void LoadClassic(FStringTable& table, const std::string& text, int sourceFile = 0)
{
	table.LoadLanguage(sourceFile, text.data(), text.size());
	table.UpdateLanguage(nullptr);
}

void LoadTable(FStringTable& table, const std::string& text, int sourceFile = 0)
{
	ASSERT_TRUE(table.ParseLanguageCSV(sourceFile, text.data(), text.size()));
	table.UpdateLanguage(nullptr);
}

bool AcceptDoom(const char* word)
{
	return strcasecmp(word, "doom") == 0;
}

}

//==========================================================================
// Lookup order and lookups
//==========================================================================

TEST(StringTableOrder, SettingsPickTheirTables)
{
	FStringTable table;
	for (const char* code : { "***", "*", "enu", "en", "**", "fr", "fra" })
	{
		table.InsertString(0, MakeLanguageId(code[0], code[1], code[1] ? code[2] : 0), FName("ORDERLABEL"), code);
	}
	struct Case
	{
		const char* setting;
		std::vector<std::string> order;
	};
	const Case cases[] = {
		{ "auto", { "***", "*", "enu", "en", "**" } },
		{ "", { "***", "*", "enu", "en", "**" } },
		{ "xxxx", { "***", "*", "enu", "en", "**" } },
		{ "e", { "***", "*", "enu", "en", "**" } },
		{ "fr", { "***", "*", "fr", "**" } },
		{ "fra", { "***", "*", "fra", "fr", "**" } },
		{ "FR", { "***", "*", "**" } },
	};
	for (const Case& c : cases)
	{
		table.UpdateLanguage(c.setting);
		EXPECT_EQ(LookupOrder(table), c.order) << "setting '" << c.setting << "'";
	}
	table.UpdateLanguage(nullptr);
	EXPECT_STREQ(table.GetLanguageName().GetChars(), "FR") << "null keeps the stored setting";
	EXPECT_EQ(TableText(table.GetString("ORDERLABEL")), "***") << "the replacement table outranks all";
}

TEST(StringTableOrder, OnlyExistingTablesAreListed)
{
	FStringTable table;
	EXPECT_TRUE(LookupOrder(table).empty());
	EXPECT_EQ(table.CheckString("ANYTHING"), nullptr) << "an empty order finds nothing";
	table.InsertString(0, MakeLanguageId('e', 'n'), FName("ONLYEN"), "english");
	table.UpdateLanguage("auto");
	EXPECT_EQ(LookupOrder(table), std::vector<std::string>{ "en" });
	EXPECT_STREQ(table.GetString("ONLYEN"), "english");
}

TEST(StringTableLookup, ReferencesGenderAndMisses)
{
	FStringTable table;
	const uint32_t fr = MakeLanguageId('f', 'r');
	table.InsertString(0, english_table, FName("REF_START"), "$$REF_MIDDLE");
	table.InsertString(0, default_table, FName("REF_MIDDLE"), "$$REF_END");
	table.InsertString(0, fr, FName("REF_END"), "fin");
	table.InsertString(0, default_table, FName("REF_END"), "end");
	table.InsertString(0, english_table, FName("REF_BROKEN"), "$$REF_NOWHERE_LABEL_XYZ");
	table.InsertString(0, english_table, FName("REF_LOOP"), "$$REF_LOOP");
	table.UpdateLanguage("enu");

	uint32_t found = 0;
	EXPECT_EQ(TableText(table.CheckString("REF_START", &found)), "end");
	EXPECT_EQ(found, default_table) << "the id of the chain's last link";
	EXPECT_EQ(table.CheckString("REF_BROKEN"), nullptr);
	EXPECT_STREQ(table.GetString("REF_BROKEN"), "REF_BROKEN") << "a broken chain answers with the asked label";
	EXPECT_EQ(table.CheckString("REF_LOOP"), nullptr) << "a chain that loops ends";
	EXPECT_EQ(table.CheckString(""), nullptr);
	EXPECT_EQ(table.CheckString(nullptr), nullptr);
	EXPECT_STREQ(table.GetString("NEVER_MADE_LABEL_QQQ"), "NEVER_MADE_LABEL_QQQ");
	EXPECT_EQ(FName("NEVER_MADE_LABEL_QQQ", true), NAME_None) << "lookups create no names";

	EXPECT_EQ(TableText(table.GetLanguageString("REF_START", english_table)), "$$REF_MIDDLE") << "no references followed";
	EXPECT_EQ(table.GetLanguageString("REF_START", fr), nullptr);
	EXPECT_EQ(table.GetLanguageString("REF_START", MakeLanguageId('d', 'e')), nullptr) << "missing table";

	EXPECT_TRUE(table.exists("REF_MIDDLE"));
	EXPECT_FALSE(table.exists("REF_START")) << "only the default, override and replacement tables count";
}

TEST(StringTableLookup, GenderVariantsThroughMacros)
{
	FStringTable table;
	const std::string macros = "name,comment,male,female,neutral,other\n"
							   "pro,,he,she,it,they\n";
	table.readMacros(macros.data(), macros.size());
	table.InsertString(0, english_table, FName("GENDERED"), "@[pro] runs");
	table.UpdateLanguage("enu");

	struct Case
	{
		int gender;
		const char* text;
	};
	const Case cases[] = { { 0, "he runs" }, { 1, "she runs" }, { 2, "it runs" }, { 3, "they runs" },
		{ 7, "he runs" }, { -5, "he runs" } };
	for (const Case& c : cases)
	{
		EXPECT_EQ(TableText(table.CheckString("GENDERED", nullptr, c.gender)), c.text) << "gender " << c.gender;
	}
	table.defaultVariant = 2;
	EXPECT_EQ(TableText(table.CheckString("GENDERED")), "it runs") << "-1 means the default variant";
	EXPECT_EQ(TableText(table.GetLanguageString("GENDERED", english_table)), "it runs");
}

TEST(StringTableLookup, MatchDefaultAndMatchString)
{
	FStringTable table;
	table.InsertString(0, default_table, FName("HUSTR_E1M1"), "E1M1: Hangar");
	table.InsertString(0, default_table, FName("HUSTR_E1M2"), "E1M2: Plant");
	table.InsertString(0, default_table, FName("HUSTR_E1M2_CHECK"), "Nuclear Plant");
	table.UpdateLanguage("enu");

	EXPECT_TRUE(table.MatchDefaultString("HUSTR_E1M1", "e1m1: hangar"));
	EXPECT_TRUE(table.MatchDefaultString("HUSTR_E1M1", "E1M1\nanything after the break"));
	EXPECT_FALSE(table.MatchDefaultString("HUSTR_E1M1", "E1M1: Hangar 2"));
	EXPECT_TRUE(table.MatchDefaultString("HUSTR_E1M2", "Nuclear Plant")) << "the _CHECK text is compared";
	EXPECT_FALSE(table.MatchDefaultString("HUSTR_E1M2", "E1M2: Plant"));
	EXPECT_FALSE(table.MatchDefaultString("HUSTR_NOT_THERE_ZZ", ""));

	const StringMap* defaults = table.languageTables.CheckKey(default_table);
	ASSERT_NE(defaults, nullptr);
	EXPECT_EQ(TableText(defaults->MatchString("e1m2: PLANT")), "HUSTR_E1M2");
	EXPECT_EQ(defaults->MatchString("nothing like it"), nullptr);
}

//==========================================================================
// The classic form
//==========================================================================

TEST(StringTableClassic, SectionsFillTheirTables)
{
	FStringTable table;
	LoadClassic(table, "[enu default]\n"
					   "BOTH = \"in enu and default\";\n"
					   "[default enu]\n"
					   "DEFAULTONLY = \"only \" \"default\"\n \"!\";\n"
					   "[*]\n"
					   "OVERRIDE = \"everywhere\";\n"
					   "[fr EN]\n"
					   "TWO = \"two\";\n");
	const uint32_t fr = MakeLanguageId('f', 'r');
	const uint32_t en = MakeLanguageId('e', 'n');
	EXPECT_EQ(TableText(table.GetLanguageString("BOTH", english_table)), "in enu and default");
	EXPECT_EQ(TableText(table.GetLanguageString("BOTH", default_table)), "in enu and default");
	EXPECT_EQ(TableText(table.GetLanguageString("DEFAULTONLY", default_table)), "only default!");
	EXPECT_EQ(table.GetLanguageString("DEFAULTONLY", english_table), nullptr);
	EXPECT_EQ(TableText(table.GetLanguageString("OVERRIDE", global_table)), "everywhere");
	EXPECT_EQ(TableText(table.GetLanguageString("TWO", fr)), "two");
	EXPECT_EQ(TableText(table.GetLanguageString("TWO", en)), "two") << "lump codes are lower-cased";
	table.UpdateLanguage("fr");
	EXPECT_STREQ(table.GetString("OVERRIDE"), "everywhere");
}

TEST(StringTableClassic, DefaultSectionClearsOlderArchivesTranslations)
{
	FStringTable table;
	const uint32_t fr = MakeLanguageId('f', 'r');
	LoadClassic(table, "[fr]\nGREETING = \"bonjour\";\nOTHER = \"autre\";\n", 1);
	LoadClassic(table, "[enu default]\nGREETING = \"hello\";\n", 2);
	EXPECT_EQ(table.GetLanguageString("GREETING", fr), nullptr);
	EXPECT_EQ(TableText(table.GetLanguageString("OTHER", fr)), "autre");
	LoadClassic(table, "[fr]\nGREETING = \"salut\";\n", 2);
	LoadClassic(table, "[default]\nGREETING = \"hi\";\n", 2);
	EXPECT_EQ(TableText(table.GetLanguageString("GREETING", fr)), "salut") << "the same archive's text stays";
}

TEST(StringTableClassic, EscapesAndFilter)
{
	ScopedHooks hooks;
	FStringTable table;
	const std::string lump = "[enu]\n"
							 "ESCAPED = \"\\x41\\c\\n\";\n"
							 "$ifgame(doom) DOOMONLY = \"doom\";\n"
							 "$ifgame(heretic) HERETICONLY = \"heretic\";\n";
	SystemHooks.StrTable_ValidFilter = nullptr;
	LoadClassic(table, lump);
	EXPECT_EQ(TableText(table.GetLanguageString("ESCAPED", english_table)), "A\x1c\n");
	EXPECT_EQ(table.GetLanguageString("DOOMONLY", english_table), nullptr) << "no filter drops filtered texts";

	SystemHooks.StrTable_ValidFilter = AcceptDoom;
	LoadClassic(table, lump);
	EXPECT_EQ(TableText(table.GetLanguageString("DOOMONLY", english_table)), "doom");
	EXPECT_EQ(table.GetLanguageString("HERETICONLY", english_table), nullptr);
}

TEST(StringTableClassic, BadInput)
{
	struct Case
	{
		const char* lump;
		const char* message;
	};
	const Case cases[] = {
		{ "[enux]\nX = \"y\";\n", "The language code must be 2 or 3 characters long.\n'enux' is 4 characters long." },
		{ "X = \"y\";\n", "Found a string without a language specified." },
		{ "[enu]\nX \"y\";\n", "Expected '='" },
		{ "[enu]\nX = \"y\"\n", "Script error" },
		{ "[enu\n", "Script error" },
	};
	for (const Case& c : cases)
	{
		FStringTable table;
		try
		{
			table.LoadLanguage(0, c.lump, strlen(c.lump));
			ADD_FAILURE() << "no error for " << c.lump;
		}
		catch (const CRecoverableError& error)
		{
			EXPECT_NE(std::string(error.GetMessage()).find(c.message), std::string::npos)
				<< error.GetMessage() << "\nfor " << c.lump;
		}
	}
}

TEST(StringTableClassic, BinaryLumpAndDeprecatedTilde)
{
	FStringTable table;
	PrintCapture output;
	const std::string binary("\x01\x02\xff payload \x80", 13);
	table.LoadLanguage(0, binary.data(), binary.size());
	EXPECT_EQ(output.text, "Skipping binary 'LANGUAGE' lump.\n");
	EXPECT_EQ(table.languageTables.CountUsed(), 0u);

	output.text.clear();
	LoadClassic(table, "[~ enu]\nTILDE = \"t\";\n");
	EXPECT_NE(output.text.find("Deprecated option '~' found in language list"), std::string::npos) << output.text;
	EXPECT_EQ(TableText(table.GetLanguageString("TILDE", english_table)), "t");
}

//==========================================================================
// The table form
//==========================================================================

TEST(StringTableCsv, HeaderColumnsAndLaterDeletions)
{
	FStringTable table;
	const uint32_t fr = MakeLanguageId('f', 'r');
	const uint32_t eng = MakeLanguageId('e', 'n', 'g');
	LoadTable(table, "default,identifier,enu fr eng,longword\n"
					 "Hello,GREET,Hi,ignored\n"
					 "\"Quoted, with comma\",QUOTED,\"say \"\"x\"\"\"\n", 1);
	EXPECT_EQ(TableText(table.GetLanguageString("GREET", default_table)), "Hello");
	for (uint32_t id : { english_table, fr, eng })
	{
		EXPECT_EQ(TableText(table.GetLanguageString("GREET", id)), "Hi") << LanguageCode(id);
	}
	EXPECT_EQ(TableText(table.GetLanguageString("QUOTED", default_table)), "Quoted, with comma");
	EXPECT_EQ(TableText(table.GetLanguageString("QUOTED", fr)), "say \"x\"");

	LoadTable(table, "identifier,fr\nGREET,\n", 2);
	EXPECT_EQ(table.GetLanguageString("GREET", fr), nullptr) << "an empty cell deletes the older text";
	EXPECT_EQ(TableText(table.GetLanguageString("GREET", english_table)), "Hi");
}

TEST(StringTableCsv, ShortRowsFilterAndBlankLines)
{
	ScopedHooks hooks;
	SystemHooks.StrTable_ValidFilter = AcceptDoom;
	FStringTable table;
	const uint32_t de = MakeLanguageId('d', 'e');
	LoadTable(table, "identifier,filter,default,de\r\n"
					 "FULL,,full,voll\r\n"
					 "\r\n"
					 "SHORT,,short\r\n"
					 "LABELONLY\n"
					 "FORDOOM,heretic doom,doomtext\n"
					 "FORHERETIC,heretic,heretictext\n"
					 "  SPACED  ,,spaced");
	EXPECT_EQ(TableText(table.GetLanguageString("FULL", de)), "voll");
	EXPECT_EQ(TableText(table.GetLanguageString("SHORT", default_table)), "short");
	EXPECT_EQ(table.GetLanguageString("SHORT", de), nullptr) << "a missing cell counts as empty";
	EXPECT_EQ(table.GetLanguageString("LABELONLY", default_table), nullptr);
	EXPECT_EQ(TableText(table.GetLanguageString("FORDOOM", default_table)), "doomtext");
	EXPECT_EQ(table.GetLanguageString("FORHERETIC", default_table), nullptr);
	EXPECT_EQ(TableText(table.GetLanguageString("SPACED", default_table)), "spaced");
}

TEST(StringTableCsv, NotTheTableForm)
{
	FStringTable table;
	EXPECT_FALSE(table.ParseLanguageCSV(0, "default,ab", 10)) << "ten bytes are never the table form";
	EXPECT_FALSE(table.ParseLanguageCSV(0, "[enu]\nA = \"b\";\n", 15));
	EXPECT_TRUE(table.ParseLanguageCSV(0, "IDENTIFIER,enu\nX,y\n", 19)) << "the header is matched case-insensitively";

	PrintCapture output;
	EXPECT_TRUE(table.ParseLanguageCSV(0, "default,enu,fr\nX,y,z\n", 21));
	EXPECT_EQ(output.text, "Skipping 'LANGUAGE' table without an identifier column.\n");
}

TEST(StringTableCsv, SplittingCells)
{
	struct Case
	{
		std::string text;
		std::vector<std::vector<std::string>> rows;
	};
	const Case cases[] = {
		{ "a,b\nc", { { "a", "b" }, { "c" } } },
		{ "a,\n", { { "a", "" } } },
		{ "a\n\nb\n", { { "a" }, { "" }, { "b" } } },
		{ "\"x,\ny\",z", { { "x,\ny", "z" } } },
		{ "ab\"c\",d", { { "abc", "d" } } },
		{ "\"q\"\"q\"tail", { { "q\"qtail" } } },
		{ "a\r\nb\r", { { "a" }, { "b" } } },
		{ "\\x41\\c,\\x", { { "A\x1c", "" } } },
		{ "\"unclosed,\n", { { "unclosed,\n" } } },
		{ "", {} },
	};
	for (const Case& c : cases)
	{
		auto rows = FStringTable::parseCSV(c.text.data(), c.text.size());
		std::vector<std::vector<std::string>> got;
		for (const auto& row : rows)
		{
			got.emplace_back();
			for (const FString& cell : row)
			{
				got.back().push_back(cell.GetChars());
			}
		}
		EXPECT_EQ(got, c.rows) << "for " << c.text;
	}
}

TEST(StringTableEscapes, Rewrites)
{
	struct Case
	{
		std::string in;
		std::string out;
	};
	const Case cases[] = {
		{ "\\x41", "A" },
		{ "\\x4a\\x4A", "JJ" },
		{ "\\x7e7", "~7" },
		{ "\\xZ", "Z" },
		{ "\\x00end", "end" },
		{ "\\c", "\x1c" },
		{ "\\n\\r\\t", "\n\r\t" },
		{ "a\\\nb", "ab" },
		{ "a\\\r\nb", "ab" },
		{ "\\\\", "\\" },
		{ "\\\"", "\"" },
		{ "\\q", "q" },
		{ "end\\", "end" },
		{ "plain", "plain" },
	};
	for (const Case& c : cases)
	{
		std::vector<char> buffer(c.in.begin(), c.in.end());
		buffer.push_back(0);
		const size_t length = FStringTable::ProcessEscapes(buffer.data());
		EXPECT_EQ(std::string(buffer.data(), length), c.out) << "for " << c.in;
		EXPECT_EQ(buffer[length], 0);
	}
}

//==========================================================================
// Macros
//==========================================================================

TEST(StringTableMacros, BadMacrosEndExpansion)
{
	FStringTable table;
	const std::string macros = "name,comment,a,b,c,d\n"
							   "self,,x@[self],x@[self],x@[self],x@[self]\n"
							   "grow,,@[grow]@[grow]@[grow]@[grow]@[grow]@[grow]@[grow]@[grow]\n"
							   "ping,,@[pong]\n"
							   "pong,,@[ping]\n"
							   "short,,s\n";
	table.readMacros(macros.data(), macros.size());
	PrintCapture output;
	struct Case
	{
		const char* label;
		const char* text;
		uint32_t languageId;
		const char* expected;
		const char* printed;
	};
	const Case cases[] = {
		{ "M_SELF", "@[self]", english_table, nullptr, "Bad macro in enu : M_SELF\n" },
		{ "M_GROW", "@[grow]", default_table, nullptr, "Bad macro in ** : M_GROW\n" },
		{ "M_CYCLE", "@[ping]", global_table, nullptr, "Bad macro in * : M_CYCLE\n" },
		{ "M_OPEN", "a @[short] b @[short", english_table, "a s b @[short", "Bad macro in enu : M_OPEN\n" },
		{ "M_UNKNOWN", "<@[nosuchmacro]>", english_table, "<>", "" },
		{ "M_SHORTROW", "@[short]", english_table, "s", "" },
	};
	for (const Case& c : cases)
	{
		output.text.clear();
		table.InsertString(0, c.languageId, FName(c.label), c.text);
		EXPECT_EQ(output.text, c.printed) << c.label;
		table.UpdateLanguage("enu");
		const char* stored = table.GetLanguageString(c.label, c.languageId);
		ASSERT_NE(stored, nullptr) << c.label;
		if (c.expected != nullptr)
		{
			EXPECT_STREQ(stored, c.expected) << c.label;
		}
		EXPECT_LE(strlen(stored), size_t(1) << 16) << c.label;
	}
	EXPECT_STREQ(table.GetLanguageString("M_SHORTROW", english_table, 3), "") << "missing variant cells are empty";
}
