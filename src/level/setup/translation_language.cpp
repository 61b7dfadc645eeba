#include "level/setup/translation_language.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "filesystem/filesystem.h"
#include "filesystem/lump_text.h"
#include "level/setup/translation_actions.h"
#include "level/setup/translation_grammar.h"
#include "level/line_specials.h"
#include "utility/name.h"

namespace
{
// The parser's code for each token class of the tokenizer.
const int XlatTokenCodes[FParseContext::TC_Count] = {
	XLAT_NUM, XLAT_FLOATVAL, XLAT_SYM, XLAT_STRING, XLAT_INCLUDE, XLAT_DEFINE,
	XLAT_OR, XLAT_XOR, XLAT_AND, XLAT_MINUS, XLAT_PLUS, XLAT_MULTIPLY, XLAT_DIVIDE, XLAT_MODULUS,
	XLAT_LPAREN, XLAT_RPAREN, XLAT_LBRACE, XLAT_RBRACE, XLAT_LBRACKET, XLAT_RBRACKET,
	XLAT_COMMA, XLAT_EQUALS, XLAT_COLON, XLAT_SEMICOLON, XLAT_OR_EQUAL, XLAT_LSHASSIGN, XLAT_RSHASSIGN,
};

constexpr int MaxTokenText = 79;

// Old line and sector types are 16-bit numbers; the tables are sized by
// them, so a larger number would only allocate memory no map can use.
constexpr int MaxOldType = 65535;

void ReportRange(FParseContext* context, int value)
{
	char message[64];
	snprintf(message, sizeof(message), "Value %d out of range (0-%d)", value, MaxOldType);
	context->PrintError(message);
}

bool CheckOldType(FParseContext* context, int value)
{
	if (value <= MaxOldType) return true;
	ReportRange(context, value);
	return false;
}

// Copies up to MaxTokenText characters of the run [begin, end) into out.
void CopyTokenText(char* out, const char* begin, size_t length)
{
	length = std::min<size_t>(length, MaxTokenText);
	memcpy(out, begin, length);
	out[length] = 0;
}

bool IsLetter(char c)
{
	return isalpha((unsigned char)c) != 0;
}

bool IsDigit(char c)
{
	return isdigit((unsigned char)c) != 0;
}
}

//==========================================================================
// Symbols and messages
//==========================================================================

void FParseContext::AddSym(char* name, int value)
{
	FParseSymbol symbol;
	symbol.Value = value;
	CopyTokenText(symbol.Name, name, strlen(name));
	Symbols.Push(symbol);
}

bool FParseContext::FindSym(char* name, FParseSymbol** symbol)
{
	for (unsigned i = 0; i < Symbols.Size(); i++)
	{
		if (strcmp(Symbols[i].Name, name) == 0)
		{
			*symbol = &Symbols[i];
			return true;
		}
	}
	return false;
}

void FParseContext::PrintError(const char* text)
{
	if (LumpName != nullptr) Printf(PRINT_HIGH, "%s, line %d: %s\n", LumpName, LineNumber, text);
	else Printf(PRINT_HIGH, "%s\n", text);
}

bool XlatParseContext::FindToken(char* text, int* token)
{
	// Sorted for the binary search; "lineid" is another word for "tag".
	static const struct
	{
		const char* name;
		int token;
	} tokens[] = {
		{ "arg2", XLAT_ARG2 }, { "arg3", XLAT_ARG3 }, { "arg4", XLAT_ARG4 }, { "arg5", XLAT_ARG5 },
		{ "bitmask", XLAT_BITMASK }, { "clear", XLAT_CLEAR }, { "define", XLAT_DEFINE }, { "enum", XLAT_ENUM },
		{ "flags", XLAT_FLAGS }, { "include", XLAT_INCLUDE }, { "lineflag", XLAT_LINEFLAG },
		{ "lineid", XLAT_TAG }, { "maxlinespecial", XLAT_MAXLINESPECIAL }, { "nobitmask", XLAT_NOBITMASK },
		{ "sector", XLAT_SECTOR }, { "tag", XLAT_TAG },
	};
	int low = 0, high = int(std::size(tokens)) - 1;
	while (low <= high)
	{
		const int middle = (low + high) / 2;
		const int order = strcasecmp(text, tokens[middle].name);
		if (order == 0)
		{
			*token = tokens[middle].token;
			return true;
		}
		if (order > 0) low = middle + 1;
		else high = middle - 1;
	}
	return false;
}

//==========================================================================
// Tokenizer
//==========================================================================

int FParseContext::GetToken(const char*& text, FParseToken* token)
{
	const char* p = text;
	for (;;)
	{
		while (*p != 0 && isspace((unsigned char)*p))
		{
			if (*p == '\n') LineNumber++;
			p++;
		}
		if (p[0] == '/' && p[1] == '/')
		{
			while (*p != 0 && *p != '\n') p++;
			continue;
		}
		if (p[0] == '/' && p[1] == '*')
		{
			p += 2;
			while (*p != 0 && !(p[0] == '*' && p[1] == '/'))
			{
				if (*p == '\n') LineNumber++;
				p++;
			}
			if (*p == 0)
			{
				text = p;
				return 0;
			}
			p += 2;
			continue;
		}
		break;
	}

	token->line = LineNumber;
	const char c = *p;
	if (c == 0)
	{
		text = p;
		return 0;
	}

	if (IsDigit(c))
	{
		const char* start = p;
		if (c == '0' && (p[1] == 'x' || p[1] == 'X') && isxdigit((unsigned char)p[2]))
		{
			p += 2;
			uint32_t value = 0;
			while (isxdigit((unsigned char)*p))
			{
				const char digit = *p++;
				value = value * 16 + uint32_t(IsDigit(digit) ? digit - '0' : (tolower(digit) - 'a' + 10));
			}
			token->val = int(value);
			text = p;
			return TokenCodes[TC_Number];
		}
		uint32_t value = 0;
		while (IsDigit(*p)) value = value * 10 + uint32_t(*p++ - '0');
		if (*p == '.')
		{
			char* end = nullptr;
			token->fval = strtod(start, &end);
			text = end > p ? end : p + 1;
			return TokenCodes[TC_Float];
		}
		token->val = int(value);
		text = p;
		return TokenCodes[TC_Number];
	}

	if (IsLetter(c))
	{
		const char* start = p;
		while (IsLetter(*p) || IsDigit(*p) || *p == '_')
		{
			if (p - start == MaxTokenText)
			{
				// Longer names are cut; the rest of the word goes with them.
				while (IsLetter(*p) || IsDigit(*p)) p++;
				break;
			}
			p++;
		}
		CopyTokenText(token->sym, start, std::min<size_t>(size_t(p - start), MaxTokenText));
		text = p;

		int keyword;
		if (FindToken(token->sym, &keyword))
		{
			// Keywords of the lump walker come through their token classes.
			if (keyword == XLAT_INCLUDE) return TokenCodes[TC_Include];
			if (keyword == XLAT_DEFINE) return TokenCodes[TC_Define];
			return keyword;
		}
		FParseSymbol* symbol;
		if (FindSym(token->sym, &symbol))
		{
			token->val = symbol->Value;
			return TokenCodes[TC_Number];
		}
		const int special = P_FindLineSpecial(token->sym, nullptr, nullptr);
		if (special != 0)
		{
			token->val = special;
			return TokenCodes[TC_Number];
		}
		return TokenCodes[TC_Symbol];
	}

	if (c == '"')
	{
		const char* start = ++p;
		while (*p != 0 && *p != '"') p++;
		const size_t length = size_t(p - start);
		if (length > MaxTokenText)
		{
			Printf(PRINT_HIGH, "%s, line %d: String too long, truncated\n", XlatText(LumpName), LineNumber);
		}
		CopyTokenText(token->sym, start, length);
		text = *p == '"' ? p + 1 : p;
		return TokenCodes[TC_String];
	}

	if (c == '#')
	{
		if (strncasecmp(p + 1, "include", 7) == 0)
		{
			text = p + 8;
			return TokenCodes[TC_Include];
		}
		if (strncasecmp(p + 1, "define", 6) == 0)
		{
			text = p + 7;
			return TokenCodes[TC_Define];
		}
		text = p;
		return 0;
	}

	if (p[0] == '<' && p[1] == '<' && p[2] == '=')
	{
		text = p + 3;
		return TokenCodes[TC_LShiftAssign];
	}
	if (p[0] == '>' && p[1] == '>' && p[2] == '=')
	{
		text = p + 3;
		return TokenCodes[TC_RShiftAssign];
	}
	if (p[0] == '|' && p[1] == '=')
	{
		text = p + 2;
		return TokenCodes[TC_OrEqual];
	}

	int tokenClass;
	switch (c)
	{
	case '|': tokenClass = TC_Or; break;
	case '^': tokenClass = TC_Xor; break;
	case '&': tokenClass = TC_And; break;
	case '-': tokenClass = TC_Minus; break;
	case '+': tokenClass = TC_Plus; break;
	case '*': tokenClass = TC_Multiply; break;
	case '/': tokenClass = TC_Divide; break;
	case '%': tokenClass = TC_Modulus; break;
	case '(': tokenClass = TC_LParen; break;
	case ')': tokenClass = TC_RParen; break;
	case '{': tokenClass = TC_LBrace; break;
	case '}': tokenClass = TC_RBrace; break;
	case '[': tokenClass = TC_LBracket; break;
	case ']': tokenClass = TC_RBracket; break;
	case ',': tokenClass = TC_Comma; break;
	case '=': tokenClass = TC_Equals; break;
	case ':': tokenClass = TC_Colon; break;
	case ';': tokenClass = TC_Semicolon; break;
	default:
		// A character of no token ends the lump where it stands.
		text = p;
		return 0;
	}
	text = p + 1;
	return TokenCodes[tokenClass];
}

//==========================================================================
// Lumps and includes
//==========================================================================

void FParseContext::ParseLump(const char* lumpname)
{
	const char* const savedLumpName = LumpName;
	const int savedLineNumber = LineNumber;

	const int lump = fileSystem.CheckNumForFullName(lumpname, true);
	if (lump < 0)
	{
		Printf(PRINT_HIGH, "%s, line %d: Lump '%s' not found\n", XlatText(LumpName), LineNumber, lumpname);
		return;
	}
	if (OpenLumps.Size() >= unsigned(MaxIncludeDepth) ||
		std::find(OpenLumps.begin(), OpenLumps.end(), lump) != OpenLumps.end())
	{
		Printf(PRINT_HIGH, "%s, line %d: Include: recursive include of '%s'\n", XlatText(LumpName), LineNumber,
			lumpname);
		return;
	}

	FString lumpText;
	try
	{
		lumpText = GetStringFromLump(lump);
	}
	catch (const FileSys::FileSystemException& error)
	{
		Printf(PRINT_HIGH, "%s, line %d: Lump '%s' cannot be read: %s\n", XlatText(LumpName), LineNumber, lumpname,
			error.what());
		return;
	}

	// The name must outlive this call only as long as the lump is read.
	FString nameCopy = lumpname;
	OpenLumps.Push(lump);
	LumpName = nameCopy.GetChars();
	LineNumber = 0;

	const char* text = lumpText.GetChars();
	FParseToken token;
	for (;;)
	{
		memset(&token, 0, sizeof(token));
		const int tokenType = GetToken(text, &token);
		if (tokenType == 0) break;
		if (tokenType == TokenCodes[TC_Include])
		{
			if (GetToken(text, &token) != TokenCodes[TC_String])
			{
				Printf(PRINT_HIGH, "%s, line %d: Include: String parameter expected\n", LumpName, LineNumber);
				break;
			}
			ParseLump(token.sym);
			continue;
		}
		ParseFunc(Parser, tokenType, token, this);
	}
	// The end of the outermost lump completes its last statement: what that
	// reports belongs to this lump and line, not to the empty place the
	// caller is left at.
	if (OpenLumps.Size() == 1)
	{
		FParseToken endToken;
		memset(&endToken, 0, sizeof(endToken));
		ParseFunc(Parser, 0, endToken, this);
		Finished = true;
	}

	OpenLumps.Pop();
	LumpName = savedLumpName;
	LineNumber = savedLineNumber;
}

//==========================================================================
// Parser actions
//==========================================================================

int XlatDivide(FParseContext* context, int left, int right, bool modulo)
{
	if (right == 0)
	{
		context->PrintError("Division by zero");
		return 0;
	}
	if (right == -1) return modulo ? 0 : XlatWrap(-int64_t(left));
	return modulo ? left % right : left / right;
}

XlatExpression XlatConstantNode(FParseContext* context, int value)
{
	TArray<int>& nodes = context->Output->ExprNodes;
	nodes.Push(value);
	nodes.Push(XEXP_Const);
	return { int(nodes.Size()) - 1, int(nodes.Size()) - 2, 1 };
}

XlatExpression XlatTagNode(FParseContext* context)
{
	TArray<int>& nodes = context->Output->ExprNodes;
	nodes.Push(XEXP_Tag);
	return { int(nodes.Size()) - 1, int(nodes.Size()) - 1, 1 };
}

XlatExpression XlatOperatorNode(FParseContext* context, int opcode, const XlatExpression& left,
	const XlatExpression& right)
{
	TArray<int>& nodes = context->Output->ExprNodes;
	nodes.Push(opcode);
	return { int(nodes.Size()) - 1, left.Start, std::max(left.Depth, right.Depth) + 1 };
}

XlatExpression XlatNegateNode(FParseContext* context, const XlatExpression& operand)
{
	TArray<int>& nodes = context->Output->ExprNodes;
	nodes.Push(XEXP_Neg);
	return { int(nodes.Size()) - 1, operand.Start, operand.Depth + 1 };
}

XlatArgument XlatClassifyArgument(FParseContext* context, const XlatExpression& expression)
{
	TArray<int>& nodes = context->Output->ExprNodes;
	if (nodes[expression.Root] == XEXP_Tag)
	{
		nodes.Resize(expression.Start);
		return { XLAT_ARG_TAG, 0 };
	}
	if (expression.Depth > XlatMaxExpressionDepth)
	{
		context->PrintError("Argument expression too complex");
		nodes.Resize(expression.Start);
		return { XLAT_ARG_CONSTANT, 0 };
	}
	FXlatEvalContext evaluation;
	evaluation.LineType = context->CurrentLineType;
	evaluation.Tag = 0;
	evaluation.IsConstant = true;
	evaluation.Nodes = &nodes;
	int value = 0;
	XlatEvalExpression(&value, expression.Root, &evaluation);
	if (evaluation.IsConstant)
	{
		nodes.Resize(expression.Start);
		return { XLAT_ARG_CONSTANT, value };
	}
	return { XLAT_ARG_EXPRESSION, expression.Root };
}

void XlatAddArgument(FParseContext* context, XlatArguments& arguments, const XlatArgument& argument)
{
	if (arguments.Count < 5)
	{
		arguments.Kinds |= argument.Kind << (20 + 2 * arguments.Count);
		arguments.Args[arguments.Count] = argument.Value;
	}
	else if (arguments.Count == 5)
	{
		context->PrintError("Line special has too many arguments\n");
	}
	// Counting stops short of overflow so that the message stays single.
	if (arguments.Count < 6) arguments.Count++;
}

void XlatStoreLineType(FParseContext* context, int lineType, int bits, int special, const XlatArguments& arguments)
{
	context->CurrentLineType = -1;
	if (lineType < 0 || !CheckOldType(context, lineType)) return;
	TArray<FXlatLineEntry>& entries = context->Output->LineEntries;
	if (unsigned(lineType) >= entries.Size()) entries.Resize(lineType + 1);
	FXlatLineEntry& entry = entries[lineType];
	entry.Special = special & 0xFFFF;
	entry.Bits = bits | arguments.Kinds;
	for (int k = 0; k < 5; k++) entry.Args[k] = k < arguments.Count ? arguments.Args[k] : 0;
}

void XlatStoreRange(FParseContext* context, const XlatRangeHead& head)
{
	FXlatTranslator* output = context->Output;
	if (output->RangeCount >= int(std::size(output->Ranges)))
	{
		Printf(PRINT_HIGH, "%s, line %d: Too many BOOM translators\n", XlatText(context->LumpName), head.Line);
		return;
	}
	FXlatRange& range = output->Ranges[output->RangeCount++];
	range.First = uint16_t(head.First);
	range.Last = uint16_t(head.Last);
	range.Special = uint16_t(head.Special);
	range.Rules = context->PendingRules;
	context->PendingRules.Clear();
}

void XlatAddListPair(FParseContext* context, XlatRuleValue& list, const XlatListPair& pair)
{
	if (list.Pairs < 15)
	{
		list.Keys[list.Pairs] = uint16_t(pair.Key);
		list.Values[list.Pairs] = uint8_t(pair.Value);
	}
	else if (list.Pairs == 15)
	{
		context->PrintError("Lists can only have 15 elements");
	}
	if (list.Pairs < 16) list.Pairs++;
}

void XlatAddRule(FParseContext* context, int target, bool orValue, const XlatRuleValue& value)
{
	FXlatArgRule rule;
	rule.OrValue = orValue;
	rule.Target = uint8_t(target);
	rule.Constant = uint8_t(value.Constant);
	rule.Mask = uint16_t(value.Mask);
	rule.ListCount = uint8_t(std::min(value.Pairs, 15));
	std::copy(std::begin(value.Keys), std::end(value.Keys), rule.Keys);
	std::copy(std::begin(value.Values), std::end(value.Values), rule.Values);
	context->PendingRules.Push(rule);
}

void XlatStoreSectorType(FParseContext* context, int type, int value, bool keepBits)
{
	if (type < 0 || !CheckOldType(context, type)) return;
	TArray<FXlatSectorEntry>& entries = context->Output->SectorEntries;
	if (unsigned(type) >= entries.Size()) entries.Resize(type + 1);
	entries[type] = { value, keepBits };
}

void XlatStoreLineFlag(FParseContext* context, int bit, int value, bool isMask)
{
	if (bit < 0 || bit > 15) return;
	context->Output->FlagEntries[bit] = { value, isMask };
}

void XlatSetMaxLineSpecial(FParseContext* context, int value)
{
	// -1 empties the table; below that there is no size to give it.
	if (value < -1 || value > MaxOldType)
	{
		ReportRange(context, value);
		return;
	}
	context->Output->LineEntries.Resize(value + 1);
}

//==========================================================================
// Loading and the cache
//==========================================================================

void P_ParseTranslator(const char* lumpname, FXlatTranslator* output)
{
	void* parser = XlatParseAlloc(malloc);
	XlatParseContext context(parser, &XlatParse, XlatTokenCodes);
	context.Output = output;
	context.ParseLump(lumpname);
	if (!context.Finished)
	{
		FParseToken endToken;
		memset(&endToken, 0, sizeof(endToken));
		XlatParse(parser, 0, endToken, &context);
	}
	XlatParseFree(parser, free);
	output->Parsed = true;
}

namespace
{
// Translators live for the process; levels keep plain pointers to them.
struct TranslatorCache
{
	TMap<FName, std::unique_ptr<FXlatTranslator>> translators;
};

TranslatorCache& Cache()
{
	static TranslatorCache cache;
	return cache;
}
}

FXlatTranslator* P_LoadTranslator(const char* lumpname)
{
	std::unique_ptr<FXlatTranslator>& slot = Cache().translators[FName(lumpname)];
	if (slot == nullptr) slot = std::make_unique<FXlatTranslator>();
	if (!slot->Parsed) P_ParseTranslator(lumpname, slot.get());
	return slot.get();
}
