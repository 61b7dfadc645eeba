#include "scripting/vm/string_format.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "utility/engine_errors.h"
#include "scripting/vm/errors.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"

namespace
{

// Register kinds as the hidden type list of a variadic call holds them.
enum EFormatTag : uint8_t
{
	TAG_INT = 0,
	TAG_FLOAT = 1,
	TAG_STRING = 2,
	TAG_POINTER = 3,
};

// The same saturating conversion as the VM's float-to-int cast, so a script
// sees one answer whether it converts a value itself or lets the format do it.
int32_t TruncateToInt(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	return int32_t(std::trunc(std::clamp(value, double(INT_MIN), double(INT_MAX))));
}

bool IsDigit(char c)
{
	return c >= '0' && c <= '9';
}

bool IsFloatConversion(char c)
{
	switch (c)
	{
	case 'A': case 'E': case 'F': case 'G': case 'a': case 'e': case 'f': case 'g':
		return true;
	default:
		return false;
	}
}

bool IsIntConversion(char c)
{
	switch (c)
	{
	case 'B': case 'X': case 'c': case 'd': case 'i': case 'o': case 'u': case 'x':
		return true;
	default:
		return false;
	}
}

// The text of one specifier: "%" and the format bytes after it, zero-terminated
// for the formatter. Nearly all fit the local buffer; a run of flags may not.
class SpecifierText
{
public:
	SpecifierText(const char* body, size_t bodyLength)
	{
		const size_t length = bodyLength + 1;
		if (length < sizeof(local))
		{
			local[0] = '%';
			memcpy(local + 1, body, bodyLength);
			local[length] = '\0';
			text = local;
		}
		else
		{
			heap = FString("%", FString(body, bodyLength));
			text = heap.GetChars();
		}
		textLength = length;
	}

	const char* GetChars() const { return text; }
	size_t Len() const { return textLength; }
	char operator[](size_t index) const { return text[index]; }

private:
	char local[48];
	FString heap;
	const char* text;
	size_t textLength;
};

class FFormatEngine
{
public:
	FFormatEngine(VMValue* param, int paramCount, int formatPos)
		: Param(param), FormatPos(formatPos)
	{
		// Argument n is param[formatPos + n]; the last parameter is the type
		// list itself, which no argument number may reach.
		ArgumentLimit = paramCount - 1 - formatPos;
		Tags = static_cast<const uint8_t*>(param[paramCount - 1].a);
	}

	FString Run(const FString& format);

private:
	[[noreturn]] void Fail(const char* message) { ThrowAbortException(X_FORMAT_ERROR, "%s", message); }

	void ExplicitArgument(const char* body, size_t bodyLength);
	void Convert(const SpecifierText& specifier);
	void CheckWidths(const SpecifierText& specifier);
	void RequireArgument(int argument);
	uint8_t Tag(int argument) const { return Tags[FormatPos + argument]; }
	bool IsNumeric(int argument) const { return Tag(argument) == TAG_INT || Tag(argument) == TAG_FLOAT; }
	const VMValue& Argument(int argument) const { return Param[FormatPos + argument]; }
	int IntArgument(int argument) const
	{
		return Tag(argument) == TAG_INT ? Argument(argument).i : TruncateToInt(Argument(argument).f);
	}
	double FloatArgument(int argument) const
	{
		return Tag(argument) == TAG_INT ? double(Argument(argument).i) : Argument(argument).f;
	}

	VMValue* Param;
	const uint8_t* Tags;
	int FormatPos;
	int ArgumentLimit;

	FString Output;
	int AutomaticArgument = 1;
	int CurrentArgument = 1;
	bool ExplicitNumbering = false;
};

FString FFormatEngine::Run(const FString& format)
{
	const char* text = format.GetChars();
	const size_t length = format.Len();
	size_t literalStart = 0;
	bool inSpecifier = false;
	size_t specifierStart = 0; // first byte after the "%" (or after the "$")

	for (size_t i = 0; i < length; i++)
	{
		const char c = text[i];
		if (!inSpecifier)
		{
			if (c != '%')
			{
				continue;
			}
			Output.AppendCStrPart(text + literalStart, i - literalStart);
			if (i + 1 < length && text[i + 1] == '%')
			{
				Output += '%';
				i++;
				literalStart = i + 1;
				continue;
			}
			inSpecifier = true;
			specifierStart = i + 1;
			continue;
		}

		const size_t bodyLength = i - specifierStart;
		const char* body = text + specifierStart;
		if (IsDigit(c) || c == '#' || c == '+' || c == '-' || c == '.')
		{
			continue;
		}
		// A star is a width only where the formatter reads one from the arguments.
		if (c == '*' && (bodyLength == 0 || (bodyLength == 1 && body[0] == '0')))
		{
			continue;
		}
		if (c == ' ' && (bodyLength == 0 || body[bodyLength - 1] != ' '))
		{
			continue;
		}
		if (c == '$')
		{
			ExplicitArgument(body, bodyLength);
			specifierStart = i + 1;
			continue;
		}
		Convert(SpecifierText(body, bodyLength + 1));
		// Each piece is within the string limit, so the output is measured
		// after each conversion: many long arguments would add up past it.
		VMCheckStringLength(Output.Len());
		inSpecifier = false;
		literalStart = i + 1;
	}
	// An unfinished specifier at the end is dropped.
	if (!inSpecifier)
	{
		Output.AppendCStrPart(text + literalStart, length - literalStart);
	}
	VMCheckStringLength(Output.Len());
	return std::move(Output);
}

void FFormatEngine::ExplicitArgument(const char* body, size_t bodyLength)
{
	if (!ExplicitNumbering && AutomaticArgument > 1)
	{
		Fail("Cannot mix explicit and implicit arguments.");
	}
	const FString number(body, bodyLength);
	if (!number.IsInt())
	{
		ThrowAbortException(X_FORMAT_ERROR, "Expected a numeric value for argument number, got '%s'.",
			number.GetChars());
	}
	const int64_t argument = number.ToLong(0);
	if (argument < 1 || argument >= ArgumentLimit)
	{
		ThrowAbortException(X_FORMAT_ERROR,
			"Not enough arguments for format (tried to access argument %lld, %d total).", (long long)argument,
			ArgumentLimit);
	}
	ExplicitNumbering = true;
	CurrentArgument = int(argument);
}

void FFormatEngine::RequireArgument(int argument)
{
	if (ExplicitNumbering && CurrentArgument == -1)
	{
		Fail("Cannot mix explicit and implicit arguments.");
	}
	if (argument >= ArgumentLimit)
	{
		Fail("Not enough arguments for format.");
	}
}

// Every number in a specifier is a width or a precision (argument numbers
// were taken out at the "$"). The formatter pads with as many bytes as asked
// and accumulates the digits in a 32-bit int, so a script could make it
// overflow or write gigabytes.
void FFormatEngine::CheckWidths(const SpecifierText& specifier)
{
	for (size_t i = 1; i < specifier.Len(); i++)
	{
		if (!IsDigit(specifier[i]))
		{
			continue;
		}
		int value = 0;
		for (; i < specifier.Len() && IsDigit(specifier[i]); i++)
		{
			if (value <= FormatMaxWidth)
			{
				value = value * 10 + (specifier[i] - '0');
			}
		}
		if (value > FormatMaxWidth)
		{
			ThrowAbortException(X_FORMAT_ERROR, "Width or precision in format %s exceeds %d.", specifier.GetChars(),
				FormatMaxWidth);
		}
	}
}

void FFormatEngine::Convert(const SpecifierText& specifier)
{
	const char conversion = specifier[specifier.Len() - 1];
	const bool isFloat = IsFloatConversion(conversion);
	const bool isInt = IsIntConversion(conversion);
	if (!isFloat && !isInt && conversion != 's' && conversion != 'p')
	{
		// Not a conversion: the text stands as written and uses no argument.
		Output.AppendCStrPart(specifier.GetChars(), specifier.Len());
		return;
	}

	const int argument = CurrentArgument;
	const bool star = specifier[1] == '*' || (specifier.Len() > 2 && specifier[2] == '*');
	const int valueArgument = star ? argument + 1 : argument;
	RequireArgument(valueArgument);
	CheckWidths(specifier);

	int width = 0;
	if (star)
	{
		if (!IsNumeric(argument))
		{
			ThrowAbortException(X_FORMAT_ERROR, "Expected a numeric value for format %s.", specifier.GetChars());
		}
		width = IntArgument(argument);
		if (width > FormatMaxWidth || width < -FormatMaxWidth)
		{
			ThrowAbortException(X_FORMAT_ERROR, "Width or precision in format %s exceeds %d.", specifier.GetChars(),
				FormatMaxWidth);
		}
	}

	const char* text = specifier.GetChars();
	if (isFloat || isInt)
	{
		if (!IsNumeric(valueArgument))
		{
			ThrowAbortException(X_FORMAT_ERROR, "Expected a numeric value for format %s.", text);
		}
	}
	else if (conversion == 's')
	{
		if (Tag(valueArgument) != TAG_STRING)
		{
			ThrowAbortException(X_FORMAT_ERROR, "Expected a string for format %s.", text);
		}
	}
	else if (Tag(valueArgument) != TAG_POINTER)
	{
		ThrowAbortException(X_FORMAT_ERROR, "Expected a pointer for format %s.", text);
	}

	// The specifier was assembled from checked fragments: its conversion matches
	// the argument passed, and a star is the only one in it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
	if (isFloat)
	{
		const double value = FloatArgument(valueArgument);
		star ? Output.AppendFormat(text, width, value) : Output.AppendFormat(text, value);
	}
	else if (isInt)
	{
		const int value = IntArgument(valueArgument);
		star ? Output.AppendFormat(text, width, value) : Output.AppendFormat(text, value);
	}
	else if (conversion == 's')
	{
		const auto* value = static_cast<const FString*>(Argument(valueArgument).a);
		const char* chars = value != nullptr ? value->GetChars() : "";
		star ? Output.AppendFormat(text, width, chars) : Output.AppendFormat(text, chars);
	}
	else
	{
		void* value = Argument(valueArgument).a;
		star ? Output.AppendFormat(text, width, value) : Output.AppendFormat(text, value);
	}
#pragma GCC diagnostic pop

	if (ExplicitNumbering)
	{
		CurrentArgument = -1;
	}
	else
	{
		AutomaticArgument += star ? 2 : 1;
		CurrentArgument = AutomaticArgument;
	}
}

}

FString FStringFormat(VMValue* param, int paramCount, int formatPos)
{
	// The format and the type list are both required; engine callers that get
	// this wrong would otherwise read outside the argument array.
	if (formatPos < 0 || formatPos >= paramCount - 1 || param[formatPos].a == nullptr)
	{
		ThrowAbortException(X_FORMAT_ERROR, "Not enough arguments for format.");
	}
	FFormatEngine engine(param, paramCount, formatPos);
	return engine.Run(*static_cast<const FString*>(param[formatPos].a));
}

// Scripts throw their own aborts with a text they format themselves; the
// result is the message as it stands, so a '%' in it is not read again.
VELMOR_NATIVE(DObject, ThrowAbortException)
{
	const FString message = FStringFormat(param, paramCount, 0);
	ThrowAbortException(X_OTHER, "%s", message.GetChars());
}
