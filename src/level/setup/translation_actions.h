#pragma once
// What the translation language's parser does when it reduces a statement:
// the values its rules carry and the routines that fill the translator. Only
// the parser and the lump reader include this.

#include <cstdint>

#include "level/setup/translation_language.h"
#include "utility/printf.h"

// An argument expression in the node store: the index of its root opcode,
// of its first element, and how deep evaluating it recurses.
struct XlatExpression
{
	int Root;
	int Start;
	int Depth;
};

// One classified special argument: kind (XLAT_ARG_*) and value.
struct XlatArgument
{
	int Kind;
	int Value;
};

// The arguments of one line type declaration so far; Count goes past five.
struct XlatArguments
{
	int Count;
	int Kinds;
	int Args[5];
};

struct XlatRangeHead
{
	int Special;
	int First;
	int Last;
	int Line;   // where the statement starts, for its messages
};

struct XlatListPair
{
	int Key;
	int Value;
};

// The value side of a generalised range's rule: a constant, or a mask with
// its key/value list. Pairs goes past the fifteen a rule can hold. (Values
// the parser carries must be trivial; FXlatArgRule is not.)
struct XlatRuleValue
{
	int Constant;
	int Mask;
	int Pairs;
	uint16_t Keys[15];
	uint8_t Values[15];
};

// Deeper argument expressions are refused: their evaluation recurses once
// per level, and a lump may chain thousands of operators.
constexpr int XlatMaxExpressionDepth = 1000;

inline int XlatWrap(int64_t value)
{
	return int(uint32_t(uint64_t(value)));
}

inline const char* XlatText(const char* text)
{
	return text != nullptr ? text : "null";
}

int XlatDivide(FParseContext* context, int left, int right, bool modulo);
XlatExpression XlatConstantNode(FParseContext* context, int value);
XlatExpression XlatTagNode(FParseContext* context);
XlatExpression XlatOperatorNode(FParseContext* context, int opcode, const XlatExpression& left,
	const XlatExpression& right);
XlatExpression XlatNegateNode(FParseContext* context, const XlatExpression& operand);
XlatArgument XlatClassifyArgument(FParseContext* context, const XlatExpression& expression);
void XlatAddArgument(FParseContext* context, XlatArguments& arguments, const XlatArgument& argument);
void XlatStoreLineType(FParseContext* context, int lineType, int bits, int special, const XlatArguments& arguments);
void XlatStoreRange(FParseContext* context, const XlatRangeHead& head);
void XlatAddListPair(FParseContext* context, XlatRuleValue& list, const XlatListPair& pair);
void XlatAddRule(FParseContext* context, int target, bool orValue, const XlatRuleValue& value);
void XlatStoreSectorType(FParseContext* context, int type, int value, bool keepBits);
void XlatStoreLineFlag(FParseContext* context, int bit, int value, bool isMask);
void XlatSetMaxLineSpecial(FParseContext* context, int value);

// The generated parser's entry points.
void* XlatParseAlloc(void* (*mallocProc)(size_t));
void XlatParse(void* parser, int tokenType, FParseToken token, FParseContext* context);
void XlatParseFree(void* parser, void (*freeProc)(void*));
