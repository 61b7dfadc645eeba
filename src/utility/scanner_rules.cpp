// The byte-level rules behind every FScanner read: white space and comments,
// the classic and C-like string rules, the C-like token rules and the state
// rules, and the printable token names.
//
// Every text ends with a line feed (PrepareScript sees to that) and no token
// but a quoted string spans one, so the rules look ahead byte by byte and stop
// at the first byte that does not fit; only quoted strings test for the end.
// Keywords and identifiers share one byte machine built at compile time from
// the keyword table below, so recognising a keyword costs one table step per
// byte of the identifier.

#include "utility/scanner.h"

#include <cstring>

namespace
{

enum RuleSet
{
	RulesClassic,
	RulesCString,
	RulesCToken,
	RulesState,
};

enum ByteFlag : uint16_t
{
	B_Letter = 1 << 0,
	B_Digit = 1 << 1,
	B_Hex = 1 << 2,
	B_ClassicWord = 1 << 3,
	B_CWord = 1 << 4,
	B_State = 1 << 5,
	B_BlankString = 1 << 6, // white space of the string and state rules
	B_BlankToken = 1 << 7,  // white space of the C-like token rules
	B_QuoteSpecial = 1 << 8, // ends a plain run inside a quoted string
	B_IntSuffix = 1 << 9,
};

struct ByteTable
{
	uint16_t flags[256];
};

constexpr ByteTable MakeByteTable()
{
	ByteTable table{};
	for (int c = 0; c < 256; c++)
	{
		uint16_t f = 0;
		bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
		bool digit = c >= '0' && c <= '9';
		if (letter)
		{
			f |= B_Letter;
		}
		if (digit)
		{
			f |= B_Digit;
		}
		if (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
		{
			f |= B_Hex;
		}
		if (c > 32 && c != '"' && c != ';' && c != '=' && c != '{' && c != '}' && c != '|' && c != '/')
		{
			f |= B_ClassicWord;
		}
		if (letter || digit || c == '\'' || c >= 127)
		{
			f |= B_CWord;
		}
		if (c > 32 && c != '/' && c != '"' && c != ':' && c != ';' && c != '}')
		{
			f |= B_State;
		}
		if (c <= 32 && c != '\n')
		{
			f |= B_BlankString;
		}
		if (c == ' ' || c == '\t' || c == 11 || c == 12 || c == '\r')
		{
			f |= B_BlankToken;
		}
		if (c == '"' || c == '\\' || c == '\r' || c == '\n')
		{
			f |= B_QuoteSpecial;
		}
		if (c == 'u' || c == 'U' || c == 'l' || c == 'L')
		{
			f |= B_IntSuffix;
		}
		table.flags[c] = f;
	}
	return table;
}

constexpr ByteTable Bytes = MakeByteTable();

inline bool Is(char c, uint16_t flag)
{
	return (Bytes.flags[uint8_t(c)] & flag) != 0;
}

// Lower-casing for letters only; the callers compare against lower-case
// letters, which no other byte maps to.
inline char Fold(char c)
{
	return char(c | 0x20);
}

//--------------------------------------------------------------------------
// Keywords of the C-like token rules
//--------------------------------------------------------------------------

enum KeywordCondition : uint8_t
{
	KC_Always,
	KC_Version1_0,
	KC_Version2_4,
	KC_Version3_4,
	KC_Version3_7,
	KC_Version4_10,
	KC_Version4_12,
	KC_Version4_14_2,
	KC_StateOption,
};

constexpr VersionInfo ConditionVersions[] = {
	{0, 0, 0},
	{1, 0, 0},
	{2, 4, 0},
	{3, 4, 0},
	{3, 7, 0},
	{4, 10, 0},
	{4, 12, 0},
	{4, 14, 2},
	{0, 0, 0},
};

struct KeywordEntry
{
	const char* text;
	int16_t kind;
	KeywordCondition condition;
};

// Words that exist as types but never come from these rules (loop, fail,
// wait come from the state rules only; include only as "#include"; float32,
// instanceof and the other unused words read as identifiers) are left out.
constexpr KeywordEntry Keywords[] = {
	{"break", TK_Break, KC_Always},
	{"case", TK_Case, KC_Always},
	{"const", TK_Const, KC_Always},
	{"continue", TK_Continue, KC_Always},
	{"default", TK_Default, KC_Always},
	{"do", TK_Do, KC_Always},
	{"else", TK_Else, KC_Always},
	{"for", TK_For, KC_Always},
	{"if", TK_If, KC_Always},
	{"return", TK_Return, KC_Always},
	{"switch", TK_Switch, KC_Always},
	{"until", TK_Until, KC_Always},
	{"while", TK_While, KC_Always},
	{"bool", TK_Bool, KC_Always},
	{"float", TK_Float, KC_Always},
	{"double", TK_Double, KC_Always},
	{"char", TK_Char, KC_Always},
	{"byte", TK_Byte, KC_Always},
	{"sbyte", TK_SByte, KC_Always},
	{"short", TK_Short, KC_Always},
	{"ushort", TK_UShort, KC_Always},
	{"int8", TK_Int8, KC_Always},
	{"uint8", TK_UInt8, KC_Always},
	{"int16", TK_Int16, KC_Always},
	{"uint16", TK_UInt16, KC_Always},
	{"int", TK_Int, KC_Always},
	{"uint", TK_UInt, KC_Always},
	{"long", TK_Long, KC_Always},
	{"ulong", TK_ULong, KC_Always},
	{"void", TK_Void, KC_Always},
	{"struct", TK_Struct, KC_Always},
	{"property", TK_Property, KC_Always},
	{"class", TK_Class, KC_Always},
	{"mixin", TK_Mixin, KC_Always},
	{"enum", TK_Enum, KC_Always},
	{"string", TK_String, KC_Always},
	{"sound", TK_Sound, KC_Always},
	{"state", TK_State, KC_Always},
	{"color", TK_Color, KC_Always},
	{"goto", TK_Goto, KC_Always},
	{"abstract", TK_Abstract, KC_Always},
	{"true", TK_True, KC_Always},
	{"false", TK_False, KC_Always},
	{"none", TK_None, KC_Always},
	{"auto", TK_Auto, KC_Always},
	{"native", TK_Native, KC_Always},
	{"var", TK_Var, KC_Always},
	{"static", TK_Static, KC_Always},
	{"volatile", TK_Volatile, KC_Always},
	{"dot", TK_Dot, KC_Always},
	{"cross", TK_Cross, KC_Always},
	{"null", TK_Null, KC_Always},
	{"stop", TK_Stop, KC_Always},
	{"vector2", TK_Vector2, KC_Always},
	{"vector3", TK_Vector3, KC_Always},
	{"map", TK_Map, KC_Always},
	{"array", TK_Array, KC_Always},
	{"in", TK_In, KC_Always},
	{"sizeof", TK_SizeOf, KC_Always},
	{"alignof", TK_AlignOf, KC_Always},
	{"states", TK_States, KC_Always},

	{"action", TK_Action, KC_Version1_0},
	{"name", TK_Name, KC_Version1_0},
	{"out", TK_Out, KC_Version1_0},
	{"transient", TK_Transient, KC_Version1_0},
	{"final", TK_Final, KC_Version1_0},
	{"extend", TK_Extend, KC_Version1_0},
	{"protected", TK_Protected, KC_Version1_0},
	{"private", TK_Private, KC_Version1_0},
	{"virtual", TK_Virtual, KC_Version1_0},
	{"vararg", TK_VarArg, KC_Version1_0},
	{"override", TK_Override, KC_Version1_0},
	{"super", TK_Super, KC_Version1_0},
	{"is", TK_Is, KC_Version1_0},
	{"replaces", TK_Replaces, KC_Version1_0},
	{"meta", TK_Meta, KC_Version1_0},
	{"deprecated", TK_Deprecated, KC_Version1_0},
	{"readonly", TK_ReadOnly, KC_Version1_0},
	{"let", TK_Let, KC_Version1_0},

	{"ui", TK_UI, KC_Version2_4},
	{"play", TK_Play, KC_Version2_4},
	{"clearscope", TK_ClearScope, KC_Version2_4},
	{"virtualscope", TK_VirtualScope, KC_Version2_4},
	{"version", TK_Version, KC_Version2_4},

	{"internal", TK_Internal, KC_Version3_4},
	{"flagdef", TK_FlagDef, KC_Version3_7},
	{"foreach", TK_ForEach, KC_Version4_10},
	{"mapiterator", TK_MapIterator, KC_Version4_10},
	{"sealed", TK_Sealed, KC_Version4_12},
	{"function", TK_Function, KC_Version4_12},
	{"unsafe", TK_Unsafe, KC_Version4_14_2},

	{"canraise", TK_CanRaise, KC_StateOption},
	{"fast", TK_Fast, KC_StateOption},
	{"light", TK_Light, KC_StateOption},
	{"nodelay", TK_NoDelay, KC_StateOption},
	{"offset", TK_Offset, KC_StateOption},
	{"slow", TK_Slow, KC_StateOption},
	{"bright", TK_Bright, KC_StateOption},
};

// Identifier bytes in 37 classes: a-z (either case), 0-9, underscore.
constexpr int IdentifierClasses = 37;
constexpr uint8_t NotIdentifier = 0xFF;

struct IdentifierClassTable
{
	uint8_t classOf[256];
};

constexpr IdentifierClassTable MakeIdentifierClasses()
{
	IdentifierClassTable table{};
	for (int c = 0; c < 256; c++)
	{
		if (c >= 'a' && c <= 'z')
		{
			table.classOf[c] = uint8_t(c - 'a');
		}
		else if (c >= 'A' && c <= 'Z')
		{
			table.classOf[c] = uint8_t(c - 'A');
		}
		else if (c >= '0' && c <= '9')
		{
			table.classOf[c] = uint8_t(26 + c - '0');
		}
		else if (c == '_')
		{
			table.classOf[c] = 36;
		}
		else
		{
			table.classOf[c] = NotIdentifier;
		}
	}
	return table;
}

constexpr IdentifierClassTable IdentifierClass = MakeIdentifierClasses();

// State 0 is the plain identifier (no keyword can follow), state 1 the start.
template<size_t Nodes>
struct KeywordMachine
{
	uint16_t next[Nodes][IdentifierClasses];
	int16_t kind[Nodes];
	uint8_t condition[Nodes];
	size_t used;
};

template<size_t Nodes>
constexpr KeywordMachine<Nodes> BuildKeywordMachine()
{
	KeywordMachine<Nodes> machine{};
	size_t used = 2;
	for (const KeywordEntry& keyword : Keywords)
	{
		size_t state = 1;
		for (const char* p = keyword.text; *p != '\0'; p++)
		{
			uint8_t cls = IdentifierClass.classOf[uint8_t(*p)];
			if (machine.next[state][cls] == 0)
			{
				if (used >= Nodes)
				{
					throw "keyword machine too small";
				}
				machine.next[state][cls] = uint16_t(used++);
			}
			state = machine.next[state][cls];
		}
		if (machine.kind[state] != 0)
		{
			throw "duplicate keyword";
		}
		machine.kind[state] = keyword.kind;
		machine.condition[state] = keyword.condition;
	}
	machine.used = used;
	return machine;
}

constexpr size_t KeywordNodes = BuildKeywordMachine<2048>().used;
constexpr KeywordMachine<KeywordNodes> KeywordStates = BuildKeywordMachine<KeywordNodes>();

//--------------------------------------------------------------------------
// Parts of numbers
//--------------------------------------------------------------------------

// After an exponent ("e", optional sign, digits), or null when there is none.
inline const char* ExponentEnd(const char* p)
{
	if (Fold(*p) != 'e')
	{
		return nullptr;
	}
	const char* q = p + 1;
	if (*q == '+' || *q == '-')
	{
		q++;
	}
	if (!Is(*q, B_Digit))
	{
		return nullptr;
	}
	while (Is(*q, B_Digit))
	{
		q++;
	}
	return q;
}

// The float forms, given the run of leading digits [start, digitsEnd):
// digits and an exponent; optional digits, a point and digits; digits and a
// point; each with what may follow. Null when none matches.
inline const char* FloatEnd(const char* start, const char* digitsEnd)
{
	const char* q = digitsEnd;
	bool leading = q > start;
	if (*q == '.')
	{
		const char* r = q + 1;
		while (Is(*r, B_Digit))
		{
			r++;
		}
		if (!leading && r == q + 1)
		{
			return nullptr;
		}
		if (const char* e = ExponentEnd(r))
		{
			r = e;
		}
		if (Fold(*r) == 'f')
		{
			r++;
		}
		return r;
	}
	if (!leading)
	{
		return nullptr;
	}
	const char* e = ExponentEnd(q);
	if (e == nullptr)
	{
		return nullptr;
	}
	if (Fold(*e) == 'f')
	{
		e++;
	}
	return e;
}

inline const char* MatchFloat(const char* p)
{
	const char* q = p;
	while (Is(*q, B_Digit))
	{
		q++;
	}
	return FloatEnd(p, q);
}

inline const char* IntegerSuffixEnd(const char* q)
{
	if (Is(*q, B_IntSuffix))
	{
		q++;
		if (Is(*q, B_IntSuffix))
		{
			q++;
		}
	}
	return q;
}

// An integer or float constant of the C-like token rules starting at a digit.
inline const char* ScanNumber(const char* p, int& kind)
{
	if (p[0] == '0' && Fold(p[1]) == 'x' && Is(p[2], B_Hex))
	{
		const char* q = p + 3;
		while (Is(*q, B_Hex))
		{
			q++;
		}
		kind = TK_IntConst;
		return IntegerSuffixEnd(q);
	}
	const char* q = p;
	while (Is(*q, B_Digit))
	{
		q++;
	}
	const char* integerEnd = IntegerSuffixEnd(q);
	const char* floatEnd = FloatEnd(p, q);
	// The integer rule comes first, so it keeps a tie.
	if (floatEnd != nullptr && floatEnd > integerEnd)
	{
		kind = TK_FloatConst;
		return floatEnd;
	}
	kind = TK_IntConst;
	return integerEnd;
}

// The longer of a float constant and a word of the C-like string rules; the
// number wins a tie.
inline const char* NumberOrWord(const char* p)
{
	const char* number = MatchFloat(p);
	const char* word = p;
	while (Is(*word, B_CWord))
	{
		word++;
	}
	return number != nullptr && number >= word ? number : word;
}

// A run of bytes with the given flag, and of slashes each followed by such a
// byte other than "*" (which would start a comment).
inline const char* RunEnd(const char* p, uint16_t flag)
{
	for (;;)
	{
		if (Is(*p, flag))
		{
			p++;
		}
		else if (*p == '/' && Is(p[1], flag) && p[1] != '*')
		{
			p += 2;
		}
		else
		{
			return p;
		}
	}
}

// Compares byte by byte, so it stops at the text's final line feed.
inline bool StartsWith(const char* p, const char* word)
{
	for (; *word != '\0'; p++, word++)
	{
		if (*p != *word)
		{
			return false;
		}
	}
	return true;
}

inline bool StartsWithInclude(const char* p)
{
	const char* word = "include";
	if (*p != '#')
	{
		return false;
	}
	for (p++; *word != '\0'; p++, word++)
	{
		if (Fold(*p) != *word)
		{
			return false;
		}
	}
	return true;
}

inline bool EqualsNoCase4(const char* p, const char* word)
{
	return Fold(p[0]) == word[0] && Fold(p[1]) == word[1] && Fold(p[2]) == word[2] && Fold(p[3]) == word[3];
}

}

//==========================================================================
// Token storage
//==========================================================================

void FScanner::SetToken(const char* text, size_t length)
{
	const char* script = ScriptText.GetChars();
	if (text >= script && text <= TextEnd)
	{
		VELMOR_CHECK_INDEX(size_t(text - script) + length, ScriptText.Len() + 1);
	}
	if (length < ShortBufferSize)
	{
		memcpy(ShortBuffer, text, length);
		ShortBuffer[length] = '\0';
		TokenText = ShortBuffer;
		ReleaseLongBuffer();
	}
	else
	{
		ReleaseLongBuffer();
		char* buffer = LongBuffer.LockNewBuffer(length);
		memcpy(buffer, text, length);
		buffer[length] = '\0';
		LongBufferLocked = true;
		TokenText = buffer;
	}
	TokenLength = int32_t(length);
}

//==========================================================================
// White space and comments
//==========================================================================

template<int Rules>
bool FScanner::SkipSpace(const char*& position)
{
	constexpr uint16_t blank = Rules == RulesCToken ? B_BlankToken : B_BlankString;
	const char* p = position;
	for (;;)
	{
		const char c = *p;
		if (Is(c, blank))
		{
			p++;
			continue;
		}
		if (c == '\n')
		{
			// The text's own final line feed ends the text and is not a line.
			if (p + 1 >= TextEnd)
			{
				position = TextEnd;
				return false;
			}
			p++;
			Line++;
			Crossed = true;
			continue;
		}
		if (c == '/' && p[1] == '*')
		{
			p += 2;
			for (;;)
			{
				const char d = *p;
				if (d == '*' && p[1] == '/')
				{
					p += 2;
					break;
				}
				if (d == '\n')
				{
					if (p + 1 >= TextEnd)
					{
						position = TextEnd;
						return false;
					}
					Line++;
					Crossed = true;
				}
				p++;
			}
			continue;
		}
		if ((c == '/' && p[1] == '/') || (Rules == RulesClassic && c == ';') ||
			(c == '#' && (StartsWith(p, "#region") || StartsWith(p, "#endregion"))))
		{
			// Up to the line feed, which the loop then takes as above.
			p = static_cast<const char*>(memchr(p, '\n', size_t(TextEnd - p)));
			continue;
		}
		position = p;
		return true;
	}
}

//==========================================================================
// Quoted strings
//==========================================================================

// A quoted string of a string read: collected up to the closing quote, with
// the escaped quote, CR LF and (C-like rules) continued lines handled.
bool FScanner::ScanQuotedString(const char* position)
{
	const char* q = position + 1;
	while (q < TextEnd && !Is(*q, B_QuoteSpecial))
	{
		q++;
	}
	if (q < TextEnd && *q == '"')
	{
		SetToken(position + 1, size_t(q - position - 1));
		Cursor = q + 1;
		return true;
	}

	auto append = [this](const char* bytes, size_t count) {
		// An empty run may come before the scratch buffer has any storage.
		if (count == 0)
		{
			return;
		}
		unsigned start = QuotedScratch.Size();
		QuotedScratch.Resize(start + unsigned(count));
		memcpy(QuotedScratch.Data() + start, bytes, count);
	};
	QuotedScratch.Clear();
	const char* run = position + 1;
	for (;;)
	{
		while (q < TextEnd && !Is(*q, B_QuoteSpecial))
		{
			q++;
		}
		append(run, size_t(q - run));
		if (q >= TextEnd)
		{
			break;
		}
		const char c = *q;
		if (c == '"')
		{
			q++;
			break;
		}
		if (c == '\\')
		{
			if (Escape && q[1] == '"')
			{
				append("\"", 1);
				q += 2;
			}
			else
			{
				append("\\", 1);
				q++;
			}
		}
		else if (c == '\r')
		{
			if (q[1] != '\n')
			{
				append("\r", 1);
			}
			q++;
		}
		else
		{
			q++;
			Line++;
			Crossed = true;
			if (CMode && Escape && QuotedScratch.Size() > 0 && QuotedScratch.Last() == '\\')
			{
				QuotedScratch.Last() = '\n';
			}
			else
			{
				append("\n", 1);
				if (CMode)
				{
					// A catching caller goes on after the line feed.
					Cursor = q;
					ScriptError("Unterminated string constant");
				}
			}
		}
		run = q;
	}
	Cursor = q;
	SetToken(QuotedScratch.Data(), QuotedScratch.Size());
	return true;
}

// A string constant of the token and state rules: up to the first double
// quote not preceded by a backslash, stored without the quotes and without
// converting escapes (GetToken does that).
bool FScanner::ScanStringConstant(const char* position, int kind)
{
	const char* q = position + 1;
	int lines = 0;
	for (;;)
	{
		while (q < TextEnd && *q != '"' && *q != '\n')
		{
			q++;
		}
		if (q >= TextEnd)
		{
			// No closing quote before the end of the text: report it, and when
			// the report returns the constant is the rest of the text.
			Cursor = TextEnd;
			ScriptError("Unterminated string constant");
			Line += lines - 1; // the text's final line feed is not a line
			SetToken(position + 1, size_t(TextEnd - 1 - (position + 1)));
			TokenKind = kind;
			return true;
		}
		if (*q == '\n')
		{
			lines++;
			q++;
			continue;
		}
		if (q[-1] != '\\')
		{
			break;
		}
		q++;
	}
	Line += lines;
	SetToken(position + 1, size_t(q - position - 1));
	Cursor = q + 1;
	TokenKind = kind;
	return true;
}

//==========================================================================
// The classic and C-like string rules
//==========================================================================

bool FScanner::ScanClassicString()
{
	const char* p = Cursor;
	if (!SkipSpace<RulesClassic>(p))
	{
		Cursor = TextEnd;
		return false;
	}
	const char c = *p;
	if (c == '"')
	{
		return ScanQuotedString(p);
	}
	const char* end;
	if (c == '{' || c == '}' || c == '|' || c == '=')
	{
		end = p + 1;
	}
	else
	{
		end = RunEnd(p, B_ClassicWord);
		if (end == p)
		{
			// A slash that starts no comment and cannot join a word.
			end = p + 1;
		}
	}
	SetToken(p, size_t(end - p));
	Cursor = end;
	return true;
}

bool FScanner::ScanCString()
{
	const char* p = Cursor;
	if (!SkipSpace<RulesCString>(p))
	{
		Cursor = TextEnd;
		return false;
	}
	const char c = *p;
	if (c == '"')
	{
		return ScanQuotedString(p);
	}
	const char* end;
	if (c == '-')
	{
		TokenKind = '-';
		if (Is(p[1], B_Digit) || (p[1] == '.' && Is(p[2], B_Digit)))
		{
			end = NumberOrWord(p + 1);
		}
		else
		{
			end = p + 1;
		}
	}
	else if ((c == '&' || c == ':' || c == '<' || c == '=' || c == '>' || c == '|') && p[1] == c)
	{
		end = p + 2;
	}
	else
	{
		end = NumberOrWord(p);
		if (end == p)
		{
			end = p + 1;
		}
	}
	SetToken(p, size_t(end - p));
	Cursor = end;
	return true;
}

//==========================================================================
// The C-like token rules
//==========================================================================

bool FScanner::ScanCToken()
{
	const char* p = Cursor;
	for (;;)
	{
		if (!SkipSpace<RulesCToken>(p))
		{
			Cursor = TextEnd;
			return false;
		}
		const char c = *p;
		const char* end = p + 1;
		int kind = 0;

		uint8_t cls = IdentifierClass.classOf[uint8_t(c)];
		if (cls != NotIdentifier && cls < 26 + 10 && cls >= 26)
		{
			end = ScanNumber(p, kind);
		}
		else if (cls != NotIdentifier)
		{
			// Identifier or keyword: one machine step per byte.
			unsigned state = 1;
			const char* q = p;
			while ((cls = IdentifierClass.classOf[uint8_t(*q)]) != NotIdentifier)
			{
				state = KeywordStates.next[state][cls];
				q++;
			}
			end = q;
			kind = TK_Identifier;
			if (int keyword = KeywordStates.kind[state]; keyword != 0)
			{
				uint8_t condition = KeywordStates.condition[state];
				bool holds = condition == KC_StateOption ? StateOptionWords
					: condition == KC_Always ? true
					: LanguageVersion >= ConditionVersions[condition];
				if (holds)
				{
					kind = keyword;
				}
			}
		}
		else
		{
			switch (c)
			{
			case '"':
				return ScanStringConstant(p, TK_StringConst);

			case '\'':
			{
				const char* q = p + 1;
				while (*q != '\'' && *q != '\n')
				{
					q++;
				}
				if (*q == '\'')
				{
					SetToken(p + 1, size_t(q - p - 1));
					Cursor = q + 1;
					TokenKind = TK_NameConst;
					return true;
				}
				break; // no closing quote on the line: unexpected character
			}

			case '.':
				if (Is(p[1], B_Digit))
				{
					end = FloatEnd(p, p);
					kind = TK_FloatConst;
				}
				else if (p[1] == '.')
				{
					kind = p[2] == '.' ? int(TK_Ellipsis) : int(TK_DotDot);
					end = p + (kind == TK_Ellipsis ? 3 : 2);
				}
				else
				{
					kind = '.';
				}
				break;

			case ':':
				kind = p[1] == ':' ? int(TK_ColonColon) : ':';
				break;

			case '>':
				if (p[1] == '>')
				{
					if (p[2] == '>')
					{
						kind = p[3] == '=' ? int(TK_URShiftEq) : int(TK_URShift);
					}
					else
					{
						kind = p[2] == '=' ? int(TK_RShiftEq) : int(TK_RShift);
					}
				}
				else
				{
					kind = p[1] == '=' ? int(TK_Geq) : '>';
				}
				break;

			case '<':
				if (p[1] == '<')
				{
					kind = p[2] == '=' ? int(TK_LShiftEq) : int(TK_LShift);
				}
				else if (p[1] == '=')
				{
					kind = TK_Leq;
				}
				else
				{
					kind = p[1] == '>' && p[2] == '=' ? int(TK_LtGtEq) : '<';
				}
				break;

			case '+':
				kind = p[1] == '=' ? int(TK_AddEq) : p[1] == '+' ? int(TK_Incr) : '+';
				break;
			case '-':
				kind = p[1] == '=' ? int(TK_SubEq) : p[1] == '-' ? int(TK_Decr) : p[1] == '>' ? int(TK_Arrow) : '-';
				break;
			case '*':
				kind = p[1] == '=' ? int(TK_MulEq) : p[1] == '*' ? int(TK_MulMul) : '*';
				break;
			case '/':
				kind = p[1] == '=' ? int(TK_DivEq) : '/';
				break;
			case '%':
				kind = p[1] == '=' ? int(TK_ModEq) : '%';
				break;
			case '&':
				kind = p[1] == '=' ? int(TK_AndEq) : p[1] == '&' ? int(TK_AndAnd) : '&';
				break;
			case '^':
				kind = p[1] == '=' ? int(TK_XorEq) : '^';
				break;
			case '|':
				kind = p[1] == '=' ? int(TK_OrEq) : p[1] == '|' ? int(TK_OrOr) : '|';
				break;
			case '=':
				kind = p[1] == '=' ? int(TK_Eq) : '=';
				break;
			case '!':
				kind = p[1] == '=' ? int(TK_Neq) : '!';
				break;
			case '~':
				kind = p[1] == '=' && p[2] == '=' ? int(TK_ApproxEq) : '~';
				break;

			case ';':
			case '{':
				// The state-option words last until the end of a state line.
				StateOptionWords = false;
				kind = c;
				break;

			case '}':
			case ',':
			case '(':
			case ')':
			case '[':
			case ']':
			case '?':
			case '@':
				kind = c;
				break;

			case '#':
				if (StartsWithInclude(p))
				{
					kind = TK_Include;
					end = p + 8;
				}
				else
				{
					kind = '#';
				}
				break;

			default:
				break;
			}
			if (kind > 255 && end == p + 1)
			{
				// Operators: the length follows from the type.
				switch (kind)
				{
				case TK_URShiftEq:
					end = p + 4;
					break;
				case TK_URShift:
				case TK_RShiftEq:
				case TK_LShiftEq:
				case TK_LtGtEq:
				case TK_ApproxEq:
					end = p + 3;
					break;
				default:
					end = p + 2;
					break;
				}
			}
		}

		if (kind != 0)
		{
			SetToken(p, size_t(end - p));
			Cursor = end;
			TokenKind = kind;
			return true;
		}

		// A byte that starts no token: reported, then skipped.
		Cursor = p + 1;
		ScriptError("Unexpected character: %c (ASCII %d)\n", int(int8_t(c)), int(int8_t(c)));
		p = Cursor;
	}
}

//==========================================================================
// The state rules
//==========================================================================

bool FScanner::ScanStateToken()
{
	const char* p = Cursor;
	if (!SkipSpace<RulesState>(p))
	{
		Cursor = TextEnd;
		return false;
	}
	const char c = *p;
	if (c == '"')
	{
		return ScanStringConstant(p, TK_NonWhitespace);
	}
	const char* end = p + 1;
	int kind;
	if (c == ':' || c == ';')
	{
		kind = c;
	}
	else if (c == '}')
	{
		kind = c;
		StateMode = 0;
		StateOptionWords = false;
	}
	else
	{
		end = RunEnd(p, B_State);
		if (end == p)
		{
			// A slash that starts no comment and cannot join a run: a token
			// of its own, so that the read still moves on.
			end = p + 1;
			kind = '/';
		}
		else
		{
			kind = TK_NonWhitespace;
			if (end - p == 4)
			{
				if (EqualsNoCase4(p, "stop"))
				{
					kind = TK_Stop;
				}
				else if (EqualsNoCase4(p, "wait"))
				{
					kind = TK_Wait;
				}
				else if (EqualsNoCase4(p, "fail"))
				{
					kind = TK_Fail;
				}
				else if (EqualsNoCase4(p, "loop"))
				{
					kind = TK_Loop;
				}
				else if (EqualsNoCase4(p, "goto"))
				{
					kind = TK_Goto;
					StateMode = 0;
					StateOptionWords = false;
				}
			}
		}
	}
	SetToken(p, size_t(end - p));
	Cursor = end;
	TokenKind = kind;
	return true;
}

//==========================================================================
// Printable token names
//==========================================================================

namespace
{

constexpr const char* NamedTokens[] = {
	"identifier", "string constant", "name constant", "integer constant", "unsigned constant",
	"float constant", "non-whitespace",
	"'::'", "'..'", "'...'", "'>>='", "'>>>='", "'<<='", "'+='", "'-='", "'*='", "'/='", "'%='", "'&='",
	"'^='", "'|='", "'>>'", "'>>>'", "'<<'", "'++'", "'--'", "'&&'", "'||'", "'<='", "'>='", "'=='",
	"'!='", "'~=='", "'<>='", "'**'", "'->'",
	"'action'", "'break'", "'case'", "'const'", "'continue'", "'default'", "'do'", "'else'", "'for'",
	"'if'", "'return'", "'switch'", "'until'", "'while'", "'bool'", "'float'", "'float32'", "'double'",
	"'char'", "'byte'", "'sbyte'", "'short'", "'ushort'", "'int8'", "'uint8'", "'int16'", "'uint16'",
	"'int'", "'uint'", "'long'", "'ulong'", "'void'", "'struct'", "'flagdef'", "'property'", "'class'",
	"'mixin'", "'enum'", "'name'", "'string'", "'sound'", "'state'", "'color'", "'goto'", "'abstract'",
	"'foreach'", "'unsafe'", "'true'", "'false'", "'none'", "'instanceof'", "'auto'", "'exec'",
	"'defaultproperties'", "'native'", "'var'", "'out'", "'ref'", "'event'", "'static'", "'transient'",
	"'volatile'", "'final'", "'throws'", "'extend'", "'public'", "'protected'", "'private'", "'dot'",
	"'cross'", "'ignores'", "'localized'", "'latent'", "'singular'", "'config'", "'coerce'", "'iterator'",
	"'virtual'", "'vararg'", "'ui'", "'play'", "'clearscope'", "'virtualscope'", "'override'", "'super'",
	"'null'", "'global'", "'stop'", "'include'", "'sealed'", "'is'", "'replaces'", "'vector2'",
	"'vector3'", "'map'", "'mapiterator'", "'array'", "'function'", "'in'", "'sizeof'", "'alignof'",
	"'states'", "'loop'", "'fail'", "'wait'", "'meta'", "'deprecated'", "'version'", "'readonly'",
	"'internal'", "'canraise'", "'fast'", "'light'", "'nodelay'", "'offset'", "'slow'", "'bright'",
	"'let'", "'static const'",
};
static_assert(sizeof(NamedTokens) / sizeof(NamedTokens[0]) == TK_LastToken - TK_Identifier + 1,
	"one printable name per named token type");

}

FString FScanner::TokenName(int token, const char* string)
{
	FString work;
	if (token > 32 && token < 256)
	{
		work.Format("'%c'", token);
	}
	else if (token >= TK_Identifier && token <= TK_LastToken)
	{
		work = NamedTokens[token - TK_Identifier];
		if (string != nullptr && token >= TK_Identifier && token <= TK_FloatConst)
		{
			work.AppendFormat(token == TK_StringConst ? " \"%s\"" : " '%s'", string);
		}
	}
	else
	{
		work.Format("Unknown(%d)", token);
	}
	return work;
}
