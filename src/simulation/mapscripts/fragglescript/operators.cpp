// The operations of the FraggleScript operators. Integer arithmetic is 32-bit
// two's complement and wraps; products and quotients of fixed-point operands
// go through floating point and are truncated back.

#include <climits>
#include <cstring>

#include "simulation/mapscripts/fragglescript/parser.h"
#include "simulation/mapscripts/fragglescript/script.h"

namespace
{

inline int32_t Wrap(int64_t number)
{
	return int32_t(uint32_t(uint64_t(number)));
}

}

void FParser::EvaluateBoth(svalue_t& left, svalue_t& right, int start, int n, int stop)
{
	EvaluateExpression(left, start, n - 1);
	EvaluateExpression(right, n + 1, stop);
}

void FParser::OPequals(svalue_t& value, int start, int n, int stop)
{
	DFsVariable* variable = script->FindVariable(tokens[start], GlobalScope());
	if (variable == nullptr) script_error("unknown variable '%s'\n", tokens[start]);
	EvaluateExpression(value, n + 1, stop);
	variable->SetValue(level, value);
}

void FParser::OPor(svalue_t& value, int start, int n, int stop)
{
	EvaluateExpression(value, start, n - 1);
	if (intvalue(value) != 0)
	{
		value.setInt(1);
		return;
	}
	EvaluateExpression(value, n + 1, stop);
	value.setInt(intvalue(value) != 0);
}

void FParser::OPand(svalue_t& value, int start, int n, int stop)
{
	EvaluateExpression(value, start, n - 1);
	if (intvalue(value) == 0)
	{
		value.setInt(0);
		return;
	}
	EvaluateExpression(value, n + 1, stop);
	value.setInt(intvalue(value) != 0);
}

void FParser::OPor_bin(svalue_t& value, int start, int n, int stop)
{
	svalue_t left, right;
	EvaluateBoth(left, right, start, n, stop);
	value.setInt(intvalue(left) | intvalue(right));
}

void FParser::OPand_bin(svalue_t& value, int start, int n, int stop)
{
	svalue_t left, right;
	EvaluateBoth(left, right, start, n, stop);
	value.setInt(intvalue(left) & intvalue(right));
}

void FParser::OPnot_bin(svalue_t& value, int, int n, int stop)
{
	svalue_t right;
	EvaluateExpression(right, n + 1, stop);
	value.setInt(~intvalue(right));
}

void FParser::OPnot(svalue_t& value, int, int n, int stop)
{
	svalue_t right;
	EvaluateExpression(right, n + 1, stop);
	value.setInt(intvalue(right) == 0);
}

void FParser::OPcmp(svalue_t& value, int start, int n, int stop)
{
	svalue_t left, right;
	EvaluateBoth(left, right, start, n, stop);
	if (left.type == SvString && right.type == SvString) value.setInt(left.string.Compare(right.string) == 0);
	else if (left.type == SvActor && right.type == SvActor) value.setInt(left.value.mobj == right.value.mobj);
	else if (left.type == SvFixed || right.type == SvFixed) value.setInt(fixedvalue(left) == fixedvalue(right));
	else value.setInt(intvalue(left) == intvalue(right));
}

void FParser::OPnotcmp(svalue_t& value, int start, int n, int stop)
{
	OPcmp(value, start, n, stop);
	value.setInt(value.value.i == 0);
}

void FParser::CompareOperands(svalue_t& value, int start, int n, int stop, bool (*holds)(int32_t, int32_t))
{
	svalue_t left, right;
	EvaluateBoth(left, right, start, n, stop);
	// Texts compare by their leading numbers here, never as texts.
	if (left.type == SvFixed || right.type == SvFixed) value.setInt(holds(fixedvalue(left), fixedvalue(right)));
	else value.setInt(holds(intvalue(left), intvalue(right)));
}

void FParser::OPlessthan(svalue_t& value, int start, int n, int stop)
{
	CompareOperands(value, start, n, stop, [](int32_t a, int32_t b) { return a < b; });
}

void FParser::OPgreaterthan(svalue_t& value, int start, int n, int stop)
{
	CompareOperands(value, start, n, stop, [](int32_t a, int32_t b) { return a > b; });
}

void FParser::OPlessthanorequal(svalue_t& value, int start, int n, int stop)
{
	CompareOperands(value, start, n, stop, [](int32_t a, int32_t b) { return a <= b; });
}

void FParser::OPgreaterthanorequal(svalue_t& value, int start, int n, int stop)
{
	CompareOperands(value, start, n, stop, [](int32_t a, int32_t b) { return a >= b; });
}

void FParser::OPplus(svalue_t& value, int start, int n, int stop)
{
	svalue_t left, right;
	EvaluateBoth(left, right, start, n, stop);
	if (left.type == SvString)
	{
		FString text;
		if (right.type == SvFixed) text.Format("%s%4.4f", left.string.GetChars(), floatvalue(right));
		else if (right.type == SvString) text.Format("%s%s", left.string.GetChars(), right.string.GetChars());
		else text.Format("%s%i", left.string.GetChars(), intvalue(right));
		value.setString(text);
	}
	else if (left.type == SvFixed || right.type == SvFixed)
	{
		value.setFixed(Wrap(int64_t(fixedvalue(left)) + fixedvalue(right)));
	}
	else
	{
		value.setInt(Wrap(int64_t(intvalue(left)) + intvalue(right)));
	}
}

void FParser::OPminus(svalue_t& value, int start, int n, int stop)
{
	svalue_t left, right;
	// At the start of the range the minus is unary: the left side stays 0.
	if (start != n) EvaluateExpression(left, start, n - 1);
	EvaluateExpression(right, n + 1, stop);
	if (left.type == SvFixed || right.type == SvFixed) value.setFixed(Wrap(int64_t(fixedvalue(left)) - fixedvalue(right)));
	else value.setInt(Wrap(int64_t(intvalue(left)) - intvalue(right)));
}

void FParser::OPmultiply(svalue_t& value, int start, int n, int stop)
{
	svalue_t left, right;
	EvaluateBoth(left, right, start, n, stop);
	if (left.type == SvFixed || right.type == SvFixed) value.setFixed(FsDoubleToFixed(floatvalue(left) * floatvalue(right)));
	else value.setInt(Wrap(int64_t(intvalue(left)) * intvalue(right)));
}

void FParser::OPdivide(svalue_t& value, int start, int n, int stop)
{
	svalue_t left, right;
	EvaluateBoth(left, right, start, n, stop);
	if (left.type == SvFixed || right.type == SvFixed)
	{
		const double divisor = floatvalue(right);
		if (divisor == 0.0) script_error("divide by zero\n");
		value.setFixed(FsDoubleToFixed(floatvalue(left) / divisor));
		return;
	}
	const int32_t divisor = intvalue(right);
	if (divisor == 0) script_error("divide by zero\n");
	const int32_t dividend = intvalue(left);
	value.setInt(divisor == -1 ? Wrap(-int64_t(dividend)) : dividend / divisor);
}

void FParser::OPremainder(svalue_t& value, int start, int n, int stop)
{
	svalue_t left, right;
	EvaluateBoth(left, right, start, n, stop);
	const int32_t divisor = intvalue(right);
	if (divisor == 0) script_error("divide by zero\n");
	value.setInt(divisor == -1 ? 0 : intvalue(left) % divisor);
}

namespace
{

// The variable of an increment or decrement: named by the last token of a
// prefix form and the first of a postfix form.
int StepTarget(int start, int n, int stop)
{
	if (start == n) return stop;
	if (n == stop) return start;
	return -1;
}

}

void FParser::StepVariable(svalue_t& value, int start, int n, int stop, int delta)
{
	const int target = StepTarget(start, n, stop);
	if (target < 0) script_error("incorrect arguments to %s operator\n", delta > 0 ? "++" : "--");
	DFsVariable* variable = script->FindVariable(tokens[target], GlobalScope());
	if (variable == nullptr) script_error("unknown variable '%s'\n", tokens[target]);
	svalue_t old, stepped;
	variable->GetValue(old);
	if (variable->type == SvFixed) stepped.setFixed(FsDoubleToFixed(floatvalue(old) + delta));
	else stepped.setInt(Wrap(int64_t(intvalue(old)) + delta));
	variable->SetValue(level, stepped);
	value = start == n ? stepped : old;
}

void FParser::OPincrement(svalue_t& value, int start, int n, int stop)
{
	StepVariable(value, start, n, stop, 1);
}

void FParser::OPdecrement(svalue_t& value, int start, int n, int stop)
{
	StepVariable(value, start, n, stop, -1);
}
