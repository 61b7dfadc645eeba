#include "shared/colored_text.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "shared/diagnostics.h"

std::optional<ColoredAttribute::Value> ColoredAttribute::value(std::string_view rawValue)
{
	for (size_t index = 0; index < rawValues.size(); index++)
	{
		if (rawValues[index] == rawValue)
			return Value(index);
	}
	return std::nullopt;
}

Color ColorFor(ColoredAttribute::Value value)
{
	// The device's standard named colours in their light appearance.
	static const std::array<Color, 14> table = [] {
		auto rgb = [](int r, int g, int b) { return Color{r / 255.0, g / 255.0, b / 255.0, 1}; };
		return std::array<Color, 14>{
			rgb(255, 59, 48),   // red
			rgb(255, 149, 0),   // orange
			rgb(255, 204, 0),   // yellow
			rgb(52, 199, 89),   // green
			rgb(0, 199, 190),   // mint
			rgb(48, 176, 199),  // teal
			rgb(50, 173, 230),  // cyan
			rgb(0, 122, 255),   // blue
			rgb(88, 86, 214),   // indigo
			rgb(175, 82, 222),  // purple
			rgb(255, 45, 85),   // pink
			rgb(162, 132, 94),  // brown
			rgb(142, 142, 147), // gray
			Color::white(),     // white
		};
	}();
	return table[size_t(value)];
}

std::string PlainText(const RichText& runs)
{
	std::string text;
	for (const ColoredRun& run : runs)
		text += run.text;
	return text;
}

bool IsOpenableLinkTarget(std::string_view target)
{
	auto startsWithNoCase = [&](std::string_view prefix) {
		if (target.size() <= prefix.size())
			return false;
		for (size_t index = 0; index < prefix.size(); index++)
		{
			if (std::tolower(static_cast<unsigned char>(target[index])) != prefix[index])
				return false;
		}
		return true;
	};
	if (!startsWithNoCase("http://") && !startsWithNoCase("https://"))
		return false;
	// An address has no blanks or control characters.
	for (char c : target)
	{
		if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
			return false;
	}
	return true;
}

namespace
{

struct Attributes
{
	std::optional<ColoredAttribute::Value> colored;
	std::optional<std::string> link;
	uint8_t emphasis = EmphasisNone;
};

bool IsAsciiPunctuation(char c)
{
	return c > ' ' && c < 0x7f && !std::isalnum(static_cast<unsigned char>(c));
}

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trimmed(std::string_view text)
{
	while (!text.empty() && IsBlank(text.front()))
		text.remove_prefix(1);
	while (!text.empty() && IsBlank(text.back()))
		text.remove_suffix(1);
	return text;
}

class MarkupReader
{
public:
	MarkupReader(std::string_view source, const std::vector<std::string>* values) : source(source), values(values)
	{
		pairBrackets();
	}

	RichText read()
	{
		readRange(0, source.size(), {});
		return std::move(runs);
	}

private:
	void append(std::string_view text, const Attributes& attributes)
	{
		if (text.empty())
			return;
		if (!runs.empty())
		{
			ColoredRun& last = runs.back();
			if (last.colored == attributes.colored && last.link == attributes.link &&
				last.emphasis == attributes.emphasis)
			{
				last.text += text;
				return;
			}
		}
		runs.push_back({std::string(text), attributes.colored, std::nullopt, attributes.link, attributes.emphasis});
	}

	// The bracket that closes the one at open, before end, or npos.
	size_t closingBracket(size_t open, size_t end) const
	{
		const size_t close = partner[open];
		return close < end ? close : std::string_view::npos;
	}

	// Pairs every bracket and parenthesis with the one that closes it, in one
	// pass, so that a text of many unclosed brackets costs no more than its
	// length.
	void pairBrackets()
	{
		partner.assign(source.size(), std::string_view::npos);
		std::vector<size_t> squares, rounds;
		for (size_t index = 0; index < source.size(); index++)
		{
			const char c = source[index];
			if (c == '\\')
				index++;
			else if (c == '[')
				squares.push_back(index);
			else if (c == '(')
				rounds.push_back(index);
			else if (c == ']' && !squares.empty())
			{
				partner[squares.back()] = index;
				squares.pop_back();
			}
			else if (c == ')' && !rounds.empty())
			{
				partner[rounds.back()] = index;
				rounds.pop_back();
			}
		}
	}

	// The length of a placeholder at the position, or 0.
	size_t placeholderLength(size_t at, size_t end) const
	{
		if (values == nullptr || source[at] != '%')
			return 0;
		for (std::string_view form : {"%@", "%lld", "%ld", "%d"})
		{
			if (at + form.size() <= end && source.substr(at, form.size()) == form)
				return form.size();
		}
		return 0;
	}

	// "colored: 'name'" (or with double quotes); anything else gives no
	// colour.
	static std::optional<ColoredAttribute::Value> colourOf(std::string_view attributes)
	{
		attributes = Trimmed(attributes);
		if (!attributes.starts_with(ColoredAttribute::name))
			return std::nullopt;
		attributes.remove_prefix(ColoredAttribute::name.size());
		attributes = Trimmed(attributes);
		if (!attributes.starts_with(':'))
			return std::nullopt;
		attributes = Trimmed(attributes.substr(1));
		if (attributes.size() < 2)
			return std::nullopt;
		const char quote = attributes.front();
		if ((quote != '\'' && quote != '"') || attributes.back() != quote)
			return std::nullopt;
		return ColoredAttribute::value(attributes.substr(1, attributes.size() - 2));
	}

	static std::string_view linkTarget(std::string_view inside)
	{
		inside = Trimmed(inside);
		if (inside.starts_with('<'))
		{
			const size_t close = inside.find('>');
			return close == std::string_view::npos ? std::string_view() : inside.substr(1, close - 1);
		}
		// A title after the target is not shown.
		const size_t blank = inside.find_first_of(" \t\n");
		return inside.substr(0, blank);
	}

	// Tries "[label](target)" or "^[text](attributes)" at the bracket; gives
	// the position after it, or 0 when it is not one.
	size_t readBracketed(size_t open, size_t end, const Attributes& attributes, bool span)
	{
		const size_t close = closingBracket(open, end);
		if (close == std::string_view::npos || close + 1 >= end || source[close + 1] != '(')
			return 0;
		const size_t parenClose = closingBracket(close + 1, end);
		if (parenClose == std::string_view::npos)
			return 0;
		const std::string_view inside = source.substr(close + 2, parenClose - close - 2);
		Attributes inner = attributes;
		if (span)
		{
			if (auto colour = colourOf(inside))
				inner.colored = colour;
		}
		else
		{
			const std::string_view target = linkTarget(inside);
			if (IsOpenableLinkTarget(target))
				inner.link = std::string(target);
		}
		readRange(open + 1, close, inner);
		return parenClose + 1;
	}

	// Tries emphasis at a run of "*" or "_"; gives the position after its
	// closing run, or 0.
	size_t readEmphasis(size_t at, size_t end, const Attributes& attributes)
	{
		const char mark = source[at];
		size_t count = 0;
		while (at + count < end && source[at + count] == mark && count < 3)
			count++;
		const size_t contentStart = at + count;
		if (contentStart >= end || IsBlank(source[contentStart]))
			return 0;
		std::optional<Unclosed>& known = unclosed[mark == '*' ? 0 : 1][count - 1];
		if (known && known->end == end && known->from <= contentStart)
			return 0;
		auto isWordChar = [&](size_t index) {
			return index < source.size() && std::isalnum(static_cast<unsigned char>(source[index]));
		};
		if (mark == '_' && at > 0 && isWordChar(at - 1))
			return 0;
		for (size_t index = contentStart; index + count <= end; index++)
		{
			const char c = source[index];
			if (c == '\\')
			{
				index++;
				continue;
			}
			if (c != mark)
				continue;
			size_t closing = 0;
			while (index + closing < end && source[index + closing] == mark)
				closing++;
			if (closing == count && !IsBlank(source[index - 1]) && !(mark == '_' && isWordChar(index + count)))
			{
				Attributes inner = attributes;
				inner.emphasis |= count == 1 ? EmphasisItalic : count == 2 ? EmphasisBold : EmphasisItalic | EmphasisBold;
				readRange(contentStart, index, inner);
				return index + count;
			}
			index += closing - 1;
		}
		known = Unclosed{contentStart, end};
		return 0;
	}

	void readRange(size_t begin, size_t end, const Attributes& attributes)
	{
		// Constructs nested deeper than any text of ours are read as their
		// characters, so that no text can exhaust the stack.
		constexpr int maxDepth = 16;
		depth++;
		const bool nests = depth <= maxDepth;
		size_t plainStart = begin;
		size_t at = begin;
		auto flush = [&](size_t upTo) {
			append(source.substr(plainStart, upTo - plainStart), attributes);
		};
		while (at < end)
		{
			const char c = source[at];
			if (c == '\\' && at + 1 < end && IsAsciiPunctuation(source[at + 1]))
			{
				flush(at);
				append(source.substr(at + 1, 1), attributes);
				at += 2;
				plainStart = at;
				continue;
			}
			if (values != nullptr && c == '%' && at + 1 < end && source[at + 1] == '%')
			{
				flush(at);
				append("%", attributes);
				at += 2;
				plainStart = at;
				continue;
			}
			if (const size_t length = placeholderLength(at, end))
			{
				flush(at);
				if (nextValue < values->size())
					append((*values)[nextValue], attributes);
				nextValue++;
				at += length;
				plainStart = at;
				continue;
			}
			size_t after = 0;
			if (nests && c == '^' && at + 1 < end && source[at + 1] == '[')
				after = readBracketedAfterFlush(at, at + 1, end, attributes, true, flush);
			else if (nests && c == '[')
				after = readBracketedAfterFlush(at, at, end, attributes, false, flush);
			else if (nests && (c == '*' || c == '_'))
			{
				flush(at);
				plainStart = at;
				after = readEmphasis(at, end, attributes);
				if (after == 0)
				{
					// The whole run of marks is literal.
					while (at < end && source[at] == c)
						at++;
					continue;
				}
			}
			if (after != 0)
			{
				at = after;
				plainStart = at;
				continue;
			}
			at++;
		}
		flush(end);
		depth--;
	}

	template <typename Flush>
	size_t readBracketedAfterFlush(size_t start, size_t open, size_t end, const Attributes& attributes, bool span,
		Flush& flush)
	{
		// Runs so far must be out before the construct's own, but only if it
		// is one; otherwise the plain text goes on.
		const size_t close = closingBracket(open, end);
		if (close == std::string_view::npos || close + 1 >= end || source[close + 1] != '(' ||
			closingBracket(close + 1, end) == std::string_view::npos)
			return 0;
		flush(start);
		return readBracketed(open, end, attributes, span);
	}

	std::string_view source;
	const std::vector<std::string>* values;
	size_t nextValue = 0;
	RichText runs;
	std::vector<size_t> partner;
	// Emphasis marks (by mark and count) known to have no closer from a
	// position on, to the end of the range searched.
	struct Unclosed
	{
		size_t from;
		size_t end;
	};
	std::optional<Unclosed> unclosed[2][3];
	int depth = 0;
};

}

RichText ParseMarkup(std::string_view markup)
{
	return MarkupReader(markup, nullptr).read();
}

RichText ParseMarkup(std::string_view format, const std::vector<std::string>& values)
{
	return MarkupReader(format, &values).read();
}

RichText Recolored(RichText text)
{
	for (ColoredRun& run : text)
	{
		if (run.colored)
			run.foregroundColor = ColorFor(*run.colored);
	}
	return text;
}

LocalizationTable LocalizationTable::load(const std::string& bundlePath)
{
	LocalizationTable table;
	const std::string path = bundlePath + "/Localizable.json";
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return table;
	const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	rapidjson::Document document;
	document.Parse<rapidjson::kParseValidateEncodingFlag>(content.data(), content.size());
	if (document.HasParseError() || !document.IsObject())
	{
		LauncherLog(std::string("Localization table not read: ") +
			(document.HasParseError() ? rapidjson::GetParseError_En(document.GetParseError()) : "not an object"));
		return table;
	}
	for (const auto& member : document.GetObject())
	{
		if (member.value.IsString())
		{
			table.entries.emplace(std::string(member.name.GetString(), member.name.GetStringLength()),
				std::string(member.value.GetString(), member.value.GetStringLength()));
		}
	}
	return table;
}

const LocalizationTable& LocalizationTable::identity()
{
	static const LocalizationTable table;
	return table;
}

std::string_view LocalizationTable::lookup(std::string_view key) const
{
	if (entries.empty())
		return key;
	const auto found = entries.find(std::string(key));
	return found == entries.end() ? key : std::string_view(found->second);
}

ColoredText ColoredText::make(std::string_view text, const LocalizationTable& table)
{
	return {Recolored(ParseMarkup(table.lookup(text)))};
}

ColoredText ColoredText::make(std::string_view format, const std::vector<std::string>& values,
	const LocalizationTable& table)
{
	return {Recolored(ParseMarkup(table.lookup(format), values))};
}
