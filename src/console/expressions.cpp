#include "console/expressions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "utility/allocator.h"
#include "console/printf.h"
#include "utility/system_hooks.h"

static_assert(sizeof(FDoubleProd) == 16 && alignof(FDoubleProd) == 8, "a number production keeps its value 8-byte aligned");

namespace
{

using DoubleFunc = FProduction* (*)(double left, double right);
using StringFunc = FProduction* (*)(const char* left, const char* right);

struct FOperator
{
	char token[8];
	DoubleFunc doubleFunc;
	StringFunc stringFunc;
};

// Truncation toward zero that saturates instead of being undefined for
// values no int64 holds; NaN counts as 0.
int64_t TruncateToInt64(double value)
{
	if (std::isnan(value))
	{
		return 0;
	}
	if (value >= 9223372036854775807.0)
	{
		return INT64_MAX;
	}
	if (value <= -9223372036854775808.0)
	{
		return INT64_MIN;
	}
	return int64_t(value);
}

FProduction* Truth(bool value)
{
	return NewDoubleProd(value ? 1 : 0);
}

FProduction* AddDoubles(double a, double b) { return NewDoubleProd(a + b); }
FProduction* SubtractDoubles(double a, double b) { return NewDoubleProd(a - b); }
FProduction* MultiplyDoubles(double a, double b) { return NewDoubleProd(a * b); }
FProduction* DivideDoubles(double a, double b) { return NewDoubleProd(a / b); }
FProduction* ModDoubles(double a, double b) { return NewDoubleProd(fmod(a, b)); }
FProduction* PowDoubles(double a, double b) { return NewDoubleProd(pow(a, b)); }
FProduction* LessDoubles(double a, double b) { return Truth(a < b); }
FProduction* LessEqualDoubles(double a, double b) { return Truth(a <= b); }
FProduction* GreaterDoubles(double a, double b) { return Truth(a > b); }
FProduction* GreaterEqualDoubles(double a, double b) { return Truth(a >= b); }
FProduction* EqualDoubles(double a, double b) { return Truth(a == b); }
FProduction* NotEqualDoubles(double a, double b) { return Truth(a != b); }
FProduction* XorDoubles(double a, double b) { return NewDoubleProd(double(TruncateToInt64(a) ^ TruncateToInt64(b))); }
FProduction* AndDoubles(double a, double b) { return NewDoubleProd(double(TruncateToInt64(a) & TruncateToInt64(b))); }
FProduction* OrDoubles(double a, double b) { return NewDoubleProd(double(TruncateToInt64(a) | TruncateToInt64(b))); }
FProduction* LogicalAndDoubles(double a, double b) { return Truth(TruncateToInt64(a) != 0 && TruncateToInt64(b) != 0); }
FProduction* LogicalOrDoubles(double a, double b) { return Truth(TruncateToInt64(a) != 0 || TruncateToInt64(b) != 0); }

FProduction* ConcatStrings(const char* a, const char* b)
{
	const size_t leftLength = strlen(a);
	const size_t rightLength = strlen(b);
	char* joined = static_cast<char*>(M_Malloc(leftLength + rightLength + 1));
	memcpy(joined, a, leftLength);
	memcpy(joined + leftLength, b, rightLength + 1);
	FProduction* result = NewStringProd(joined);
	M_Free(joined);
	return result;
}

FProduction* LessStrings(const char* a, const char* b) { return Truth(strcasecmp(a, b) < 0); }
FProduction* LessEqualStrings(const char* a, const char* b) { return Truth(strcasecmp(a, b) <= 0); }
FProduction* GreaterStrings(const char* a, const char* b) { return Truth(strcasecmp(a, b) > 0); }
FProduction* GreaterEqualStrings(const char* a, const char* b) { return Truth(strcasecmp(a, b) >= 0); }
FProduction* EqualStrings(const char* a, const char* b) { return Truth(strcasecmp(a, b) == 0); }
FProduction* NotEqualStrings(const char* a, const char* b) { return Truth(strcasecmp(a, b) != 0); }

const FOperator Operators[] = {
	{"+", AddDoubles, ConcatStrings},
	{"-", SubtractDoubles, nullptr},
	{"*", MultiplyDoubles, nullptr},
	{"/", DivideDoubles, nullptr},
	{"%", ModDoubles, nullptr},
	{"^", PowDoubles, nullptr},
	{"<", LessDoubles, LessStrings},
	{"<=", LessEqualDoubles, LessEqualStrings},
	{">", GreaterDoubles, GreaterStrings},
	{">=", GreaterEqualDoubles, GreaterEqualStrings},
	{"=", EqualDoubles, EqualStrings},
	{"==", EqualDoubles, EqualStrings},
	{"!=", NotEqualDoubles, NotEqualStrings},
	{"<>", NotEqualDoubles, NotEqualStrings},
	{"xor", XorDoubles, nullptr},
	{"&", AndDoubles, nullptr},
	{"|", OrDoubles, nullptr},
	{"&&", LogicalAndDoubles, nullptr},
	{"||", LogicalOrDoubles, nullptr},
};

const FOperator* FindOperator(const char* token)
{
	for (const FOperator& op : Operators)
	{
		if (strcmp(op.token, token) == 0)
		{
			return &op;
		}
	}
	return nullptr;
}

FProduction* ToDouble(FProduction* production)
{
	if (production->Type == FProduction::Double)
	{
		return production;
	}
	FProduction* number = NewDoubleProd(atof(static_cast<FStringProd*>(production)->Text()));
	FreeProduction(production);
	return number;
}

FProduction* ToString(FProduction* production)
{
	if (production->Type == FProduction::String)
	{
		return production;
	}
	char text[128];
	snprintf(text, sizeof(text), "%g", static_cast<FDoubleProd*>(production)->Value);
	FProduction* string = NewStringProd(text);
	FreeProduction(production);
	return string;
}

double NumberOf(FProduction* production)
{
	return static_cast<FDoubleProd*>(production)->Value;
}

const char* TextOf(FProduction* production)
{
	return static_cast<FStringProd*>(production)->Text();
}

FProduction* MissingArgument(const char* token, FProduction* parsed = nullptr)
{
	Printf("Missing argument to %s\n", token);
	if (parsed != nullptr)
	{
		FreeProduction(parsed);
	}
	return nullptr;
}

}

FStringProd* NewStringProd(const char* text)
{
	const size_t length = strlen(text);
	auto* production = static_cast<FStringProd*>(M_Malloc(length + 8));
	production->Type = FProduction::String;
	memcpy(production->Text(), text, length + 1);
	return production;
}

FDoubleProd* NewDoubleProd(double value)
{
	auto* production = static_cast<FDoubleProd*>(M_Malloc(sizeof(FDoubleProd)));
	production->Type = FProduction::Double;
	production->Value = value;
	return production;
}

void FreeProduction(FProduction* production)
{
	M_Free(production);
}

bool IsFloat(const char* text)
{
	const char* p = text;
	if (*p == '+' || *p == '-')
	{
		p++;
	}
	const char* digits = p;
	while (isdigit(uint8_t(*p)))
	{
		p++;
	}
	const bool whole = p != digits;
	if (*p == '.')
	{
		p++;
		const char* fraction = p;
		while (isdigit(uint8_t(*p)))
		{
			p++;
		}
		if (p == fraction)
		{
			return false;
		}
	}
	else if (!whole)
	{
		return false;
	}
	if (*p == 'e' || *p == 'E')
	{
		p++;
		if (*p == '+' || *p == '-')
		{
			p++;
		}
		const char* exponent = p;
		while (isdigit(uint8_t(*p)))
		{
			p++;
		}
		if (p == exponent)
		{
			return false;
		}
	}
	return *p == '\0';
}

void MaybeStringCoerce(FProduction*& left, FProduction*& right)
{
	if (left->Type == FProduction::String || right->Type == FProduction::String)
	{
		MustStringCoerce(left, right);
	}
}

void MustStringCoerce(FProduction*& left, FProduction*& right)
{
	left = ToString(left);
	right = ToString(right);
}

void DoubleCoerce(FProduction*& left, FProduction*& right)
{
	left = ToDouble(left);
	right = ToDouble(right);
}

namespace
{

// Every level takes one argument, so a long enough command line would
// otherwise nest deep enough to exhaust the stack.
constexpr int MaxExpressionDepth = 1000;

FProduction* ParseExpression(FCommandLine& argv, int& position, int depth)
{
	if (position >= argv.argc())
	{
		return nullptr;
	}
	if (depth > MaxExpressionDepth)
	{
		Printf("Expression nested deeper than %d levels\n", MaxExpressionDepth);
		position = argv.argc();
		return nullptr;
	}
	const char* token = argv[position++];

	if (IsFloat(token))
	{
		return NewDoubleProd(atof(token));
	}
	if (strcasecmp(token, "true") == 0)
	{
		return NewDoubleProd(1);
	}
	if (strcasecmp(token, "false") == 0)
	{
		return NewDoubleProd(0);
	}
	if (const FOperator* op = FindOperator(token))
	{
		FProduction* left = ParseExpression(argv, position, depth + 1);
		if (left == nullptr)
		{
			return MissingArgument(op->token);
		}
		FProduction* right = ParseExpression(argv, position, depth + 1);
		if (right == nullptr)
		{
			return MissingArgument(op->token, left);
		}
		if (op->stringFunc == nullptr)
		{
			DoubleCoerce(left, right);
		}
		else
		{
			MaybeStringCoerce(left, right);
		}
		FProduction* result = left->Type == FProduction::Double ? op->doubleFunc(NumberOf(left), NumberOf(right))
																: op->stringFunc(TextOf(left), TextOf(right));
		FreeProduction(left);
		FreeProduction(right);
		return result;
	}
	if (strcmp(token, "!") == 0)
	{
		FProduction* operand = ParseExpression(argv, position, depth + 1);
		if (operand == nullptr)
		{
			return MissingArgument("!");
		}
		operand = ToDouble(operand);
		FProduction* result = Truth(NumberOf(operand) == 0);
		FreeProduction(operand);
		return result;
	}
	return NewStringProd(token);
}

}

FProduction* ParseConsoleExpression(FCommandLine& argv, int& position)
{
	return ParseExpression(argv, position, 0);
}

CCMD(test)
{
	int position = 1;
	FProduction* value = ParseConsoleExpression(argv, position);
	if (value == nullptr || position >= argv.argc())
	{
		Printf("Usage: test <expr> <true cmd> [false cmd]\n");
	}
	else
	{
		value = ToDouble(value);
		const bool holds = NumberOf(value) != 0;
		// The command may quit or fail, leaving by exception.
		FreeProduction(value);
		value = nullptr;
		if (holds)
		{
			AddCommandString(argv[position]);
		}
		else if (position + 1 < argv.argc())
		{
			AddCommandString(argv[position + 1]);
		}
	}
	if (value != nullptr)
	{
		FreeProduction(value);
	}
}

CCMD(eval)
{
	FProduction* value = nullptr;
	int position = 1;
	if (argv.argc() >= 2)
	{
		value = ParseConsoleExpression(argv, position);
	}
	if (value == nullptr)
	{
		Printf("Usage: eval <expression> [variable]\n");
		return;
	}
	if (position < argv.argc())
	{
		FBaseCVar* variable = FindCVar(argv[position], nullptr);
		if (variable == nullptr)
		{
			Printf("Unknown variable %s\n", argv[position]);
		}
		// A cheat variable obeys the same permission test here as when it is
		// set by name; the test prints why it refuses.
		else if (!((variable->GetFlags() & CVarFlags::Cheat) && SystemHooks.CheckCheatmode != nullptr &&
					 SystemHooks.CheckCheatmode(true, false)))
		{
			UCVarValue rep;
			if (value->Type == FProduction::Double)
			{
				rep.Float = float(NumberOf(value));
				variable->SetGenericRep(rep, ECVarType::Float);
			}
			else
			{
				rep.String = TextOf(value);
				variable->SetGenericRep(rep, ECVarType::String);
			}
		}
	}
	else if (value->Type == FProduction::Double)
	{
		Printf("%g\n", NumberOf(value));
	}
	else
	{
		Printf("%s\n", TextOf(value));
	}
	FreeProduction(value);
}
