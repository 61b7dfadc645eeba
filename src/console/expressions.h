#pragma once
// Console expressions in prefix notation, one token per command-line
// argument: "* + 1 2 4" is (1 + 2) * 4. A value is a production, a number or
// a text; each operator converts its operands to the kinds it accepts. The
// console commands "test" and "eval" are built on them.

#include <cstdint>

class FCommandLine;

// Allocated with M_Malloc and freed with FreeProduction.
struct FProduction
{
	enum : int32_t
	{
		String = 0,
		Double = 1,
	};
	int32_t Type;
};

// The text lies right after the type field; the block is sized to hold it.
struct FStringProd : FProduction
{
	char* Text() { return reinterpret_cast<char*>(this) + sizeof(FProduction); }
};

struct FDoubleProd : FProduction
{
	double Value;
};

FStringProd* NewStringProd(const char* text);
FDoubleProd* NewDoubleProd(double value);
void FreeProduction(FProduction* production);

// The number syntax: optional sign, digits with an optional fraction (or a
// fraction alone), optional exponent with at least one digit, nothing after.
bool IsFloat(const char* text);

// Parses one expression from the argument at position, moving the position
// past what it used. Null when the arguments end too early (after printing
// which operator lacks an argument).
FProduction* ParseConsoleExpression(FCommandLine& argv, int& position);

// Conversions of an operator's two operands, in place: a number to text by
// "%g", a text to a number by atof.
void MaybeStringCoerce(FProduction*& left, FProduction*& right);
void MustStringCoerce(FProduction*& left, FProduction*& right);
void DoubleCoerce(FProduction*& left, FProduction*& right);
