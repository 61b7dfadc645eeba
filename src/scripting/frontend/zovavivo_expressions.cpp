#include "scripting/frontend/zovavivo_parsing.h"

#include <algorithm>
#include <cmath>

#include "objects/class_registry.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "utility/tarray.h"

namespace zovavivo_parse
{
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
