#include "scripting/frontend/zovavivo_parsing.h"

#include <algorithm>
#include <cmath>

#include "objects/class_registry.h"
#include "scripting/compiler/array_element.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/compile_context.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/compiler/logical_operators.h"
#include "scripting/compiler/math_builtins.h"
#include "scripting/compiler/nesting_limit.h"
#include "scripting/compiler/random_builtins.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/unary_operators.h"
#include "scripting/frontend/game_nodes.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "utility/random.h"
#include "utility/tarray.h"

namespace zovavivo_parse
{
namespace
{
int NestingDepth = 0;
}

NestingGuard::NestingGuard(FScanner& sc, unsigned levels) : sc(sc)
{
	for (unsigned i = 0; i < levels; i++)
	{
		Deepen();
	}
}

NestingGuard::~NestingGuard()
{
	NestingDepth -= int(Levels);
}

void NestingGuard::Deepen()
{
	if (NestingDepth >= MaxNestingDepth)
	{
		sc.ScriptError("%s", NestingTooDeepText().GetChars());
	}
	NestingDepth++;
	Levels++;
}

namespace
{
// Constant expressions of constant, enum and array-size definitions. Names
// resolve to constants of the class (with its ancestors) or the namespace.
class ZConstParser
{
public:
	ZConstParser(FScanner& sc, PClass* cls, PNamespace* ns) : sc(sc), cls(cls), ns(ns) {}

	ZConst Parse() { return Ternary(); }

private:
	ZConst Ternary()
	{
		const NestingGuard nesting(sc);
		ZConst c = Binary(0);
		if (sc.CheckToken('?'))
		{
			ZConst a = Ternary();
			sc.MustGetToken(':');
			ZConst b = Ternary();
			return Truth(c) ? a : b;
		}
		return c;
	}

	static bool Truth(const ZConst& c) { return c.isFloat ? c.d != 0 : c.i != 0; }

	static int Precedence(int token)
	{
		switch (token)
		{
		case TK_OrOr: return 1;
		case TK_AndAnd: return 2;
		case '|': return 3;
		case '^': return 4;
		case '&': return 5;
		case TK_Eq: case TK_Neq: return 6;
		case '<': case '>': case TK_Leq: case TK_Geq: return 7;
		case TK_LShift: case TK_RShift: return 8;
		case '+': case '-': return 9;
		case '*': case '/': case '%': return 10;
		default: return -1;
		}
	}

	ZConst Binary(int minPrecedence)
	{
		ZConst left = Unary();
		while (sc.GetToken())
		{
			const int op = sc.TokenKind;
			const int precedence = Precedence(op);
			if (precedence <= minPrecedence)
			{
				sc.UnGet();
				break;
			}
			ZConst right = Binary(precedence);
			left = Apply(op, left, right);
		}
		return left;
	}

	ZConst Apply(int op, const ZConst& a, const ZConst& b)
	{
		ZConst r;
		const bool f = a.isFloat || b.isFloat;
		auto boolean = [&](bool v) { r.i = v ? 1 : 0; return r; };
		switch (op)
		{
		case TK_OrOr: return boolean(Truth(a) || Truth(b));
		case TK_AndAnd: return boolean(Truth(a) && Truth(b));
		case TK_Eq: return boolean(f ? a.AsFloat() == b.AsFloat() : a.i == b.i);
		case TK_Neq: return boolean(f ? a.AsFloat() != b.AsFloat() : a.i != b.i);
		case '<': return boolean(f ? a.AsFloat() < b.AsFloat() : a.i < b.i);
		case '>': return boolean(f ? a.AsFloat() > b.AsFloat() : a.i > b.i);
		case TK_Leq: return boolean(f ? a.AsFloat() <= b.AsFloat() : a.i <= b.i);
		case TK_Geq: return boolean(f ? a.AsFloat() >= b.AsFloat() : a.i >= b.i);
		default: break;
		}
		if (op == '|' || op == '^' || op == '&' || op == TK_LShift || op == TK_RShift)
		{
			if (f)
			{
				sc.ScriptError("Integer operands required");
			}
			const int64_t x = int32_t(a.i);
			const int64_t y = int32_t(b.i);
			r.i = op == '|' ? x | y : op == '^' ? x ^ y : op == '&' ? x & y
				: op == TK_LShift ? int32_t(uint32_t(x) << (y & 31)) : int32_t(x) >> (y & 31);
			return r;
		}
		if (f)
		{
			r.isFloat = true;
			const double x = a.AsFloat();
			const double y = b.AsFloat();
			r.d = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : op == '/' ? x / y : std::fmod(x, y);
			return r;
		}
		if ((op == '/' || op == '%') && b.i == 0)
		{
			sc.ScriptError("Division by 0");
		}
		const int32_t x = int32_t(a.i);
		const int32_t y = int32_t(b.i);
		// Wrapping as the script machine's 32-bit integers do.
		r.i = op == '+' ? int32_t(uint32_t(x) + uint32_t(y)) : op == '-' ? int32_t(uint32_t(x) - uint32_t(y))
			: op == '*' ? int32_t(uint32_t(x) * uint32_t(y)) : (x == INT32_MIN && y == -1) ? x
			: op == '/' ? x / y : x % y;
		return r;
	}

	ZConst Unary()
	{
		const NestingGuard nesting(sc);
		sc.MustGetAnyToken();
		ZConst r;
		switch (sc.TokenKind)
		{
		case '-': {
			ZConst v = Unary();
			if (v.isFloat)
			{
				v.d = -v.d;
			}
			else
			{
				v.i = int32_t(0u - uint32_t(v.i));
			}
			return v;
		}
		case '+':
			return Unary();
		case '~': {
			ZConst v = Unary();
			v.i = ~int32_t(v.i);
			return v;
		}
		case '!': {
			sc.MustGetAnyToken();
			if (sc.TokenKind == '!')
			{
				sc.ScriptError("Unexpected '!'");
			}
			sc.UnGet();
			ZConst v = Unary();
			r.i = Truth(v) ? 0 : 1;
			return r;
		}
		case '(': {
			r = Ternary();
			sc.MustGetToken(')');
			return r;
		}
		case TK_IntConst:
		case TK_UIntConst:
			r.i = sc.Number64;
			return r;
		case TK_FloatConst:
			r.isFloat = true;
			r.d = sc.Float;
			return r;
		case TK_True:
			r.i = 1;
			return r;
		case TK_False:
			return r;
		case TK_Identifier: {
			const FString name = sc.TokenText;
			if (sc.CheckToken('('))
			{
				return Call(name);
			}
			return Name(FName(name.GetChars()));
		}
		default:
			sc.ScriptError("Unexpected '%s' in expression", sc.TokenText);
			return r;
		}
	}

	// The built-in numeric functions; angles are in degrees.
	ZConst Call(const FString& name)
	{
		TArray<ZConst> args;
		if (!sc.CheckToken(')'))
		{
			do
			{
				args.Push(Ternary());
			} while (sc.CheckToken(','));
			sc.MustGetToken(')');
		}
		auto need = [&](unsigned count) {
			if (args.Size() != count)
			{
				sc.ScriptError("%s requires %u arguments", name.GetChars(), count);
			}
		};
		const bool anyFloat = [&] {
			for (const ZConst& a : args)
			{
				if (a.isFloat)
				{
					return true;
				}
			}
			return false;
		}();
		auto number = [&](double d) {
			ZConst r;
			r.isFloat = true;
			r.d = d;
			return r;
		};
		constexpr double degrees = 180.0 / 3.14159265358979323846;
		if (name.CompareNoCase("Clamp") == 0)
		{
			need(3);
			if (anyFloat)
			{
				return number(std::clamp(args[0].AsFloat(), args[1].AsFloat(), std::max(args[1].AsFloat(), args[2].AsFloat())));
			}
			ZConst r;
			r.i = std::clamp(args[0].i, args[1].i, std::max(args[1].i, args[2].i));
			return r;
		}
		if (name.CompareNoCase("Min") == 0 || name.CompareNoCase("Max") == 0)
		{
			if (args.Size() == 0)
			{
				sc.ScriptError("%s requires at least 1 argument", name.GetChars());
			}
			const bool isMin = name.CompareNoCase("Min") == 0;
			ZConst r = args[0];
			for (const ZConst& a : args)
			{
				const bool better = isMin ? a.AsFloat() < r.AsFloat() : a.AsFloat() > r.AsFloat();
				if (better)
				{
					r = a;
				}
			}
			if (anyFloat && !r.isFloat)
			{
				return number(r.AsFloat());
			}
			return r;
		}
		if (name.CompareNoCase("Abs") == 0)
		{
			need(1);
			ZConst r = args[0];
			if (r.isFloat)
			{
				r.d = std::fabs(r.d);
			}
			else
			{
				r.i = r.i < 0 ? int32_t(0u - uint32_t(r.i)) : r.i;
			}
			return r;
		}
		if (name.CompareNoCase("ATan2") == 0)
		{
			need(2);
			return number(std::atan2(args[0].AsFloat(), args[1].AsFloat()) * degrees);
		}
		if (name.CompareNoCase("VectorAngle") == 0)
		{
			need(2);
			return number(std::atan2(args[1].AsFloat(), args[0].AsFloat()) * degrees);
		}
		if (name.CompareNoCase("Sqrt") == 0)
		{
			need(1);
			return number(std::sqrt(args[0].AsFloat()));
		}
		if (name.CompareNoCase("Sin") == 0 || name.CompareNoCase("Cos") == 0)
		{
			need(1);
			const double a = args[0].AsFloat() / degrees;
			return number(name.CompareNoCase("Sin") == 0 ? std::sin(a) : std::cos(a));
		}
		if (name.CompareNoCase("Int") == 0)
		{
			need(1);
			ZConst r;
			r.i = args[0].isFloat ? int(args[0].d) : args[0].i;
			return r;
		}
		if (name.CompareNoCase("Float") == 0 || name.CompareNoCase("Double") == 0)
		{
			need(1);
			return number(args[0].AsFloat());
		}
		sc.ScriptError("Call to unknown function '%s'", name.GetChars());
		return ZConst();
	}

	ZConst Name(FName name)
	{
		PSymbol* symbol = cls != nullptr ? cls->FindSymbol(name, true) : nullptr;
		for (PNamespace* n = ns; symbol == nullptr && n != nullptr; n = n->Parent)
		{
			symbol = n->FindSymbol(name, false);
		}
		auto* constant = dynamic_cast<PSymbolConstNumeric*>(symbol);
		if (constant == nullptr)
		{
			sc.ScriptError("Unknown identifier '%s'", name.GetChars());
		}
		ZConst r;
		if (constant->ValueType != nullptr && constant->ValueType->isFloat())
		{
			r.isFloat = true;
			r.d = constant->Float;
		}
		else
		{
			r.i = constant->Value;
		}
		return r;
	}

	FScanner& sc;
	PClass* cls;
	PNamespace* ns;
};
}

ZConst ParseConstantExpression(FScanner& sc, PClass* cls, PNamespace* ns)
{
	return ZConstParser(sc, cls, ns).Parse();
}
}

namespace zovavivo_parse
{
namespace
{
// Infix expressions of action arguments and code blocks as trees of the
// script compiler's nodes; they are resolved when their function is
// compiled, or at once when a namespace is given.
class ZTreeParser
{
public:
	ZTreeParser(FScanner& sc, PClassActor* cls) : sc(sc), cls(cls) {}

	FxExpression* Top()
	{
		const NestingGuard nesting(sc);
		FxExpression* left = LogicalOr();
		const FScriptPosition position(sc);
		if (sc.CheckToken('?'))
		{
			FxExpression* whenTrue = Top();
			sc.MustGetToken(':');
			FxExpression* whenFalse = Top();
			return new FxConditional(left, whenTrue, whenFalse);
		}
		if (sc.CheckToken('='))
		{
			return new FxAssign(left, Top());
		}
		if (!sc.GetToken())
		{
			return left;
		}
		const int op = sc.TokenKind;
		int binary = 0;
		switch (op)
		{
		case TK_RShiftEq: binary = TK_RShift; break;
		case TK_URShiftEq: binary = TK_URShift; break;
		case TK_LShiftEq: binary = TK_LShift; break;
		case TK_AddEq: binary = '+'; break;
		case TK_SubEq: binary = '-'; break;
		case TK_MulEq: binary = '*'; break;
		case TK_DivEq: binary = '/'; break;
		case TK_ModEq: binary = '%'; break;
		case TK_AndEq: binary = '&'; break;
		case TK_XorEq: binary = '^'; break;
		case TK_OrEq: binary = '|'; break;
		default:
			sc.UnGet();
			return left;
		}
		FxExpression* right = Top();
		auto* self = new FxAssignSelf(position);
		FxExpression* value;
		if (binary == TK_RShift || binary == TK_URShift || binary == TK_LShift)
		{
			value = new FxShift(binary, self, right);
		}
		else if (binary == '+' || binary == '-')
		{
			value = new FxAddSub(binary, self, right);
		}
		else if (binary == '*' || binary == '/' || binary == '%')
		{
			value = new FxMulDiv(binary, self, right);
		}
		else
		{
			value = new FxBitOp(binary, self, right);
		}
		auto* assignment = new FxAssign(left, value, true);
		self->Assignment = assignment;
		return assignment;
	}

private:
	FxExpression* LogicalOr()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = LogicalAnd();
		while (sc.CheckToken(TK_OrOr))
		{
			chain.Deepen();
			left = new FxBinaryLogical(TK_OrOr, left, LogicalAnd());
		}
		return left;
	}

	FxExpression* LogicalAnd()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = BitOr();
		while (sc.CheckToken(TK_AndAnd))
		{
			chain.Deepen();
			left = new FxBinaryLogical(TK_AndAnd, left, BitOr());
		}
		return left;
	}

	FxExpression* BitOr()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = BitXor();
		while (sc.CheckToken('|'))
		{
			chain.Deepen();
			left = new FxBitOp('|', left, BitXor());
		}
		return left;
	}

	FxExpression* BitXor()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = BitAnd();
		while (sc.CheckToken('^'))
		{
			chain.Deepen();
			left = new FxBitOp('^', left, BitAnd());
		}
		return left;
	}

	FxExpression* BitAnd()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = Equality();
		while (sc.CheckToken('&'))
		{
			chain.Deepen();
			left = new FxBitOp('&', left, Equality());
		}
		return left;
	}

	// Reads the next token; true with its kind when it is one of the
	// operators, otherwise puts it back.
	bool NextOperator(std::initializer_list<int> operators, int& op)
	{
		if (!sc.GetToken())
		{
			return false;
		}
		for (int candidate : operators)
		{
			if (sc.TokenKind == candidate)
			{
				op = candidate;
				return true;
			}
		}
		sc.UnGet();
		return false;
	}

	FxExpression* Equality()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = Relational();
		int op;
		while (NextOperator({TK_Eq, TK_Neq}, op))
		{
			chain.Deepen();
			left = new FxCompareEq(op, left, Relational());
		}
		return left;
	}

	FxExpression* Relational()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = Shift();
		int op;
		while (NextOperator({'<', '>', TK_Leq, TK_Geq}, op))
		{
			chain.Deepen();
			left = new FxCompareRel(op, left, Shift());
		}
		return left;
	}

	FxExpression* Shift()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = Additive();
		int op;
		while (NextOperator({TK_RShift, TK_URShift, TK_LShift}, op))
		{
			chain.Deepen();
			left = new FxShift(op, left, Additive());
		}
		return left;
	}

	FxExpression* Additive()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = Multiplicative();
		int op;
		while (NextOperator({'+', '-'}, op))
		{
			chain.Deepen();
			left = new FxAddSub(op, left, Multiplicative());
		}
		return left;
	}

	FxExpression* Multiplicative()
	{
		NestingGuard chain(sc, 0);
		FxExpression* left = Unary();
		int op;
		while (NextOperator({'*', '/', '%'}, op))
		{
			chain.Deepen();
			left = new FxMulDiv(op, left, Unary());
		}
		return left;
	}

	// A prefix operator takes a primary, never another prefix operator.
	FxExpression* Unary()
	{
		sc.MustGetAnyToken();
		switch (sc.TokenKind)
		{
		case '!': return new FxUnaryNotBoolean(Postfix());
		case '+': return new FxPlusSign(Postfix());
		case '-': return new FxMinusSign(Postfix());
		case '~': return new FxUnaryNotBitwise(Postfix());
		case TK_Incr:
		case TK_Decr: {
			const int token = sc.TokenKind;
			return new FxPreIncrDecr(Postfix(), token);
		}
		default:
			sc.UnGet();
			return Postfix();
		}
	}

	// Only one postfix increment is read, so "x++ ++" stops at the second.
	FxExpression* Postfix()
	{
		NestingGuard chain(sc, 0);
		FxExpression* base = Primary();
		while (sc.CheckToken('['))
		{
			chain.Deepen();
			FxExpression* index = Top();
			sc.MustGetToken(']');
			base = new FxArrayElement(base, index);
		}
		if (sc.CheckToken(TK_Incr))
		{
			return new FxPostIncrDecr(base, TK_Incr);
		}
		if (sc.CheckToken(TK_Decr))
		{
			return new FxPostIncrDecr(base, TK_Decr);
		}
		return base;
	}

	FxExpression* Cast(FxExpression* (*make)(FxExpression*))
	{
		sc.MustGetToken('(');
		FxExpression* operand = Top();
		sc.MustGetToken(')');
		return make(operand);
	}

	FxExpression* StateValue(const FScriptPosition& position)
	{
		sc.MustGetToken('(');
		FxExpression* value;
		if (sc.CheckToken(TK_StringConst))
		{
			const FString text = sc.TokenText;
			value = text.IsEmpty() || text.CompareNoCase("None") == 0
				? new FxConstant(BuiltinNullPointer, nullptr, position)
				: static_cast<FxExpression*>(new FxMultiNameState(text.GetChars(), position));
		}
		else
		{
			value = new FxRuntimeStateIndex(Top());
		}
		sc.MustGetToken(')');
		if (value->isConstant())
		{
			return value;
		}
		// A label stays a label until it meets the actor it is looked up in.
		TDeletingArray<FxExpression*> args;
		args.Push(value);
		return new FxFunctionCall(NAME_ResolveState, NAME_None, std::move(args), position);
	}

	// Random, FRandom, Random2 and the pick forms, with an optional
	// generator name in brackets; the names starting with C use the
	// client-side generators.
	FxExpression* RandomCall(const FString& name, const FScriptPosition& position)
	{
		const bool client = name[0] == 'C' || name[0] == 'c';
		FString generator;
		if (sc.CheckToken('['))
		{
			sc.MustGetToken(TK_Identifier);
			generator = sc.TokenText;
			sc.MustGetToken(']');
		}
		FRandom* rng = FRandom::StaticFindRNG(generator.GetChars(), client);
		const FString base = client ? name.Mid(1) : name;
		sc.MustGetToken('(');
		if (base.CompareNoCase("Random2") == 0)
		{
			FxExpression* mask = sc.CheckToken(')') ? nullptr : Top();
			if (mask != nullptr)
			{
				sc.MustGetToken(')');
			}
			return new FxRandom2(rng, mask, position, true);
		}
		if (base.CompareNoCase("RandomPick") == 0 || base.CompareNoCase("FRandomPick") == 0)
		{
			TDeletingArray<FxExpression*> choices;
			do
			{
				choices.Push(Top());
			} while (sc.CheckToken(','));
			sc.MustGetToken(')');
			return new FxRandomPick(rng, choices, base[0] == 'F' || base[0] == 'f', position, true);
		}
		FxExpression* low = Top();
		sc.MustGetToken(',');
		FxExpression* high = Top();
		sc.MustGetToken(')');
		if (base.CompareNoCase("FRandom") == 0)
		{
			return new FxFRandom(rng, low, high, position);
		}
		return new FxRandom(rng, low, high, position, true);
	}

	static bool IsRandomWord(const FString& name)
	{
		static const char* const words[] = {"Random", "CRandom", "FRandom", "CFRandom", "Random2", "CRandom2",
			"RandomPick", "CRandomPick", "FRandomPick", "CFRandomPick"};
		for (const char* word : words)
		{
			if (name.CompareNoCase(word) == 0)
			{
				return true;
			}
		}
		return false;
	}

	TDeletingArray<FxExpression*> ArgumentList()
	{
		TDeletingArray<FxExpression*> args;
		if (!sc.CheckToken(')'))
		{
			do
			{
				args.Push(Top());
			} while (sc.CheckToken(','));
			sc.MustGetToken(')');
		}
		return args;
	}

	FxExpression* Identifier(const FScriptPosition& position)
	{
		const FString name = sc.TokenText;
		const FName fname(name.GetChars());
		if (IsRandomWord(name))
		{
			return RandomCall(name, position);
		}
		PFunction* function = nullptr;
		if (cls != nullptr && fname != FName("ACS_NamedExecuteWithResult"))
		{
			function = dynamic_cast<PFunction*>(cls->FindSymbol(fname, true));
		}
		if (function != nullptr && function->Variants.Size() > 0)
		{
			TDeletingArray<FxExpression*> args;
			if (sc.CheckToken('('))
			{
				sc.UnGet();
				ParseFunctionParameters(sc, cls, args, function, FString(), nullptr);
			}
			return new FxFunctionCall(fname, NAME_None, std::move(args), position);
		}
		if (!sc.CheckToken('('))
		{
			return new FxIdentifier(fname, position);
		}
		if (name.CompareNoCase("ATan2") == 0 || name.CompareNoCase("VectorAngle") == 0)
		{
			FxExpression* first = Top();
			sc.MustGetToken(',');
			FxExpression* second = Top();
			sc.MustGetToken(')');
			return name.CompareNoCase("ATan2") == 0 ? new FxATan2(first, second, position)
													: new FxATan2(second, first, position);
		}
		if (name.CompareNoCase("Clamp") == 0)
		{
			TDeletingArray<FxExpression*> lower;
			lower.Push(Top());
			sc.MustGetToken(',');
			lower.Push(Top());
			sc.MustGetToken(',');
			TDeletingArray<FxExpression*> upper;
			upper.Push(new FxMinMax(lower, NAME_Max, position));
			upper.Push(Top());
			sc.MustGetToken(')');
			return new FxMinMax(upper, NAME_Min, position);
		}
		if (name.CompareNoCase("Abs") == 0)
		{
			FxExpression* value = Top();
			sc.MustGetToken(')');
			return new FxAbs(value);
		}
		if (name.CompareNoCase("Min") == 0 || name.CompareNoCase("Max") == 0)
		{
			TDeletingArray<FxExpression*> args = ArgumentList();
			return new FxMinMax(args, name.CompareNoCase("Min") == 0 ? NAME_Min : NAME_Max, position);
		}
		return new FxFunctionCall(fname, NAME_None, ArgumentList(), position);
	}

	FxExpression* Primary()
	{
		sc.MustGetAnyToken();
		const FScriptPosition position(sc);
		switch (sc.TokenKind)
		{
		case '(': {
			FxExpression* inner = Top();
			sc.MustGetToken(')');
			return inner;
		}
		case TK_True: return new FxConstant(true, position);
		case TK_False: return new FxConstant(false, position);
		case TK_IntConst:
		case TK_UIntConst: return new FxConstant(sc.Number, position);
		case TK_FloatConst: return new FxConstant(sc.Float, position);
		// Strings are names here, as the old definitions always had them.
		case TK_NameConst:
		case TK_StringConst: return new FxConstant(FName(sc.TokenText), position);
		case TK_Bool: return Cast([](FxExpression* x) -> FxExpression* { return new FxBoolCast(x); });
		case TK_Int: return Cast([](FxExpression* x) -> FxExpression* { return new FxIntCast(x, true, true); });
		case TK_Float: return Cast([](FxExpression* x) -> FxExpression* { return new FxFloatCast(x); });
		case TK_State: return StateValue(position);
		case TK_Identifier: return Identifier(position);
		default:
			sc.ScriptError("Unexpected token %s", FScanner::TokenName(sc.TokenKind, sc.TokenText).GetChars());
			return nullptr;
		}
	}

	FScanner& sc;
	PClassActor* cls;
};
}

FxExpression* ParseExpression(FScanner& sc, PClassActor* cls, PNamespace* ns)
{
	FxExpression* tree = ZTreeParser(sc, cls).Top();
	if (ns == nullptr)
	{
		return tree;
	}
	FCompileContext ctx(ns, cls != nullptr ? cls->ScriptType : nullptr, true, VersionInfo{0, 0, 0});
	return tree->Resolve(ctx);
}
}
