#include "objects/serializer.h"
#include "objects/serializer_internal.h"

#include "utility/base64.h"
#include "utility/cmdlib.h"
#include "filesystem/decompress.h"
#include "filesystem/files.h"
#include "scripting/vm/dictionary.h"
#include "objects/object.h"
#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "console/printf.h"
#include "utility/render_style.h"
#include "utility/utf8.h"
#include "scripting/vm/functions.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

bool serializeWithoutDefaults;

using namespace SerializerDetail;

namespace
{
// Shared by both conversion directions; a result lives until the next call.
std::vector<char> ConversionBuffer;

// Far deeper than anything the engine writes. A hostile savegame packs a
// hundred thousand open brackets into a few compressed bytes; refusing
// such nesting keeps any later walk of the document within the stack.
constexpr int MaxJsonDepth = 1000;

// A saved double needs at most 17 significant digits and an exponent, so a
// longer number is damage.
constexpr size_t MaxJsonNumberLength = 64;

bool IsNumberChar(char c)
{
	return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// Hands the document the parser's events, stops the parse once arrays and
// objects nest deeper than MaxJsonDepth, and turns numbers into values.
//
// Numbers arrive as their text, which the parser has checked against the
// grammar, and are converted here, correctly rounded: short decimals by one
// exact operation, the others by the standard library. A number longer than
// MaxJsonNumberLength is refused where it arrives. The
// JSON library's own full-precision reader asserts (and without assertions
// reads a wrong value) on numbers a hostile file can hold: "Infe5", or
// "30000000100000000000004e000000000", valid JSON.
struct DocumentHandler
{
	using Ch = char;

	rapidjson::Document& document;
	// The text's start, where the offsets of refused numbers count from.
	const char* base;
	int depth = 0;
	bool tooDeep = false;
	bool invalidNumber = false;
	size_t overlongNumber = std::string_view::npos;

	bool Null() { return document.Null(); }
	bool Bool(bool value) { return document.Bool(value); }
	bool Int(int value) { return document.Int(value); }
	bool Uint(unsigned value) { return document.Uint(value); }
	bool Int64(int64_t value) { return document.Int64(value); }
	bool Uint64(uint64_t value) { return document.Uint64(value); }
	bool Double(double value) { return document.Double(value); }
	// The text is parsed in place: short strings are copied into the value
	// itself (the library keeps up to 13 bytes inline), so reading a key does
	// not go back to the text; longer ones point into it.
	static constexpr rapidjson::SizeType InlineLength = 13;
	bool String(const Ch* text, rapidjson::SizeType length, bool) { return document.String(text, length, length <= InlineLength); }
	bool Key(const Ch* text, rapidjson::SizeType length, bool) { return document.Key(text, length, length <= InlineLength); }
	bool StartObject() { return Enter() && document.StartObject(); }
	bool EndObject(rapidjson::SizeType count)
	{
		depth--;
		return document.EndObject(count);
	}
	bool StartArray() { return Enter() && document.StartArray(); }
	bool EndArray(rapidjson::SizeType count)
	{
		depth--;
		return document.EndArray(count);
	}

	bool Enter()
	{
		tooDeep = ++depth > MaxJsonDepth;
		return !tooDeep;
	}

	// The value types match the library's own reading: integers that fit 64
	// bits stay integers, everything else is a double; the library reads
	// "-NaN" as NaN.
	bool RawNumber(const Ch* text, rapidjson::SizeType length, bool)
	{
		// Nearly every saved number is a plain integer or decimal of at most
		// 19 digits, which a uint64_t holds without any overflow test; the
		// rest (exponents, longer digit runs, NaN and the infinities) take
		// the careful reading below, which gives these the same values.
		constexpr ptrdiff_t PlainDigits = 19;
		const char* const end = text + length;
		const char* p = text + (length > 0 && *text == '-');
		const char* const digits = p;
		uint64_t mantissa = 0;
		p = AppendDigits(p, end, mantissa);
		const ptrdiff_t whole = p - digits;
		if (whole > 0 && whole <= PlainDigits)
		{
			const bool minus = digits != text;
			if (p == end)
			{
				if (!minus)
					return document.Uint64(mantissa);
				if (mantissa <= uint64_t(1) << 63)
					return document.Int64(int64_t(0 - mantissa));
			}
			else if (*p == '.')
			{
				const char* const fraction = ++p;
				p = AppendDigits(p, end, mantissa);
				const ptrdiff_t scale = p - fraction;
				if (p == end && scale > 0 && whole + scale <= PlainDigits && scale <= 22 &&
					mantissa <= uint64_t(1) << 53)
				{
					const double value = double(mantissa) / PowersOfTen[scale];
					return document.Double(minus ? -value : value);
				}
			}
		}
		return CarefulNumber(text, length);
	}

	// Appends the run of decimal digits at `p` to `value` (wrapping past
	// 2^64, which the callers' digit counts rule out) and returns its end.
	// Saved decimals run to a dozen digits and more: eight of them are
	// tested and converted at once, as one 64-bit word, the rest one by one.
	static const char* AppendDigits(const char* p, const char* end, uint64_t& value)
	{
		if constexpr (std::endian::native == std::endian::little)
		{
			while (end - p >= 8)
			{
				uint64_t word;
				memcpy(&word, p, 8);
				// Each byte's high half is 3, and adding 6 to its low half
				// leaves that 3: '0' to '9'.
				if (((word & 0xF0F0F0F0F0F0F0F0u) | (((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) !=
					0x3333333333333333u)
					break;
				// Pairs, then fours, then all eight: the first character is
				// the lowest byte and the most significant digit.
				word -= 0x3030303030303030u;
				word = word * 10 + (word >> 8);
				word = ((word & 0x000000FF000000FFu) * (100 + (uint64_t(1000000) << 32)) +
						   ((word >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t(10000) << 32))) >>
					32;
				value = value * 100000000 + uint32_t(word);
				p += 8;
			}
		}
		for (; p < end && unsigned(*p) - '0' <= 9; p++)
			value = value * 10 + (unsigned(*p) - '0');
		return p;
	}

	static constexpr double PowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
		1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

	bool CarefulNumber(const Ch* text, rapidjson::SizeType length)
	{
		if (length > MaxJsonNumberLength)
		{
			overlongNumber = size_t(text - base);
			return false;
		}
		const std::string_view number(text, length);
		const bool minus = !number.empty() && number[0] == '-';
		const std::string_view magnitude = number.substr(minus ? 1 : 0);
		if (!magnitude.empty() && (magnitude[0] == 'N' || magnitude[0] == 'I'))
		{
			// A literal that runs on into a fraction or an exponent is damage.
			if (magnitude == "NaN")
				return document.Double(std::numeric_limits<double>::quiet_NaN());
			if (magnitude != "Inf" && magnitude != "Infinity")
				return Refuse();
			const double infinity = std::numeric_limits<double>::infinity();
			return document.Double(minus ? -infinity : infinity);
		}
		const char* const end = text + length;
		const char* p = magnitude.data();
		// Integers, most of a save's numbers, are read in the one pass that
		// also finds out whether the number is one.
		uint64_t mantissa = 0;
		for (; p < end; p++)
		{
			const unsigned digit = unsigned(*p) - '0';
			if (digit > 9)
				break;
			if (mantissa > (UINT64_MAX - digit) / 10)
				return ReadDouble(text, end, minus);
			mantissa = mantissa * 10 + digit;
		}
		if (p == magnitude.data())
			return ReadDouble(text, end, minus);
		if (p == end)
		{
			if (!minus)
				return document.Uint64(mantissa);
			if (mantissa <= uint64_t(1) << 63)
				return document.Int64(int64_t(0 - mantissa));
			return ReadDouble(text, end, minus);
		}
		// Most saved fractions have few digits and a small power of ten.
		// Digits that make an integer of at most 2^53, so held exactly, times
		// or divided by a power of ten up to 10^22, also held exactly, give
		// one operation with one rounding: the correctly rounded value.
		constexpr uint64_t ExactMantissa = uint64_t(1) << 53;
		int scale = 0;
		if (p < end && *p == '.')
		{
			for (p++; p < end; p++)
			{
				const unsigned digit = unsigned(*p) - '0';
				if (digit > 9)
					break;
				if (mantissa > ExactMantissa)
					return ReadDouble(text, end, minus);
				mantissa = mantissa * 10 + digit;
				scale--;
			}
		}
		if (p < end && (*p == 'e' || *p == 'E'))
		{
			p++;
			const bool negative = p < end && *p == '-';
			if (p < end && (*p == '-' || *p == '+'))
				p++;
			int exponent = 0;
			for (; p < end; p++)
			{
				const unsigned digit = unsigned(*p) - '0';
				if (digit > 9 || exponent > 1000)
					return ReadDouble(text, end, minus);
				exponent = exponent * 10 + int(digit);
			}
			scale += negative ? -exponent : exponent;
		}
		if (p != end || mantissa > ExactMantissa || scale < -22 || scale > 22)
			return ReadDouble(text, end, minus);
		const double digits = double(mantissa);
		const double value = scale < 0 ? digits / PowersOfTen[-scale] : digits * PowersOfTen[scale];
		return document.Double(minus ? -value : value);
	}

	// Any other number, correctly rounded by the standard library.
	bool ReadDouble(const char* text, const char* end, bool minus)
	{
		const std::string_view number(text, size_t(end - text));
		double value = 0;
		const auto read = std::from_chars(text, end, value);
		if (read.ec == std::errc::result_out_of_range)
		{
			// Only an exponent takes a number of at most MaxJsonNumberLength
			// characters out of range: a negative one to zero, a positive one
			// (the parser refuses most of those) to infinity.
			const size_t mark = number.find_first_of("eE");
			const bool tiny = mark != std::string_view::npos && mark + 1 < number.size() && number[mark + 1] == '-';
			const double limit = tiny ? 0.0 : std::numeric_limits<double>::infinity();
			return document.Double(minus ? -limit : limit);
		}
		if (read.ec != std::errc() || read.ptr != end)
			return Refuse();
		return document.Double(value);
	}

	bool Refuse()
	{
		invalidNumber = true;
		return false;
	}
};

// The common shape of a saved text read in one pass, handing the handler
// the same events in the same order as the library's reader: whitespace,
// objects, arrays, literals, strings and numbers that the library takes
// without complaint. Anything else (a control character, a bad escape, an
// exponent the library finds too big, any fault of grammar) or a handler's
// refusal stops it, and the caller puts the text back as it was and lets
// the library read it, for its value or its error. Like the library, it
// reads the text up to its first zero byte, decodes escapes in place and
// ends each string the document keeps a pointer to with a zero byte.
template<bool NanAndInf>
class PlainTextReader
{
public:
	PlainTextReader(DocumentHandler& handler, char* text) : handler(handler), p(text) {}

	bool Read()
	{
		SkipSpace();
		if (*p == 0)
			return false;
		for (;;)
		{
			// A value starts here, after its whitespace.
			switch (*p)
			{
			case '{':
				if (!handler.StartObject())
					return false;
				p++;
				SkipSpace();
				if (*p == '}')
				{
					p++;
					if (!handler.EndObject(0))
						return false;
					break;
				}
				levels.push_back({ true, 0 });
				if (!Member())
					return false;
				continue;
			case '[':
				if (!handler.StartArray())
					return false;
				p++;
				SkipSpace();
				if (*p == ']')
				{
					p++;
					if (!handler.EndArray(0))
						return false;
					break;
				}
				levels.push_back({ false, 0 });
				continue;
			case '"':
				if (!String(false))
					return false;
				break;
			case 'n':
				if (!(p[1] == 'u' && p[2] == 'l' && p[3] == 'l') || !handler.Null())
					return false;
				p += 4;
				break;
			case 't':
				if (!(p[1] == 'r' && p[2] == 'u' && p[3] == 'e') || !handler.Bool(true))
					return false;
				p += 4;
				break;
			case 'f':
				if (!(p[1] == 'a' && p[2] == 'l' && p[3] == 's' && p[4] == 'e') || !handler.Bool(false))
					return false;
				p += 5;
				break;
			default:
				if (!Number())
					return false;
				break;
			}
			// After a value: the next one of its array or object, the end of
			// those, or of the text.
			for (;;)
			{
				SkipSpace();
				if (levels.empty())
					return *p == 0;
				Level& level = levels.back();
				level.count++;
				if (*p == ',')
				{
					p++;
					SkipSpace();
					if (level.object && !Member())
						return false;
					break;
				}
				if (*p != (level.object ? '}' : ']'))
					return false;
				p++;
				const rapidjson::SizeType count = level.count;
				const bool object = level.object;
				levels.pop_back();
				if (!(object ? handler.EndObject(count) : handler.EndArray(count)))
					return false;
			}
		}
	}

	// Puts back what the reading wrote over, for the library to read the
	// text as it was.
	void Restore()
	{
		for (char* quote : endedStrings)
			*quote = '"';
		for (const Kept& kept : keptRuns)
			memcpy(kept.at, keptBytes.data() + kept.from, kept.length);
	}

private:
	struct Level
	{
		bool object;
		rapidjson::SizeType count;
	};

	// A run of the text that decoding escapes wrote over, kept in keptBytes.
	struct Kept
	{
		char* at;
		size_t from;
		size_t length;
	};

	DocumentHandler& handler;
	char* p;
	std::vector<Level> levels;
	// Zero bytes written over closing quotes.
	std::vector<char*> endedStrings;
	std::vector<Kept> keptRuns;
	std::string keptBytes;

	void SkipSpace()
	{
		while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')
			p++;
	}

	// A member's name, its colon and the whitespace up to its value.
	bool Member()
	{
		if (*p != '"' || !String(true))
			return false;
		SkipSpace();
		if (*p != ':')
			return false;
		p++;
		SkipSpace();
		return true;
	}

	bool String(bool key)
	{
		char* const start = ++p;
		for (;; p++)
		{
			const uint8_t c = uint8_t(*p);
			if (c == '"')
				break;
			if (c == '\\')
				return EscapedString(start, key);
			if (c < 0x20)
				return false;
		}
		const rapidjson::SizeType length = rapidjson::SizeType(p - start);
		// Short strings are copied into their values: their text is not read
		// again and keeps its quote.
		if (length > DocumentHandler::InlineLength)
		{
			endedStrings.push_back(p);
			*p = 0;
		}
		p++;
		return key ? handler.Key(start, length, false) : handler.String(start, length, false);
	}

	// The rest of a string from its first escape, decoded in place as the
	// library decodes it, after the bytes it writes over are kept.
	bool EscapedString(char* start, bool key)
	{
		char* quote = p;
		for (;; quote++)
		{
			const uint8_t c = uint8_t(*quote);
			if (c == '"')
				break;
			if (c < 0x20 || (c == '\\' && uint8_t(*++quote) < 0x20))
				return false;
		}
		keptRuns.push_back({ p, keptBytes.size(), size_t(quote + 1 - p) });
		keptBytes.append(p, size_t(quote + 1 - p));
		// Every escape is longer than what it stands for, and none runs past
		// the closing quote, which is no hexadecimal digit.
		char* out = p;
		while (p < quote)
		{
			if (*p != '\\')
			{
				*out++ = *p++;
				continue;
			}
			if (p[1] != 'u')
			{
				const char plain = Unescaped(p[1]);
				if (plain == 0)
					return false;
				*out++ = plain;
				p += 2;
				continue;
			}
			unsigned codepoint;
			if (!Hex4(p + 2, codepoint))
				return false;
			p += 6;
			if (codepoint >= 0xD800 && codepoint <= 0xDBFF)
			{
				unsigned low;
				if (!(p[0] == '\\' && p[1] == 'u' && Hex4(p + 2, low) && low >= 0xDC00 && low <= 0xDFFF))
					return false;
				p += 6;
				codepoint = (((codepoint - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
			}
			out = Utf8(out, codepoint);
		}
		*out = 0;
		p = quote + 1;
		const rapidjson::SizeType length = rapidjson::SizeType(out - start);
		return key ? handler.Key(start, length, false) : handler.String(start, length, false);
	}

	static char Unescaped(char escape)
	{
		switch (escape)
		{
		case '"': return '"';
		case '\\': return '\\';
		case '/': return '/';
		case 'b': return '\b';
		case 'f': return '\f';
		case 'n': return '\n';
		case 'r': return '\r';
		case 't': return '\t';
		default: return 0;
		}
	}

	// Four hexadecimal digits; reading stops at the first other character.
	static bool Hex4(const char* text, unsigned& value)
	{
		value = 0;
		for (int i = 0; i < 4; i++)
		{
			const char c = text[i];
			unsigned digit;
			if (c >= '0' && c <= '9')
				digit = unsigned(c - '0');
			else if (c >= 'A' && c <= 'F')
				digit = unsigned(c - 'A' + 10);
			else if (c >= 'a' && c <= 'f')
				digit = unsigned(c - 'a' + 10);
			else
				return false;
			value = value << 4 | digit;
		}
		return true;
	}

	static char* Utf8(char* out, unsigned codepoint)
	{
		if (codepoint <= 0x7F)
		{
			*out++ = char(codepoint);
		}
		else if (codepoint <= 0x7FF)
		{
			*out++ = char(0xC0 | (codepoint >> 6));
			*out++ = char(0x80 | (codepoint & 0x3F));
		}
		else if (codepoint <= 0xFFFF)
		{
			*out++ = char(0xE0 | (codepoint >> 12));
			*out++ = char(0x80 | ((codepoint >> 6) & 0x3F));
			*out++ = char(0x80 | (codepoint & 0x3F));
		}
		else
		{
			*out++ = char(0xF0 | (codepoint >> 18));
			*out++ = char(0x80 | ((codepoint >> 12) & 0x3F));
			*out++ = char(0x80 | ((codepoint >> 6) & 0x3F));
			*out++ = char(0x80 | (codepoint & 0x3F));
		}
		return out;
	}

	bool Digits()
	{
		const char* const first = p;
		while (unsigned(*p) - '0' <= 9)
			p++;
		return p != first;
	}

	bool Number()
	{
		const char* const start = p;
		if (*p == '-')
			p++;
		if (*p == '0')
			p++;
		else if (*p >= '1' && *p <= '9')
			Digits();
		else if (NanAndInf && *p == 'N')
		{
			if (!(p[1] == 'a' && p[2] == 'N'))
				return false;
			p += 3;
			return EndOfWord() && handler.RawNumber(start, rapidjson::SizeType(p - start), false);
		}
		else if (NanAndInf && *p == 'I')
		{
			if (!(p[1] == 'n' && p[2] == 'f'))
				return false;
			p += 3;
			if (*p == 'i')
			{
				if (!(p[1] == 'n' && p[2] == 'i' && p[3] == 't' && p[4] == 'y'))
					return false;
				p += 5;
			}
			return EndOfWord() && handler.RawNumber(start, rapidjson::SizeType(p - start), false);
		}
		else
			return false;
		if (*p == '.')
		{
			p++;
			if (!Digits())
				return false;
		}
		if (*p == 'e' || *p == 'E')
		{
			p++;
			const bool negative = *p == '-';
			if (*p == '-' || *p == '+')
				p++;
			// The library refuses a positive exponent past 308 less the
			// fraction's digits; one of 308 or less it always takes.
			int exponent = 0;
			const char* const digits = p;
			for (; unsigned(*p) - '0' <= 9; p++)
				exponent = std::min(exponent * 10 + (*p - '0'), 1000);
			if (p == digits || (!negative && exponent > 308))
				return false;
		}
		return handler.RawNumber(start, rapidjson::SizeType(p - start), false);
	}

	// A non-finite literal that runs on into a fraction or an exponent is
	// left to the library.
	bool EndOfWord() const
	{
		return *p != '.' && *p != 'e' && *p != 'E';
	}
};

// The start of the run of number characters at or just before `offset`
// when that run is longer than MaxJsonNumberLength, or npos. The parser
// stops inside a long number of some shapes before the handler sees it
// (an exponent past the double range, a fraction without digits); such a
// number is reported as too long, as the handler reports the others.
size_t OverlongNumberAt(const char* text, size_t length, size_t offset)
{
	size_t start = std::min(offset, length);
	while (start > 0 && IsNumberChar(text[start - 1]))
		start--;
	size_t end = std::min(offset, length);
	while (end < length && IsNumberChar(text[end]))
		end++;
	return end - start > MaxJsonNumberLength ? start : std::string_view::npos;
}

// Parses the whole text into the document, in place: the text must end with
// a zero byte at `length` and outlive the document. The plain reader takes
// the common shapes of text in one pass; what it leaves, the library's
// reader reads from the start, and it alone reports errors. Both keep their
// nesting on the heap, so no input reaches the stack's end; the depth limit
// bounds the document itself. On failure the document is null and the
// message and offset say why.
template<unsigned Flags>
bool ParseJson(rapidjson::Document& document, char* text, size_t length, std::string& message, size_t& offset,
	bool plainFirst = true)
{
	// The library reads a whole number before the handler can refuse it, and
	// counts its fraction digits in an int: a run of 2^31 of them would
	// overflow that count. No saved text comes near this length.
	if (length > size_t(INT32_MAX))
	{
		document.SetNull();
		offset = 0;
		message = "Text longer than " + std::to_string(INT32_MAX) + " bytes";
		return false;
	}
	// A byte-order mark says nothing to a UTF-8 reader.
	const size_t skipped = length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
	// The library's flags the plain reader follows: non-finite literals, and
	// its full precision, which numbers read by the handler make moot.
	static_assert((Flags & ~(rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag)) == 0);
	if (plainFirst)
	{
		document.SetNull();
		DocumentHandler handler { document, text };
		PlainTextReader<(Flags & rapidjson::kParseNanAndInfFlag) != 0> reader(handler, text + skipped);
		bool read = false;
		auto generator = [&](rapidjson::Document&) { return read = reader.Read(); };
		document.Populate(generator);
		if (read)
			return true;
		// What the first reading built goes, with its memory.
		rapidjson::Document discarded;
		document.Swap(discarded);
		reader.Restore();
	}
	rapidjson::InsituStringStream input(text + skipped);
	DocumentHandler handler { document, text };
	rapidjson::ParseResult result;
	auto generator = [&](rapidjson::Document&) {
		rapidjson::Reader reader;
		result = reader.Parse<(Flags & ~rapidjson::kParseFullPrecisionFlag) | rapidjson::kParseIterativeFlag |
			rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag>(input, handler);
		return !result.IsError();
	};
	document.SetNull();
	document.Populate(generator);
	if (!result.IsError())
		return true;
	document.SetNull();
	offset = std::min(result.Offset() + skipped, length);
	const rapidjson::ParseErrorCode code = result.Code();
	if (handler.overlongNumber == std::string_view::npos &&
		(code == rapidjson::kParseErrorNumberTooBig || code == rapidjson::kParseErrorNumberMissFraction ||
			code == rapidjson::kParseErrorNumberMissExponent))
		handler.overlongNumber = OverlongNumberAt(text, length, offset);
	if (handler.overlongNumber != std::string_view::npos)
	{
		offset = handler.overlongNumber;
		message = "Number longer than " + std::to_string(MaxJsonNumberLength) + " characters";
	}
	else if (handler.tooDeep)
		message = "Arrays and objects nested more than " + std::to_string(MaxJsonDepth) + " deep";
	else
		message = rapidjson::GetParseError_En(handler.invalidNumber ? rapidjson::kParseErrorValueInvalid : code);
	return false;
}

// A copy of the text with its end mark, for parsing in place; empty when
// memory runs out.
FileSys::FileData ParseableCopy(const char* text, size_t length)
{
	char* copy = static_cast<char*>(malloc(length + 1));
	if (copy == nullptr)
		return FileSys::FileData();
	memcpy(copy, text, length);
	copy[length] = 0;
	return FileSys::FileData(copy, length + 1, true);
}
}

bool SerializerDetail::ParseSavedText(rapidjson::Document& document, char* text, size_t length, std::string& message,
	size_t& offset, bool plainFirst)
{
	return ParseJson<ParseFlags>(document, text, length, message, offset, plainFirst);
}

//==========================================================================
// Text conversion

const char* StringToUnicode(const char* text, int length)
{
	const size_t count = length < 0 ? strlen(text) : size_t(length);
	bool plain = true;
	for (size_t i = 0; i < count && plain; i++)
		plain = uint8_t(text[i]) < 0x80;
	if (plain)
		return text;
	ConversionBuffer.clear();
	for (size_t i = 0; i < count; i++)
	{
		const uint8_t c = uint8_t(text[i]);
		if (c < 0x80)
		{
			ConversionBuffer.push_back(char(c));
		}
		else
		{
			ConversionBuffer.push_back(char(0xC0 | (c >> 6)));
			ConversionBuffer.push_back(char(0x80 | (c & 0x3F)));
		}
	}
	ConversionBuffer.push_back(0);
	return ConversionBuffer.data();
}

// A byte that starts no valid sequence becomes one '?', so damaged text
// still reads to the end.
const char* UnicodeToString(const char* text)
{
	// Nearly every saved text is plain ASCII, the same in both encodings.
	const char* end = text;
	while (*end != 0 && uint8_t(*end) < 0x80)
		end++;
	if (*end == 0)
		return text;
	ConversionBuffer.clear();
	const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
	while (*p != 0)
	{
		int length;
		const int codepoint = utf8_decode(p, &length);
		ConversionBuffer.push_back(codepoint >= 0 && codepoint < 256 ? char(codepoint) : '?');
		p += length;
	}
	ConversionBuffer.push_back(0);
	return ConversionBuffer.data();
}

//==========================================================================
// Opening and closing

FSerializer::~FSerializer()
{
	mErrors = 0;
	CloseStates();
}

void FSerializer::CloseStates()
{
	delete w;
	w = nullptr;
	delete r;
	r = nullptr;
}

bool FSerializer::OpenWriter(bool pretty)
{
	if (w != nullptr || r != nullptr)
		return false;
	mErrors = 0;
	w = new FSerializerWriter(pretty);
	BeginObject(nullptr);
	return true;
}

bool FSerializer::OpenReader(const char* text, size_t length)
{
	if (w != nullptr || r != nullptr)
		return false;
	FileSys::FileData copy = ParseableCopy(text, length);
	if (copy.empty())
		return false;
	return OpenParseable(std::move(copy));
}

bool FSerializer::OpenReader(FileSys::FileData&& text)
{
	if (w != nullptr || r != nullptr || text.empty())
		return false;
	if (text.isOwned() && text.string()[text.size() - 1] == 0)
		return OpenParseable(std::move(text));
	FileSys::FileData copy = ParseableCopy(text.string(), size_t(text.size()));
	text.clear();
	if (copy.empty())
		return false;
	return OpenParseable(std::move(copy));
}

bool FSerializer::OpenReader(FileSys::FileReader& file)
{
	if (w != nullptr || r != nullptr)
		return false;
	FileSys::FileData text = file.ReadPadded(1);
	if (text.empty())
		return false;
	return OpenParseable(std::move(text));
}

bool FSerializer::OpenReader(FileSys::FCompressedBuffer* buffer)
{
	if (buffer == nullptr || buffer->mSize == 0 || buffer->mBuffer == nullptr || w != nullptr || r != nullptr)
		return false;
	if (buffer->mMethod == FileSys::MethodStored)
	{
		// A stored record holds the text itself; a size beyond it would read
		// past the buffer.
		if (buffer->mSize > buffer->mCompressedSize)
			return false;
		return OpenReader(buffer->mBuffer, size_t(buffer->mSize));
	}
	if (!buffer->DeclaredSizeFits())
		return false;
	const size_t length = size_t(buffer->mSize);
	FileSys::FileData text(malloc(length + 1), length + 1, true);
	char* bytes = static_cast<char*>(text.writable());
	if (bytes == nullptr || !buffer->Decompress(bytes))
		return false;
	if (crc32(0, reinterpret_cast<const Bytef*>(bytes), uInt(length)) != buffer->mCRC32)
		return false;
	bytes[length] = 0;
	return OpenParseable(std::move(text));
}

bool FSerializer::OpenParseable(FileSys::FileData&& text)
{
	mErrors = 0;
	r = new FSerializerReader;
	r->text = std::move(text);
	char* bytes = static_cast<char*>(r->text.writable());
	size_t errorOffset = 0;
	// What a failed parse leaves behind is a null document: nothing is read.
	if (!ParseJson<ParseFlags>(r->document, bytes, size_t(r->text.size()) - 1, r->parseError, errorOffset))
	{
		Warn("JSON parse error at offset %zu: %s\n", errorOffset, r->parseError.c_str());
	}
	r->Push(&r->document);
	return true;
}

void FSerializer::Close()
{
	if (w == nullptr && r == nullptr)
		return;
	if (r != nullptr)
		CloseReaderCustom();
	CloseStates();
	if (mErrors > 0)
	{
		const int errors = mErrors;
		mErrors = 0;
		if (mLumpName.IsEmpty())
			I_Error("%d errors parsing JSON", errors);
		else
			I_Error("%d errors parsing JSON lump %s", errors, mLumpName.GetChars());
	}
}

const char* FSerializer::GetError() const
{
	return r != nullptr ? r->parseError.c_str() : "";
}

void FSerializer::Warn(const char* format, ...)
{
	char text[1024];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	Printf("\x1cG%s", text);
	mErrors++;
}

//==========================================================================
// Scopes

void FSerializer::WriteKey(const char* key)
{
	if (w == nullptr || w->scopes.empty() || w->scopes.back() == 0)
		return;
	if (key == nullptr)
		I_Error("missing element name");
	w->Key(key);
}

bool FSerializer::canSkip() const
{
	return w != nullptr && !w->scopes.empty() && w->scopes.back() == 1;
}

namespace
{
// A saved value of the other kind is a damaged document, counted as an
// error, not an absent key.
bool EnterSaved(FSerializer& arc, const char* key, bool object)
{
	const rapidjson::Value* value = arc.r->Find(key);
	if (value == nullptr)
		return false;
	if (object ? !value->IsObject() : !value->IsArray())
	{
		arc.Warn(object ? "Object expected for '%s'\n" : "Array expected for '%s'\n", KeyText(key));
		return false;
	}
	arc.r->Push(value);
	return true;
}

// Closing a scope of the other kind would write a malformed document.
template<class F>
void LeaveScope(FSerializer& arc, uint8_t kind, const char* misuse, F&& writeEnd)
{
	if (arc.w != nullptr)
	{
		if (arc.w->scopes.empty() || arc.w->scopes.back() != kind)
			I_Error("%s", misuse);
		writeEnd(*arc.w);
		arc.w->scopes.pop_back();
	}
	else if (arc.r != nullptr && !arc.r->scopes.empty())
	{
		arc.r->Pop();
	}
}
}

bool FSerializer::BeginObject(const char* key)
{
	if (w != nullptr)
	{
		if (!w->scopes.empty())
			WriteKey(key);
		else if (w->finished)
			I_Error("value written outside the document");
		w->StartObject();
		w->scopes.push_back(1);
		return true;
	}
	return r != nullptr && EnterSaved(*this, key, true);
}

void FSerializer::EndObject()
{
	LeaveScope(*this, 1, "EndObject call not inside an object", [](FSerializerWriter& writer) { writer.EndObject(); });
}

bool FSerializer::BeginArray(const char* key)
{
	if (w != nullptr)
	{
		BeginValue(*this, key);
		w->StartArray();
		w->scopes.push_back(0);
		return true;
	}
	return r != nullptr && EnterSaved(*this, key, false);
}

void FSerializer::EndArray()
{
	LeaveScope(*this, 0, "EndArray call not inside an array", [](FSerializerWriter& writer) { writer.EndArray(); });
}

unsigned FSerializer::ArraySize()
{
	if (r == nullptr || r->scopes.empty() || !r->scopes.back().value->IsArray())
		return 0;
	return r->scopes.back().value->Size();
}

//==========================================================================
// Lookups

bool FSerializer::HasKey(const char* key)
{
	return r != nullptr && r->Find(key) != nullptr;
}

bool FSerializer::HasObject(const char* key)
{
	if (r == nullptr)
		return false;
	const rapidjson::Value* value = r->Find(key);
	return value != nullptr && value->IsObject();
}

bool FSerializer::IsKeyNull(const char* key)
{
	if (r == nullptr)
		return false;
	const rapidjson::Value* value = r->Find(key);
	return value != nullptr && value->IsNull();
}

const char* FSerializer::GetString(const char* key)
{
	if (r == nullptr)
		return nullptr;
	const rapidjson::Value* value = r->Find(key);
	return value != nullptr && value->IsString() ? value->GetString() : nullptr;
}

int FSerializer::GetSize(const char* key)
{
	if (w != nullptr)
		return -1;
	if (r == nullptr)
		return 0;
	const rapidjson::Value* value = r->Find(key);
	if (value == nullptr)
		return 0;
	return value->IsArray() ? int(value->Size()) : -1;
}

const char* FSerializer::GetKey()
{
	if (r == nullptr || r->scopes.empty())
		return nullptr;
	FSerializerReader::Scope& top = r->scopes.back();
	if (!top.value->IsObject() || top.member == top.value->MemberEnd())
		return nullptr;
	r->pending = &top.member->value;
	const char* name = top.member->name.GetString();
	++top.member;
	return name;
}

bool FSerializer::ReadOptionalInt(const char* key, int& value)
{
	if (r == nullptr)
		return false;
	const rapidjson::Value* found = r->Find(key);
	if (found == nullptr || !found->IsInt())
		return false;
	value = found->GetInt();
	return true;
}

void FSerializer::AddString(const char* key, const char* text)
{
	if (w == nullptr)
		return;
	BeginValue(*this, key);
	const char* utf8 = MakeUTF8(text);
	w->String(utf8);
}

//==========================================================================
// Typed values

namespace
{
// The integer overloads differ in their JSON range only.
template<class T>
FSerializer& SerializeInteger(FSerializer& arc, const char* key, T& value, T* defaultValue)
{
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		if constexpr (std::is_signed_v<T>)
			WriteInteger(arc, key, int64_t(value));
		else
			WriteUnsigned(arc, key, uint64_t(value));
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		bool ok;
		if constexpr (std::is_same_v<T, int>) ok = found->IsInt();
		else if constexpr (std::is_same_v<T, unsigned>) ok = found->IsUint();
		else if constexpr (std::is_signed_v<T>) ok = found->IsInt64();
		else ok = found->IsUint64();
		if (!ok)
		{
			arc.Warn("integer type expected for '%s'\n", KeyText(key));
			return arc;
		}
		if constexpr (std::is_signed_v<T>)
			value = T(found->GetInt64());
		else
			value = T(found->GetUint64());
	}
	return arc;
}

// Narrow types travel through the int or unsigned form and are truncated.
template<class Wide, class T>
FSerializer& SerializeNarrow(FSerializer& arc, const char* key, T& value, T* defaultValue)
{
	Wide wide = Wide(value);
	Wide wideDefault = defaultValue != nullptr ? Wide(*defaultValue) : Wide(0);
	Serialize(arc, key, wide, defaultValue != nullptr ? &wideDefault : nullptr);
	if (arc.isReading())
		value = T(wide);
	return arc;
}
}

FSerializer& Serialize(FSerializer& arc, const char* key, bool& value, bool* defaultValue)
{
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		WriteBool(arc, key, value);
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		if (found->IsBool())
			value = found->GetBool();
		else
			arc.Warn("boolean type expected for '%s'\n", KeyText(key));
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, int& value, int* defaultValue) { return SerializeInteger(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned int& value, unsigned int* defaultValue) { return SerializeInteger(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, long& value, long* defaultValue) { return SerializeInteger(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned long& value, unsigned long* defaultValue) { return SerializeInteger(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, long long& value, long long* defaultValue) { return SerializeInteger(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned long long& value, unsigned long long* defaultValue) { return SerializeInteger(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, char& value, char* defaultValue) { return SerializeNarrow<int>(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, signed char& value, signed char* defaultValue) { return SerializeNarrow<int>(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, short& value, short* defaultValue) { return SerializeNarrow<int>(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned char& value, unsigned char* defaultValue) { return SerializeNarrow<unsigned>(arc, key, value, defaultValue); }
FSerializer& Serialize(FSerializer& arc, const char* key, unsigned short& value, unsigned short* defaultValue) { return SerializeNarrow<unsigned>(arc, key, value, defaultValue); }

FSerializer& Serialize(FSerializer& arc, const char* key, double& value, double* defaultValue)
{
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		BeginValue(arc, key);
		arc.w->Double(value);
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		if (found->IsNumber())
			value = found->GetDouble();
		else
			arc.Warn("float type expected for '%s'\n", KeyText(key));
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, float& value, float* defaultValue)
{
	return SerializeNarrow<double>(arc, key, value, defaultValue);
}

FSerializer& Serialize(FSerializer& arc, const char* key, FString& value, FString* defaultValue)
{
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		WriteText(arc, key, value.GetChars());
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		if (found->IsString())
		{
			value = UnicodeToString(found->GetString());
		}
		else
		{
			if (!found->IsNull())
				arc.Warn("string expected for '%s'\n", KeyText(key));
			value = "";
		}
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, char*& value, char** defaultValue)
{
	if (arc.isWriting())
	{
		if (defaultValue != nullptr && !serializeWithoutDefaults && arc.canSkip())
		{
			const char* def = *defaultValue;
			if (value == nullptr ? def == nullptr : (def != nullptr && strcmp(value, def) == 0))
				return arc;
		}
		if (value == nullptr)
			WriteNull(arc, key);
		else
			WriteText(arc, key, value);
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		// The variable owns its text, so the old one goes.
		delete[] value;
		value = nullptr;
		if (found->IsString())
			value = copystring(UnicodeToString(found->GetString()));
		else if (!found->IsNull())
			arc.Warn("string expected for '%s'\n", KeyText(key));
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FName& value, FName* defaultValue)
{
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		WriteText(arc, key, value.GetChars());
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		if (found->IsString())
		{
			value = FName(UnicodeToString(found->GetString()));
		}
		else
		{
			arc.Warn("String expected for '%s'\n", KeyText(key));
			value = NAME_None;
		}
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, PClass*& value, PClass** defaultValue, bool* found)
{
	if (found != nullptr)
		*found = false;
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		if (value == nullptr)
			WriteNull(arc, key);
		else
			WriteText(arc, key, value->TypeName());
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* saved = arc.r->Find(key);
		if (saved == nullptr)
			return arc;
		value = nullptr;
		if (saved->IsString())
		{
			const FName name(UnicodeToString(saved->GetString()), true);
			if (name != NAME_None)
				value = PClass::FindClass(name);
			if (found != nullptr)
				*found = true;
		}
		else if (saved->IsNull())
		{
			if (found != nullptr)
				*found = true;
		}
		else
		{
			arc.Warn("string type expected for '%s'\n", KeyText(key));
		}
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, NumericValue& value, NumericValue* defaultValue)
{
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		BeginValue(arc, key);
		switch (value.type)
		{
		case NumericValue::NM_float: arc.w->Double(value.floatval); break;
		case NumericValue::NM_unsigned: arc.w->Uint64(value.unsignedval); break;
		case NumericValue::NM_signed: arc.w->Int64(value.signedval); break;
		default: arc.w->Null(); break;
		}
	}
	else if (arc.isReading())
	{
		value.type = NumericValue::NM_none;
		value.unsignedval = 0;
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		if (found->IsUint64())
		{
			value.type = NumericValue::NM_unsigned;
			value.unsignedval = found->GetUint64();
		}
		else if (found->IsInt64())
		{
			value.type = NumericValue::NM_signed;
			value.signedval = found->GetInt64();
		}
		else if (found->IsNumber())
		{
			value.type = NumericValue::NM_float;
			value.floatval = found->GetDouble();
		}
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FRenderStyle& value, FRenderStyle*)
{
	if (!arc.BeginArray(key))
		return arc;
	uint8_t* bytes[4] = { &value.operation, &value.sourceFactor, &value.destFactor, &value.flags };
	if (arc.isWriting())
	{
		for (uint8_t* byte : bytes)
			Serialize(arc, nullptr, *byte, (uint8_t*)nullptr);
	}
	else
	{
		const unsigned count = std::min(arc.ArraySize(), 4u);
		for (unsigned i = 0; i < count; i++)
			Serialize(arc, nullptr, *bytes[i], (uint8_t*)nullptr);
	}
	arc.EndArray();
	return arc;
}

FSerializer& FSerializer::ScriptNum(const char* key, int& number)
{
	if (w != nullptr)
	{
		if (number < 0)
			WriteText(*this, key, FName(ENamedName(-number)).GetChars());
		else
			WriteInteger(*this, key, number);
	}
	else if (r != nullptr)
	{
		const rapidjson::Value* found = r->Find(key);
		if (found == nullptr)
			return *this;
		if (found->IsInt())
			number = found->GetInt();
		else if (found->IsString())
			number = -FName(UnicodeToString(found->GetString())).GetIndex();
		else
			Warn("Integer expected for '%s'\n", KeyText(key));
	}
	return *this;
}

FSerializer& FSerializer::StringPtr(const char* key, const char*& text)
{
	if (w != nullptr)
	{
		if (text == nullptr)
			WriteNull(*this, key);
		else
			WriteText(*this, key, text);
	}
	else if (r != nullptr)
	{
		const rapidjson::Value* found = r->Find(key);
		if (found != nullptr)
			text = found->IsString() ? UnicodeToString(found->GetString()) : nullptr;
	}
	return *this;
}

FSerializer& FSerializer::SerializeMemory(const char* key, void* memory, size_t length)
{
	if (w != nullptr)
	{
		const FBase64Text text = base64_encode(static_cast<const uint8_t*>(memory), length);
		AddString(key, text.GetChars());
	}
	else if (r != nullptr)
	{
		const char* text = GetString(key);
		if (text != nullptr)
			base64_decode(memory, length, text);
	}
	return *this;
}

FSerializer& FSerializer::Sprite(const char* key, int& sprite, int* defaultValue)
{
	if (w != nullptr)
	{
		if (!Elide(*this, sprite, defaultValue))
			WriteInteger(*this, key, sprite);
	}
	else if (r != nullptr)
	{
		const rapidjson::Value* found = r->Find(key);
		if (found != nullptr && found->IsInt())
			sprite = found->GetInt();
	}
	return *this;
}

FSerializer& FSerializer::StatePointer(const char*, void*, bool* found)
{
	if (found != nullptr)
		*found = false;
	return *this;
}

FSerializer& SerializeFunctionPointer(FSerializer& arc, const char* key, FunctionPointerValue*& value)
{
	if (arc.isWriting())
	{
		if (value == nullptr)
		{
			WriteNull(arc, key);
			return arc;
		}
		arc.BeginObject(key);
		Serialize(arc, "Class", value->ClassName, nullptr);
		Serialize(arc, "Function", value->FunctionName, nullptr);
		arc.EndObject();
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr || found->IsNull())
		{
			value = nullptr;
			return arc;
		}
		if (!found->IsObject())
		{
			arc.Warn("Function Pointer is not an Object\n");
			value = nullptr;
			return arc;
		}
		arc.r->Push(found);
		const bool hasClass = arc.HasKey("Class");
		const bool hasFunction = arc.HasKey("Function");
		if (hasClass && hasFunction && value != nullptr)
		{
			Serialize(arc, "Class", value->ClassName, nullptr);
			Serialize(arc, "Function", value->FunctionName, nullptr);
		}
		arc.EndObject();
		if (!hasClass)
		{
			arc.Warn(hasFunction ? "Function Pointer missing Class Field in Object\n" : "Function Pointer missing Class and Function Fields in Object\n");
			value = nullptr;
		}
		else if (!hasFunction)
		{
			arc.Warn("Function Pointer missing Function Field in Object\n");
			value = nullptr;
		}
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, VMFunction*& value, VMFunction**)
{
	if (arc.isWriting())
	{
		if (value == nullptr)
			WriteNull(arc, key);
		else
			WriteText(arc, key, value->FullName);
	}
	else if (arc.isReading())
	{
		value = nullptr;
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr || !found->IsString())
			return arc;
		const char* text = found->GetString();
		const char* dot = strchr(text, '.');
		if (dot == nullptr || dot == text)
			return arc;
		// Names nobody created cannot name a function; do not create them.
		const FName className(text, size_t(dot - text), true);
		const FName functionName(dot + 1, true);
		if (className != NAME_None && functionName != NAME_None)
			value = PClass::FindFunction(className, functionName);
	}
	return arc;
}

//==========================================================================
// Dictionary text

FString DictionaryToString(const Dictionary& dictionary)
{
	rapidjson::StringBuffer buffer;
	rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
	writer.StartObject();
	for (const auto& pair : dictionary.Map)
	{
		writer.Key(pair.Key.GetChars(), rapidjson::SizeType(pair.Key.Len()));
		writer.String(pair.Value.GetChars(), rapidjson::SizeType(pair.Value.Len()));
	}
	writer.EndObject();
	return FString(buffer.GetString(), buffer.GetSize());
}

Dictionary* DictionaryFromString(const FString& text)
{
	if (strcmp(text.GetChars(), "null") == 0)
		return nullptr;
	Dictionary* dictionary = Create<Dictionary>();
	if (text.IsEmpty())
		return dictionary;
	FileSys::FileData parsed = ParseableCopy(text.GetChars(), text.Len());
	if (parsed.empty())
		I_Error("Dictionary is expected to be a JSON object.");
	rapidjson::Document document;
	std::string parseError;
	size_t errorOffset = 0;
	if (!ParseJson<rapidjson::kParseDefaultFlags>(document, static_cast<char*>(parsed.writable()), text.Len(), parseError,
			errorOffset) ||
		!document.IsObject())
		I_Error("Dictionary is expected to be a JSON object.");
	for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it)
	{
		if (!it->value.IsString())
			I_Error("Dictionary value is expected to be a JSON string.");
		dictionary->Map.Insert(FString(it->name.GetString(), it->name.GetStringLength()),
			FString(it->value.GetString(), it->value.GetStringLength()));
	}
	return dictionary;
}

FSerializer& Serialize(FSerializer& arc, const char* key, Dictionary*& value, Dictionary**)
{
	if (arc.isWriting())
	{
		FString text = value != nullptr ? DictionaryToString(*value) : FString("null");
		Serialize(arc, key, text, nullptr);
	}
	else if (arc.isReading())
	{
		FString text;
		Serialize(arc, key, text, nullptr);
		value = DictionaryFromString(text);
	}
	return arc;
}

//==========================================================================
// Object references and the object table

FSerializer& Serialize(FSerializer& arc, const char* key, DObject*& value, DObject**, bool* found)
{
	return SerializeReference(arc, key, value, FReferenceField(), found);
}

bool FReferenceField::Holds(const PClass* storedClass) const
{
	return objectClass == nullptr || (storedClass != nullptr && storedClass->IsDescendantOf(objectClass));
}

namespace
{

enum class EStoredReference
{
	Unreadable, // absent, or no integer and not null
	Null,
	NoChange,
	Object,
	Invalid,
};

// What a stored reference gives in a field, the document's objects known by
// their classes alone (classOf(index), null for an unknown class). The
// marker stands only where a field means "no change" by it: read into any
// other field, the bare object it is would be taken for what that field
// holds (a player's body, read past its end).
template<class ClassOf>
EStoredReference ClassifyReference(const rapidjson::Value* read, const FReferenceField& field, unsigned objectCount,
	ClassOf classOf, unsigned& index)
{
	EStoredReference kind;
	if (read == nullptr || !(read->IsNull() || read->IsInt64() || read->IsUint64()))
		kind = EStoredReference::Unreadable;
	else if (read->IsNull())
		kind = EStoredReference::Null;
	else if (field.noChange && read->IsInt() && read->GetInt() == -1)
		kind = EStoredReference::NoChange;
	else if (read->IsInt() && read->GetInt() >= 0 && unsigned(read->GetInt()) < objectCount
		&& field.Holds(classOf(unsigned(read->GetInt()))))
	{
		index = unsigned(read->GetInt());
		kind = EStoredReference::Object;
	}
	else
		kind = EStoredReference::Invalid;
	// Without its class in this program no object could be there.
	if (field.required && field.objectClass != nullptr
		&& (kind == EStoredReference::Unreadable || kind == EStoredReference::Null))
		kind = EStoredReference::Invalid;
	return kind;
}

}

FSerializer& SerializeReference(FSerializer& arc, const char* key, DObject*& value, const FReferenceField& field, bool* found)
{
	if (found != nullptr)
		*found = true;
	if (arc.isWriting())
	{
		if (value == nullptr || (value->Flags & (FlagDestroyed | FlagTransient)))
		{
			if (!arc.canSkip())
				WriteNull(arc, key);
			return arc;
		}
		if (value == WP_NOCHANGE)
		{
			WriteInteger(arc, key, -1);
			return arc;
		}
		int* index = arc.w->objectIndex.CheckKey(value);
		int number;
		if (index != nullptr)
		{
			number = *index;
		}
		else
		{
			number = int(arc.w->objects.Push(value));
			arc.w->objectIndex.Insert(value, number);
		}
		WriteInteger(arc, key, number);
	}
	else if (arc.isReading())
	{
		if (!arc.r->objectsRead)
			I_Error("Attempt to read object reference without calling ReadObjects first");
		const TArray<DObject*>& objects = arc.r->objects;
		unsigned index = 0;
		const auto classOf = [&objects](unsigned i) { return objects[i] != nullptr ? objects[i]->GetClass() : nullptr; };
		switch (ClassifyReference(arc.r->Find(key), field, objects.Size(), classOf, index))
		{
		case EStoredReference::Unreadable:
			if (found != nullptr)
				*found = false;
			else
				value = nullptr;
			break;
		case EStoredReference::Null:
			value = nullptr;
			break;
		case EStoredReference::NoChange:
			value = WP_NOCHANGE;
			break;
		case EStoredReference::Object:
			value = objects[index];
			break;
		case EStoredReference::Invalid:
			arc.Warn("Invalid object reference for '%s'\n", KeyText(key));
			value = nullptr;
			if (found != nullptr)
				*found = false;
			break;
		}
	}
	return arc;
}

bool FSerializer::ReadObjectClasses(TArray<PClass*>& classes)
{
	classes.Clear();
	if (r == nullptr || !BeginArray("objects"))
		return false;
	const unsigned count = ArraySize();
	for (unsigned i = 0; i < count; i++)
	{
		PClass* cls = nullptr;
		if (BeginObject(nullptr))
		{
			const char* className = GetString("classtype");
			const FName name(className != nullptr ? className : "", true);
			cls = name != NAME_None ? PClass::FindClass(name) : nullptr;
			EndObject();
		}
		classes.Push(cls);
	}
	EndArray();
	return true;
}

bool FSerializer::StoredReferenceFits(const char* key, const FReferenceField& field, const TArray<PClass*>& classes)
{
	if (r == nullptr)
		return false;
	unsigned index = 0;
	const auto classOf = [&classes](unsigned i) { return classes[i]; };
	return ClassifyReference(r->Find(key), field, classes.Size(), classOf, index) != EStoredReference::Invalid;
}

void FSerializer::WriteObjects()
{
	if (w == nullptr || w->objects.Size() == 0)
		return;
	BeginArray("objects");
	// Writing one object may reference new ones; they join this same pass.
	for (unsigned i = 0; i < w->objects.Size(); i++)
	{
		DObject* object = w->objects[i];
		if (object->Flags & FlagTransient)
			continue;
		BeginObject(nullptr);
		FString className = object->GetClass()->TypeName();
		Serialize(*this, "classtype", className, nullptr);
		object->SerializeUserVars(*this);
		object->Serialize(*this);
		object->CheckIfSerialized();
		EndObject();
	}
	EndArray();
}

namespace
{
// Classes that cannot be built from a savegame: their name was only seen
// in a reference, or they have no way to construct an instance.
DObject* CreateSavedObject(const FString& className)
{
	const FName name(className.GetChars(), true);
	PClass* cls = name != NAME_None ? PClass::FindClass(name) : nullptr;
	if (cls == nullptr || cls->IsPlaceholder() || cls->IsAbstract || cls->NativeConstructor == nullptr)
		return nullptr;
	try
	{
		return cls->CreateNew();
	}
	catch (const CRecoverableError&)
	{
		return nullptr;
	}
}
}

void FSerializer::ReadObjects(bool)
{
	if (r == nullptr)
		return;
	// The writer leaves the array out when nothing was referenced: such a
	// document holds null references only, which read as null.
	if (!BeginArray("objects"))
	{
		r->objectsRead = true;
		return;
	}
	TArray<DObject*>& objects = r->objects;
	objects.Resize(ArraySize());
	for (DObject*& object : objects)
		object = nullptr;
	try
	{
		bool unknownClass = false;
		for (unsigned i = 0; i < objects.Size(); i++)
		{
			if (!BeginObject(nullptr))
				continue;
			FString className;
			Serialize(*this, "classtype", className, nullptr);
			DObject* object = CreateSavedObject(className);
			if (object == nullptr)
			{
				Printf("\x1cGUnknown object class '%s' in savegame\n", className.GetChars());
				object = RUNTIME_CLASS(DObject)->CreateNew();
				object->Destroy();
				unknownClass = true;
			}
			objects[i] = object;
			EndObject();
		}
		r->objectsRead = true;
		if (unknownClass)
		{
			EndArray();
			Printf("\x1cGFailed to restore all objects in savegame\n");
			mErrors++;
			mObjectErrors++;
			return;
		}

		r->scopes.back().index = 0;
		for (unsigned i = 0; i < objects.Size(); i++)
		{
			if (!BeginObject(nullptr))
				continue;
			const size_t depth = r->scopes.size();
			DObject* object = objects[i];
			if (object != nullptr)
			{
				try
				{
					object->SerializeUserVars(*this);
					object->Serialize(*this);
				}
				catch (const CRecoverableError& error)
				{
					r->PopTo(depth);
					Printf(PRINT_BOLD | PRINT_NONOTIFY, "'%s'\n while restoring %s\n", error.what(), object->GetClass()->TypeName());
					mErrors++;
				}
			}
			EndObject();
		}
		EndArray();
	}
	catch (...)
	{
		for (DObject* object : objects)
		{
			if (object != nullptr && !(object->Flags & FlagDestroyed))
				object->Destroy();
		}
		objects.Clear();
		throw;
	}
}

//==========================================================================
// Output

const char* FSerializer::GetOutput(size_t* length)
{
	if (w == nullptr)
		return nullptr;
	if (!w->finished)
	{
		WriteObjects();
		EndObject();
		w->finished = true;
	}
	if (length != nullptr)
		*length = w->buffer.GetSize();
	return w->buffer.GetString();
}

FileSys::FCompressedBuffer FSerializer::GetCompressedOutput()
{
	FileSys::FCompressedBuffer record{};
	if (w == nullptr)
		return record;
	size_t length = 0;
	const char* text = GetOutput(&length);
	record.mSize = length;
	record.mCRC32 = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text), uInt(length)));

	// The deflated form must fit in the text's own size, or it is not worth keeping.
	char* temporary = new char[length + 1];
	z_stream stream{};
	if (deflateInit2(&stream, 8, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) == Z_OK)
	{
		stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text));
		stream.avail_in = uInt(length);
		stream.next_out = reinterpret_cast<Bytef*>(temporary);
		stream.avail_out = uInt(length);
		const int result = deflate(&stream, Z_FINISH);
		const int ended = deflateEnd(&stream);
		if (result == Z_STREAM_END && ended == Z_OK)
		{
			record.mCompressedSize = stream.total_out;
			record.mBuffer = new char[stream.total_out];
			memcpy(record.mBuffer, temporary, stream.total_out);
			record.mMethod = FileSys::MethodDeflate;
			delete[] temporary;
			return record;
		}
	}
	memcpy(temporary, text, length + 1);
	record.mBuffer = temporary;
	record.mCompressedSize = length;
	record.mMethod = FileSys::MethodStored;
	return record;
}
