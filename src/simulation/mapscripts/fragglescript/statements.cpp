// The FraggleScript statements. Conditions are evaluated when their statement
// is read; blocks are skipped or repeated by moving the read position to the
// braces the preprocessing found.

#include <cstring>

#include "console/printf.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "simulation/mapscripts/fragglescript/parser.h"
#include "simulation/mapscripts/fragglescript/script.h"

void FParser::RunStatement()
{
	const char* first = tokens[0];
	if (tokenTypes[0] == TokName)
	{
		if (strcmp(first, "else") == 0)
		{
			ElseRule();
			return;
		}
		if (spec_variable()) return;
	}
	else if (tokenTypes[0] == TokFunction)
	{
		if (strcmp(first, "if") == 0)
		{
			script->lastiftrue = spec_if();
			return;
		}
		if (strcmp(first, "elseif") == 0)
		{
			if (prevSection == nullptr || (prevSection->type != SectionIf && prevSection->type != SectionElseIf))
			{
				script_error("elseif statement without if\n");
			}
			script->lastiftrue = spec_elseif(script->lastiftrue);
			return;
		}
		if (strcmp(first, "else") == 0)
		{
			ElseRule();
			return;
		}
		if (strcmp(first, "while") == 0)
		{
			spec_while();
			return;
		}
		if (strcmp(first, "for") == 0)
		{
			spec_for();
			return;
		}
	}
	svalue_t discarded;
	EvaluateExpression(discarded, 0, tokenCount - 1);
}

void FParser::ElseRule()
{
	// The statement before must be the closing brace of the if or elseif
	// block: nothing may stand between it and the else.
	if (prevSection == nullptr || (prevSection->type != SectionIf && prevSection->type != SectionElseIf))
	{
		script_error("else statement without if\n");
	}
	spec_else(script->lastiftrue);
	script->lastiftrue = true;
}

bool FParser::BlockForm(int conditionEnd) const
{
	return section != nullptr && braceKind == 0 && conditionEnd == tokenCount - 1;
}

void FParser::SkipBlock()
{
	rover = section->end_index + 1;
}

bool FParser::ConditionalBranch(int endParen)
{
	svalue_t condition;
	EvaluateExpression(condition, 2, endParen - 1);
	const bool istrue = intvalue(condition) != 0;
	if (BlockForm(endParen))
	{
		if (!istrue) SkipBlock();
		return istrue;
	}
	if (istrue && endParen < tokenCount - 1)
	{
		svalue_t discarded;
		EvaluateExpression(discarded, endParen + 1, tokenCount - 1);
	}
	return istrue;
}

bool FParser::spec_if()
{
	const int endParen = ConditionEnd();
	if (endParen < 0) script_error("parse error in if statement\n");
	return ConditionalBranch(endParen);
}

bool FParser::spec_elseif(bool lastiftrue)
{
	const int endParen = ConditionEnd();
	if (endParen < 0) script_error("parse error in elseif statement\n");
	if (lastiftrue)
	{
		if (section != nullptr && braceKind == 0) SkipBlock();
		return true;
	}
	return ConditionalBranch(endParen);
}

void FParser::spec_else(bool lastiftrue)
{
	if (lastiftrue && section != nullptr && braceKind == 0) SkipBlock();
}

void FParser::spec_while()
{
	if (section == nullptr) script_error("no {} section given for loop\n");
	const int endParen = ConditionEnd();
	if (endParen < 0) script_error("parse error in loop statement\n");
	svalue_t condition;
	EvaluateExpression(condition, 2, endParen - 1);
	if (intvalue(condition) == 0) SkipBlock();
}

void FParser::spec_for()
{
	if (section == nullptr) script_error("need {} delimiters for for()\n");
	const int last = tokenCount - 1;
	const int comma1 = FindOperator(2, last, ",");
	const int comma2 = comma1 >= 0 ? FindOperator(comma1 + 1, last, ",") : -1;
	if (comma1 < 0 || comma2 < 0) script_error("incorrect arguments to for()\n");
	svalue_t value;
	if (section == prevSection)
	{
		// Read again after the block's closing brace: step, then test.
		EvaluateExpression(value, comma2 + 1, last - 1);
		EvaluateExpression(value, comma1 + 1, comma2 - 1);
		if (intvalue(value) == 0) SkipBlock();
		return;
	}
	EvaluateExpression(value, 2, comma1 - 1);
}

void FParser::spec_brace()
{
	if (braceKind == 1 && section->type == SectionLoop) rover = section->loop_index;
}

bool FParser::spec_variable()
{
	int keyword = 0;
	if (strcmp(tokens[0], "hub") == 0)
	{
		if (tokenCount < 2) return false;
		keyword = 1;
	}
	const char* word = tokens[keyword];
	int32_t vtype;
	if (strcmp(word, "const") == 0) vtype = SvConst;
	else if (strcmp(word, "string") == 0) vtype = SvString;
	else if (strcmp(word, "int") == 0) vtype = SvInt;
	else if (strcmp(word, "mobj") == 0) vtype = SvActor;
	else if (strcmp(word, "fixed") == 0 || strcmp(word, "float") == 0) vtype = SvFixed;
	else if (strcmp(word, "script") == 0)
	{
		spec_script();
		return true;
	}
	else return false;
	ParseVarLine(vtype, keyword + 1);
	return true;
}

void FParser::ParseVarLine(int32_t vtype, int start)
{
	const int last = tokenCount - 1;
	while (start <= last)
	{
		const int comma = FindOperator(start, last, ",");
		const int stop = comma >= 0 ? comma - 1 : last;
		CreateVariable(vtype, script, start, stop);
		if (comma < 0) break;
		start = comma + 1;
	}
}

void FParser::CreateVariable(int32_t vtype, DFsScript* owner, int start, int stop)
{
	if (tokenTypes[start] != TokName) script_error("invalid name for variable: '%s'\n", tokens[start]);
	if (owner->VariableForName(tokens[start]) != nullptr)
	{
		Printf("FS: redefined symbol: '%s'\n", tokens[start]);
		return;
	}
	owner->NewVariable(tokens[start], vtype);
	if (stop > start)
	{
		svalue_t discarded;
		EvaluateExpression(discarded, start, stop);
	}
}

void FParser::spec_script()
{
	if (section == nullptr) script_error("need seperators for newscript\n");
	if (tokenCount < 2) script_error("need newscript number\n");
	svalue_t number;
	EvaluateExpression(number, 1, tokenCount - 1);
	const int32_t scriptnum = intvalue(number);
	if (scriptnum < 0 || scriptnum >= MAXSCRIPTS) script_error("invalid newscript number\n");

	// The section belongs to this script's text, so both offsets are in it.
	const int32_t begin = section->start_index + 1;
	int32_t length = section->end_index - section->start_index - 2;
	const int32_t available = int32_t(script->data.Size()) - 1 - begin;
	if (length > available) length = available;
	if (length < 0 || begin < 0) length = 0;
	rover = section->end_index + 1;
	// Defined ahead of the run from this same block (a run may already be
	// queued for it): kept.
	DFsScript* defined = GC::ReadBarrier(script->children[scriptnum]);
	if (defined != nullptr && defined->data.Size() == unsigned(length + 1) &&
		(length == 0 || memcmp(defined->data.Data(), script->data.Data() + begin, size_t(length)) == 0))
	{
		return;
	}
	DFsScript* child = Create<DFsScript>();
	script->children[scriptnum] = child;
	GC::WriteBarrier(script, child);
	child->data.Resize(unsigned(length + 1));
	if (length != 0) memcpy(child->data.Data(), script->data.Data() + begin, size_t(length));
	child->data[unsigned(length)] = 0;
	child->scriptnum = scriptnum;
	child->parent = script;
	GC::WriteBarrier(child, script);
	child->Preprocess(level);
}
