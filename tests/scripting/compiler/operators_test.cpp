#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../vm/vmcall_support.h"
#include "compiler_support.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/logical_operators.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/unary_operators.h"
#include "scripting/compiler/variables.h"
#include "textures/textures.h"

using namespace fxtest;

namespace
{

// Leaves of a tree: the constant itself, or the same value computed at run
// time so that nothing folds.
using Leaf = std::function<FxExpression*(FxConstant*)>;

FxConstant* UInt(unsigned value) { return new FxConstant(value, Pos()); }
FxConstant* Bool(bool value) { return new FxConstant(value, Pos()); }
FxConstant* Typed(PType* type, int value)
{
	ExpVal val;
	val.Type = type;
	val.Int = value;
	return new FxConstant(val, Pos());
}

// The node a binary operator of the syntax tree becomes.
FxExpression* Binary(int op, FxExpression* left, FxExpression* right)
{
	switch (op)
	{
	case '+':
	case '-':
		return new FxAddSub(op, left, right);
	case '*':
	case '/':
	case '%':
		return new FxMulDiv(op, left, right);
	case TK_MulMul:
		return new FxPow(left, right);
	case '&':
	case '|':
	case '^':
		return new FxBitOp(op, left, right);
	case TK_LShift:
	case TK_RShift:
	case TK_URShift:
		return new FxShift(op, left, right);
	case TK_DotDot:
		return new FxConcat(left, right);
	case '<':
	case '>':
	case TK_Leq:
	case TK_Geq:
		return new FxCompareRel(op, left, right);
	case TK_LtGtEq:
		return new FxLtGtEq(left, right);
	case TK_AndAnd:
	case TK_OrOr:
		return new FxBinaryLogical(op, left, right);
	default:
		return new FxCompareEq(op, left, right);
	}
}

FxExpression* Computed(FxConstant* value)
{
	return Loaded(value);
}

FxVectorValue* Vector(std::initializer_list<double> components, const Leaf& leaf)
{
	FxExpression* xyzw[4] = {};
	int i = 0;
	for (double component : components)
	{
		xyzw[i++] = leaf(Float(component));
	}
	return new FxVectorValue(xyzw[0], xyzw[1], xyzw[2], xyzw[3], Pos());
}

enum class Kind
{
	Int,
	UInt,
	Float,
	Bool,
	String
};

struct Expected
{
	Kind kind;
	double number;
	const char* text = nullptr;
};

Expected I(int value) { return {Kind::Int, double(value)}; }
Expected U(unsigned value) { return {Kind::UInt, double(value)}; }
Expected D(double value) { return {Kind::Float, value}; }
Expected B(bool value) { return {Kind::Bool, value ? 1.0 : 0.0}; }
Expected S(const char* value) { return {Kind::String, 0, value}; }

PType* TypeOf(Kind kind)
{
	switch (kind)
	{
	case Kind::Int:
		return BuiltinInt32;
	case Kind::UInt:
		return BuiltinUInt32;
	case Kind::Float:
		return BuiltinFloat64;
	case Kind::Bool:
		return BuiltinBool;
	default:
		return BuiltinString;
	}
}

struct FoldCase
{
	const char* name;
	std::function<FxExpression*(const Leaf&)> make;
	Expected expected;
	VersionInfo version = MakeVersion(4, 14);
};

class Operators : public CompilerWorld
{
protected:
	FCompileContext& Context(VersionInfo version = MakeVersion(4, 14), bool fromDecorate = false)
	{
		context = std::make_unique<FCompileContext>(nullptr, nullptr, nullptr, fromDecorate, -1, 0, -1, version);
		return *context;
	}

	FxExpression* Resolve(FxExpression* tree, VersionInfo version = MakeVersion(4, 14), bool fromDecorate = false)
	{
		symtest::TextCapture capture;
		FxExpression* result = tree->Resolve(Context(version, fromDecorate));
		printed = capture.Text();
		if (result != nullptr)
		{
			resolved.push_back(result);
		}
		return result;
	}

	void TearDown() override
	{
		DeleteResolved();
		CompilerWorld::TearDown();
	}

	std::vector<FxExpression*> resolved;

	// Resolved trees own heap memory (texts, operand lists) that only their
	// destructors free; the arena that Build empties does not run them.
	void DeleteResolved()
	{
		for (FxExpression* tree : resolved)
		{
			delete tree;
		}
		resolved.clear();
	}

	std::string Build()
	{
		DeleteResolved();
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		return capture.Text();
	}

	// Compiles `return tree;` and builds it.
	VMScriptFunction* Compile(FxExpression* tree, VersionInfo version = MakeVersion(4, 14))
	{
		VMScriptFunction* function = Queue(Anonymous("Probe"), Block({Return(tree)}), "Probe", version);
		printed = Build();
		return function;
	}

	void ExpectResult(VMFunction* function, const Expected& expected, const char* name)
	{
		switch (expected.kind)
		{
		case Kind::Float:
		{
			const double result = CallFloat(function);
			EXPECT_EQ(std::signbit(result), std::signbit(expected.number)) << name;
			EXPECT_DOUBLE_EQ(result, expected.number) << name;
			break;
		}
		case Kind::String:
			EXPECT_STREQ(CallString(function).GetChars(), expected.text) << name;
			break;
		case Kind::UInt:
			EXPECT_EQ(unsigned(CallInt(function)), unsigned(expected.number)) << name;
			break;
		default:
			EXPECT_EQ(CallInt(function), int(expected.number)) << name;
			break;
		}
	}

	// Folds the case's constants, then computes the same values at run time
	// and expects one answer from both.
	void RunFold(const FoldCase& test)
	{
		const Leaf constant = [](FxConstant* value) -> FxExpression* { return value; };
		const Leaf computed = [](FxConstant* value) -> FxExpression* { return Loaded(value); };

		FxExpression* folded = Resolve(test.make(constant), test.version);
		ASSERT_NE(folded, nullptr) << test.name << printed;
		ASSERT_TRUE(folded->isConstant()) << test.name;
		const ExpVal& value = static_cast<FxConstant*>(folded)->GetValue();
		EXPECT_EQ(value.Type, TypeOf(test.expected.kind)) << test.name << ": " << value.Type->DescriptiveName();
		switch (test.expected.kind)
		{
		case Kind::Float:
			EXPECT_DOUBLE_EQ(value.Float, test.expected.number) << test.name;
			EXPECT_EQ(std::signbit(value.Float), std::signbit(test.expected.number)) << test.name;
			break;
		case Kind::String:
			EXPECT_STREQ(value.String.GetChars(), test.expected.text) << test.name;
			break;
		case Kind::UInt:
			EXPECT_EQ(unsigned(value.Int), unsigned(test.expected.number)) << test.name;
			break;
		default:
			EXPECT_EQ(value.Int, int(test.expected.number)) << test.name;
			break;
		}

		const int errors = Errors();
		VMScriptFunction* function = Compile(test.make(computed), test.version);
		ASSERT_EQ(Errors(), errors) << test.name << printed;
		ExpectResult(function, test.expected, test.name);
	}

	std::unique_ptr<FCompileContext> context;
	std::string printed;
};

TEST_F(Operators, FoldsAgreeWithTheMachine)
{
	const FoldCase cases[] = {
		{"int(3.7)", [](const Leaf& l) { return new FxIntCast(l(Float(3.7)), false); }, I(3)},
		{"int(-2.5)", [](const Leaf& l) { return new FxIntCast(l(Float(-2.5)), false, true); }, I(-2)},
		{"uint(3e9)", [](const Leaf& l) { return new FxIntCast(l(Float(3e9)), false, true, true); }, U(3000000000u)},
		{"int(1e10)", [](const Leaf& l) { return new FxIntCast(l(Float(1e10)), false, true); }, I(INT_MAX)},
		{"1 + 2", [](const Leaf& l) { return Binary('+', l(Int(1)), l(Int(2))); }, I(3)},
		{"1 + 2.0", [](const Leaf& l) { return Binary('+', l(Int(1)), l(Float(2))); }, D(3)},
		{"max + 1", [](const Leaf& l) { return Binary('+', l(Int(INT_MAX)), l(Int(1))); }, I(INT_MIN)},
		{"1 - 2u", [](const Leaf& l) { return Binary('-', l(UInt(1)), l(UInt(2))); }, U(0xFFFFFFFFu)},
		{"2 ** 10", [](const Leaf& l) { return Binary(TK_MulMul, l(Int(2)), l(Int(10))); }, D(1024)},
		{"-7 / 2", [](const Leaf& l) { return Binary('/', l(Int(-7)), l(Int(2))); }, I(-3)},
		{"-7 % 2", [](const Leaf& l) { return Binary('%', l(Int(-7)), l(Int(2))); }, I(-1)},
		{"min / -1", [](const Leaf& l) { return Binary('/', l(Int(INT_MIN)), l(Int(-1))); }, I(INT_MIN)},
		{"9 % -1", [](const Leaf& l) { return Binary('%', l(Int(9)), l(Int(-1))); }, I(0)},
		{"7 * 0", [](const Leaf& l) { return Binary('*', l(Int(7)), l(Int(0))); }, I(0)},
		{"0xffffffffu / 2u", [](const Leaf& l) { return Binary('/', l(UInt(0xFFFFFFFFu)), l(UInt(2))); },
			U(0x7FFFFFFFu)},
		{"0xffffffffu % 10u", [](const Leaf& l) { return Binary('%', l(UInt(0xFFFFFFFFu)), l(UInt(10))); }, U(5)},
		{"7.5 % -2.0", [](const Leaf& l) { return Binary('%', l(Float(7.5)), l(Float(-2))); }, D(-0.5)},
		{"-7.5 % 2.0", [](const Leaf& l) { return Binary('%', l(Float(-7.5)), l(Float(2))); }, D(0.5)},
		{"7.0 / 2", [](const Leaf& l) { return Binary('/', l(Float(7)), l(Int(2))); }, D(3.5)},
		{"-8 >> 1", [](const Leaf& l) { return Binary(TK_RShift, l(Int(-8)), l(Int(1))); }, I(-4)},
		{"-8 >>> 1", [](const Leaf& l) { return Binary(TK_URShift, l(Int(-8)), l(Int(1))); }, I(2147483644)},
		{"1 << 33", [](const Leaf& l) { return Binary(TK_LShift, l(Int(1)), l(Int(33))); }, I(2)},
		{"0x80000000u >> 1", [](const Leaf& l) { return Binary(TK_RShift, l(UInt(0x80000000u)), l(Int(1))); },
			U(0x40000000u)},
		{"0x80000000u >> 1 in 3.6", [](const Leaf& l) { return Binary(TK_RShift, l(UInt(0x80000000u)), l(Int(1))); },
			U(0xC0000000u), MakeVersion(3, 6)},
		{"12 & 10", [](const Leaf& l) { return Binary('&', l(Int(12)), l(Int(10))); }, I(8)},
		{"12 | 3", [](const Leaf& l) { return Binary('|', l(Int(12)), l(Int(3))); }, I(15)},
		{"12 ^ 10", [](const Leaf& l) { return Binary('^', l(Int(12)), l(Int(10))); }, I(6)},
		{"true & true", [](const Leaf& l) { return Binary('&', l(Bool(true)), l(Bool(true))); }, I(1)},
		{"3 < 4", [](const Leaf& l) { return Binary('<', l(Int(3)), l(Int(4))); }, I(1)},
		{"4 <= 4", [](const Leaf& l) { return Binary(TK_Leq, l(Int(4)), l(Int(4))); }, I(1)},
		{"3 > 4", [](const Leaf& l) { return Binary('>', l(Int(3)), l(Int(4))); }, I(0)},
		{"3 >= 4.5", [](const Leaf& l) { return Binary(TK_Geq, l(Int(3)), l(Float(4.5))); }, I(0)},
		{"0xffffffffu > 1u", [](const Leaf& l) { return Binary('>', l(UInt(0xFFFFFFFFu)), l(UInt(1))); }, I(1)},
		{"\"B\" < \"a\"", [](const Leaf& l) { return Binary('<', l(Str("B")), l(Str("a"))); }, I(1)},
		{"\"b\" >= \"a\"", [](const Leaf& l) { return Binary(TK_Geq, l(Str("b")), l(Str("a"))); }, I(1)},
		{"2 <>= 1", [](const Leaf& l) { return Binary(TK_LtGtEq, l(Int(2)), l(Int(1))); }, I(1)},
		{"1 <>= 1", [](const Leaf& l) { return Binary(TK_LtGtEq, l(Int(1)), l(Int(1))); }, I(0)},
		{"1.5 <>= 2", [](const Leaf& l) { return Binary(TK_LtGtEq, l(Float(1.5)), l(Int(2))); }, I(-1)},
		{"5 == 5", [](const Leaf& l) { return Binary(TK_Eq, l(Int(5)), l(Int(5))); }, I(1)},
		{"5 != 5", [](const Leaf& l) { return Binary(TK_Neq, l(Int(5)), l(Int(5))); }, I(0)},
		{"\"A\" == 65", [](const Leaf& l) { return Binary(TK_Eq, Str("A"), l(Int(65))); }, I(1)},
		{"\"Ab\" == \"aB\"", [](const Leaf& l) { return Binary(TK_Eq, l(Str("Ab")), l(Str("aB"))); }, I(0)},
		{"\"Ab\" ~== \"aB\"", [](const Leaf& l) { return Binary(TK_ApproxEq, l(Str("Ab")), l(Str("aB"))); }, I(1)},
		{"1.0 ~== 1.00001", [](const Leaf& l) { return Binary(TK_ApproxEq, l(Float(1)), l(Float(1.00001))); }, I(1)},
		{"1.0 ~== 1.0001", [](const Leaf& l) { return Binary(TK_ApproxEq, l(Float(1)), l(Float(1.0001))); }, I(0)},
		{"\"a\" .. \"b\"", [](const Leaf& l) { return Binary(TK_DotDot, l(Str("a")), l(Str("b"))); }, S("ab")},
		{"'nm' .. \"x\"", [](const Leaf& l) { return Binary(TK_DotDot, l(NameValue("nm")), l(Str("x"))); }, S("nmx")},
		{"-5", [](const Leaf& l) { return new FxMinusSign(l(Int(5))); }, I(-5)},
		{"-(2.5)", [](const Leaf& l) { return new FxMinusSign(l(Float(2.5))); }, D(-2.5)},
		{"-0.0", [](const Leaf& l) { return new FxMinusSign(l(Float(0))); }, D(-0.0)},
		{"-min", [](const Leaf& l) { return new FxMinusSign(l(Int(INT_MIN))); }, I(INT_MIN)},
		{"~0", [](const Leaf& l) { return new FxUnaryNotBitwise(l(Int(0))); }, I(-1)},
		{"~5u", [](const Leaf& l) { return new FxUnaryNotBitwise(l(UInt(5))); }, U(~5u)},
		{"!0", [](const Leaf& l) { return new FxUnaryNotBoolean(l(Int(0))); }, B(true)},
		{"!3.5", [](const Leaf& l) { return new FxUnaryNotBoolean(l(Float(3.5))); }, B(false)},
		{"bool(0.0)", [](const Leaf& l) { return new FxBoolCast(l(Float(0))); }, B(false)},
		{"bool(\"x\")", [](const Leaf& l) { return new FxBoolCast(l(Str("x"))); }, B(true)},
		{"bool(\"\")", [](const Leaf& l) { return new FxBoolCast(l(Str(""))); }, B(false)},
		{"double(7u)", [](const Leaf& l) { return new FxFloatCast(l(UInt(4000000000u))); }, D(4000000000.0)},
		{"string('nm')", [](const Leaf& l) { return new FxStringCast(l(NameValue("nm"))); }, S("nm")},
		{"1 ? 2 : 3", [](const Leaf& l) { return new FxConditional(Int(1), l(Int(2)), l(Int(3))); }, I(2)},
	};
	for (const FoldCase& test : cases)
	{
		SCOPED_TRACE(test.name);
		RunFold(test);
	}
	EXPECT_EQ(Errors(), 0) << printed;
}

TEST_F(Operators, ConstantOnlyFoldsAndTheirMessages)
{
	FxExpression* truncated = Resolve(new FxIntCast(Float(3.7), false));
	ASSERT_NE(truncated, nullptr);
	EXPECT_NE(printed.find("Truncation of floating point constant 3.700000"), std::string::npos) << printed;
	EXPECT_EQ(Warnings(), 1);
	Resolve(new FxIntCast(Float(3.7), false, true));
	EXPECT_EQ(Warnings(), 1) << "an explicit cast truncates silently";

	struct Case
	{
		const char* name;
		FxExpression* tree;
		PType* type;
		int value;
	};
	const Case cases[] = {
		{"int(\"A\")", new FxIntCast(Str("A"), false), BuiltinInt32, 65},
		{"int(\"\xc3\xa9\")", new FxIntCast(Str("\xc3\xa9"), false), BuiltinInt32, 0xE9},
		{"color(\"\")", new FxColorCast(Str("")), BuiltinInt32, -1},
		{"sound(\"\")", new FxSoundCast(Str("nosuchsound")), BuiltinSound, 0},
		{"translation(0)", new FxTranslationCast(Int(0)), BuiltinTranslationID, 0},
		{"translation('None')", new FxTranslationCast(NameValue("None")), BuiltinTranslationID, 0},
		{"true || x", Binary(TK_OrOr, Bool(true), Loaded(Bool(false))), BuiltinBool, 1},
		{"x && false", Binary(TK_AndAnd, Loaded(Bool(true)), Bool(false)), BuiltinBool, 0},
	};
	for (const Case& test : cases)
	{
		FxExpression* folded = Resolve(test.tree);
		ASSERT_NE(folded, nullptr) << test.name << printed;
		ASSERT_TRUE(folded->isConstant()) << test.name;
		EXPECT_EQ(folded->ValueType, test.type) << test.name;
		EXPECT_EQ(static_cast<FxConstant*>(folded)->GetValue().Int, test.value) << test.name;
	}

	// Actor definitions truncate float operands of integer operators.
	FxExpression* complement = Resolve(new FxUnaryNotBitwise(Float(1.5)), MakeVersion(2, 0), true);
	ASSERT_NE(complement, nullptr) << printed;
	EXPECT_EQ(static_cast<FxConstant*>(complement)->GetValue().Int, -2);
	FxExpression* masked = Resolve(Binary('&', Float(3.5), Int(1)), MakeVersion(2, 0), true);
	ASSERT_NE(masked, nullptr) << printed;
	EXPECT_EQ(static_cast<FxConstant*>(masked)->GetValue().Int, 1);

	auto* real = Local(BuiltinFloat64, "real");
	FxExpression* size = Resolve(new FxSizeAlign(new FxLocalVariable(real, Pos()), TK_SizeOf));
	ASSERT_NE(size, nullptr) << printed;
	EXPECT_EQ(static_cast<FxConstant*>(size)->GetValue().Int, 8);
	delete real;
	EXPECT_EQ(Errors(), 0) << printed;
}

struct ErrorCase
{
	const char* name;
	std::function<FxExpression*()> make;
	const char* message;
	VersionInfo version = MakeVersion(4, 14);
};

TEST_F(Operators, ErrorsAreReportedWithTheSystemsMessages)
{
	static int boolStorage = 0;
	const ErrorCase cases[] = {
		{"7 / 0", [] { return Binary('/', Int(7), Int(0)); }, "Division by 0"},
		{"7 % 0", [] { return Binary('%', Int(7), Int(0)); }, "Division by 0"},
		{"7.0 / 0.0", [] { return Binary('/', Float(7), Float(0)); }, "Division by 0"},
		{"int ~== int", [] { return Binary(TK_ApproxEq, Loaded(Int(1)), Loaded(Int(1))); },
			"Incompatible operands for ~== comparison"},
		{"Vector2 + Vector3",
			[] { return Binary('+', Vector({1, 2}, Computed), Vector({1, 2, 3}, Computed)); },
			"Incompatible operands for addition"},
		{"Vector3 % 2", [] { return Binary('%', Vector({1, 2, 3}, Computed), Float(2)); },
			"Incompatible operands for modulus"},
		{"2 / Vector3", [] { return Binary('/', Float(2), Vector({1, 2, 3}, Computed)); },
			"Incompatible operands for division"},
		{"2 / Quat",
			[] {
				FxExpression* quat = new FxQuaternionValue(Loaded(Float(1)), Loaded(Float(0)), Loaded(Float(0)),
					Loaded(Float(0)), Pos());
				return Binary('/', Float(2), quat);
			},
			"Incompatible operands for division"},
		{"c ? \"s\" : 1", [] { return new FxConditional(Loaded(Bool(true)), Str("s"), Int(1)); },
			"Incompatible types for ?: operator"},
		{"++b", [] { return new FxPreIncrDecr(Field(BuiltinBool, &boolStorage), TK_Incr); },
			"'++' is not allowed on type bool"},
		{"5++", [] { return new FxPostIncrDecr(Int(5), TK_Incr); }, "Expression must be a modifiable value"},
		{"++readonly", [] { return new FxPreIncrDecr(Field(BuiltinInt32, &boolStorage, -1, false), TK_Incr); },
			"Expression must be a modifiable value"},
		{"sizeof 5", [] { return new FxSizeAlign(Int(5), TK_SizeOf); }, "cannot determine size of a constant"},
		{"alignof call", [] { return new FxSizeAlign(Loaded(Int(5)), TK_AlignOf); },
			"Operand must be addressable to determine alignment"},
		{"b += 1",
			[] {
				auto* self = new FxAssignSelf(Pos());
				auto* assign = new FxAssign(Field(BuiltinBool, &boolStorage), Binary('+', self, Int(1)), true);
				self->Assignment = assign;
				return assign;
			},
			"Invalid modify/assign operation with a boolean operand"},
		{"5 = 1", [] { return new FxAssign(Int(5), Int(1)); }, "Expression must be a modifiable value"},
		{"int(\"AB\")", [] { return new FxIntCast(Str("AB"), false); }, "Numeric type expected"},
		{"+\"s\"", [] { return new FxPlusSign(Loaded(Str("s"))); }, "Numeric type expected"},
		{"~1.5", [] { return new FxUnaryNotBitwise(Float(1.5)); }, "Integer type expected"},
		{"1.5 & 1", [] { return Binary('&', Float(1.5), Int(1)); }, "Integer operand expected"},
		{"\"s\" << 1", [] { return Binary(TK_LShift, Str("s"), Int(1)); }, "Incompatible operands for shift operation"},
		{"\"s\" ** 2", [] { return new FxPow(Loaded(Str("s")), Int(2)); }, "Numeric type expected"},
		{"\"s\" < vector", [] { return Binary('<', Loaded(Bool(true)), Vector({1, 2}, Computed)); },
			"Incompatible operands for relative comparison"},
		{"1 <>= \"s\"", [] { return Binary(TK_LtGtEq, Int(1), Loaded(Str("s"))); }, "<>= expects two numeric operands"},
		{"\"AB\" == 1", [] { return Binary(TK_Eq, Str("AB"), Loaded(Int(1))); },
			"Incompatible operands for == comparison"},
		{"translation == 1 in 4.12", [] { return Binary(TK_Eq, Loaded(Typed(BuiltinTranslationID, 3)), Loaded(Int(3))); },
			"Incompatible operands for == comparison", MakeVersion(4, 12)},
		{"translation(5) in 4.12", [] { return new FxTranslationCast(Int(5)); }, "Cannot convert to translation ID",
			MakeVersion(4, 12)},
		{"font(string var)", [] { return new FxFontCast(Loaded(Str("x"))); }, "Cannot convert to font"},
		{"font('nosuchfont')", [] { return new FxFontCast(Str("NoSuchFont")); }, "Unknown font 'NoSuchFont'"},
		{"name(1)", [] { return new FxNameCast(Int(1)); }, "Cannot convert to name"},
		{"color(1.5)", [] { return new FxColorCast(Float(1.5)); }, "Cannot convert to color"},
		{"sound(1.5)", [] { return new FxSoundCast(Float(1.5)); }, "Cannot convert to sound"},
	};
	for (const ErrorCase& test : cases)
	{
		const int before = Errors();
		FxExpression* result = Resolve(test.make(), test.version);
		EXPECT_EQ(result, nullptr) << test.name;
		EXPECT_EQ(Errors(), before + 1) << test.name << printed;
		EXPECT_NE(printed.find(test.message), std::string::npos) << test.name << ": " << printed;
	}
}

TEST_F(Operators, LanguageVersionsDecideSignednessAndWarnings)
{
	FxExpression* mixed = Resolve(Binary('+', Loaded(UInt(1)), Loaded(Int(-2))), MakeVersion(4, 9));
	ASSERT_NE(mixed, nullptr);
	EXPECT_EQ(mixed->ValueType, BuiltinUInt32);
	mixed = Resolve(Binary('+', Loaded(UInt(1)), Loaded(Int(-2))), MakeVersion(4, 8));
	ASSERT_NE(mixed, nullptr);
	EXPECT_EQ(mixed->ValueType, BuiltinInt32);
	FxExpression* shifted = Resolve(Binary(TK_LShift, Loaded(Int(1)), Loaded(UInt(2))), MakeVersion(4, 9));
	ASSERT_NE(shifted, nullptr);
	EXPECT_EQ(shifted->ValueType, BuiltinInt32) << "a shift keeps the left operand's signedness";

	struct Case
	{
		std::function<FxExpression*()> make;
		VersionInfo version;
		const char* warning;
	};
	const Case cases[] = {
		{[] { return Binary('<', Loaded(UInt(1)), Int(-1)); }, MakeVersion(4, 9),
			"Comparison of unsigned value with negative constant"},
		{[] { return Binary('<', Loaded(UInt(1)), Int(-1)); }, MakeVersion(4, 8), nullptr},
		{[] { return Binary('<', Loaded(UInt(1)), Loaded(Int(1))); }, MakeVersion(4, 9),
			"Comparison between signed and unsigned value"},
		{[] { return Binary('<', UInt(0x80000000u), Loaded(Int(1))); }, MakeVersion(4, 9),
			"Comparison of signed value with out of range unsigned constant"},
		{[] { return Binary(TK_Eq, Loaded(UInt(1)), Loaded(Int(1))); }, MakeVersion(4, 9), nullptr},
	};
	for (const Case& test : cases)
	{
		const int before = Warnings();
		ASSERT_NE(Resolve(test.make(), test.version), nullptr);
		if (test.warning == nullptr)
		{
			EXPECT_EQ(Warnings(), before) << printed;
		}
		else
		{
			EXPECT_EQ(Warnings(), before + 1);
			EXPECT_NE(printed.find(test.warning), std::string::npos) << printed;
		}
	}

	VMScriptFunction* oldCompare =
		Compile(Binary(TK_Eq, Loaded(Typed(BuiltinTranslationID, 7)), Loaded(Int(7))), MakeVersion(4, 11));
	EXPECT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(CallInt(oldCompare), 1);
}

TEST_F(Operators, VectorArithmeticKeepsTheLeftShape)
{
	const Leaf computed = [](FxConstant* value) -> FxExpression* { return Loaded(value); };
	VMScriptFunction* difference = Compile(Binary(TK_DotDot, Str(""),
		Binary('-', Vector({5, 6, 7}, computed), Vector({1, 2}, computed))));
	VMScriptFunction* scaled = Compile(Binary(TK_DotDot, Str(""), Binary('*', Int(2), Vector({1, 2}, computed))));
	VMScriptFunction* quaternion = Compile(Binary(TK_DotDot, Str("q="),
		new FxQuaternionValue(computed(Float(1)), computed(Float(2)), computed(Float(3)), computed(Float(4)), Pos())));
	VMScriptFunction* vector4 = Compile(Binary(TK_DotDot, Vector({1, 2, 3, 4}, computed), Str("!")));
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_STREQ(CallString(difference).GetChars(), "(4.00000, 4.00000, 7.00000)");
	EXPECT_STREQ(CallString(scaled).GetChars(), "(2.00000, 4.00000)");
	EXPECT_STREQ(CallString(quaternion).GetChars(), "q=(1.00000, 2.00000, 3.00000, 4.00000)");
	EXPECT_STREQ(CallString(vector4).GetChars(), "(1.00000, 2.00000, 3.00000, 4.00000)!");
}

TEST_F(Operators, ConcatenationConvertsEachKindAtRunTime)
{
	VMScriptFunction* function = Compile(Binary(TK_DotDot,
		Binary(TK_DotDot, Binary(TK_DotDot, Str("i="), Int(-3)), Binary(TK_DotDot, Str(" u="), UInt(4000000000u))),
		Binary(TK_DotDot, Binary(TK_DotDot, Str(" f="), Loaded(Float(1.5))),
			Binary(TK_DotDot, Str(" n="), Loaded(NameValue("Zombie"))))));
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_STREQ(CallString(function).GetChars(), "i=-3 u=4000000000 f=1.50000 n=Zombie");
}

TEST_F(Operators, LogicalChainsFlattenAndShortCircuit)
{
	FxExpression* chain = Resolve(Binary(TK_AndAnd, Binary(TK_AndAnd, Loaded(Bool(true)), Loaded(Bool(true))),
		Loaded(Bool(false))));
	ASSERT_NE(chain, nullptr);
	ASSERT_EQ(chain->ExprType, EFX_BinaryLogical);
	EXPECT_EQ(static_cast<FxBinaryLogical*>(chain)->list.Size(), 3u);
	FxExpression* mixed = Resolve(Binary(TK_AndAnd, Loaded(Bool(true)),
		Binary(TK_OrOr, Loaded(Bool(false)), Loaded(Bool(true)))));
	ASSERT_NE(mixed, nullptr);
	EXPECT_EQ(static_cast<FxBinaryLogical*>(mixed)->list.Size(), 2u) << "the inner || stays one entry";

	struct Case
	{
		int op;
		bool a, b, c;
	};
	const Case cases[] = {
		{TK_AndAnd, true, true, true}, {TK_AndAnd, true, false, true}, {TK_AndAnd, false, true, true},
		{TK_OrOr, false, false, false}, {TK_OrOr, false, true, false}, {TK_OrOr, true, false, false},
	};
	for (const Case& test : cases)
	{
		VMScriptFunction* function = Compile(
			Binary(test.op, Binary(test.op, Loaded(Bool(test.a)), Loaded(Bool(test.b))), Loaded(Bool(test.c))));
		const bool expected =
			test.op == TK_AndAnd ? test.a && test.b && test.c : test.a || test.b || test.c;
		EXPECT_EQ(CallInt(function), int(expected)) << test.a << test.b << test.c;
	}

	// A call that the fold drops is never made.
	static int calls;
	calls = 0;
	VMNativeFunction* counter = calltest::NewNativeFunction("Counter", [](VMValue*, int, VMReturn* ret, int numret) {
		calls++;
		return NativeReturnInt(ret, numret, 1);
	});
	VMScriptFunction* dropped = Compile(Binary(TK_OrOr, Bool(true), Call(counter, BuiltinBool, {})));
	VMScriptFunction* kept = Compile(Binary(TK_OrOr, Loaded(Bool(false)), Call(counter, BuiltinBool, {})));
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(CallInt(dropped), 1);
	EXPECT_EQ(calls, 0);
	EXPECT_EQ(CallInt(kept), 1);
	EXPECT_EQ(calls, 1);
}

TEST_F(Operators, ConditionalTypesAndBranches)
{
	FxExpression* mixed = Resolve(new FxConditional(Loaded(Bool(true)), Int(1), Float(2.5)));
	ASSERT_NE(mixed, nullptr);
	EXPECT_EQ(mixed->ValueType, BuiltinFloat64);
	FxExpression* selected = Resolve(new FxConditional(Bool(true), Int(1), Float(2.0)));
	ASSERT_NE(selected, nullptr);
	EXPECT_EQ(selected->ValueType, BuiltinInt32) << "a constant condition takes its branch unconverted";

	VMScriptFunction* first = Compile(new FxConditional(Loaded(Bool(true)), Int(1), Float(2.5)));
	VMScriptFunction* second = Compile(new FxConditional(Binary('>', Loaded(Int(1)), Int(2)), Int(1), Float(2.5)));
	VMScriptFunction* strings =
		Compile(new FxConditional(new FxUnaryNotBoolean(Loaded(Int(0))), Loaded(Str("yes")), Str("no")));
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_DOUBLE_EQ(CallFloat(first), 1.0);
	EXPECT_DOUBLE_EQ(CallFloat(second), 2.5);
	EXPECT_STREQ(CallString(strings).GetChars(), "yes");
}

TEST_F(Operators, EqualityWithZeroBecomesATest)
{
	PType* objectPointer = NewPointer(RUNTIME_CLASS(DObject));
	FxExpression* isNull = Resolve(Binary(TK_Eq, Loaded(Typed(BuiltinInt32, 0)), new FxConstant(BuiltinNullPointer,
		nullptr, Pos())));
	EXPECT_EQ(isNull, nullptr) << "an integer and null do not compare";
	EXPECT_EQ(Errors(), 1);
	FxExpression* notTest =
		Resolve(Binary(TK_Eq, Loaded(new FxConstant(objectPointer, nullptr, Pos())), new FxConstant(BuiltinNullPointer,
			nullptr, Pos())));
	ASSERT_NE(notTest, nullptr);
	EXPECT_EQ(notTest->ExprType, EFX_UnaryNotBoolean);
	FxExpression* boolTest =
		Resolve(Binary(TK_Neq, new FxConstant(BuiltinNullPointer, nullptr, Pos()), Loaded(new FxConstant(objectPointer,
			nullptr, Pos()))));
	ASSERT_NE(boolTest, nullptr);
	EXPECT_EQ(boolTest->ExprType, EFX_BoolCast);

	VMScriptFunction* function = Compile(Binary(TK_Eq, Loaded(new FxConstant(objectPointer, nullptr, Pos())),
		new FxConstant(BuiltinNullPointer, nullptr, Pos())));
	ASSERT_EQ(Errors(), 1) << printed;
	EXPECT_EQ(CallInt(function), 1);
}

TEST_F(Operators, AddressConstantsFoldByIdentity)
{
	PClass* first = RUNTIME_CLASS(DObject)->CreateDerivedClass("FoldFirst", sizeof(DObject));
	PClass* second = RUNTIME_CLASS(DObject)->CreateDerivedClass("FoldSecond", sizeof(DObject));
	PType* classPointer = NewClassPointer(RUNTIME_CLASS(DObject));
	auto classConstant = [&](PClass* cls) { return new FxConstant(classPointer, cls, Pos()); };

	struct Case
	{
		FxExpression* tree;
		int expected;
	};
	const Case cases[] = {
		{Binary(TK_Eq, classConstant(first), classConstant(first)), 1},
		{Binary(TK_Eq, classConstant(first), classConstant(second)), 0},
		{Binary(TK_Neq, classConstant(first), classConstant(second)), 1},
		{Binary(TK_Eq, classConstant(first), new FxConstant(BuiltinNullPointer, nullptr, Pos())), 0},
	};
	for (const Case& test : cases)
	{
		FxExpression* folded = Resolve(test.tree);
		ASSERT_NE(folded, nullptr) << printed;
		ASSERT_TRUE(folded->isConstant());
		EXPECT_EQ(static_cast<FxConstant*>(folded)->GetValue().Int, test.expected);
	}

	// Pointers of two types are left to the machine.
	PType* firstPointer = NewClassPointer(first);
	FxExpression* mixed =
		Binary(TK_Eq, new FxConstant(classPointer, first, Pos()), new FxConstant(firstPointer, first, Pos()));
	FxExpression* kept = Resolve(mixed);
	ASSERT_NE(kept, nullptr) << printed;
	EXPECT_FALSE(kept->isConstant());
	VMScriptFunction* function =
		Compile(Binary(TK_Eq, new FxConstant(classPointer, first, Pos()), new FxConstant(firstPointer, first, Pos())));
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(CallInt(function), 1);
}

TEST_F(Operators, TypeChecksAndDynamicCasts)
{
	PClass* base = RUNTIME_CLASS(DObject)->CreateDerivedClass("CheckBase", sizeof(DObject));
	PClass* derived = base->CreateDerivedClass("CheckDerived", sizeof(DObject));
	PClass* other = RUNTIME_CLASS(DObject)->CreateDerivedClass("CheckOther", sizeof(DObject));
	PFunction* symbol = Declare("IsBase", {BuiltinBool}, {NewPointer(RUNTIME_CLASS(DObject))}, {"object"});
	VMScriptFunction* isBase =
		Queue(symbol, Block({Return(new FxTypeCheck(Var("object"), new FxConstant(NewClassPointer(base), base, Pos())))}));
	PFunction* castSymbol = Declare("AsBase", {NewPointer(base)}, {NewPointer(RUNTIME_CLASS(DObject))}, {"object"});
	VMScriptFunction* asBase = Queue(castSymbol, Block({Return(new FxDynamicCast(base, Var("object")))}));
	PFunction* classSymbol = Declare("ClassIsBase", {BuiltinBool}, {NewClassPointer(RUNTIME_CLASS(DObject))}, {"cls"});
	VMScriptFunction* classIsBase = Queue(classSymbol,
		Block({Return(new FxConditional(new FxTypeCheck(Var("cls"), new FxConstant(NewClassPointer(base), base, Pos())),
			Bool(true), Bool(false)))}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	DObject* derivedObject = derived->CreateNew();
	DObject* otherObject = other->CreateNew();
	EXPECT_EQ(CallInt(isBase, {VMValue(derivedObject)}), 1);
	EXPECT_EQ(CallInt(isBase, {VMValue(otherObject)}), 0);
	EXPECT_EQ(CallInt(isBase, {VMValue(static_cast<void*>(nullptr))}), 0) << "a null object is of no class";
	EXPECT_EQ(CallInt(classIsBase, {VMValue(derived)}), 1);
	EXPECT_EQ(CallInt(classIsBase, {VMValue(other)}), 0);

	void* result = reinterpret_cast<void*>(1);
	VMReturn ret(&result);
	VMValue param(derivedObject);
	VMCall(asBase, &param, 1, &ret, 1);
	EXPECT_EQ(result, derivedObject);
	VMValue otherParam(otherObject);
	VMCall(asBase, &otherParam, 1, &ret, 1);
	EXPECT_EQ(result, nullptr);

	PType* constPointer = NewPointer(RUNTIME_CLASS(DObject), true);
	FxExpression* constCast = Resolve(new FxDynamicCast(base, Loaded(new FxConstant(constPointer, nullptr, Pos()))));
	ASSERT_NE(constCast, nullptr);
	EXPECT_EQ(constCast->ValueType, NewPointer(base, true)) << "a constant object stays constant";
}

// Emission: the instructions each form leaves behind.
TEST_F(Operators, EmissionGoldens)
{
	auto listingOf = [&](PType* result, std::initializer_list<PType*> args, std::initializer_list<const char*> names,
		FxExpression* body) {
		PFunction* symbol = Declare("Golden", {result}, args, names);
		VMScriptFunction* function = Queue(symbol, body);
		printed = Build();
		EXPECT_EQ(Errors(), 0) << printed;
		return Listing(function);
	};
	auto count = [](const std::string& text, const char* mnemonic) {
		size_t found = 0;
		for (size_t at = text.find(mnemonic); at != std::string::npos; at = text.find(mnemonic, at + 1))
		{
			found++;
		}
		return found;
	};

	const std::string floatBool = listingOf(BuiltinBool, {BuiltinFloat64}, {"f"}, Block({Return(new FxBoolCast(Var("f")))}));
	EXPECT_NE(floatBool.find("castb   d0,f0                        ;0,0,22"), std::string::npos) << floatBool;
	const std::string pointerBool = listingOf(BuiltinBool, {NewPointer(RUNTIME_CLASS(DObject))}, {"p"},
		Block({Return(new FxBoolCast(Var("p")))}));
	EXPECT_NE(pointerBool.find("castb   d0,a0                        ;0,0,23"), std::string::npos) << pointerBool;
	const std::string stringBool = listingOf(BuiltinBool, {BuiltinString}, {"s"}, Block({Return(new FxBoolCast(Var("s")))}));
	EXPECT_NE(stringBool.find("castb   d0,s0                        ;0,0,24"), std::string::npos) << stringBool;
	const std::string toUnsigned =
		listingOf(BuiltinUInt32, {BuiltinFloat64}, {"f"}, Block({Return(new FxIntCast(Var("f"), true, false, true))}));
	EXPECT_NE(toUnsigned.find("cast    d0,f0                        ;0,0,5"), std::string::npos) << toUnsigned;
	const std::string toSigned = listingOf(BuiltinInt32, {BuiltinFloat64}, {"f"}, Block({Return(new FxIntCast(Var("f"), true))}));
	EXPECT_NE(toSigned.find("cast    d0,f0                        ;0,0,4"), std::string::npos) << toSigned;

	// x++ as a statement on a register local: the step alone.
	auto* x = Local(BuiltinInt32, "x", Loaded(Int(1)));
	const std::string statement = listingOf(BuiltinInt32, {}, {},
		Block({x, new FxPostIncrDecr(new FxLocalVariable(x, Pos()), TK_Incr), Return(Var("x"))}));
	EXPECT_EQ(count(statement, "addi"), 1u) << statement;
	EXPECT_EQ(count(statement, "mov"), 0u) << statement;
	EXPECT_EQ(count(statement, "\n"), 3u) << statement;

	// y = x++ keeps the old value first.
	auto* x2 = Local(BuiltinInt32, "x", Loaded(Int(1)));
	auto* y = Local(BuiltinInt32, "y", Loaded(Int(0)));
	const std::string copied = listingOf(BuiltinInt32, {}, {},
		Block({x2, y, new FxAssign(new FxLocalVariable(y, Pos()), new FxPostIncrDecr(new FxLocalVariable(x2, Pos()),
			TK_Incr)), Return(Binary('+', Binary('*', Var("x"), Int(10)), Var("y")))}));
	const size_t move = copied.find("mov");
	ASSERT_NE(move, std::string::npos) << copied;
	EXPECT_LT(move, copied.find("addi")) << copied;

	// x += 2 reads and writes the local's own register.
	auto* x3 = Local(BuiltinInt32, "x", Loaded(Int(5)));
	auto* self = new FxAssignSelf(Pos());
	auto* compound = new FxAssign(new FxLocalVariable(x3, Pos()), Binary('+', self, Int(2)), true);
	self->Assignment = compound;
	PFunction* compoundSymbol = Anonymous("Compound");
	VMScriptFunction* compoundFunction = Queue(compoundSymbol, Block({x3, compound, Return(Var("x"))}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	const std::string compoundListing = Listing(compoundFunction);
	EXPECT_EQ(count(compoundListing, "lw"), 0u) << compoundListing;
	EXPECT_NE(compoundListing.find("add     d1,d0,"), std::string::npos) << compoundListing;
	EXPECT_EQ(CallInt(compoundFunction), 7);
}

TEST_F(Operators, FieldsAndBitFieldsAreWrittenInPlace)
{
	static int32_t number;
	static uint8_t flags;
	number = 41;
	flags = 0x81;

	auto* self = new FxAssignSelf(Pos());
	auto* increment = new FxAssign(Field(BuiltinInt32, &number), Binary('+', self, Int(1)), true);
	self->Assignment = increment;
	VMScriptFunction* add = Queue(Anonymous("Add"), Block({increment, Return(new FxPreIncrDecr(Field(BuiltinInt32,
		&number), TK_Incr))}));
	auto* bitSet = new FxAssign(Field(BuiltinBool, &flags, 3), Bool(true));
	auto* bitSelf = new FxAssignSelf(Pos());
	auto* bitClear = new FxAssign(Field(BuiltinBool, &flags, 7), Binary('&', bitSelf, Loaded(Bool(false))), true);
	bitSelf->Assignment = bitClear;
	VMScriptFunction* bits = Queue(Anonymous("Bits"), Block({bitSet, bitClear, Return(new FxPostIncrDecr(
		Field(BuiltinInt32, &number), TK_Decr))}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	EXPECT_EQ(CallInt(add), 43);
	EXPECT_EQ(number, 43);
	EXPECT_EQ(CallInt(bits), 43) << "the postfix form answers the old value";
	EXPECT_EQ(number, 42);
	EXPECT_EQ(flags, 0x09) << "bit 3 set, bit 7 cleared, bit 0 untouched";
	const std::string listing = Listing(bits);
	EXPECT_NE(listing.find("sbit"), std::string::npos) << listing;
	EXPECT_NE(listing.find("lbit"), std::string::npos) << listing;
}

TEST_F(Operators, AssignmentConvertsToTheDestination)
{
	static int32_t integer;
	static double real;
	static uint8_t flag;
	integer = 0;
	real = 0;
	flag = 0;
	VMScriptFunction* function = Queue(Anonymous("Store"),
		Block({new FxAssign(Field(BuiltinInt32, &integer), Loaded(Float(2.7))),
			new FxAssign(Field(BuiltinFloat64, &real), Int(3)), new FxAssign(Field(BuiltinBool, &flag), Loaded(Int(5))),
			Return()}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	VMCall(function, nullptr, 0, nullptr, 0);
	EXPECT_EQ(integer, 2);
	EXPECT_DOUBLE_EQ(real, 3.0);
	EXPECT_EQ(flag, 1);
}

TEST_F(Operators, TextureArithmeticIsCheckedAgainstTheTableWhenItRuns)
{
	PFunction* symbol = Declare("NextTexture", {BuiltinTextureID}, {BuiltinTextureID, BuiltinInt32}, {"tex", "step"});
	VMScriptFunction* next = Queue(symbol, Block({Return(Binary('+', Var("tex"), Var("step")))}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	const int count = TexMan.NumTextures();
	EXPECT_EQ(CallInt(next, {VMValue(0), VMValue(count - 1)}), count - 1);
	EXPECT_THROW(CallInt(next, {VMValue(0), VMValue(count)}), CVMAbortException);
	EXPECT_NE(Listing(next).find("bound"), std::string::npos);
}

TEST_F(Operators, IncrementsOfFloatsAndAddresses)
{
	static double real;
	real = 1.5;
	VMScriptFunction* pre = Queue(Anonymous("Pre"), Block({Return(new FxPreIncrDecr(Field(BuiltinFloat64, &real),
		TK_Decr))}));
	VMScriptFunction* post = Queue(Anonymous("Post"), Block({Return(new FxPostIncrDecr(Field(BuiltinFloat64, &real),
		TK_Incr))}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_DOUBLE_EQ(CallFloat(pre), 0.5);
	EXPECT_DOUBLE_EQ(CallFloat(post), 0.5);
	EXPECT_DOUBLE_EQ(real, 1.5);

	// ++x handed on as an address writes through it.
	static int32_t counter;
	counter = 4;
	auto* self = new FxAssignSelf(Pos());
	auto* doubled = new FxAssign(new FxPreIncrDecr(Field(BuiltinInt32, &counter), TK_Incr),
		Binary('*', self, Int(2)), true);
	self->Assignment = doubled;
	VMScriptFunction* function = Queue(Anonymous("Doubled"), Block({doubled, Return()}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	VMCall(function, nullptr, 0, nullptr, 0);
	EXPECT_EQ(counter, 10);
}

TEST_F(Operators, MixedEqualityConvertsTheTextSide)
{
	FxExpression* stringName = Resolve(Binary(TK_Eq, Loaded(Str("Imp")), Loaded(NameValue("Imp"))));
	ASSERT_NE(stringName, nullptr) << printed;
	EXPECT_EQ(static_cast<FxBinary*>(stringName)->left->ValueType, BuiltinName);
	VMScriptFunction* function = Compile(Binary(TK_Eq, Loaded(Str("imp")), Loaded(NameValue("Imp"))));
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(CallInt(function), 1) << "names ignore case";

	PType* objectPointer = NewPointer(RUNTIME_CLASS(DObject));
	FxExpression* choice = Resolve(new FxConditional(Loaded(Bool(true)), Loaded(new FxConstant(objectPointer, nullptr,
		Pos())), new FxConstant(BuiltinNullPointer, nullptr, Pos())));
	ASSERT_NE(choice, nullptr) << printed;
	EXPECT_EQ(choice->ValueType, objectPointer);
}

TEST_F(Operators, AFailureDeepInAChainIsReportedOnce)
{
	FxExpression* chain = Int(1);
	for (int i = 0; i < 1000; i++)
	{
		chain = Binary('+', chain, i == 500 ? static_cast<FxExpression*>(new FxTestFailing(2)) : Loaded(Int(1)));
	}
	EXPECT_EQ(Resolve(chain), nullptr);
	EXPECT_EQ(Errors(), 1) << printed;
}

}

#if defined(VELMOR_CHECKED)
TEST(OperatorNodes, AdditionTakesItsTwoOperatorsOnly)
{
	EXPECT_DEATH(new FxAddSub('*', new FxConstant(1, Pos()), new FxConstant(2, Pos())),
		"check failed: op == '\\+' \\|\\| op == '-'");
	FxAddSub plus('+', new FxConstant(1, Pos()), new FxConstant(2, Pos()));
	FxAddSub minus('-', new FxConstant(1, Pos()), new FxConstant(2, Pos()));
	EXPECT_EQ(plus.Operator, '+');
	EXPECT_EQ(minus.Operator, '-');
}
#endif
