#include "scripting/frontend/zovavivo.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "console/cvars.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/variables.h"
#include "scripting/frontend/actor_flags.h"
#include "scripting/frontend/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/actor_properties.h"
#include "scripting/frontend/sprites.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/states/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "simulation/specials/line_specials.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"

EXTERN_CVAR(Bool, strictzovavivo)

namespace zovavivo_parse
{
// Lumps being parsed, innermost last: an include of one of them would never
// end, and a chain this deep is a runaway include rather than a real mod.
TArray<int> ZovavivoLumpStack;
constexpr unsigned MaxIncludeDepth = 64;

const char* const StateLabelProperties[] = {"Spawn", "See", "Melee", "Missile", "Pain", "Death", "XDeath", "Burn",
	"Ice", "Raise", "Crash", "Crush", "Wound", "Disintegrate", "Heal"};

// A value of a constant expression: integer unless a float took part.
struct ZConst
{
	bool isFloat = false;
	int64_t i = 0;
	double d = 0;
	double AsFloat() const { return isFloat ? d : double(i); }
};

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

PSymbolTable* TargetTable(PClass* cls, PNamespace* ns)
{
	return cls != nullptr ? static_cast<PSymbolTable*>(&cls->ScriptType->MemberSymbols) : ns;
}

void AddConstant(FScanner& sc, PClass* cls, PNamespace* ns, PSymbolConstNumeric* symbol)
{
	PSymbolTable* table = TargetTable(cls, ns);
	if (table->FindSymbol(symbol->Name, false) != nullptr || table->AddSymbol(symbol) == nullptr)
	{
		FScriptPosition(sc).Message(SevError, "'%s' is already defined in '%s'.", symbol->Name.GetChars(),
			cls != nullptr ? cls->TypeName() : "Global");
		delete symbol;
	}
}

void ParseConstant(FScanner& sc, PClass* cls, PNamespace* ns)
{
	sc.MustGetAnyToken();
	const int type = sc.TokenKind;
	if (type != TK_Int && type != TK_Float)
	{
		sc.ScriptError("Numeric type required for constant");
	}
	sc.MustGetToken(TK_Identifier);
	const FName name(sc.TokenText);
	sc.MustGetToken('=');
	const ZConst value = ZConstParser(sc, cls, ns).Parse();
	sc.MustGetToken(';');
	if (type == TK_Int)
	{
		const int v = value.isFloat ? int(value.d) : int(value.i);
		AddConstant(sc, cls, ns, new PSymbolConstNumeric(name, BuiltinInt32, v));
	}
	else
	{
		AddConstant(sc, cls, ns, new PSymbolConstNumeric(name, BuiltinFloat64, value.AsFloat()));
	}
}

void ParseEnum(FScanner& sc, PClass* cls, PNamespace* ns)
{
	int next = 0;
	sc.MustGetToken('{');
	while (!sc.CheckToken('}'))
	{
		sc.MustGetToken(TK_Identifier);
		const FName name(sc.TokenText);
		if (sc.CheckToken('='))
		{
			const ZConst value = ZConstParser(sc, cls, ns).Parse();
			next = value.isFloat ? int(value.d) : int(value.i);
		}
		AddConstant(sc, cls, ns, new PSymbolConstNumeric(name, BuiltinInt32, next));
		next++;
		if (!sc.CheckToken(','))
		{
			sc.MustGetToken('}');
			break;
		}
	}
	sc.MustGetToken(';');
}

void ParseDamageType(FScanner& sc)
{
	sc.MustGetString();
	const FName type(sc.TokenText);
	DamageTypeDefinition definition;
	sc.MustGetToken('{');
	while (sc.MustGetAnyToken(), sc.TokenKind != '}')
	{
		if (sc.Compare("FACTOR"))
		{
			sc.MustGetFloat();
			definition.DefaultFactor = sc.Float;
			if (sc.Float == 0)
			{
				definition.ReplaceFactor = true;
			}
		}
		else if (sc.Compare("REPLACEFACTOR"))
		{
			definition.ReplaceFactor = true;
		}
		else if (sc.Compare("NOARMOR"))
		{
			definition.NoArmor = true;
		}
		else
		{
			sc.ScriptError("Unexpected data (%s) in damagetype definition.", sc.TokenText);
		}
	}
	definition.Apply(type);
}

// The state of one actor definition while its body is read.
struct ActorDefinition
{
	PClassActor* cls = nullptr;
	Baggage bag;
	FStateDefinitions statedef;
};

void HandleActorFlag(FScanner& sc, Baggage& bag, const char* part1, const char* part2, int mod)
{
	const auto flag = FindFlag(bag.Info, part1, part2);
	if (!flag)
	{
		if (part2 == nullptr)
		{
			FScriptPosition(sc).Message(SevError, "\"%s\" is an unknown flag\n", part1);
		}
		else
		{
			FScriptPosition(sc).Message(SevError, "\"%s.%s\" is an unknown flag\n", part1, part2);
		}
		return;
	}
	AActor* defaults = GetDefaultByType(bag.Info);
	if (flag->structoffset == -1)
	{
		HandleDeprecatedFlags(defaults, mod == '+', int(flag->flagbit));
	}
	else
	{
		ModActorFlag(defaults, *flag, mod == '+');
	}
}

void ParseUserVariable(FScanner& sc, ActorDefinition& def, PNamespace* ns)
{
	sc.MustGetAnyToken();
	PType* type = nullptr;
	if (sc.TokenKind == TK_Int)
	{
		type = BuiltinInt32;
	}
	else if (sc.TokenKind == TK_Float)
	{
		type = BuiltinFloat64;
	}
	else
	{
		sc.ScriptError("User variables must be of type 'int' or 'float'");
	}
	sc.MustGetToken(TK_Identifier);
	const FString name = sc.TokenText;
	if (name.Len() < 6 || strncasecmp(name.GetChars(), "user_", 5) != 0)
	{
		sc.ScriptError("User variable names must begin with \"user_\"");
	}
	const FName symbolName(name.GetChars());
	if (def.cls->FindSymbol(symbolName, true) != nullptr)
	{
		sc.ScriptError("'%s' is already defined in '%s' or one of its ancestors.", name.GetChars(),
			def.cls->TypeName());
	}
	if (sc.CheckToken('['))
	{
		const ZConst size = ZConstParser(sc, def.cls, ns).Parse();
		int64_t count = size.isFloat ? int64_t(size.d) : size.i;
		sc.MustGetToken(']');
		if (size.isFloat || count < 1)
		{
			FScriptPosition(sc).Message(SevError, "Array size must be positive");
			count = 1;
		}
		// The class size is a 32-bit count of bytes.
		else if (uint64_t(count) * type->Size >= (uint64_t(1) << 31))
		{
			FScriptPosition(sc).Message(SevError, "Array size overflow. Total size must be less than 2GB");
			count = 1;
		}
		type = NewArray(type, unsigned(count));
	}
	sc.MustGetToken(';');
	if (def.cls->ScriptType->AddField(symbolName, type, VARF_Play) == nullptr)
	{
		FScriptPosition(sc).Message(SevError, "'%s' is already defined in '%s'.", name.GetChars(), def.cls->TypeName());
	}
}

bool IsStateLabelProperty(const FString& name)
{
	for (const char* label : StateLabelProperties)
	{
		if (name.CompareNoCase(label) == 0)
		{
			return true;
		}
	}
	return false;
}

void ParseStateAssignment(FScanner& sc, ActorDefinition& def, const FString& label)
{
	if (!sc.GetToken() || sc.Crossed)
	{
		sc.UnGet();
		def.statedef.SetStateLabel(label.GetChars(), nullptr);
		return;
	}
	if (sc.TokenKind == TK_IntConst && sc.Number == 0)
	{
		def.statedef.SetStateLabel(label.GetChars(), nullptr);
		return;
	}
	if (sc.TokenKind == TK_Identifier && sc.Compare("PARENT"))
	{
		sc.MustGetString();
		FString target = sc.TokenText;
		while (sc.CheckToken('.'))
		{
			sc.MustGetString();
			target += "."; target += sc.TokenText;
		}
		int offset = 0;
		if (sc.CheckToken('+'))
		{
			sc.MustGetNumber();
			offset = sc.Number;
		}
		auto* parent = static_cast<PClassActor*>(def.cls->ParentClass);
		FState* state = FindStateByString(parent, target.GetChars(), true);
		if (state == nullptr && offset > 0)
		{
			FScriptPosition(sc).Message(SevError, "Attempt to get invalid state from actor %s\n", parent->TypeName());
		}
		else if (state != nullptr)
		{
			state += offset;
		}
		def.statedef.SetStateLabel(label.GetChars(), state);
		return;
	}
	sc.ScriptError("Invalid state assignment");
}

void ParseProperty(FScanner& sc, ActorDefinition& def, const FString& name)
{
	FPropertyInfo* prop = FindProperty(name.GetChars());
	if (prop != nullptr)
	{
		PClass* owner = PClass::FindClass(prop->clsname);
		if (owner != nullptr && !def.cls->IsDescendantOf(owner))
		{
			sc.ScriptError("'%s' requires an actor of type '%s'\n", name.GetChars(), prop->clsname);
		}
		try
		{
			ParsePropertyParams(sc, prop, GetDefaultByType(def.cls), def.bag);
		}
		catch (const CRecoverableError& error)
		{
			sc.ScriptError("%s", error.GetMessage());
		}
		return;
	}
	if (IsStateLabelProperty(name))
	{
		ParseStateAssignment(sc, def, name);
		return;
	}
	sc.ScriptError("'%s' is an unknown actor property\n", name.GetChars());
}
}

namespace zovavivo_parse
{
// The option words of a state line are keywords only in the state scanner
// mode; the plain token mode reads them as identifiers.
bool IsOptionWord(FScanner& sc, int token, const char* word)
{
	return sc.TokenKind == token || (sc.TokenKind == TK_Identifier && sc.Compare(word));
}

bool ValidFrames(const FString& frames)
{
	if (frames.IsEmpty())
	{
		return false;
	}
	for (unsigned i = 0; i < frames.Len(); i++)
	{
		const char c = frames[i];
		if (!((c >= 'A' && c <= ']') || c == '#'))
		{
			return false;
		}
	}
	return true;
}

int ParseActionInt(FScanner& sc, PClassActor* cls, PNamespace* ns)
{
	const ZConst value = ZConstParser(sc, cls, ns).Parse();
	return value.isFloat ? int(value.d) : int(value.i);
}

// One argument of an action call; its value is read as the parameter type
// wants it.
FxExpression* ParseActionArgument(FScanner& sc, PClassActor* cls, PNamespace* ns, PType* type)
{
	const FScriptPosition position(sc);
	if (sc.CheckToken(TK_StringConst))
	{
		return new FxConstant(FName(sc.TokenText), position);
	}
	const ZConst value = ZConstParser(sc, cls, ns).Parse();
	if (type != nullptr && type->isFloat())
	{
		return new FxConstant(value.AsFloat(), position);
	}
	return new FxConstant(value.isFloat ? int(value.d) : int(value.i), position);
}

FxExpression* ParseAction(FScanner& sc, PClassActor* cls, Baggage& bag, int useflags)
{
	if (sc.TokenKind == '{')
	{
		// Only the single call form is read; a braced block holds one call.
		sc.MustGetToken(TK_Identifier);
		FxExpression* call = ParseAction(sc, cls, bag, useflags);
		sc.CheckToken(';');
		sc.MustGetToken('}');
		return call;
	}
	const FScriptPosition position(sc);
	const FString name = sc.TokenText;
	TDeletingArray<FxExpression*> args;
	int minArgs = 0;
	int maxArgs = 0;
	const int special = P_FindLineSpecial(name.GetChars(), &minArgs, &maxArgs);
	auto* function = dynamic_cast<PFunction*>(cls->FindSymbol(FName(name.GetChars()), true));
	if (special > 0 && (function == nullptr || function->Variants.Size() == 0))
	{
		// Line specials run through the generic special caller with their
		// number in front of their arguments.
		auto* caller = dynamic_cast<PFunction*>(cls->FindSymbol(FName("A_CallSpecial"), true));
		if (caller == nullptr)
		{
			sc.ScriptError("A_CallSpecial not found in %s", cls->TypeName());
		}
		args.Push(new FxConstant(special, position));
		int count = 0;
		if (sc.CheckToken('('))
		{
			if (!sc.CheckToken(')'))
			{
				do
				{
					args.Push(new FxConstant(ParseActionInt(sc, cls, bag.Namespace), FScriptPosition(sc)));
					count++;
				} while (sc.CheckToken(','));
				sc.MustGetToken(')');
			}
		}
		if (count < minArgs)
		{
			sc.ScriptError("Too few arguments to %s", name.GetChars());
		}
		if (count > maxArgs)
		{
			sc.ScriptError("Too many arguments to %s", name.GetChars());
		}
		return new FxVMFunctionCall(new FxSelf(position), caller, args, position, false);
	}
	if (function == nullptr || function->Variants.Size() == 0)
	{
		sc.ScriptError("Invalid state parameter %s\n", name.GetChars());
	}
	if ((function->Variants[0].UseFlags & useflags) != useflags)
	{
		sc.ScriptError("Cannot use non-action function %s here.", name.GetChars());
	}
	const auto& arguments = function->Variants[0].Prototype->ArgTypes;
	const auto& flags = function->Variants[0].ArgumentFlags;
	unsigned index = 0;
	while (index < flags.Size() && (flags[index] & VARF_Implicit))
	{
		index++;
	}
	if (sc.CheckToken('('))
	{
		if (!sc.CheckToken(')'))
		{
			do
			{
				if (index >= arguments.Size())
				{
					sc.ScriptError("Too many arguments in call to %s", name.GetChars());
				}
				args.Push(ParseActionArgument(sc, cls, bag.Namespace, arguments[index]));
				index++;
			} while (sc.CheckToken(','));
			sc.MustGetToken(')');
		}
	}
	return new FxVMFunctionCall(new FxSelf(position), function, args, position, false);
}

void ParseStateLine(FScanner& sc, PClassActor* cls, FStateDefinitions& statedef, Baggage& bag, const FString& sprite,
	int useflags)
{
	const FScriptPosition position(sc);
	FState state = {};
	state.UseFlags = uint8_t(useflags);
	if (sprite.Len() != 4)
	{
		sc.ScriptError("Sprite names must be exactly 4 characters\n");
	}
	state.sprite = GetSpriteIndex(sprite.GetChars());
	sc.MustGetString();
	const FString frames = sc.TokenText;
	if (!ValidFrames(frames))
	{
		sc.ScriptError("Invalid frame character string '%s'", frames.GetChars());
	}
	if (sc.CheckString("RANDOM"))
	{
		sc.MustGetToken('(');
		const int a = ParseActionInt(sc, cls, bag.Namespace);
		sc.MustGetToken(',');
		const int b = ParseActionInt(sc, cls, bag.Namespace);
		sc.MustGetToken(')');
		state.Tics = int16_t(std::clamp(std::min(a, b), 0, 32767));
		state.TicRange = uint16_t(std::clamp(std::max(a, b) - std::min(a, b), 0, 65535));
	}
	else
	{
		const int tics = ParseActionInt(sc, cls, bag.Namespace);
		// Every negative duration means "for ever".
		state.Tics = int16_t(tics < 0 ? -1 : std::min(tics, 32767));
	}
	FxExpression* action = nullptr;
	while (sc.GetToken())
	{
		if (sc.Crossed && sc.TokenKind != '{')
		{
			sc.UnGet();
			break;
		}
		if (sc.TokenKind == ';')
		{
			continue;
		}
		if (IsOptionWord(sc, TK_Bright, "bright"))
		{
			state.StateFlags |= STF_FULLBRIGHT;
		}
		else if (IsOptionWord(sc, TK_Fast, "fast"))
		{
			state.StateFlags |= STF_FAST;
		}
		else if (IsOptionWord(sc, TK_Slow, "slow"))
		{
			state.StateFlags |= STF_SLOW;
		}
		else if (IsOptionWord(sc, TK_NoDelay, "nodelay"))
		{
			state.StateFlags |= STF_NODELAY;
		}
		else if (IsOptionWord(sc, TK_CanRaise, "canraise"))
		{
			state.StateFlags |= STF_CANRAISE;
		}
		else if (IsOptionWord(sc, TK_Offset, "offset"))
		{
			sc.MustGetToken('(');
			state.Misc1 = ParseActionInt(sc, cls, bag.Namespace);
			sc.MustGetToken(',');
			state.Misc2 = ParseActionInt(sc, cls, bag.Namespace);
			sc.MustGetToken(')');
		}
		else if ((sc.TokenKind == TK_Identifier || sc.TokenKind == '{') && action == nullptr)
		{
			action = ParseAction(sc, cls, bag, useflags);
		}
		else
		{
			sc.ScriptError("Unexpected '%s' in state line", sc.TokenText);
		}
	}
	const int stateIndex = int(statedef.PendingCount());
	if (action != nullptr)
	{
		PFunction* function = CreateAnonymousFunction(cls->ScriptType, nullptr, useflags);
		state.ActionFunc = FunctionBuildList.AddFunction(bag.Namespace, bag.Version, function, action,
			FStringf("%s.StateFunction.%d", cls->TypeName(), stateIndex), true, stateIndex, int(frames.Len()),
			bag.Lumpnum);
	}
	if (statedef.AddStates(&state, frames.GetChars(), position) < 0)
	{
		sc.ScriptError("Invalid frame character string '%s'", frames.GetChars());
	}
}

FString ReadLabelPath(FScanner& sc)
{
	FString path = sc.TokenText;
	while (sc.CheckToken('.'))
	{
		sc.MustGetString();
		path += "."; path += sc.TokenText;
	}
	return path;
}
}

namespace zovavivo_parse
{
void ParseZovavivoStates(FScanner& sc, PClassActor* cls, FStateDefinitions& statedef, Baggage& bag)
{
	const FActorInfo* info = ActorInfo(cls);
	const int useflags = info != nullptr ? int(info->DefaultStateUsage) : int(SUF_ACTOR);
	sc.MustGetToken('{');
	while (sc.MustGetAnyToken(), sc.TokenKind != '}')
	{
		const FString word = ReadLabelPath(sc);
		if (sc.CheckToken(':'))
		{
			if (sc.CheckToken(':'))
			{
				sc.ScriptError("Unexpected '::' in state label");
			}
			statedef.AddStateLabel(word.GetChars());
			continue;
		}
		if (word.CompareNoCase("Goto") == 0)
		{
			sc.MustGetString();
			FString target = ReadLabelPath(sc);
			if (sc.CheckToken(TK_ColonColon))
			{
				sc.MustGetString();
				target += "::"; target += ReadLabelPath(sc);
			}
			if (sc.CheckToken('+'))
			{
				sc.MustGetNumber();
				target.AppendFormat("+%d", sc.Number);
			}
			if (!statedef.SetGotoLabel(target.GetChars()))
			{
				sc.ScriptError("GOTO before first state");
			}
		}
		else if (word.CompareNoCase("Stop") == 0)
		{
			if (!statedef.SetStop())
			{
				sc.ScriptError("STOP before first state");
			}
		}
		else if (word.CompareNoCase("Wait") == 0 || word.CompareNoCase("Fail") == 0)
		{
			if (!statedef.SetWait())
			{
				sc.ScriptError("%s before first state", word.GetChars());
			}
		}
		else if (word.CompareNoCase("Loop") == 0)
		{
			if (!statedef.SetLoop())
			{
				sc.ScriptError("LOOP before first state");
			}
		}
		else
		{
			ParseStateLine(sc, cls, statedef, bag, word, useflags);
		}
		sc.CheckToken(';');
	}
}

}

PClassActor* DecoDerivedClass(const FScriptPosition& sc, PClassActor* parent, FName typeName)
{
	if (parent->ScriptType == nullptr)
	{
		I_Error("Tried to define class '%s' without definition of parent class '%s'.", typeName.GetChars(),
			parent->TypeName());
	}
	bool created = false;
	PClassActor* type = parent->CreateDerivedClass(typeName, parent->InstanceSize, &created);
	if (type == nullptr)
	{
		FString newName = typeName.GetChars();
		FString file = sc.SourceFile.GetChars();
		file.Substitute(":", "@");
		newName += "@"; newName += file;
		if (strictzovavivo)
		{
			sc.Message(SevError, "Tried to define class '%s' more than once.", typeName.GetChars());
		}
		else
		{
			sc.Message(SevWarning, "Tried to define class '%s' more than once. Renaming class to '%s'",
				typeName.GetChars(), newName.GetChars());
		}
		type = parent->CreateDerivedClass(FName(newName.GetChars()), parent->InstanceSize, &created);
		if (type == nullptr)
		{
			I_Error("Tried to define class '%s' more than twice in the same file.", typeName.GetChars());
		}
	}
	if (type->ScriptType == nullptr)
	{
		type->ScriptType = NewClassType(type);
	}
	if (created)
	{
		InitializeActorDefaults(type);
	}
	return type;
}

PClassActor* CreateNewActor(const FScriptPosition& sc, FName typeName, FName parentName)
{
	PClassActor* actor = RUNTIME_CLASS(AActor);
	PClassActor* parent = actor;
	if (parentName != NAME_None)
	{
		parent = PClass::FindClass(parentName);
		for (PClass* p = parent; p != nullptr; p = p->ParentClass)
		{
			if (FName(p->TypeName()) == typeName)
			{
				sc.Message(SevError, "'%s' inherits from a class with the same name", typeName.GetChars());
				break;
			}
		}
		if (parent == nullptr || !parent->IsDescendantOf(actor) || parent->IsPlaceholder())
		{
			sc.Message(SevError, "Parent type '%s' not found in %s", parentName.GetChars(), typeName.GetChars());
			parent = actor;
		}
	}
	PClassActor* type = DecoDerivedClass(sc, parent, typeName);
	type->FromActorDefinitions = true;
	ActorInfo(type)->DoomEdNum = -1;
	return type;
}

namespace zovavivo_parse
{
void ParseActor(FScanner& sc, PNamespace* ns)
{
	sc.MustGetToken(TK_Identifier);
	FString typeName = sc.TokenText;
	FString parentName;
	FString replaceName;
	if (sc.CheckToken(':'))
	{
		sc.MustGetToken(TK_Identifier);
		parentName = sc.TokenText;
	}
	if (sc.CheckString("replaces"))
	{
		sc.MustGetToken(TK_Identifier);
		replaceName = sc.TokenText;
		if (replaceName.CompareNoCase(typeName) == 0)
		{
			sc.ScriptError("Cannot replace class %s with itself", typeName.GetChars());
		}
	}
	int doomEdNum = -1;
	if (sc.CheckNumber())
	{
		doomEdNum = sc.Number;
		if (doomEdNum < -1 || doomEdNum > 32767)
		{
			FScriptPosition(sc).Message(SevError, "DoomEdNum must be in the range [-1,32767]");
			doomEdNum = -1;
		}
	}
	if (sc.CheckString("native"))
	{
		sc.ScriptError("Cannot define native classes in ZOVAVIVO");
	}

	ActorDefinition def;
	try
	{
		const FScriptPosition position(sc);
		def.cls = CreateNewActor(position, FName(typeName.GetChars()),
			parentName.IsEmpty() ? NAME_None : FName(parentName.GetChars()));
		ActorInfo(def.cls)->DoomEdNum = int16_t(doomEdNum > 0 ? doomEdNum : -1);
		if (!SetReplacement(def.cls, replaceName.IsEmpty() ? NAME_None : FName(replaceName.GetChars())))
		{
			position.Message(SevError, "Replaced type '%s' not found for %s", replaceName.GetChars(),
				def.cls->TypeName());
		}
		ResetBaggage(&def.bag, def.cls);
		def.bag.fromZovavivo = true;
		def.bag.Version = {2, 0, 0};
		def.bag.Namespace = ns;
		def.bag.Info = def.cls;
		def.bag.Lumpnum = sc.ScriptLump;
		def.statedef.MakeStateDefines(static_cast<PClassActor*>(def.cls->ParentClass));
	}
	catch (const CRecoverableError& error)
	{
		sc.ScriptError("%s", error.GetMessage());
	}
	sc.MustGetToken('{');

	while (sc.MustGetAnyToken(), sc.TokenKind != '}')
	{
		if (sc.TokenKind == '+' || sc.TokenKind == '-')
		{
			const int mod = sc.TokenKind;
			sc.MustGetString();
			FString part1 = sc.TokenText;
			FString part2;
			if (sc.CheckToken('.'))
			{
				sc.MustGetString();
				part2 = sc.TokenText;
			}
			HandleActorFlag(sc, def.bag, part1.GetChars(), part2.IsEmpty() ? nullptr : part2.GetChars(), mod);
		}
		else if (sc.TokenKind == TK_Const)
		{
			ParseConstant(sc, def.cls, ns);
		}
		else if (sc.TokenKind == TK_Enum)
		{
			ParseEnum(sc, def.cls, ns);
		}
		else if (sc.TokenKind == TK_Var)
		{
			ParseUserVariable(sc, def, ns);
		}
		else if (sc.TokenKind == TK_States)
		{
			ParseZovavivoStates(sc, def.cls, def.statedef, def.bag);
			def.bag.StateSet = true;
		}
		else if (sc.TokenKind == TK_Identifier)
		{
			FString name = sc.TokenText;
			if (sc.CheckToken('.'))
			{
				sc.MustGetToken(TK_Identifier);
				name += "."; name += sc.TokenText;
			}
			ParseProperty(sc, def, name);
		}
		else
		{
			sc.ScriptError("Unexpected '%s' in definition of '%s'", sc.TokenText, def.cls->TypeName());
		}
	}
	if (def.bag.DropItemSet)
	{
		ActorInfo(def.cls)->DropItems = def.bag.DropItemList;
	}
	try
	{
		FinalizeClass(def.cls, def.statedef);
	}
	catch (const CRecoverableError& error)
	{
		sc.ScriptError("%s", error.GetMessage());
	}
}

void ParseInclude(FScanner& sc, PNamespace* ns)
{
	sc.MustGetString();
	const FString name = sc.TokenText;
	const int includer = fileSystem.GetFileContainer(sc.ScriptLump);
	const int lump = fileSystem.CheckNumForFullName(name.GetChars(), true);
	if (lump < 0)
	{
		sc.ScriptError("Could not find script lump '%s'", name.GetChars());
	}
	// The engine's own definitions must not be replaced by a mod's file of
	// the same name.
	if (fileSystem.IsEngineArchive(includer) && !Args->CheckParm("-allowzovavivocrossincludes") &&
		fileSystem.GetFileContainer(lump) != includer)
	{
		I_Error("File %s is overriding core lump %s.",
			fileSystem.GetResourceFileFullName(fileSystem.GetFileContainer(lump)), name.GetChars());
	}
	if (ZovavivoLumpStack.Find(lump) < ZovavivoLumpStack.Size())
	{
		sc.ScriptError("Recursive #include of %s", name.GetChars());
	}
	if (ZovavivoLumpStack.Size() >= MaxIncludeDepth)
	{
		sc.ScriptError("#include nested too deeply (limit 64)");
	}
	FScanner included(lump);
	ParseZovavivo(included, ns);
}
}

namespace zovavivo_parse
{
enum EDefinitionType
{
	DEF_Decoration = 0,
	DEF_BreakableDecoration = 1,
	DEF_Pickup = 2,
	DEF_Projectile = 3,
};

// Default rate of a frame string group without one.
constexpr int OldDecorationRate = 4;

// Adds the states of one frame string; returns the number added.
int ParseOldFrames(FScanner& sc, TArray<FState>& states, const char* text, int useflags)
{
	const unsigned first = states.Size();
	const char* p = text;
	while (*p != 0)
	{
		while (*p == ' ')
		{
			p++;
		}
		int rate = OldDecorationRate;
		const char* colon = strchr(p, ':');
		const char* groupEnd = p + strcspn(p, ",\t\n\r");
		if (colon != nullptr && colon < groupEnd)
		{
			char* end = nullptr;
			const long value = strtol(p, &end, 10);
			if (end == p || value < 1 || value > 65534)
			{
				sc.ScriptError("Rates must be in the range [0,65534]");
			}
			rate = int(value);
			p = colon + 1;
		}
		bool bright = false;
		bool haveFrame = false;
		for (; p < groupEnd; p++)
		{
			const char c = *p;
			if (c == ' ')
			{
				continue;
			}
			if (c == '*')
			{
				if (!haveFrame)
				{
					sc.ScriptError("* must come after a frame");
				}
				// The mark stays on for the rest of the frame string.
				bright = true;
				states.Last().StateFlags |= STF_FULLBRIGHT;
				continue;
			}
			if (c < 'A' || c > ']')
			{
				sc.ScriptError("Frames must be A-Z, [, \\, or ]");
			}
			FState state = {};
			state.Frame = uint8_t(c - 'A');
			state.Tics = int16_t(rate);
			state.UseFlags = uint8_t(useflags);
			if (bright)
			{
				state.StateFlags |= STF_FULLBRIGHT;
			}
			states.Push(state);
			haveFrame = true;
		}
		if (*p != 0)
		{
			p++;
		}
	}
	return int(states.Size() - first);
}

void SetScriptVariable(FScanner& sc, PClassActor* cls, const char* name, double value)
{
	auto* field = dynamic_cast<PField*>(cls->FindSymbol(FName(name), true));
	if (field == nullptr)
	{
		sc.ScriptError("'%s' is not defined for %s", name, cls->TypeName());
	}
	auto* address = reinterpret_cast<uint8_t*>(GetDefaultByType(cls)) + field->Offset;
	if (field->Type->isFloat())
	{
		field->Type->SetValue(address, value);
	}
	else
	{
		field->Type->SetValue(address, int(value));
	}
}

// The call of a fixed action of the old form, as an anonymous function of
// the class.
VMFunction* OldDecorationAction(FScanner& sc, PClassActor* cls, Baggage& bag, const char* name, int stateIndex)
{
	auto* function = dynamic_cast<PFunction*>(cls->FindSymbol(FName(name), true));
	if (function == nullptr || function->Variants.Size() == 0)
	{
		sc.ScriptError("Action %s not found for %s", name, cls->TypeName());
	}
	const FScriptPosition position(sc);
	TDeletingArray<FxExpression*> args;
	auto* call = new FxVMFunctionCall(new FxSelf(position), function, args, position, false);
	PFunction* anonymous = CreateAnonymousFunction(cls->ScriptType, nullptr, SUF_ACTOR);
	return FunctionBuildList.AddFunction(bag.Namespace, bag.Version, anonymous, call,
		FStringf("%s.StateFunction.%d", cls->TypeName(), stateIndex), true, stateIndex, 1, bag.Lumpnum);
}

void ParseOldDecoration(FScanner& sc, EDefinitionType type, PNamespace* ns)
{
	PClassActor* parent = RUNTIME_CLASS(AActor);
	if (type == DEF_Pickup)
	{
		PClassActor* fake = PClass::FindClass("FakeInventory");
		if (fake != nullptr && fake->IsDescendantOf(parent))
		{
			parent = fake;
		}
	}
	sc.MustGetString();
	const FName typeName(sc.TokenText);
	PClassActor* cls = DecoDerivedClass(FScriptPosition(sc), parent, typeName);
	cls->FromActorDefinitions = true;
	AActor* defaults = GetDefaultByType(cls);
	FActorInfo* info = ActorInfo(cls);
	Baggage bag;
	ResetBaggage(&bag, cls);
	bag.fromZovavivo = true;
	bag.Version = {2, 0, 0};
	bag.Namespace = ns;
	bag.Info = cls;
	bag.Lumpnum = sc.ScriptLump;
	FStateDefinitions statedef;
	statedef.MakeStateDefines(parent);

	const int useflags = info->DefaultStateUsage != 0 ? int(info->DefaultStateUsage) : int(SUF_ACTOR);
	FString sprite = "TNT1";
	FString deathSprite;
	FString frames[4];
	bool genericIceDeath = false;
	bool burnsAway = false;
	bool diesAway = false;
	bool solidOnDeath = false;
	bool solidOnBurn = false;
	bool explosion = false;
	double deathHeight = 0;
	double burnHeight = 0;

	auto spriteName = [&](FString& target) {
		sc.MustGetString();
		if (strlen(sc.TokenText) != 4)
		{
			sc.ScriptError("Sprite name must be exactly four characters long");
		}
		target = sc.TokenText;
	};
	auto frameString = [&](int index) {
		sc.MustGetToken(TK_StringConst);
		frames[index] = sc.TokenText;
	};
	auto number = [&]() {
		sc.MustGetValue(true);
		return sc.Float;
	};
	const bool breakable = type == DEF_BreakableDecoration;
	const bool projectile = type == DEF_Projectile;

	sc.MustGetToken('{');
	while (sc.MustGetAnyToken(), sc.TokenKind != '}')
	{
		const FString word = sc.TokenText;
		auto is = [&](const char* keyword) { return word.CompareNoCase(keyword) == 0; };
		if (is("DoomEdNum"))
		{
			sc.MustGetNumber();
			if (sc.Number < -1 || sc.Number > 32767)
			{
				sc.ScriptError("DoomEdNum must be in the range [-1,32767]");
			}
			info->DoomEdNum = int16_t(sc.Number);
		}
		else if (is("SpawnNum"))
		{
			sc.MustGetNumber();
			if (sc.Number < 0 || sc.Number > 255)
			{
				sc.ScriptError("SpawnNum must be in the range [0,255]");
			}
			info->SpawnID = uint16_t(sc.Number);
		}
		else if (is("Sprite"))
		{
			spriteName(sprite);
		}
		else if (is("Frames"))
		{
			frameString(0);
		}
		else if (is("Alpha"))
		{
			defaults->Alpha = std::clamp(number(), 0.0, 1.0);
		}
		else if (is("Radius"))
		{
			defaults->radius = number();
		}
		else if (is("Height"))
		{
			defaults->Height = number();
		}
		else if (is("Mass"))
		{
			defaults->Mass = int(number());
		}
		else if ((breakable || projectile) && is("DeathSprite"))
		{
			spriteName(deathSprite);
		}
		else if ((breakable || projectile) && is("DeathFrames"))
		{
			frameString(1);
		}
		else if (breakable && is("IceDeathFrames"))
		{
			frameString(2);
		}
		else if (breakable && is("BurnDeathFrames"))
		{
			frameString(3);
		}
		else if (breakable && is("GenericIceDeath"))
		{
			genericIceDeath = true;
		}
		else if (breakable && is("BurnsAway"))
		{
			burnsAway = true;
		}
		else if (breakable && is("DiesAway"))
		{
			diesAway = true;
		}
		else if (breakable && is("SolidOnDeath"))
		{
			solidOnDeath = true;
		}
		else if (breakable && is("SolidOnBurn"))
		{
			solidOnBurn = true;
		}
		else if (breakable && is("DeathHeight"))
		{
			deathHeight = number();
		}
		else if (breakable && is("BurnHeight"))
		{
			burnHeight = number();
		}
		else if (breakable && is("Health"))
		{
			sc.MustGetNumber();
			defaults->health = sc.Number;
		}
		else if (projectile && (is("ExplosionRadius") || is("ExplosionDamage")))
		{
			sc.MustGetNumber();
			SetScriptVariable(sc, cls, is("ExplosionRadius") ? "ExplosionRadius" : "ExplosionDamage", sc.Number);
			explosion = true;
		}
		else if (projectile && is("DoNotHurtShooter"))
		{
			SetScriptVariable(sc, cls, "DontHurtShooter", 1);
		}
		else if (projectile && is("Damage"))
		{
			sc.MustGetNumber();
			defaults->Damage = sc.Number;
			defaults->DamageFunc = nullptr;
		}
		else if (projectile && is("Speed"))
		{
			defaults->Speed = number();
		}
		else if (type == DEF_Pickup && is("Respawns"))
		{
			SetScriptVariable(sc, cls, "Respawnable", 1);
		}
		else if (word[0] == '*')
		{
			sc.ScriptError(nullptr);
		}
		else if (sc.TokenKind == TK_Identifier)
		{
			HandleActorFlag(sc, bag, word.GetChars(), nullptr, '+');
		}
		else
		{
			sc.ScriptError("Unexpected '%s' in definition of '%s'", word.GetChars(), cls->TypeName());
		}
	}

	// Each frame string's states, in the order spawn, death, ice, burn.
	TArray<FState> lists[4];
	int total = 0;
	for (int i = 0; i < 4; i++)
	{
		if (!frames[i].IsEmpty())
		{
			total += ParseOldFrames(sc, lists[i], frames[i].GetChars(), useflags);
		}
	}
	if (total == 0)
	{
		sc.ScriptError("%s does not define any animation frames", cls->TypeName());
	}
	if (lists[0].Size() == 0)
	{
		sc.ScriptError("%s does not have a Frames definition", cls->TypeName());
	}
	if (breakable && lists[1].Size() == 0)
	{
		sc.ScriptError("%s does not have a DeathFrames definition", cls->TypeName());
	}
	if (lists[2].Size() > 0 && genericIceDeath)
	{
		sc.ScriptError("You cannot use IceDeathFrames and GenericIceDeath together");
	}
	const int spriteIndex = GetSpriteIndex(sprite.GetChars());
	for (auto& list : lists)
	{
		for (FState& state : list)
		{
			state.sprite = spriteIndex;
		}
	}
	if (!deathSprite.IsEmpty())
	{
		const int deathIndex = GetSpriteIndex(deathSprite.GetChars());
		for (FState& state : lists[1])
		{
			state.sprite = deathIndex;
		}
	}

	const FScriptPosition position(sc);
	// AddStates takes the frame from its letter; the old form's letters are
	// already in the states.
	auto addFrame = [&](FState state, const char* action) {
		const int index = int(statedef.PendingCount());
		if (action != nullptr)
		{
			state.ActionFunc = OldDecorationAction(sc, cls, bag, action, index);
		}
		const char letter[2] = {char('A' + state.Frame), 0};
		statedef.AddStates(&state, letter, position);
	};

	statedef.AddStateLabel("Spawn");
	if (total == 1)
	{
		// One frame in all lasts for ever and has nowhere to go.
		FState only = lists[0][0];
		only.Tics = -1;
		only.Misc1 = 0;
		addFrame(only, nullptr);
		statedef.SetStop();
	}
	else
	{
		for (const FState& state : lists[0])
		{
			addFrame(state, nullptr);
		}
		statedef.SetLoop();

		if (lists[1].Size() > 0)
		{
			statedef.AddStateLabel("Death");
			const unsigned count = lists[1].Size();
			for (unsigned i = 0; i < count; i++)
			{
				FState state = lists[1][i];
				const char* action = nullptr;
				if (breakable && i == 0)
				{
					action = count == 1 && !solidOnDeath ? "A_ScreamAndUnblock" : "A_Scream";
				}
				else if (breakable && i == 1 && !solidOnDeath)
				{
					action = "A_NoBlocking";
				}
				else if (projectile && explosion && i == 0)
				{
					action = "A_Explode";
				}
				if (i + 1 == count && !(projectile || diesAway))
				{
					state.Tics = -1;
					state.Misc1 = 0;
				}
				addFrame(state, action);
			}
			statedef.SetStop();
			if (breakable)
			{
				SetScriptVariable(sc, cls, "DeathHeight", deathHeight != 0 ? deathHeight : defaults->Height);
			}
		}
		if (lists[3].Size() > 0)
		{
			statedef.AddStateLabel("Burn");
			const unsigned count = lists[3].Size();
			for (unsigned i = 0; i < count; i++)
			{
				FState state = lists[3][i];
				const char* action = nullptr;
				if (i == 0)
				{
					action = count == 1 && !solidOnBurn ? "A_ActiveAndUnblock" : "A_ActiveSound";
				}
				else if (i == 1 && !solidOnBurn)
				{
					action = "A_NoBlocking";
				}
				if (i + 1 == count && !burnsAway)
				{
					state.Tics = -1;
					state.Misc1 = 0;
				}
				addFrame(state, action);
			}
			statedef.SetStop();
			SetScriptVariable(sc, cls, "BurnHeight", burnHeight != 0 ? burnHeight : defaults->Height);
		}
		if (lists[2].Size() > 0)
		{
			statedef.AddStateLabel("Ice");
			const unsigned count = lists[2].Size();
			for (unsigned i = 0; i < count; i++)
			{
				FState state = lists[2][i];
				const char* action = nullptr;
				if (i + 1 == count)
				{
					state.Tics = 5;
					state.Misc1 = 0;
					action = "A_FreezeDeath";
				}
				addFrame(state, action);
			}
			// The copy of the last frame sheds chunks every tic until the
			// actor is gone.
			FState chunks = lists[2].Last();
			chunks.Tics = 1;
			chunks.Misc1 = 0;
			addFrame(chunks, "A_FreezeDeathChunks");
			statedef.SetWait();
		}
		else if (genericIceDeath)
		{
			statedef.SetStateLabel("Ice", FindStateByString(RUNTIME_CLASS(AActor), "GenericFreezeDeath", true));
		}
	}
	if (breakable)
	{
		defaults->flags |= MF_SHOOTABLE;
	}
	if (projectile)
	{
		defaults->flags |= MF_MISSILE | MF_DROPOFF;
	}
	try
	{
		FinalizeClass(cls, statedef);
	}
	catch (const CRecoverableError& error)
	{
		sc.ScriptError("%s", error.GetMessage());
	}
}
}

void ParseZovavivo(FScanner& sc, PNamespace* ns)
{
	using namespace zovavivo_parse;
	struct StackEntry
	{
		explicit StackEntry(int lump) { ZovavivoLumpStack.Push(lump); }
		~StackEntry() { ZovavivoLumpStack.Pop(); }
	} entry(sc.ScriptLump);

	sc.SetCMode(true);
	while (sc.GetToken())
	{
		if (sc.TokenKind == ';')
		{
			sc.ScriptError("Unexpected ';'");
		}
		else if (sc.TokenKind == TK_Const)
		{
			ParseConstant(sc, nullptr, ns);
		}
		else if (sc.TokenKind == TK_Enum)
		{
			ParseEnum(sc, nullptr, ns);
		}
		else if (sc.Compare("#include"))
		{
			ParseInclude(sc, ns);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("ACTOR"))
		{
			ParseActor(sc, ns);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("DAMAGETYPE"))
		{
			ParseDamageType(sc);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("PICKUP"))
		{
			ParseOldDecoration(sc, DEF_Pickup, ns);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("BREAKABLE"))
		{
			ParseOldDecoration(sc, DEF_BreakableDecoration, ns);
		}
		else if (sc.TokenKind == TK_Identifier && sc.Compare("PROJECTILE"))
		{
			ParseOldDecoration(sc, DEF_Projectile, ns);
		}
		else if (sc.TokenKind == TK_Identifier)
		{
			// A plain decoration starts with its own name.
			sc.UnGet();
			ParseOldDecoration(sc, DEF_Decoration, ns);
		}
		else
		{
			sc.ScriptError("Unexpected '%s'", sc.TokenText);
		}
	}
}

namespace zovavivo_parse
{
// The parenthesised form of an expression property (a damage value); the
// value is folded here, so only constant expressions are taken.
FxExpression* ParseConstantPropertyExpression(FScanner& sc, PClassActor* cls, PNamespace* ns)
{
	const FScriptPosition position(sc);
	const ZConst value = ZConstParser(sc, cls, ns).Parse();
	if (value.isFloat)
	{
		return new FxConstant(value.d, position);
	}
	return new FxConstant(int(value.i), position);
}
}

void ParseAllZovavivo()
{
	using namespace zovavivo_parse;
	ZovavivoLumpStack.Clear();
	ParsePropertyExpression = ParseConstantPropertyExpression;
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("ZOVAVIVO", &lastLump)) != -1)
	{
		FScanner sc(lump);
		const int file = fileSystem.GetFileContainer(lump);
		PNamespace* ns = fileSystem.IsEngineArchive(file) ? Namespaces.GlobalNamespace : Namespaces.NewNamespace(file);
		ParseZovavivo(sc, ns);
	}
}
