// The coloured mark-up: spans, links, emphasis, kept line breaks, the
// placeholder builder and the localisation table.

#include <gtest/gtest.h>

#include <algorithm>

#include "launcher_fixtures.h"
#include "shared/colored_text.h"

namespace
{

using Value = ColoredAttribute::Value;

struct Expected
{
	std::string text;
	std::optional<Value> colored = std::nullopt;
	std::optional<std::string> link = std::nullopt;
	uint8_t emphasis = EmphasisNone;
};

void ExpectRuns(const RichText& runs, const std::vector<Expected>& expected, const std::string& source)
{
	ASSERT_EQ(runs.size(), expected.size()) << source << " gives \"" << PlainText(runs) << "\"";
	for (size_t index = 0; index < runs.size(); index++)
	{
		SCOPED_TRACE(source + ", run " + std::to_string(index));
		EXPECT_EQ(runs[index].text, expected[index].text);
		EXPECT_EQ(runs[index].colored, expected[index].colored);
		EXPECT_EQ(runs[index].link, expected[index].link);
		EXPECT_EQ(runs[index].emphasis, expected[index].emphasis);
	}
}

TEST(ColoredTextTest, MarkupBecomesRuns)
{
	const struct
	{
		std::string markup;
		std::vector<Expected> runs;
	} cases[] = {
		{"^[Thank you](colored: 'green') ^[for your support](colored: 'white') ❤️",
			{{"Thank you", Value::green}, {" "}, {"for your support", Value::white}, {" ❤️"}}},
		{"^[Multiplayer Options](colored: 'cyan')", {{"Multiplayer Options", Value::cyan}}},
		// Names match exactly: another case or a blank inside the quotes is
		// no colour, and the text still shows without the mark-up.
		{"^[a](colored: 'Cyan')", {{"a"}}},
		{"^[a](colored: ' cyan')", {{"a"}}},
		{"^[a](colored: 'magenta') b", {{"a b"}}},
		{"^[a](colored: \"red\")", {{"a", Value::red}}},
		{"[Discord](https://x)", {{"Discord", std::nullopt, "https://x"}}},
		{"see [site](http://e.org/a_b \"title\").", {{"see "}, {"site", std::nullopt, "http://e.org/a_b"}, {"."}}},
		// Only web addresses become links; the label of any other stays.
		{"[run](file:///etc/passwd) [x](javascript:alert(1))", {{"run x"}}},
		{"*it* **bold** _u_ ***both***",
			{{"it", std::nullopt, std::nullopt, EmphasisItalic}, {" "},
				{"bold", std::nullopt, std::nullopt, EmphasisBold}, {" "},
				{"u", std::nullopt, std::nullopt, EmphasisItalic}, {" "},
				{"both", std::nullopt, std::nullopt, EmphasisItalic | EmphasisBold}}},
		{"^[**Done**](colored: 'red') now",
			{{"Done", Value::red, std::nullopt, EmphasisBold}, {" now"}}},
		// Not emphasis: a blank after the mark, a mark inside a word, one
		// that never closes; and escapes.
		{"2 * 3 = snake_case_name *open \\*lit\\* \\[x](y)", {{"2 * 3 = snake_case_name *open *lit* [x](y)"}}},
		// No blocks: headings, lists, breaks and blanks stay as written.
		{"# Title\n\n- item\n  two  blanks\nend", {{"# Title\n\n- item\n  two  blanks\nend"}}},
		// Brackets that are not a construct stay text, and unclosed ones
		// never run past the end.
		{"a [b] ^[c (d ^[e](colored: 'red'", {{"a [b] ^[c (d ^[e](colored: 'red'"}}},
		{"", {}},
	};
	for (const auto& test : cases)
		ExpectRuns(ParseMarkup(test.markup), test.runs, test.markup);
}

TEST(ColoredTextTest, HostileMarkupIsReadWithoutExhaustingStackOrTime)
{
	// Brackets and marks that never close are their own characters.
	const std::string unclosed = std::string(200000, '[') + std::string(200000, '*') + "^[" + std::string(1000, '_');
	EXPECT_EQ(PlainText(ParseMarkup(unclosed)), unclosed);

	// Links nested far deeper than any text of ours: the outer ones are
	// links, the innermost are read as their characters.
	std::string nested;
	for (int level = 0; level < 50000; level++)
		nested += "[";
	nested += "x";
	for (int level = 0; level < 50000; level++)
		nested += "](https://a)";
	const RichText runs = ParseMarkup(nested);
	ASSERT_FALSE(runs.empty());
	EXPECT_EQ(runs.front().link, "https://a");
	EXPECT_NE(PlainText(runs).find("x](https://a)"), std::string::npos);
}

TEST(ColoredTextTest, RecolouringGivesEachNamedRunItsStandardColour)
{
	const ColoredText text = ColoredText::make("^[Thank you](colored: 'green') x [l](https://a)");
	ASSERT_EQ(text.attributedString.size(), 3u);
	EXPECT_EQ(text.attributedString[0].foregroundColor, ColorFor(Value::green));
	EXPECT_EQ(text.attributedString[0].colored, Value::green) << "the attribute stays on the run";
	EXPECT_FALSE(text.attributedString[1].foregroundColor);
	EXPECT_FALSE(text.attributedString[2].foregroundColor) << "a link takes the link colour where it is drawn";
	EXPECT_EQ(text.font, Font::named("PerfectDOSVGA437", 20));

	// Every name has a colour of its own in the table.
	std::vector<Color> colours;
	for (std::string_view name : ColoredAttribute::rawValues)
	{
		const auto value = ColoredAttribute::value(name);
		ASSERT_TRUE(value) << name;
		EXPECT_EQ(ColoredAttribute::rawValue(*value), name);
		const Color colour = ColorFor(*value);
		EXPECT_EQ(std::count(colours.begin(), colours.end(), colour), 0) << name;
		colours.push_back(colour);
	}
	EXPECT_EQ(ColorFor(Value::white), Color::white());
}

TEST(ColoredTextTest, InsertedValuesArePlainTextInTheirPlaceholdersColour)
{
	// An outside value that looks like mark-up stays its own characters.
	const std::string hostile = "a](https://e) ^[b";
	const ColoredText line =
		ColoredText::make("^[Multiplayer: ](colored: 'cyan') ^[%@](colored: 'white')", std::vector<std::string>{hostile});
	ExpectRuns(line.attributedString, {{"Multiplayer: ", Value::cyan}, {" "}, {hostile, Value::white}}, "hostile value");
	EXPECT_EQ(line.attributedString[2].foregroundColor, ColorFor(Value::white));

	const struct
	{
		std::string format;
		std::vector<std::string> values;
		std::vector<Expected> runs;
	} cases[] = {
		{"^[%@](colored: 'red')", {"[x](https://evil) *y*"}, {{"[x](https://evil) *y*", Value::red}}},
		{"%@:%lld 100%% %d", {"10.0.0.1", "5029", "7"}, {{"10.0.0.1:5029 100% 7"}}},
		{"%@ and %@", {"one"}, {{"one and "}}},
		{"*%@*", {"^[z](colored: 'red')"}, {{"^[z](colored: 'red')", std::nullopt, std::nullopt, EmphasisItalic}}},
		// Without values a percent sign is only a character.
		{"50%", {}, {{"50%"}}},
	};
	for (const auto& test : cases)
		ExpectRuns(ParseMarkup(test.format, test.values), test.runs, test.format);
	ExpectRuns(ParseMarkup("100%% %@"), {{"100%% %@"}}, "a whole text has no placeholders");
}

TEST(ColoredTextTest, LinksOpenOnlyForWebAddresses)
{
	const struct
	{
		std::string target;
		bool opens;
	} cases[] = {
		{"https://discord.gg/x", true},
		{"HTTP://a", true},
		{"http://", false},
		{"file:///etc/passwd", false},
		{"mailto:a@b", false},
		{"javascript:alert(1)", false},
		{"https://a b", false},
		{"https://a\nb", false},
		{"", false},
	};
	for (const auto& test : cases)
		EXPECT_EQ(IsOpenableLinkTarget(test.target), test.opens) << test.target;
}

TEST(ColoredTextTest, LocalisationTableReplacesKnownKeysOnly)
{
	launchertest::DiagnosticCapture said;
	testsupport::TempDir bundle;
	const std::string path = bundle.path().string();
	EXPECT_EQ(LocalizationTable::load(path).lookup("Help"), "Help") << "no table: every key is itself";

	bundle.write("Localizable.json", R"j({"Help": "^[Hilfe](colored: 'red')", "n": 3})j");
	const LocalizationTable table = LocalizationTable::load(path);
	EXPECT_EQ(table.size(), 1u) << "only texts are entries";
	EXPECT_EQ(table.lookup("Other"), "Other");
	const ColoredText text = ColoredText::make("Help", table);
	ExpectRuns(text.attributedString, {{"Hilfe", Value::red}}, "looked up, then read");
	EXPECT_TRUE(said.take().empty());

	bundle.write("Localizable.json", "[\"not an object\"");
	EXPECT_EQ(LocalizationTable::load(path).size(), 0u);
	const auto lines = said.take();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_TRUE(lines[0].starts_with("Localization table not read: ")) << lines[0];
}

}
