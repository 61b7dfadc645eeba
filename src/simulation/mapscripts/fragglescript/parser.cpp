#include "simulation/mapscripts/fragglescript/parser.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/cvars.h"
#include "console/printf.h"
#include "level/line_specials.h"
#include "simulation/mapscripts/fragglescript/script.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "simulation/specials/actions/specials.h"
#include "utility/engine_errors.h"
#include "world/actor.h"

CVAR(Bool, script_debug, false, 0)

uint32_t FsRunawayLimit = 0;

namespace
{

// Control characters, the space and every byte with the high bit set.
inline bool IsBlank(char c)
{
	return static_cast<signed char>(c) <= 32 && c != 0;
}

inline bool IsLetter(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsDigit(char c)
{
	return c >= '0' && c <= '9';
}

inline bool IsNameChar(char c)
{
	return IsLetter(c) || IsDigit(c) || c == '_';
}

inline bool IsNumberChar(char c)
{
	return IsDigit(c) || c == '.';
}

const char* const TokenKindNames[] = { "name", "number", "operator", "string", "duh", "function name" };

using FsOperation = void (FParser::*)(svalue_t& result, int start, int n, int stop);

struct FOperatorRow
{
	const char* text;
	bool forward;
	FsOperation operation;
};

// Searched in this order: a row earlier in the table binds more loosely.
const FOperatorRow Operators[] = {
	{ "=", true, &FParser::OPequals },
	{ "||", false, &FParser::OPor },
	{ "&&", false, &FParser::OPand },
	{ "|", false, &FParser::OPor_bin },
	{ "&", false, &FParser::OPand_bin },
	{ "==", false, &FParser::OPcmp },
	{ "!=", false, &FParser::OPnotcmp },
	{ "<", false, &FParser::OPlessthan },
	{ ">", false, &FParser::OPgreaterthan },
	{ "<=", false, &FParser::OPlessthanorequal },
	{ ">=", false, &FParser::OPgreaterthanorequal },
	{ "+", false, &FParser::OPplus },
	{ "-", false, &FParser::OPminus },
	{ "*", false, &FParser::OPmultiply },
	{ "/", false, &FParser::OPdivide },
	{ "%", false, &FParser::OPremainder },
	{ "~", false, &FParser::OPnot_bin },
	{ "!", false, &FParser::OPnot },
	{ "++", false, &FParser::OPincrement },
	{ "--", false, &FParser::OPdecrement },
	{ ".", false, &FParser::OPstructure },
};

} // namespace

CFsError::CFsError(const char* message)
{
	snprintf(msg, sizeof(msg), "%s", message);
}

void script_error(const char* format, ...)
{
	char message[2048];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(message, sizeof(message), format, arguments);
	va_end(arguments);
	throw CFsError(message);
}

[[noreturn]] static void FS_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void FS_Error(const char* format, ...)
{
	char message[1024];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(message, sizeof(message), format, arguments);
	va_end(arguments);
	throw CFraggleScriptError(message);
}

FParser::FParser(FLevelLocals* level, DFsScript* script) : level(level), script(script)
{
	tokens[0] = nullptr;
	tokenTypes[0] = TokName;
	result.setInt(0);
}

FParser::~FParser()
{
	delete[] tokenBuffer;
}

DFsScript* FParser::GlobalScope()
{
	DFraggleThinker* thinker = FraggleThinkerOf(level);
	return thinker != nullptr ? GC::ReadBarrier(thinker->globalScope) : nullptr;
}

// Every token's text is at most the characters it was read from plus its
// terminator, and a statement has at most MAXTOKENS tokens: a buffer of the
// text's size and that many terminators holds any statement of the text.
// An include may have grown the text since the last statement.
void FParser::EnsureTokenRoom()
{
	const size_t needed = script->data.Size() + MAXTOKENS + 33;
	if (tokenBufferSize >= needed) return;
	delete[] tokenBuffer;
	tokenBuffer = nullptr;
	tokenBuffer = new char[needed];
	tokenBufferSize = needed;
}

void FParser::AppendChar(char c)
{
	VELMOR_CHECK(tokenEnd + 1 < tokenBuffer + tokenBufferSize);
	*tokenEnd++ = c;
	*tokenEnd = 0;
}

void FParser::NextToken()
{
	const int current = tokenCount - 1;
	if (tokens[current][0] != 0 || tokenTypes[current] == TokString)
	{
		if (tokenCount > MAXTOKENS) script_error("too many tokens\n");
		tokens[tokenCount] = tokenEnd + 1;
		tokenEnd = tokens[tokenCount];
		*tokenEnd = 0;
		tokenTypes[tokenCount] = TokName;
		tokenCount++;
	}
	while (IsBlank(*scan)) scan++;
	if (*scan == 0)
	{
		if (tokens[0][0] == 0) return;
		script_error("missing ';'\n");
	}
	if (*scan == '(' && tokenCount >= 2 && tokenTypes[tokenCount - 2] == TokName)
	{
		tokenTypes[tokenCount - 2] = TokFunction;
	}
	const char* text = script->data.Data();
	switch (*scan)
	{
	case '{':
		braceKind = 0;
		section = script->FindSectionStart(int32_t(scan - text));
		if (section == nullptr) script_error("section not found!\n");
		scan++;
		break;
	case '}':
		braceKind = 1;
		section = script->FindSectionEnd(int32_t(scan - text));
		if (section == nullptr) script_error("section not found!\n");
		scan++;
		break;
	case '"':
		tokenTypes[tokenCount - 1] = TokString;
		if (tokenCount >= 2 && tokenTypes[tokenCount - 2] == TokString)
		{
			// Adjacent literals are one string: writing goes on at the end
			// of the previous one.
			tokenCount--;
			tokenEnd = tokens[tokenCount] - 1;
		}
		scan++;
		break;
	case ':':
		tokenCount = 1;
		tokens[0] = tokenBuffer;
		tokenEnd = tokenBuffer;
		*tokenEnd = 0;
		tokenTypes[0] = TokName;
		scan++;
		break;
	default:
		if (IsLetter(*scan) || *scan == '_') tokenTypes[tokenCount - 1] = TokName;
		else if (IsDigit(*scan)) tokenTypes[tokenCount - 1] = TokNumber;
		else tokenTypes[tokenCount - 1] = TokOperator;
		break;
	}
}

int32_t FParser::GetTokens(int32_t position)
{
	EnsureTokenRoom();
	const char* text = script->data.Data();
	scan = text + position;
	tokenCount = 1;
	tokens[0] = tokenBuffer;
	tokenEnd = tokenBuffer;
	*tokenEnd = 0;
	tokenTypes[0] = TokName;
	section = nullptr;
	NextToken();
	statementStart = int32_t(scan - text);

	while (*scan != 0)
	{
		if (section != nullptr) break;
		const int current = tokenCount - 1;
		const int32_t kind = tokenTypes[current];
		const char c = *scan;
		if (kind != TokString && c == ';') break;
		switch (kind)
		{
		case TokName:
			if (IsNameChar(c))
			{
				AppendChar(c);
				scan++;
			}
			else NextToken();
			break;
		case TokNumber:
			if (IsNumberChar(c))
			{
				AppendChar(c);
				scan++;
			}
			else NextToken();
			break;
		case TokOperator:
		{
			const char first = tokens[current][0];
			if (first == '(' || first == ')') NextToken();
			else if (first == 0 || c == first || c == '=')
			{
				AppendChar(c);
				scan++;
			}
			else NextToken();
			break;
		}
		case TokString:
			if (c == '"')
			{
				scan++;
				NextToken();
			}
			else if (c == '\\')
			{
				const char escaped = scan[1];
				// A backslash at the very end of the text escapes nothing:
				// the zero byte is never passed.
				if (escaped == 0)
				{
					scan++;
					break;
				}
				scan += 2;
				if (IsDigit(escaped))
				{
					AppendChar(28);
					AppendChar(char('A' + (escaped - '0')));
				}
				else if (escaped == 'a') AppendChar(7);
				else if (escaped == 'n') AppendChar('\n');
				else if (escaped == 't') AppendChar('\t');
				else AppendChar(escaped);
			}
			else
			{
				AppendChar(c);
				scan++;
			}
			break;
		default:
			// Kinds are only ever set to the four above and TokFunction,
			// which names only the token before the current one.
			NextToken();
			break;
		}
	}

	if (tokens[tokenCount - 1][0] == 0 && tokenTypes[tokenCount - 1] != TokString) tokenCount--;
	if (tokenCount > MAXTOKENS) script_error("too many tokens\n");
	if (section == nullptr && *scan == ';') scan++;
	rover = int32_t(scan - text);
	return rover;
}

void FParser::PrintTokens()
{
	for (int i = 0; i < tokenCount; i++)
	{
		const int32_t kind = tokenTypes[i];
		Printf("\n'%s' \t\t --%s", tokens[i], kind >= 0 && kind <= TokFunction ? TokenKindNames[kind] : "duh");
	}
	Printf("\n");
	if (section != nullptr) Printf("current section: offset %i\n", section->start_index);
}

void FParser::Run(int32_t start, int32_t begin, int32_t end)
{
	(void)begin;
	rover = start;
	prevSection = nullptr;
	uint32_t statements = 0;
	try
	{
		while (rover >= 0 && rover <= end && unsigned(rover) < script->data.Size() && script->data[unsigned(rover)] != 0)
		{
			if (FsRunawayLimit != 0 && ++statements > FsRunawayLimit) script_error("runaway script\n");
			prevSection = section;
			GetTokens(rover);
			if (tokenCount > 0)
			{
				if (script_debug) PrintTokens();
				RunStatement();
			}
			else if (section != nullptr)
			{
				spec_brace();
			}
		}
	}
	catch (const CFsError& error)
	{
		ErrorMessage(error.msg);
	}
	catch (const CFsTerminator&)
	{
	}
}

void FParser::ErrorMessage(const char* message)
{
	int line = 0;
	const TArray<char>& text = script->data;
	if (rover >= 0 && unsigned(rover) < text.Size())
	{
		const int32_t stop = statementStart < int32_t(text.Size()) ? statementStart : int32_t(text.Size());
		for (int32_t i = 0; i < stop; i++)
		{
			if (text[unsigned(i)] == '\n') line++;
		}
	}
	FS_Error("Script %d, line %d: %s", script->scriptnum, line, message);
}

void FParser::PointlessBrackets(int* start, int* stop)
{
	if (tokenTypes[*start] != TokOperator || tokenTypes[*stop] != TokOperator || tokens[*start][0] != '(') return;
	while (*start < *stop && tokenTypes[*start] == TokOperator && tokenTypes[*stop] == TokOperator &&
		   tokens[*start][0] == '(' && tokens[*stop][0] == ')')
	{
		int depth = 0;
		for (int i = *start; i < *stop; i++)
		{
			if (tokenTypes[i] != TokOperator) continue;
			if (tokens[i][0] == '(') depth++;
			else if (tokens[i][0] == ')') depth--;
			// Closed before the end: the brackets do not enclose the range.
			if (depth == 0) return;
		}
		(*start)++;
		(*stop)--;
	}
}

int FParser::FindOperator(int start, int stop, const char* text)
{
	int depth = 0;
	for (int i = start; i <= stop; i++)
	{
		if (tokenTypes[i] != TokOperator) continue;
		const char* token = tokens[i];
		if (token[0] == '(') depth++;
		else if (token[0] == ')') depth--;
		if (depth == 0 && token[0] == text[0] && strcmp(token, text) == 0) return i;
	}
	return -1;
}

int FParser::FindOperatorBackwards(int start, int stop, const char* text)
{
	int depth = 0;
	for (int i = stop; i >= start; i--)
	{
		if (tokenTypes[i] != TokOperator) continue;
		const char* token = tokens[i];
		if (token[0] == '(') depth--;
		else if (token[0] == ')') depth++;
		if (depth == 0 && token[0] == text[0] && strcmp(token, text) == 0) return i;
	}
	return -1;
}

void FParser::SimpleEvaluate(svalue_t& value, int index)
{
	switch (tokenTypes[index])
	{
	case TokName:
	{
		DFsVariable* variable = script->FindVariable(tokens[index], GlobalScope());
		if (variable == nullptr) script_error("unknown variable '%s'\n", tokens[index]);
		variable->GetValue(value);
		break;
	}
	case TokNumber:
		if (strchr(tokens[index], '.') != nullptr) value.setFixed(FsDoubleToFixed(FsLeadingDouble(tokens[index])));
		else value.setInt(FsLeadingInt(tokens[index]));
		break;
	case TokString:
		value.setString(tokens[index]);
		break;
	default:
		break;
	}
}

void FParser::EvaluateExpression(svalue_t& value, int start, int stop)
{
	if (start <= stop) PointlessBrackets(&start, &stop);
	if (start == stop)
	{
		SimpleEvaluate(value, start);
		return;
	}
	for (const FOperatorRow& row : Operators)
	{
		const int found = row.forward ? FindOperator(start, stop, row.text) : FindOperatorBackwards(start, stop, row.text);
		if (found != -1)
		{
			(this->*row.operation)(value, start, found, stop);
			return;
		}
	}
	if (start <= stop && tokenTypes[start] == TokFunction)
	{
		EvaluateFunction(value, start, stop);
		return;
	}
	FString text;
	for (int i = start; i <= stop; i++) text.AppendFormat("%s ", tokens[i]);
	script_error("couldnt evaluate expression: %s\n", text.GetChars());
}

int FParser::CollectArguments(svalue_t* argv, int argc, int from, int to)
{
	while (from <= to)
	{
		const int comma = FindOperator(from, to, ",");
		const int last = comma >= 0 ? comma - 1 : to;
		// An empty argument ends the list.
		if (last < from) break;
		if (argc == MAXARGS) script_error("too many arguments\n");
		EvaluateExpression(argv[argc++], from, last);
		if (comma < 0) break;
		from = comma + 1;
	}
	return argc;
}

void FParser::CallFunction(svalue_t& value, DFsVariable* func, svalue_t* argv, int argc, const char* name)
{
	argCount = argc;
	args = argv;
	result.type = SvInt;
	result.value.i = 0;
	funcName = name;
	if (func->type == SvFunction) func->value.handler(*this);
	else RunLineSpecial(func->value.ls);
	value = result;
}

void FParser::EvaluateFunction(svalue_t& value, int start, int stop)
{
	if (tokenTypes[stop] != TokOperator || strcmp(tokens[stop], ")") != 0) script_error("misplaced closing paren\n");
	const char* name = tokens[start];
	DFsScript* global = GlobalScope();
	DFsVariable* func = global != nullptr ? global->VariableForName(name) : nullptr;
	if (func == nullptr) script_error("no such function: '%s'\n", name);
	if (func->type != SvFunction && func->type != SvLineSpecial) script_error("'%s' not a function\n", name);
	svalue_t argv[MAXARGS];
	const int argc = CollectArguments(argv, 0, start + 2, stop - 1);
	CallFunction(value, func, argv, argc, name);
}

void FParser::OPstructure(svalue_t& value, int start, int n, int stop)
{
	const char* name = n < stop ? tokens[n + 1] : "";
	DFsScript* global = GlobalScope();
	DFsVariable* func = global != nullptr ? global->VariableForName(name) : nullptr;
	if (func == nullptr) script_error("no such function: '%s'\n", name);
	if (func->type != SvFunction) script_error("'%s' not a function\n", name);
	svalue_t argv[MAXARGS];
	EvaluateExpression(argv[0], start, n - 1);
	int argc = 1;
	if (n + 1 < stop) argc = CollectArguments(argv, argc, n + 3, stop - 1);
	CallFunction(value, func, argv, argc, name);
}

bool FParser::CheckArgs(int n)
{
	if (argCount < n) script_error("Insufficient parameters for '%s'\n", funcName.GetChars());
	return true;
}

void FParser::RunLineSpecial(const FLineSpecial* special)
{
	if (argCount < special->minArgs) script_error("Insufficient parameters for '%s'\n", funcName.GetChars());
	int specialArgs[5] = {};
	for (int i = 0; i < 5 && i < argCount; i++) specialArgs[i] = intvalue(args[i]);
	AActor* activator = script->trigger.Get();
	result.value.i = P_ExecuteSpecial(level, special->number, nullptr, activator, false, specialArgs[0], specialArgs[1],
		specialArgs[2], specialArgs[3], specialArgs[4]);
}
