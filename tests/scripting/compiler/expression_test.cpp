#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compiler_support.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/nesting_limit.h"

using namespace fxtest;

namespace
{

// A value of a given type in fresh registers, standing for any expression of
// that type.
class FxTestValue : public FxExpression
{
public:
	explicit FxTestValue(PType* type) : FxExpression(EFX_Expression, Pos(5)) { ValueType = type; }
	ExpEmit Emit(VMFunctionBuilder* build) override { return ExpEmit(build, ValueType->RegType, ValueType->RegCount); }
};

class Expressions : public CompilerWorld
{
protected:
	FCompileContext& Context(VersionInfo version = MakeVersion(4, 14))
	{
		context = std::make_unique<FCompileContext>(nullptr, nullptr, nullptr, false, -1, 0, -1, version);
		return *context;
	}

	// Resolves a tree in a function context, with the printed text kept.
	FxExpression* Resolve(FxExpression* tree)
	{
		symtest::TextCapture capture;
		FxExpression* result = tree->Resolve(Context());
		printed = capture.Text();
		return result;
	}

	static PPrototype* Returning(std::initializer_list<PType*> types) { return NewPrototype(Types(types), Types({})); }

	std::unique_ptr<FCompileContext> context;
	std::string printed;
};

TEST_F(Expressions, ContextKeepsTheLongerReturnPrototype)
{
	FScriptPosition pos = Pos(7);
	FCompileContext& ctx = Context();
	EXPECT_EQ(ctx.VersionString, "Fennic version 4.14.0");
	PPrototype* two = Returning({BuiltinInt32, BuiltinInt32});
	ctx.CheckReturn(two, pos);
	EXPECT_EQ(ctx.ReturnProto, two);
	ctx.CheckReturn(Returning({BuiltinInt32}), pos);
	EXPECT_EQ(ctx.ReturnProto, two);
	EXPECT_EQ(Errors(), 0);

	FCompileContext& grow = Context();
	grow.CheckReturn(Returning({BuiltinInt32}), pos);
	grow.CheckReturn(two, pos);
	EXPECT_EQ(grow.ReturnProto, two) << "a later, longer return extends the prototype";

	FCompileContext& none = Context();
	none.CheckReturn(Returning({BuiltinInt32}), pos);
	{
		symtest::TextCapture capture;
		none.CheckReturn(Returning({}), pos);
		EXPECT_NE(capture.Text().find("Return type mismatch"), std::string::npos);
	}
	EXPECT_EQ(Errors(), 1);
}

TEST_F(Expressions, TranslationsReturnedAsIntegersBefore412)
{
	FScriptPosition pos = Pos(7);
	FCompileContext& old = Context(MakeVersion(4, 10));
	old.CheckReturn(Returning({BuiltinInt32}), pos);
	old.CheckReturn(Returning({BuiltinTranslationID}), pos);
	EXPECT_EQ(Errors(), 0);

	FCompileContext& current = Context(MakeVersion(4, 12));
	current.CheckReturn(Returning({BuiltinInt32}), pos);
	symtest::TextCapture capture;
	current.CheckReturn(Returning({BuiltinTranslationID}), pos);
	EXPECT_EQ(Errors(), 1);
	const std::string expected = std::string("Return type ") + BuiltinInt32->DescriptiveName() + " mismatch with " +
		BuiltinTranslationID->DescriptiveName() + "\n";
	EXPECT_EQ(capture.Text().find(expected), 0u) << capture.Text();
	EXPECT_NE(capture.Text().find("Return type mismatch"), std::string::npos);

	FCompileContext constants(nullptr, static_cast<PContainerType*>(nullptr), false, MakeVersion(2, 0));
	EXPECT_EQ(constants.StateIndex, -1);
	EXPECT_TRUE(constants.VersionString.IsEmpty());
	EXPECT_EQ(FCompileContext(nullptr, nullptr, nullptr, true, 0, 1, -1, MakeVersion(2, 0)).VersionString, "ZOVAVIVO");
	EXPECT_TRUE(constants.IsWritable(0));
	EXPECT_FALSE(constants.IsWritable(VARF_ReadOnly));
}

TEST_F(Expressions, PointerCompatibility)
{
	PClass* base = RUNTIME_CLASS(DObject)->CreateDerivedClass("PointerBase", sizeof(DObject));
	ASSERT_NE(base, nullptr);
	PClass* derived = base->CreateDerivedClass("PointerDerived", sizeof(DObject));
	ASSERT_NE(derived, nullptr);
	PType* basePtr = NewPointer(base);
	PType* derivedPtr = NewPointer(derived);
	PType* constBasePtr = NewPointer(base, true);
	PType* intPtr = NewPointer(BuiltinInt32);

	struct Case
	{
		PType* dest;
		PType* source;
		bool assign;
		bool compare;
	};
	const Case cases[] = {
		{basePtr, derivedPtr, true, true},
		{derivedPtr, basePtr, false, true},
		{basePtr, constBasePtr, false, true},
		{constBasePtr, basePtr, true, true},
		{BuiltinVoidPointer, derivedPtr, true, true},
		{BuiltinVoidPointer, intPtr, true, true},
		{basePtr, BuiltinNullPointer, true, true},
		{intPtr, NewPointer(BuiltinFloat64), false, false},
		{intPtr, intPtr, true, true},
		{NewClassPointer(base), NewClassPointer(derived), true, true},
		{NewClassPointer(derived), NewClassPointer(base), false, true},
		{BuiltinInt32, BuiltinInt32, false, false},
		{intPtr, NewClassPointer(base), false, false},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(AreCompatiblePointerTypes(c.dest, c.source, false), c.assign)
			<< c.dest->DescriptiveName() << " <- " << c.source->DescriptiveName();
		EXPECT_EQ(AreCompatiblePointerTypes(c.dest, c.source, true), c.compare)
			<< c.dest->DescriptiveName() << " == " << c.source->DescriptiveName();
	}

	// Function pointers: arguments may widen to a base class, never narrow.
	auto functionPointer = [](PPrototype* proto) {
		TArray<uint32_t> flags;
		for (unsigned i = 0; proto != nullptr && i < proto->ArgTypes.Size(); i++)
		{
			flags.Push(0);
		}
		return NewFunctionPointer(proto, std::move(flags), -1);
	};
	PFunctionPointer* takesDerived =
		functionPointer(NewPrototype(Types({}), Types({NewClassPointer(derived)})));
	PFunctionPointer* takesBase = functionPointer(NewPrototype(Types({}), Types({NewClassPointer(base)})));
	PFunctionPointer* unspecified = functionPointer(nullptr);
	EXPECT_TRUE(AreCompatiblePointerTypes(takesDerived, takesBase));
	EXPECT_FALSE(AreCompatiblePointerTypes(takesBase, takesDerived));
	EXPECT_TRUE(AreCompatiblePointerTypes(unspecified, takesBase));
	EXPECT_FALSE(AreCompatiblePointerTypes(takesBase, unspecified));

	PPrototype* returnsBase = NewPrototype(Types({basePtr}), Types({}));
	PPrototype* returnsDerived = NewPrototype(Types({derivedPtr}), Types({}));
	EXPECT_TRUE(ArePrototypesCompatible(returnsBase, returnsDerived)) << "results may narrow";
	EXPECT_FALSE(ArePrototypesCompatible(returnsDerived, returnsBase));
	EXPECT_FALSE(ArePrototypesCompatible(returnsBase, NewPrototype(Types({basePtr, basePtr}), Types({}))));
}

TEST_F(Expressions, VectorLiteralsCountAndSpliceTheirComponents)
{
	FxExpression* two = Resolve(new FxVectorValue(Float(1), Float(2), nullptr, nullptr, Pos()));
	ASSERT_NE(two, nullptr);
	EXPECT_EQ(two->ValueType, BuiltinVector2);
	EXPECT_TRUE(static_cast<FxVectorValue*>(two)->isConst);
	EXPECT_EQ(two->Resolve(*context), two) << "a second resolve changes nothing";

	FxExpression* three = Resolve(new FxVectorValue(new FxTestValue(BuiltinVector2), Int(3), nullptr, nullptr, Pos()));
	ASSERT_NE(three, nullptr);
	EXPECT_EQ(three->ValueType, BuiltinVector3);
	EXPECT_FALSE(static_cast<FxVectorValue*>(three)->isConst);

	auto* nested = new FxVectorValue(new FxVectorValue(Float(1), Float(2), nullptr, nullptr, Pos()), Float(3), nullptr,
		nullptr, Pos());
	ASSERT_EQ(Resolve(nested), nested);
	EXPECT_EQ(nested->ValueType, BuiltinVector3);
	for (int i = 0; i < 3; i++)
	{
		ASSERT_NE(nested->xyzw[i], nullptr);
		EXPECT_EQ(nested->xyzw[i]->ExprType, EFX_Constant) << "spliced component " << i;
	}
	EXPECT_EQ(nested->xyzw[3], nullptr);
	EXPECT_EQ(Errors(), 0);

	struct Bad
	{
		FxExpression* literal;
		const char* message;
	};
	const Bad bad[] = {
		{new FxVectorValue(new FxTestValue(BuiltinVector3), new FxTestValue(BuiltinVector3), nullptr, nullptr, Pos()),
			"Vector of 6 dimensions is not supported"},
		// Every spliced component counts, also those past the fourth.
		{new FxVectorValue(new FxVectorValue(Float(1), Float(2), Float(3), nullptr, Pos()), Float(4), Float(5),
			 nullptr, Pos()),
			"Vector of 5 dimensions is not supported"},
		{new FxVectorValue(Float(1), nullptr, nullptr, nullptr, Pos()), "Vector of 1 dimensions is not supported"},
		{new FxVectorValue(Float(1), Str("two"), nullptr, nullptr, Pos()), "Numeric type expected"},
		{new FxQuaternionValue(Float(1), Float(2), Float(3), nullptr, Pos()),
			"Quat expression requires 4 arguments, got 3 instead"},
	};
	int errors = Errors();
	for (const Bad& c : bad)
	{
		EXPECT_EQ(Resolve(c.literal), nullptr) << c.message;
		EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
		EXPECT_EQ(Errors(), ++errors);
	}

	FxExpression* quat = Resolve(new FxQuaternionValue(Float(1), Float(2), Float(3), Float(4), Pos()));
	ASSERT_NE(quat, nullptr);
	EXPECT_EQ(quat->ValueType, BuiltinQuat);
	delete two;
	delete three;
	delete nested;
	delete quat;
}

TEST_F(Expressions, VectorLiteralsMoveOnlyScatteredComponents)
{
	// Constants are loaded into consecutive registers: no move.
	VMFunctionBuilder consecutive(0);
	FxExpression* literal = Resolve(new FxVectorValue(Float(1), Float(2), Float(3), nullptr, Pos()));
	ASSERT_NE(literal, nullptr);
	ExpEmit result = literal->Emit(&consecutive);
	EXPECT_EQ(result.RegNum, 0);
	EXPECT_EQ(result.RegCount, 3);
	consecutive.Emit(OP_RET, RET_FINAL, EncodeRegType(result), result.RegNum);
	VMScriptFunction* function = Finish(consecutive, "Consecutive");
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(VM_OP(function->Instructions[i]), OP_LKF) << i;
	}
	EXPECT_EQ(function->InstructionCount, 4);
	double vector[3] = {};
	VMReturn ret(vector);
	ret.RegType = REGT_FLOAT | REGT_MULTIREG3;
	VMCall(function, nullptr, 0, &ret, 1);
	EXPECT_EQ(vector[0], 1.0);
	EXPECT_EQ(vector[2], 3.0);
	delete literal;

	// A Vector2 in registers 0-1 and a constant after a gap: both are copied.
	VMFunctionBuilder scattered(0);
	ExpEmit gap(&scattered, REGT_FLOAT, 3);
	gap.Free(&scattered);
	auto* source = new FxTestValue(BuiltinVector2);
	ExpEmit held(&scattered, REGT_FLOAT, 2);
	ExpEmit blocker(&scattered, REGT_FLOAT);
	held.Free(&scattered);
	literal = Resolve(new FxVectorValue(source, Float(9), nullptr, nullptr, Pos()));
	ASSERT_NE(literal, nullptr);
	result = literal->Emit(&scattered);
	EXPECT_EQ(result.RegCount, 3);
	function = Finish(scattered, "Scattered");
	EXPECT_EQ(Listing(function),
		"00000000: 03030000 lk      f3,9.00000                   ;3,0,0\n"
		"00000004: 51040000 mov2    f4,f0                        ;4,0,0\n"
		"00000008: 4e060300 mov     f6,f3                        ;6,3,0\n");
	delete literal;
}

TEST_F(Expressions, ConditionsCompareWithZero)
{
	VMFunctionBuilder build(0);
	TArray<size_t> yes, no;
	FxConstant* constant = Int(1);
	{
		symtest::TextCapture capture;
		constant->EmitCompare(&build, false, yes, no);
		EXPECT_NE(capture.Text().find("Conditional expression is constant"), std::string::npos);
	}
	EXPECT_EQ(Warnings(), 1);
	FxTestLoaded* text = Loaded(Str("x"));
	text->EmitCompare(&build, true, yes, no);
	FxTestLoaded* pointer = Loaded(new FxConstant(BuiltinVoidPointer, nullptr, Pos()));
	pointer->EmitCompare(&build, false, yes, no);
	EXPECT_EQ(yes.Size(), 0u);
	ASSERT_EQ(no.Size(), 3u);
	VMScriptFunction* function = Finish(build, "Conditions");
	const int expected[] = {OP_LK, OP_EQ_K, OP_JMP, OP_LKS, OP_LENS, OP_EQ_K, OP_JMP, OP_LKP, OP_EQA_K, OP_JMP};
	ASSERT_EQ(function->InstructionCount, 10);
	for (int i = 0; i < 10; i++)
	{
		EXPECT_EQ(VM_OP(function->Instructions[i]), expected[i]) << i;
	}
	EXPECT_EQ(VM_A(function->Instructions[1]), 1) << "the jump is taken when the value is zero";
	EXPECT_EQ(VM_A(function->Instructions[5]), 0) << "inverted";
	EXPECT_EQ(no[1], 6u);
	EXPECT_EQ(function->IntConstants[VM_C(function->Instructions[5])], 0);
	EXPECT_EQ(build.Registers[REGT_INT].Get(1), 0) << "every register is given back";
	delete constant;
	delete text;
	delete pointer;
}

TEST_F(Expressions, ConstantsFromSymbols)
{
	FScriptPosition pos = Pos(2);
	auto* unsignedSymbol = new PSymbolConstNumeric("Big", BuiltinUInt32, 0xFFFFFFFEu);
	FxExpression* big = FxConstant::MakeConstant(unsignedSymbol, pos);
	ASSERT_NE(big, nullptr);
	EXPECT_EQ(big->ValueType, BuiltinInt32);
	EXPECT_EQ(static_cast<FxConstant*>(big)->GetValue().GetInt(), -2);

	FxExpression* real = FxConstant::MakeConstant(new PSymbolConstNumeric("Half", BuiltinFloat32, 0.5), pos);
	ASSERT_NE(real, nullptr);
	EXPECT_EQ(real->ValueType, BuiltinFloat64);
	EXPECT_EQ(static_cast<FxConstant*>(real)->GetValue().GetFloat(), 0.5);

	FxExpression* text = FxConstant::MakeConstant(new PSymbolConstString("Text", "hello"), pos);
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(static_cast<FxConstant*>(text)->GetValue().GetString(), "hello");

	symtest::TextCapture capture;
	EXPECT_EQ(FxConstant::MakeConstant(new PSymbolConstNumeric("Label", BuiltinName, 3), pos), nullptr);
	EXPECT_EQ(FxConstant::MakeConstant(new PSymbolType("TypeAliasSymbol", BuiltinInt32), pos), nullptr);
	EXPECT_NE(capture.Text().find("Invalid constant 'Label'\n"), std::string::npos);
	EXPECT_NE(capture.Text().find("'TypeAliasSymbol' is not a constant\n"), std::string::npos) << capture.Text();
	EXPECT_EQ(Errors(), 2);

	// Constant emission pools by kind; a name constant is pooled as its text.
	VMFunctionBuilder build(0);
	FxConstant name(FName("Zombie"), pos);
	ExpEmit emitted = name.Emit(&build);
	EXPECT_TRUE(emitted.Konst);
	EXPECT_EQ(emitted.RegType, REGT_INT);
	FxConstant nameText(FString(FName("Zombie").GetChars()), pos);
	EXPECT_EQ(nameText.Emit(&build).RegType, REGT_STRING);
	EXPECT_EQ(FxConstant(3u, pos).GetValue().GetFloat(), 3.0);
	ExpVal unsignedValue;
	unsignedValue.Type = BuiltinUInt32;
	unsignedValue.Int = -1;
	EXPECT_EQ(unsignedValue.GetFloat(), 4294967295.0);
	EXPECT_EQ(FxConstant(2.75, pos).GetValue().GetInt(), 2);
	delete big;
	delete real;
	delete text;
}

TEST_F(Expressions, BuiltinFunctionsAreFunctionsOfObject)
{
	PClassType* object = NewClassType(RUNTIME_CLASS(DObject));
	ASSERT_EQ(RUNTIME_CLASS(DObject)->ScriptType, object);
	auto* random = new PFunction(object, "BuiltinRandom");
	ASSERT_NE(object->MemberSymbols.AddSymbol(random), nullptr);
	ASSERT_NE(object->MemberSymbols.AddSymbol(new PSymbolConstNumeric("BuiltinNotAFunction", BuiltinInt32, 1)),
		nullptr);
	EXPECT_EQ(FindBuiltinFunction("BuiltinRandom"), random);
	EXPECT_EQ(FindBuiltinFunction("BuiltinNotAFunction"), nullptr);
	EXPECT_EQ(FindBuiltinFunction("BuiltinMissing"), nullptr);
}

TEST_F(Expressions, RegisterTypeEncoding)
{
	struct Case
	{
		ExpEmit emit;
		int count;
		bool target;
		int expected;
	};
	const Case cases[] = {
		{ExpEmit(0, REGT_INT), 1, false, REGT_INT},
		{ExpEmit(0, REGT_FLOAT), 2, false, REGT_FLOAT | REGT_MULTIREG2},
		{ExpEmit(0, REGT_FLOAT), 3, false, REGT_FLOAT | REGT_MULTIREG3},
		{ExpEmit(0, REGT_FLOAT), 4, false, REGT_FLOAT | REGT_MULTIREG4},
		{ExpEmit(0, REGT_STRING, true), 1, false, REGT_STRING | REGT_KONST},
		{ExpEmit(0, REGT_POINTER, false, true), 1, true, REGT_POINTER | REGT_ADDROF},
		{ExpEmit(0, REGT_POINTER, false, true), 1, false, REGT_POINTER},
	};
	for (const Case& c : cases)
	{
		ExpEmit emit = c.emit;
		emit.RegCount = uint8_t(c.count);
		emit.Target = c.target;
		EXPECT_EQ(EncodeRegType(emit), c.expected);
	}
	const ExpEmit empty;
	EXPECT_EQ(empty.RegType, REGT_NIL);
	EXPECT_EQ(empty.RegCount, 1);

	FxNop nop(Pos());
	EXPECT_TRUE(nop.IsResolved());
	EXPECT_EQ(nop.ValueType, BuiltinVoid);
	EXPECT_EQ(nop.ReturnProto()->ResultTypes.Size(), 0u);
	FxConstant five(5, Pos());
	ASSERT_EQ(five.ReturnProto()->ResultTypes.Size(), 1u);
	EXPECT_EQ(five.ReturnProto()->ResultTypes[0], BuiltinInt32);

	VMFunctionBuilder build(0);
	FxTestFailing unemitted(3);
	symtest::TextCapture capture;
	EXPECT_EQ(unemitted.Emit(&build).RegType, REGT_NIL);
	EXPECT_NE(capture.Text().find("Unemitted expression found"), std::string::npos);
}

}

namespace
{

TEST_F(Expressions, ContextLookups)
{
	PClass* cls = RUNTIME_CLASS(DObject)->CreateDerivedClass("LookupHolder", sizeof(DObject));
	ASSERT_NE(cls, nullptr);
	auto* constant = new PSymbolConstNumeric("LookupConstant", BuiltinInt32, 4);
	ASSERT_NE(cls->ScriptType->MemberSymbols.AddSymbol(constant), nullptr);
	PNamespace globals;
	auto* global = new PSymbolConstNumeric("LookupGlobal", BuiltinInt32, 5);
	ASSERT_NE(globals.AddSymbol(global), nullptr);

	FCompileContext ctx(&globals, cls->ScriptType, false, MakeVersion(4, 14));
	PSymbolTable* table = nullptr;
	EXPECT_EQ(ctx.FindInClass("LookupConstant", table), constant);
	EXPECT_EQ(table, &cls->ScriptType->MemberSymbols);
	EXPECT_EQ(ctx.FindInClass("LookupGlobal", table), nullptr);
	EXPECT_EQ(ctx.FindGlobal("LookupGlobal"), global);
	EXPECT_EQ(ctx.FindInSelfClass("LookupConstant", table), nullptr) << "no function, no self";
	EXPECT_EQ(ctx.FindLocalVariable("anything"), nullptr);

	auto* method = new PFunction(cls->ScriptType, "LookupMethod");
	TArray<uint32_t> flags;
	TArray<FName> names;
	flags.Push(0);
	names.Push("self");
	method->AddVariant(NewPrototype(Types({}), Types({NewPointer(cls)})), flags, names, nullptr, VARF_Method, 0);
	FCompileContext inMethod(&globals, method, nullptr, false, -1, 0, -1, MakeVersion(4, 14));
	EXPECT_EQ(inMethod.Class, cls->ScriptType);
	EXPECT_EQ(inMethod.FindInSelfClass("LookupConstant", table), constant);
}

}

namespace
{

TEST_F(Expressions, IntegerComponentsAreConvertedToFloat)
{
	VMFunctionBuilder build(0);
	FxExpression* literal = Resolve(new FxVectorValue(Loaded(Int(-2)), Loaded(new FxConstant(4000000000u, Pos())),
		nullptr, nullptr, Pos()));
	ASSERT_NE(literal, nullptr);
	EXPECT_EQ(literal->ValueType, BuiltinVector2);
	EXPECT_EQ(static_cast<FxVectorValue*>(literal)->xyzw[0]->ExprType, EFX_FloatCast);
	ExpEmit result = literal->Emit(&build);
	build.Emit(OP_RET, RET_FINAL, EncodeRegType(result), result.RegNum);
	VMScriptFunction* function = Finish(build, "Converted");
	double vector[2] = {};
	VMReturn ret(vector);
	ret.RegType = REGT_FLOAT | REGT_MULTIREG2;
	VMCall(function, nullptr, 0, &ret, 1);
	EXPECT_EQ(vector[0], -2.0);
	EXPECT_EQ(vector[1], 4000000000.0) << "unsigned values convert as unsigned";
	EXPECT_EQ(VM_C(function->Instructions[1]), CAST_I2F);
	EXPECT_EQ(VM_C(function->Instructions[3]), CAST_U2F);
	delete literal;
}


// Operands nested past the limit are refused with one error, however many
// lie deeper (each node there holds two); what lies below the limit is
// resolved as before. A tree that deep is built only by hand: the front ends
// refuse one first, but a pass that recursed without bound would end the
// program where it could end only the function.
TEST_F(Expressions, ResolveRefusesOperandsNestedPastTheLimit)
{
	auto chain = [](int depth) {
		FxExpression* tree = Int(1);
		for (int i = 0; i < depth; i++)
		{
			tree = new FxAddSub('+', tree, Int(1));
		}
		return tree;
	};
	FxExpression* deepest = Resolve(chain(MaxNestingDepth));
	ASSERT_NE(deepest, nullptr) << printed;
	ASSERT_TRUE(deepest->isConstant());
	EXPECT_EQ(ConstantOf(deepest).GetInt(), MaxNestingDepth + 1);
	delete deepest;

	EXPECT_EQ(Resolve(chain(MaxNestingDepth + 1)), nullptr);
	EXPECT_EQ(printed, "\x1CGScript error, \"test.fnx\" line 1:\n\x1CG" + std::string(NestingTooDeepText().GetChars()) + "\n");
	EXPECT_EQ(Resolve(chain(3 * MaxNestingDepth)), nullptr);
	EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
}

}
