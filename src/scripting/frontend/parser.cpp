// The Fennic parser driver: the version directive, the token map from scanner
// tokens to parser terminals, include resolution and the "-dumpast" output.

#include "scripting/frontend/parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "scripting/frontend/fennic_grammar.h"
#include "filesystem/filesystem.h"
#include "scripting/frontend/grammar_support.h"
#include "scripting/frontend/tree_dump.h"
#include "scripting/vm/symbols.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/scanner.h"
#include "utility/tarray.h"

namespace
{

struct TokenMapEntry
{
	int Terminal;
	int NameIndex;
};

TMap<int, TokenMapEntry> TokenMap;
// Parser terminal -> scanner token, for messages; 0 where no token maps.
int TerminalTokens[FNX_TK_CASE + 1];

// Resolved names of the files to include, in order of first appearance, and
// where each was asked for. Cleared after every root lump.
TArray<FString> Includes;
TArray<FScriptPosition> IncludeLocs;

// The newest language version this parser knows.
constexpr VersionInfo NewestVersion = MakeVersion(4, 14, 2);

void MapToken(int scannerToken, int terminal, const char* name = nullptr)
{
	TokenMap.Insert(scannerToken, TokenMapEntry{terminal, name != nullptr ? FName(name).GetIndex() : 0});
	if (TerminalTokens[terminal] == 0)
	{
		TerminalTokens[terminal] = scannerToken;
	}
}

// Reads the string of a version directive: major.minor or
// major.minor.revision, decimal, each part clamped to 65535.
VersionInfo ReadVersionDirective(FScanner& sc)
{
	sc.MustGetToken(TK_StringConst);
	const char* text = sc.TokenText;
	unsigned parts[3] = {0, 0, 0};
	int partCount = 0;
	bool bad = false;
	const char* p = text;
	for (;;)
	{
		char* end;
		unsigned long long value = strtoull(p, &end, 10);
		if (end == p || *p == '-' || *p == '+' || *p == ' ')
		{
			bad = true;
			break;
		}
		parts[partCount++] = value > 65535 ? 65535u : unsigned(value);
		p = end;
		if (*p == '.' && partCount < 3)
		{
			p++;
			continue;
		}
		if (*p != '\0')
		{
			bad = true;
		}
		break;
	}
	if (partCount < 2)
	{
		bad = true;
	}
	for (int i = 0; i < partCount; i++)
	{
		if (parts[i] == 65535)
		{
			bad = true;
		}
	}
	if (bad)
	{
		sc.ScriptError("Bad version directive");
	}
	VersionInfo version = MakeVersion(parts[0], parts[1], parts[2]);
	if (version > NewestVersion)
	{
		sc.ScriptError("The file you are attempting to run requires a newer version of Velmor.\n\nA version with "
					   "Fennic version %d.%d.%d is required, but your copy of Velmor only supports %d.%d.%d. Please "
					   "upgrade!",
			version.major, version.minor, int(version.revision), NewestVersion.major, NewestVersion.minor,
			int(NewestVersion.revision));
	}
	return version;
}

// Feeds one lump's tokens to the parser, then its end-of-file terminal.
void ParseSingleFile(FScanner& sc, void* parser, FNXParseState& state)
{
	sc.LanguageVersion = state.ParseVersion;
	state.sc = &sc;
	state.ScriptName = state.Strings.Alloc(sc.SourceName);
	while (!state.InputDropped && sc.GetToken())
	{
		FNXToken value;
		value.Float = 0;
		value.SourceLoc = sc.Line;
		int terminal;
		switch (sc.TokenKind)
		{
		case TK_Identifier:
		case TK_None:
			terminal = FNX_TK_IDENTIFIER;
			value.Int = FName(sc.TokenText).GetIndex();
			break;

		case TK_StringConst:
			terminal = FNX_TK_STRCONST;
			value.String = state.Strings.Alloc(sc.TokenText, size_t(sc.TokenLength));
			break;

		case TK_NameConst:
			terminal = FNX_TK_NAMECONST;
			value.Int = FName(sc.TokenText).GetIndex();
			break;

		case TK_IntConst:
			terminal = FNX_TK_INTCONST;
			value.Int = sc.Number;
			break;

		case TK_UIntConst:
			terminal = FNX_TK_UINTCONST;
			value.Int = sc.Number;
			break;

		case TK_FloatConst:
			terminal = FNX_TK_FLOATCONST;
			value.Float = sc.Float;
			break;

		case TK_NonWhitespace:
			terminal = FNX_TK_NWS;
			value.Int = FName(sc.TokenText).GetIndex();
			break;

		case TK_Static:
			if (sc.GetToken())
			{
				if (sc.TokenKind == TK_Const)
				{
					terminal = FNX_TK_STATICCONST;
					value.Int = NAME_Staticconst;
					break;
				}
				sc.UnGet();
			}
			terminal = FNX_TK_STATIC;
			value.Int = NAME_Static;
			break;

		default:
			if (const TokenMapEntry* entry = TokenMap.CheckKey(sc.TokenKind))
			{
				terminal = entry->Terminal;
				value.Int = entry->NameIndex;
				break;
			}
			sc.ScriptMessage("Unexpected token %s.\n", FScanner::TokenName(sc.TokenKind).GetChars());
			goto endOfLump;
		}
		FNXParse(parser, terminal, value, &state);
	}
endOfLump:
	if (!state.InputDropped)
	{
		FNXToken endValue;
		endValue.Float = 0;
		endValue.Int = -1;
		endValue.SourceLoc = sc.Line;
		FNXParse(parser, FNX_TK_EOF, endValue, &state);
	}
	state.sc = nullptr;
	state.ScriptName = nullptr;
}

struct ParserDeleter
{
	void operator()(void* parser) const { FNXParseFree(parser, free); }
};

// The include lists belong to one root lump, also when its parse is ended by
// an error.
struct IncludeListsClearer
{
	~IncludeListsClearer()
	{
		Includes.Clear();
		IncludeLocs.Clear();
	}
};

void WriteDump(int lumpnum, FNX_TreeNode* top)
{
	std::string fullPath = fileSystem.GetFileFullPath(lumpnum);
	FString fileName = DumpFileName(fullPath.c_str());
	FILE* file = fopen(fileName.GetChars(), "w");
	if (file == nullptr)
	{
		return;
	}
	FString text = FNX_PrintAST(top);
	fwrite(text.GetChars(), 1, text.Len(), file);
	fclose(file);
}

}

void InitTokenMap()
{
	TokenMap.Clear();
	memset(TerminalTokens, 0, sizeof(TerminalTokens));
	TerminalTokens[FNX_TK_IDENTIFIER] = TK_Identifier;
	TerminalTokens[FNX_TK_STRCONST] = TK_StringConst;
	TerminalTokens[FNX_TK_NAMECONST] = TK_NameConst;
	TerminalTokens[FNX_TK_INTCONST] = TK_IntConst;
	TerminalTokens[FNX_TK_UINTCONST] = TK_UIntConst;
	TerminalTokens[FNX_TK_FLOATCONST] = TK_FloatConst;
	TerminalTokens[FNX_TK_NWS] = TK_NonWhitespace;
	TerminalTokens[FNX_TK_STATIC] = TK_Static;
	TerminalTokens[FNX_TK_STATICCONST] = TK_StaticConst;

	MapToken('=', FNX_TK_EQ);
	MapToken(TK_MulEq, FNX_TK_MULEQ);
	MapToken(TK_DivEq, FNX_TK_DIVEQ);
	MapToken(TK_ModEq, FNX_TK_MODEQ);
	MapToken(TK_AddEq, FNX_TK_ADDEQ);
	MapToken(TK_SubEq, FNX_TK_SUBEQ);
	MapToken(TK_LShiftEq, FNX_TK_LSHEQ);
	MapToken(TK_RShiftEq, FNX_TK_RSHEQ);
	MapToken(TK_AndEq, FNX_TK_ANDEQ);
	MapToken(TK_OrEq, FNX_TK_OREQ);
	MapToken(TK_XorEq, FNX_TK_XOREQ);
	MapToken(TK_URShiftEq, FNX_TK_URSHEQ);
	MapToken('?', FNX_TK_QUESTION);
	MapToken(':', FNX_TK_COLON);
	MapToken(TK_OrOr, FNX_TK_OROR);
	MapToken(TK_AndAnd, FNX_TK_ANDAND);
	MapToken(TK_Eq, FNX_TK_EQEQ);
	MapToken(TK_Neq, FNX_TK_NEQ);
	MapToken(TK_ApproxEq, FNX_TK_APPROXEQ);
	MapToken('<', FNX_TK_LT);
	MapToken('>', FNX_TK_GT);
	MapToken(TK_Leq, FNX_TK_LTEQ);
	MapToken(TK_Geq, FNX_TK_GTEQ);
	MapToken(TK_LtGtEq, FNX_TK_LTGTEQ);
	MapToken(TK_Is, FNX_TK_IS);
	MapToken(TK_DotDot, FNX_TK_DOTDOT);
	MapToken('|', FNX_TK_OR);
	MapToken('^', FNX_TK_XOR);
	MapToken('&', FNX_TK_AND);
	MapToken(TK_LShift, FNX_TK_LSH);
	MapToken(TK_RShift, FNX_TK_RSH);
	MapToken(TK_URShift, FNX_TK_URSH);
	MapToken('-', FNX_TK_SUB);
	MapToken('+', FNX_TK_ADD);
	MapToken('*', FNX_TK_MUL);
	MapToken('/', FNX_TK_DIV);
	MapToken('%', FNX_TK_MOD);
	MapToken(TK_Cross, FNX_TK_CROSSPROD);
	MapToken(TK_Dot, FNX_TK_DOTPROD);
	MapToken(TK_MulMul, FNX_TK_POW);
	MapToken(TK_Incr, FNX_TK_INCR);
	MapToken(TK_Decr, FNX_TK_DECR);
	MapToken('.', FNX_TK_DOT);
	MapToken('(', FNX_TK_LPAREN);
	MapToken('[', FNX_TK_LBRACKET);
	MapToken(TK_ColonColon, FNX_TK_SCOPE);
	MapToken(';', FNX_TK_SEMICOLON);
	MapToken(',', FNX_TK_COMMA);
	MapToken(TK_Include, FNX_TK_INCLUDE, "Include");
	MapToken(TK_Extend, FNX_TK_EXTEND);
	MapToken(TK_Class, FNX_TK_CLASS);
	MapToken(TK_Abstract, FNX_TK_ABSTRACT);
	MapToken(TK_Final, FNX_TK_FINAL);
	MapToken(TK_Native, FNX_TK_NATIVE);
	MapToken(TK_UI, FNX_TK_UI);
	MapToken(TK_Play, FNX_TK_PLAY);
	MapToken(TK_Replaces, FNX_TK_REPLACES);
	MapToken(TK_Version, FNX_TK_VERSION);
	MapToken(')', FNX_TK_RPAREN);
	MapToken(TK_Sealed, FNX_TK_SEALED);
	MapToken(TK_Action, FNX_TK_ACTION);
	MapToken(TK_Default, FNX_TK_DEFAULT, "Default");
	MapToken(TK_Color, FNX_TK_COLOR, "Color");
	MapToken('{', FNX_TK_LBRACE);
	MapToken('}', FNX_TK_RBRACE);
	MapToken(TK_Mixin, FNX_TK_MIXIN);
	MapToken(TK_Property, FNX_TK_PROPERTY);
	MapToken(TK_FlagDef, FNX_TK_FLAGDEF);
	MapToken(TK_Internal, FNX_TK_INTERNAL);
	MapToken(TK_Struct, FNX_TK_STRUCT);
	MapToken(TK_ClearScope, FNX_TK_CLEARSCOPE);
	MapToken(TK_Unsafe, FNX_TK_UNSAFE);
	MapToken(TK_Const, FNX_TK_CONST);
	MapToken(TK_Enum, FNX_TK_ENUM);
	MapToken(TK_States, FNX_TK_STATES);
	MapToken(TK_Stop, FNX_TK_STOP);
	MapToken(TK_Wait, FNX_TK_WAIT);
	MapToken(TK_Fail, FNX_TK_FAIL);
	MapToken(TK_Loop, FNX_TK_LOOP);
	MapToken(TK_Goto, FNX_TK_GOTO);
	MapToken(TK_Super, FNX_TK_SUPER);
	MapToken(TK_Bright, FNX_TK_BRIGHT);
	MapToken(TK_Fast, FNX_TK_FAST);
	MapToken(TK_Slow, FNX_TK_SLOW);
	MapToken(TK_NoDelay, FNX_TK_NODELAY);
	MapToken(TK_CanRaise, FNX_TK_CANRAISE);
	MapToken(TK_Offset, FNX_TK_OFFSET);
	MapToken(TK_Light, FNX_TK_LIGHT);
	MapToken(TK_SByte, FNX_TK_SBYTE, "sByte");
	MapToken(TK_Int8, FNX_TK_SBYTE, "int8");
	MapToken(TK_Byte, FNX_TK_BYTE, "Byte");
	MapToken(TK_UInt8, FNX_TK_BYTE, "uint8");
	MapToken(TK_Short, FNX_TK_SHORT, "Short");
	MapToken(TK_Int16, FNX_TK_SHORT, "int16");
	MapToken(TK_UShort, FNX_TK_USHORT, "uShort");
	MapToken(TK_UInt16, FNX_TK_USHORT, "uint16");
	MapToken(TK_Int, FNX_TK_INT, "Int");
	MapToken(TK_UInt, FNX_TK_UINT, "uInt");
	MapToken(TK_Bool, FNX_TK_BOOL, "Bool");
	MapToken(TK_Float, FNX_TK_FLOAT, "Float");
	MapToken(TK_Double, FNX_TK_DOUBLE, "Double");
	MapToken(TK_Vector2, FNX_TK_VECTOR2, "Vector2");
	MapToken(TK_Vector3, FNX_TK_VECTOR3, "Vector3");
	MapToken(TK_Name, FNX_TK_NAME, "Name");
	MapToken(TK_Sound, FNX_TK_SOUND, "Sound");
	MapToken(TK_State, FNX_TK_STATE, "State");
	MapToken(TK_Let, FNX_TK_LET, "let");
	MapToken('@', FNX_TK_ATSIGN);
	MapToken(TK_ReadOnly, FNX_TK_READONLY);
	MapToken(TK_String, FNX_TK_STRING, "String");
	MapToken(TK_Map, FNX_TK_MAP, "Map");
	MapToken(TK_MapIterator, FNX_TK_MAPITERATOR, "MapIterator");
	MapToken(TK_Array, FNX_TK_ARRAY, "Array");
	MapToken(TK_Void, FNX_TK_VOID);
	MapToken(TK_Function, FNX_TK_FUNCTION, "Function");
	MapToken(']', FNX_TK_RBRACKET);
	MapToken(TK_Deprecated, FNX_TK_DEPRECATED);
	MapToken(TK_Private, FNX_TK_PRIVATE);
	MapToken(TK_Protected, FNX_TK_PROTECTED);
	MapToken(TK_Latent, FNX_TK_LATENT);
	MapToken(TK_Meta, FNX_TK_META);
	MapToken(TK_Transient, FNX_TK_TRANSIENT);
	MapToken(TK_Virtual, FNX_TK_VIRTUAL);
	MapToken(TK_Override, FNX_TK_OVERRIDE);
	MapToken(TK_VarArg, FNX_TK_VARARG);
	MapToken(TK_VirtualScope, FNX_TK_VIRTUALSCOPE);
	MapToken(TK_Ellipsis, FNX_TK_ELLIPSIS);
	MapToken(TK_In, FNX_TK_IN);
	MapToken(TK_Out, FNX_TK_OUT);
	MapToken('~', FNX_TK_TILDE);
	MapToken('!', FNX_TK_BANG);
	MapToken(TK_SizeOf, FNX_TK_SIZEOF);
	MapToken(TK_AlignOf, FNX_TK_ALIGNOF);
	MapToken(TK_False, FNX_TK_FALSE);
	MapToken(TK_True, FNX_TK_TRUE);
	MapToken(TK_Null, FNX_TK_NULLPTR);
	MapToken(TK_StaticConst, FNX_TK_STATICCONST, "Staticconst");
	MapToken(TK_Continue, FNX_TK_CONTINUE);
	MapToken(TK_Break, FNX_TK_BREAK);
	MapToken(TK_Return, FNX_TK_RETURN);
	MapToken(TK_Do, FNX_TK_DO);
	MapToken(TK_For, FNX_TK_FOR);
	MapToken(TK_ForEach, FNX_TK_FOREACH);
	MapToken(TK_While, FNX_TK_WHILE);
	MapToken(TK_Until, FNX_TK_UNTIL);
	MapToken(TK_If, FNX_TK_IF);
	MapToken(TK_Else, FNX_TK_ELSE);
	MapToken(TK_Switch, FNX_TK_SWITCH);
	MapToken(TK_Case, FNX_TK_CASE);
}

FString TerminalName(int terminal)
{
	if (terminal == FNX_TK_EOF)
	{
		return "end of file";
	}
	int token = terminal > 0 && terminal <= FNX_TK_CASE ? TerminalTokens[terminal] : 0;
	return FScanner::TokenName(token != 0 ? token : -terminal);
}

FString DumpFileName(const char* lumpFullPath)
{
	FString name = lumpFullPath;
	name.ReplaceChars(":\\/?|", '.');
	name += ".ast";
	return name;
}

PNamespace* ParseOneScript(int lumpnum, FNXParseState& state)
{
	FScanner sc;
	sc.OpenLumpNum(lumpnum);
	state.FileNo = fileSystem.GetFileContainer(lumpnum);
	state.InputDropped = false;
	if (TokenMap.CountUsed() == 0)
	{
		InitTokenMap();
	}
	std::unique_ptr<void, ParserDeleter> parser(FNXParseAlloc(malloc));
	if (parser == nullptr)
	{
		I_FatalError("Out of memory for the script parser");
	}
	IncludeListsClearer clearIncludes;
	const int errorsBefore = FScriptPosition::ErrorCount;

	sc.LanguageVersion = MakeVersion(2, 4);
	FScanner::SavedPos start = sc.SavePos();
	if (sc.GetToken() && sc.TokenKind == TK_Version)
	{
		state.ParseVersion = ReadVersionDirective(sc);
	}
	else
	{
		state.ParseVersion = MakeVersion(2, 3, 0);
		sc.RestorePos(start);
	}

	try
	{
		ParseSingleFile(sc, parser.get(), state);
		const bool rootIsEngineArchive = fileSystem.IsEngineArchive(state.FileNo);
		for (unsigned i = 0; i < Includes.Size() && !state.InputDropped; i++)
		{
			int lump = fileSystem.CheckNumForFullName(Includes[i].GetChars());
			if (lump == -1)
			{
				IncludeLocs[i].Message(SevError, "Include script lump %s not found", Includes[i].GetChars());
				continue;
			}
			int file = fileSystem.GetFileContainer(lump);
			// The engine's scripts may only include the engine's own files:
			// anything else would replace core definitions under their name.
			if (rootIsEngineArchive && file != state.FileNo)
			{
				I_FatalError("File %s is overriding core lump %s.", fileSystem.GetResourceFileName(file),
					Includes[i].GetChars());
			}
			FScanner includeScanner;
			includeScanner.OpenLumpNum(lump);
			ParseSingleFile(includeScanner, parser.get(), state);
		}
		Includes.Clear();
		IncludeLocs.Clear();
		if (!state.InputDropped)
		{
			FNXToken endValue;
			endValue.Float = 0;
			endValue.SourceLoc = 0;
			FNXParse(parser.get(), 0, endValue, &state);
		}
	}
	catch (...)
	{
		state.sc = nullptr;
		state.ScriptName = nullptr;
		throw;
	}
	parser.reset();

	const int errors = FScriptPosition::ErrorCount - errorsBefore;
	if (errors > 0)
	{
		I_Error("%d errors while parsing %s", errors, fileSystem.GetFileFullPath(lumpnum).c_str());
	}
	if (Args != nullptr && Args->CheckParm("-dumpast") != 0)
	{
		WriteDump(lumpnum, state.TopNode);
	}
	return fileSystem.IsEngineArchive(state.FileNo) ? Namespaces.GlobalNamespace : Namespaces.NewNamespace(state.FileNo);
}

//==========================================================================
// Includes
//==========================================================================

void AddInclude(FNX_ExprConstant* path)
{
	FString name = *path->StringVal;
	const FString includer = path->SourceName != nullptr ? *path->SourceName : FString();
	const ptrdiff_t colon = includer.LastIndexOf(':');
	const bool relative = strncmp(name.GetChars(), "./", 2) == 0 || strncmp(name.GetChars(), "../", 3) == 0;
	if (relative && colon >= 0)
	{
		const ptrdiff_t slash = includer.LastIndexOf('/');
		FString directory = slash > colon ? includer.Mid(size_t(colon + 1), size_t(slash - colon - 1)) : FString();
		FString rest = name;
		if (strncmp(rest.GetChars(), "./", 2) == 0)
		{
			rest = rest.Mid(2);
		}
		bool resolved = true;
		while (strncmp(rest.GetChars(), "../", 3) == 0)
		{
			if (directory.IsEmpty())
			{
				// Above the archive's root: the path is used as written.
				resolved = false;
				break;
			}
			rest = rest.Mid(3);
			const ptrdiff_t last = directory.LastIndexOf('/');
			directory = last >= 0 ? directory.Left(size_t(last)) : FString();
		}
		if (resolved)
		{
			// The includer's own directory decides the form, before any "../"
			// climbed out of it.
			name = slash > colon ? directory + "/" + rest : rest;
		}
	}
	for (const FString& known : Includes)
	{
		if (known.Compare(name) == 0)
		{
			return;
		}
	}
	Includes.Push(name);
	IncludeLocs.Push(path->Position());
}
