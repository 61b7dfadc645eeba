#pragma once
// The launcher's coloured mark-up and the text it becomes.
//
// The mark-up is inline Markdown (links "[label](target)", emphasis with "*"
// or "_", doubled for strong, backslash escapes) plus coloured spans written
// "^[text](colored: 'name')" with one of fourteen colour names. Nothing at
// block level is read: line breaks and runs of blanks stay as written, and
// "# title" or "- item" are just their characters.
//
// Texts that carry outside values (names and addresses from the network)
// are built with the placeholder form: the values are put in after the
// fixed parts are read, so their characters never become spans or links.
// Links are kept only for http and https targets; any other target leaves
// its label as plain text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "views/appearance.h"

// The attribute of coloured spans, "colored" in the mark-up.
struct ColoredAttribute
{
	static constexpr std::string_view name = "colored";

	enum class Value
	{
		red,
		orange,
		yellow,
		green,
		mint,
		teal,
		cyan,
		blue,
		indigo,
		purple,
		pink,
		brown,
		gray,
		white,
	};

	static constexpr std::array<std::string_view, 14> rawValues = {"red", "orange", "yellow", "green", "mint",
		"teal", "cyan", "blue", "indigo", "purple", "pink", "brown", "gray", "white"};

	// Only the exact lower-case name makes a value.
	static std::optional<Value> value(std::string_view rawValue);
	static std::string_view rawValue(Value value) { return rawValues[size_t(value)]; }
};

// The standard colour each name stands for; made once, on first use, and
// safe to reach first from two threads.
Color ColorFor(ColoredAttribute::Value value);

enum Emphasis : uint8_t
{
	EmphasisNone = 0,
	EmphasisItalic = 1,
	EmphasisBold = 2,
};

// A maximal stretch of characters with the same attributes.
struct ColoredRun
{
	std::string text;
	std::optional<ColoredAttribute::Value> colored;
	// Set from colored when the text is recoloured.
	std::optional<Color> foregroundColor;
	// An http or https target.
	std::optional<std::string> link;
	uint8_t emphasis = EmphasisNone;

	bool operator==(const ColoredRun&) const = default;
};

using RichText = std::vector<ColoredRun>;

// The whole text of the runs, as shown.
std::string PlainText(const RichText& runs);

// Reads the mark-up into runs, without colours applied.
RichText ParseMarkup(std::string_view markup);

// Reads the fixed parts of a text with placeholders ("%@", "%lld", "%d";
// "%%" is a percent sign), then puts the values in, in order, as plain
// text with the attributes of where their placeholder stands. A missing
// value leaves its placeholder empty; extra values are not shown.
RichText ParseMarkup(std::string_view format, const std::vector<std::string>& values);

// Whether a link target may be opened: an absolute http or https address.
bool IsOpenableLinkTarget(std::string_view target);

// The application's localisation table: "Localizable.json" among the
// bundle's resources, one object of key to text. Without it, or for a key
// it does not hold, a key stands for itself.
class LocalizationTable
{
public:
	// Every key stands for itself.
	LocalizationTable() = default;
	// Reads "<bundle>/Localizable.json" if there is one; a file that is not
	// such an object counts as none (one diagnostic line).
	static LocalizationTable load(const std::string& bundlePath);
	static const LocalizationTable& identity();

	std::string_view lookup(std::string_view key) const;
	size_t size() const { return entries.size(); }

private:
	std::unordered_map<std::string, std::string> entries;
};

// The launcher's text in its font: a rich text already recoloured.
struct ColoredText
{
	static constexpr const char* defaultFontName = "PerfectDOSVGA437";
	static constexpr double defaultFontSize = 20;

	RichText attributedString;
	Font font = Font::named(defaultFontName, defaultFontSize);

	// A whole text as its own key.
	static ColoredText make(std::string_view text, const LocalizationTable& table = LocalizationTable::identity());
	// A text with placeholders: the fixed parts are the key; the values are
	// put in as plain text.
	static ColoredText make(std::string_view format, const std::vector<std::string>& values,
		const LocalizationTable& table = LocalizationTable::identity());
};

// Gives every coloured run its colour as foreground; other runs are left.
RichText Recolored(RichText text);
