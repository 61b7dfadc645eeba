#pragma once
// The line translation language: the reader that turns a translation lump
// (and the lumps it includes) into the tables of an FXlatTranslator, and the
// process-wide cache of translators by lump name.

#include "level/setup/line_translator.h"
#include "utility/tarray.h"

struct FParseSymbol
{
	int Value;
	char Name[80];
};

// The value of one token: numbers, floating-point numbers (which no statement
// takes), or the text of identifiers and strings; and the line it starts on,
// since the parser completes a statement only when it has read the token
// after it, which may stand lines further on.
struct FParseToken
{
	int val;
	double fval;
	char sym[80];
	int line;
};

class FParseContext
{
public:
	using ParseFunction = void (*)(void* parser, int tokenType, FParseToken token, FParseContext* context);

	FParseContext(void* parser, ParseFunction parse, const int* tokenCodes)
		: TokenCodes(tokenCodes), Parser(parser), ParseFunc(parse)
	{
	}
	virtual ~FParseContext() = default;
	virtual bool FindToken(char* text, int* token) = 0;

	void AddSym(char* name, int value);
	bool FindSym(char* name, FParseSymbol** symbol);
	int GetToken(const char*& text, FParseToken* token);
	void ParseLump(const char* lumpname);
	void PrintError(const char* text);

	// Token classes of the tokenizer; TokenCodes maps each to the parser's
	// code for it.
	enum
	{
		TC_Number, TC_Float, TC_Symbol, TC_String, TC_Include, TC_Define,
		TC_Or, TC_Xor, TC_And, TC_Minus, TC_Plus, TC_Multiply, TC_Divide, TC_Modulus,
		TC_LParen, TC_RParen, TC_LBrace, TC_RBrace, TC_LBracket, TC_RBracket,
		TC_Comma, TC_Equals, TC_Colon, TC_Semicolon, TC_OrEqual, TC_LShiftAssign, TC_RShiftAssign,
		TC_Count
	};

	TArray<FParseSymbol> Symbols;
	int LineNumber = 0;
	const char* LumpName = nullptr;
	int EnumCounter = 0;
	const int* TokenCodes;
	void* Parser;
	ParseFunction ParseFunc;
	int CurrentLineType = -1;
	FXlatTranslator* Output = nullptr;

	// The lumps being read, outermost first: an include of one of them, or
	// one nested deeper than MaxIncludeDepth, would never end.
	TArray<int> OpenLumps;
	// Set once the outermost lump's end has been given to the parser.
	bool Finished = false;
	static constexpr int MaxIncludeDepth = 32;
	// The argument rules of the generalised range being read.
	TArray<FXlatArgRule> PendingRules;
};

class XlatParseContext : public FParseContext
{
public:
	XlatParseContext(void* parser, ParseFunction parse, const int* tokenCodes)
		: FParseContext(parser, parse, tokenCodes)
	{
	}
	bool FindToken(char* text, int* token) override;
};

// The translator of the named lump, parsed on first use and kept for the
// process. Never fails: a missing lump gives an empty translator.
FXlatTranslator* P_LoadTranslator(const char* lumpname);

// Parses the named lump into output, with symbols of its own; the cache's
// worker, for tools and tests that need a translator outside the cache.
void P_ParseTranslator(const char* lumpname, FXlatTranslator* output);
