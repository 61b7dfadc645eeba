#pragma once
// The FraggleScript interpreter: it reads a script's text one statement at a
// time into a token list, runs control statements and declarations, and
// evaluates everything else by splitting the token range at the loosest
// operator. Positions in the text are offsets into the script's data, so
// that an include growing the data moves nothing the parser holds.

#include <cstdint>

#include "console/cvars.h"
#include "simulation/mapscripts/fragglescript/values.h"
#include "utility/fstring.h"

class AActor;
class DFsScript;
class PClass;
using PClassActor = PClass;
class DFsSection;
struct FLevelLocals;
struct FLineSpecial;

enum : int32_t
{
	TokName = 0,
	TokNumber = 1,
	TokOperator = 2,
	TokString = 3,
	TokUnset = 4,
	TokFunction = 5,
};

// A script error: ends the current run of the script, which prints it.
class CFsError
{
public:
	explicit CFsError(const char* message);
	char msg[2048];
};

// Ends the current run quietly (return and the waits).
class CFsTerminator
{
public:
	int exitCode = 0;
};

// The statements one run may read before it ends as a runaway script; 0, as
// in play, for no limit. Fuzzing sets one to keep each input's runs short.
extern uint32_t FsRunawayLimit;

[[noreturn]] void script_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

class FParser
{
public:
	enum
	{
		MAXTOKENS = 256,
		MAXARGS = 128,
	};

	FParser(FLevelLocals* level, DFsScript* script);
	~FParser();
	FParser(const FParser&) = delete;
	FParser& operator=(const FParser&) = delete;

	int32_t statementStart = 0;
	int32_t rover = 0;
	// One slot more than a statement may fill: the tokenizer always opens
	// the next token before it knows whether the statement goes on.
	char* tokens[MAXTOKENS + 1];
	int32_t tokenTypes[MAXTOKENS + 1];
	int tokenCount = 0;
	FLevelLocals* level;
	DFsScript* script;
	DFsSection* section = nullptr;
	DFsSection* prevSection = nullptr;
	int braceKind = 0;
	int argCount = 0;
	svalue_t* args = nullptr;
	svalue_t result;
	FString funcName;

	// Runs statements from the offset start until past end or a zero byte.
	void Run(int32_t start, int32_t begin, int32_t end);
	// Reads the statement at the offset; returns the offset after it.
	int32_t GetTokens(int32_t position);
	void PrintTokens();
	void RunStatement();

	void EvaluateExpression(svalue_t& result, int start, int stop);
	int FindOperator(int start, int stop, const char* text);
	int FindOperatorBackwards(int start, int stop, const char* text);
	void SimpleEvaluate(svalue_t& result, int index);
	void PointlessBrackets(int* start, int* stop);
	void EvaluateFunction(svalue_t& result, int start, int stop);
	[[noreturn]] void ErrorMessage(const char* message);

	// True when the call has at least n arguments; otherwise a script error.
	bool CheckArgs(int n);
	void RunLineSpecial(const FLineSpecial* special);

	// The argument resolvers of the built-ins.
	PClassActor* T_GetMobjType(const svalue_t& v);
	// 0 to 7 for a player in the game, else -1.
	int32_t T_GetPlayerNum(const svalue_t& v);
	AActor* T_GetPlayerActor(const svalue_t& v);
	// The text forms of the arguments from first on, concatenated.
	FString GetFormatString(int first);
	// The innermost loop section holding the current offset, null for none.
	DFsSection* looping_section();
	// The running script recorded at the current offset, queued with the
	// thinker; null without one.
	class DRunningScript* SaveCurrentScript();

	// The operators, each given the whole range and the operator's index.
	void OPstructure(svalue_t& result, int start, int n, int stop);
	void OPequals(svalue_t& result, int start, int n, int stop);
	void OPor(svalue_t& result, int start, int n, int stop);
	void OPand(svalue_t& result, int start, int n, int stop);
	void OPor_bin(svalue_t& result, int start, int n, int stop);
	void OPand_bin(svalue_t& result, int start, int n, int stop);
	void OPcmp(svalue_t& result, int start, int n, int stop);
	void OPnotcmp(svalue_t& result, int start, int n, int stop);
	void OPlessthan(svalue_t& result, int start, int n, int stop);
	void OPgreaterthan(svalue_t& result, int start, int n, int stop);
	void OPlessthanorequal(svalue_t& result, int start, int n, int stop);
	void OPgreaterthanorequal(svalue_t& result, int start, int n, int stop);
	void OPplus(svalue_t& result, int start, int n, int stop);
	void OPminus(svalue_t& result, int start, int n, int stop);
	void OPmultiply(svalue_t& result, int start, int n, int stop);
	void OPdivide(svalue_t& result, int start, int n, int stop);
	void OPremainder(svalue_t& result, int start, int n, int stop);
	void OPnot_bin(svalue_t& result, int start, int n, int stop);
	void OPnot(svalue_t& result, int start, int n, int stop);
	void OPincrement(svalue_t& result, int start, int n, int stop);
	void OPdecrement(svalue_t& result, int start, int n, int stop);

	// The statement rules.
	bool spec_if();
	bool spec_elseif(bool lastiftrue);
	void spec_else(bool lastiftrue);
	void spec_while();
	void spec_for();
	void spec_brace();
	bool spec_variable();
	void spec_script();
	void ParseVarLine(int32_t vtype, int start);
	void CreateVariable(int32_t vtype, DFsScript* owner, int start, int stop);

private:
	void NextToken();
	void AppendChar(char c);
	void EnsureTokenRoom();
	// The script's global scope, null without a live thinker.
	DFsScript* GlobalScope();
	void CallFunction(svalue_t& result, DFsVariable* func, svalue_t* argv, int argc, const char* name);
	// Evaluates the arguments from..to (inclusive) separated by commas at
	// depth 0 into argv after the first argc; returns the new count.
	int CollectArguments(svalue_t* argv, int argc, int from, int to);
	// The closing parenthesis of the condition, -1 for none.
	int ConditionEnd() { return FindOperator(0, tokenCount - 1, ")"); }
	bool BlockForm(int conditionEnd) const;
	void SkipBlock();
	void ElseRule();
	void CompareOperands(svalue_t& value, int start, int n, int stop, bool (*holds)(int32_t, int32_t));
	// Evaluates a condition ending before the parenthesis at endParen; a
	// false one skips the block form, a true one-line form runs the rest.
	bool ConditionalBranch(int endParen);
	void StepVariable(svalue_t& value, int start, int n, int stop, int delta);
	void EvaluateBoth(svalue_t& left, svalue_t& right, int start, int n, int stop);

	char* tokenBuffer = nullptr;
	size_t tokenBufferSize = 0;
	// The terminator of the token being written.
	char* tokenEnd = nullptr;
	// The tokenizer's read position in the script's text.
	const char* scan = nullptr;
};

EXTERN_CVAR(Bool, script_debug)
