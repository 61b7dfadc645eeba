#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compiler_support.h"
#include "console/colors.h"
#include "scripting/compiler/general_casts.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/game_hooks.h"
#include "scripting/compiler/type_casts.h"

using namespace fxtest;

namespace
{

TArray<uint32_t> OneFlag()
{
	TArray<uint32_t> flags;
	flags.Push(0);
	return flags;
}

class Casts : public CompilerWorld
{
protected:
	void SetUp() override
	{
		CompilerWorld::SetUp();
		root = RUNTIME_CLASS(DObject);
		if (root->ScriptType == nullptr)
		{
			root->ScriptType = NewClassType(root);
		}
		base = Scripted(root->CreateDerivedClass("CastBase", sizeof(DObject)));
		derived = Scripted(base->CreateDerivedClass("CastDerived", sizeof(DObject)));
		other = Scripted(root->CreateDerivedClass("CastOther", sizeof(DObject)));
	}

	void TearDown() override
	{
		DeleteResolved();
		GameHooks = FxGameHooks();
		CompilerWorld::TearDown();
	}

	static PClass* Scripted(PClass* cls)
	{
		if (cls->ScriptType == nullptr)
		{
			cls->ScriptType = NewClassType(cls);
		}
		return cls;
	}

	FxExpression* Resolve(FxExpression* tree, VersionInfo version = MakeVersion(4, 14), bool fromDecorate = false)
	{
		context = std::make_unique<FCompileContext>(nullptr, nullptr, nullptr, fromDecorate, -1, 0, -1, version);
		symtest::TextCapture capture;
		FxExpression* result = tree->Resolve(*context);
		printed = capture.Text();
		if (result != nullptr)
		{
			resolved.push_back(result);
		}
		return result;
	}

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

	void* CallPointer(VMFunction* function, VMValue arg)
	{
		void* result = reinterpret_cast<void*>(1);
		VMReturn ret(&result);
		VMCall(function, &arg, 1, &ret, 1);
		return result;
	}

	PClass* root = nullptr;
	PClass* base = nullptr;
	PClass* derived = nullptr;
	PClass* other = nullptr;
	std::unique_ptr<FCompileContext> context;
	std::string printed;
	// Deleted at the end: their texts and lists live outside the arena.
	std::vector<FxExpression*> resolved;
};

TEST_F(Casts, GeneralCastChoosesTheConversion)
{
	FxExpression* toDouble = Resolve(new FxTypeCast(Loaded(Int(3)), BuiltinFloat64, false));
	ASSERT_NE(toDouble, nullptr);
	EXPECT_EQ(toDouble->ExprType, EFX_FloatCast);

	FxExpression* toByte = Resolve(new FxTypeCast(Loaded(Float(3.5)), BuiltinInt8, true));
	ASSERT_NE(toByte, nullptr);
	EXPECT_EQ(toByte->ExprType, EFX_IntCast);
	EXPECT_EQ(toByte->ValueType, BuiltinInt32) << "registers hold 32 bits; the store narrows";

	FxExpression* retyped = Resolve(new FxTypeCast(Loaded(Int(3)), BuiltinInt8, false));
	ASSERT_NE(retyped, nullptr);
	EXPECT_EQ(retyped->ExprType, EFX_Expression) << "an integer needs no instruction";
	EXPECT_EQ(retyped->ValueType, BuiltinInt32);

	FxExpression* vector = new FxVectorValue(Loaded(Float(1)), Loaded(Float(2)), Loaded(Float(3)), nullptr, Pos());
	FxExpression* same = Resolve(new FxTypeCast(vector, BuiltinFVector3, false));
	EXPECT_EQ(same, vector) << "the two spellings of a vector share their registers";
	EXPECT_EQ(same->ValueType, BuiltinVector3);

	FxExpression* nullPointer = Resolve(new FxTypeCast(new FxConstant(BuiltinNullPointer, nullptr, Pos()),
		NewPointer(base), false));
	ASSERT_NE(nullPointer, nullptr);
	EXPECT_EQ(nullPointer->ValueType, NewPointer(base));

	FxExpression* nullTexture = Resolve(new FxTypeCast(new FxConstant(BuiltinNullPointer, nullptr, Pos()),
		BuiltinTextureID, false), MakeVersion(4, 14, 1));
	ASSERT_NE(nullTexture, nullptr);
	ASSERT_TRUE(nullTexture->isConstant());
	EXPECT_EQ(nullTexture->ValueType, BuiltinTextureID);
	EXPECT_EQ(Errors(), 0) << printed;

	struct Case
	{
		FxExpression* tree;
		VersionInfo version;
		std::string message;
	};
	const Case cases[] = {
		{new FxTypeCast(new FxVectorValue(Loaded(Float(1)), Loaded(Float(2)), nullptr, nullptr, Pos()), BuiltinVector3,
			 false),
			MakeVersion(4, 14), std::string("Cannot convert Vector2 to Vector3")},
		{new FxTypeCast(new FxConstant(BuiltinNullPointer, nullptr, Pos()), BuiltinTextureID, false),
			MakeVersion(4, 14), std::string("Cannot convert ") + BuiltinNullPointer->DescriptiveName() + " to " +
				BuiltinTextureID->DescriptiveName()},
		{new FxTypeCast(Loaded(Int(1)), BuiltinVoid, false), MakeVersion(4, 14), std::string("Cannot convert ") + BuiltinInt32->DescriptiveName() + " to "},
		{new FxTypeCast(Loaded(Int(1)), BuiltinError, false), MakeVersion(4, 14), "Trying to cast to invalid type."},
	};
	for (const Case& test : cases)
	{
		const int before = Errors();
		EXPECT_EQ(Resolve(test.tree, test.version), nullptr);
		EXPECT_EQ(Errors(), before + 1);
		EXPECT_NE(printed.find(test.message), std::string::npos) << test.message << "\n" << printed;
	}
}

TEST_F(Casts, NamesInActorDefinitionsWarnAndReadAsZero)
{
	FxExpression* zero = Resolve(new FxIntCast(Loaded(NameValue("Zombie")), false), MakeVersion(2, 0), true);
	ASSERT_NE(zero, nullptr);
	ASSERT_TRUE(zero->isConstant());
	EXPECT_EQ(static_cast<FxConstant*>(zero)->GetValue().Int, 0);
	EXPECT_EQ(Errors(), 0);
	EXPECT_EQ(Warnings(), 1);
	EXPECT_NE(printed.find("Numeric type expected, got a Name"), std::string::npos) << printed;

	FxExpression* constant = Resolve(new FxIntCast(NameValue("Zombie"), false), MakeVersion(2, 0), true);
	ASSERT_NE(constant, nullptr);
	EXPECT_NE(printed.find("Numeric type expected, got \"Zombie\""), std::string::npos) << printed;

	FxExpression* explicitName = Resolve(new FxIntCast(NameValue("Zombie"), false, true));
	ASSERT_NE(explicitName, nullptr);
	EXPECT_EQ(static_cast<FxConstant*>(explicitName)->GetValue().Int, FName("Zombie").GetIndex())
		<< "an explicit cast keeps the name's index";

	FScriptPosition::OptionalErrorsAreErrors = true;
	Resolve(new FxIntCast(Loaded(NameValue("Zombie")), false));
	EXPECT_EQ(Errors(), 1) << "strict errors make it an error";
}

TEST_F(Casts, ClassNamesBecomeClassConstants)
{
	PClassPointer* toBase = NewClassPointer(base);
	FxExpression* found = Resolve(new FxClassTypeCast(toBase, Str("CastDerived"), false));
	ASSERT_NE(found, nullptr) << printed;
	ASSERT_TRUE(found->isConstant());
	EXPECT_EQ(static_cast<FxConstant*>(found)->GetValue().pointer, derived);

	FxExpression* unrelated = Resolve(new FxClassTypeCast(toBase, Str("CastOther"), false));
	ASSERT_NE(unrelated, nullptr);
	EXPECT_EQ(static_cast<FxConstant*>(unrelated)->GetValue().pointer, nullptr);
	EXPECT_NE(printed.find("class 'CastOther' is not compatible with 'CastBase'"), std::string::npos) << printed;

	EXPECT_EQ(Resolve(new FxClassTypeCast(toBase, Str("NoSuchClass"), false)), nullptr);
	EXPECT_NE(printed.find("Unknown class name 'NoSuchClass' of type 'CastBase'"), std::string::npos) << printed;
	FxExpression* legacy = Resolve(new FxClassTypeCast(toBase, Str("NoSuchClass"), false), MakeVersion(2, 0), true);
	ASSERT_NE(legacy, nullptr) << "actor definitions go on with no class";
	EXPECT_EQ(static_cast<FxConstant*>(legacy)->GetValue().pointer, nullptr);

	EXPECT_EQ(Resolve(new FxClassTypeCast(toBase, new FxConstant(NewClassPointer(other), other, Pos()), false)),
		nullptr);
	EXPECT_NE(printed.find("Cannot convert from CastOther to CastBase: Incompatible class types"), std::string::npos)
		<< printed;
	EXPECT_EQ(Resolve(new FxClassTypeCast(toBase, Loaded(Float(1)), false)), nullptr);
	EXPECT_NE(printed.find(std::string("Cannot convert ") + BuiltinFloat64->DescriptiveName() + " to class type"),
		std::string::npos) << printed;
}

TEST_F(Casts, RunTimeClassCastsCallTheNatives)
{
	DeclareBuiltin("BuiltinNameToClass", {NewClassPointer(root)}, {BuiltinName, NewClassPointer(root)});
	DeclareBuiltin("BuiltinClassCast", {NewClassPointer(root)}, {NewClassPointer(root), NewClassPointer(root)});

	PFunction* byName = Declare("ByName", {NewClassPointer(base)}, {BuiltinName}, {"name"});
	VMScriptFunction* nameCast = Queue(byName, Block({Return(new FxClassTypeCast(NewClassPointer(base), Var("name"),
		false))}));
	PFunction* narrow = Declare("Narrow", {NewClassPointer(derived)}, {NewClassPointer(base)}, {"cls"});
	VMScriptFunction* downcast = Queue(narrow, Block({Return(new FxClassPtrCast(derived, Var("cls")))}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	EXPECT_EQ(CallPointer(nameCast, VMValue(int(FName("CastDerived").GetIndex()))), derived);
	EXPECT_EQ(CallPointer(nameCast, VMValue(int(FName("CastOther").GetIndex()))), nullptr);
	EXPECT_EQ(CallPointer(nameCast, VMValue(int(NAME_None))), nullptr);
	EXPECT_EQ(CallPointer(downcast, VMValue(derived)), derived);
	EXPECT_EQ(CallPointer(downcast, VMValue(base)), nullptr) << "a base class is not of the derived class";

	EXPECT_EQ(Resolve(new FxClassPtrCast(derived, new FxConstant(NewClassPointer(other), other, Pos()))), nullptr);
	EXPECT_NE(printed.find("The types are incompatible."), std::string::npos) << printed;
}

TEST_F(Casts, FunctionPointers)
{
	PFunction* method = Declare("Method", {BuiltinInt32}, {NewPointer(root), BuiltinInt32}, {"self", "a"}, VARF_Method);
	PFunction* virtualMethod =
		Declare("Virtual", {BuiltinInt32}, {NewPointer(root)}, {"self"}, VARF_Method | VARF_Virtual);
	PFunction* plain = Declare("Plain", {BuiltinInt32}, {BuiltinInt32}, {"a"});
	PFunctionPointer* intToInt = NewFunctionPointer(plain->Variants[0].Prototype, OneFlag(), 0);
	PFunctionPointer* anyFunction = NewFunctionPointer(nullptr, TArray<uint32_t>(), -1);

	FxExpression* converted = Resolve(new FxFunctionPtrCast(intToInt, new FxConstant(BuiltinRawFunction, plain,
		Pos())));
	ASSERT_NE(converted, nullptr) << printed;
	EXPECT_EQ(converted->ValueType, intToInt);

	EXPECT_EQ(Resolve(new FxTypeCast(new FxConstant(BuiltinRawFunction, virtualMethod, Pos()), anyFunction, false)),
		nullptr);
	EXPECT_NE(printed.find("virtual/action function pointers are not allowed"), std::string::npos) << printed;
	EXPECT_EQ(Resolve(new FxFunctionPtrCast(intToInt, Loaded(Int(1)))), nullptr);
	EXPECT_NE(printed.find(std::string("Cannot cast ") + BuiltinInt32->DescriptiveName() + " to"), std::string::npos)
		<< printed;

	// The run-time rule: exact side, flags past the implicit arguments, and
	// a prototype the pointer accepts.
	TArray<uint32_t> methodFlags;
	methodFlags.Push(VARF_Out);
	methodFlags.Push(0);
	PFunctionPointer* methodPointer = NewFunctionPointer(method->Variants[0].Prototype, std::move(methodFlags), 0);
	EXPECT_EQ(NativeFunctionPointerCast(method, methodPointer), method) << "the self entry is not compared";
	EXPECT_EQ(NativeFunctionPointerCast(plain, intToInt), plain);
	EXPECT_EQ(NativeFunctionPointerCast(method, intToInt), nullptr);
	EXPECT_EQ(NativeFunctionPointerCast(virtualMethod, anyFunction), virtualMethod) << "an unspecified pointer takes all";
	PFunctionPointer* virtualPointer =
		NewFunctionPointer(virtualMethod->Variants[0].Prototype, OneFlag(), 0);
	EXPECT_EQ(NativeFunctionPointerCast(virtualMethod, virtualPointer), nullptr);
	EXPECT_EQ(NativeFunctionPointerCast(nullptr, intToInt), nullptr);
}

TEST_F(Casts, BasicCastsAtRunTime)
{
	PFunction* colorSymbol = Declare("ToColor", {BuiltinColor}, {BuiltinString}, {"s"});
	VMScriptFunction* toColor = Queue(colorSymbol, Block({Return(new FxColorCast(Var("s")))}));
	PFunction* nameSymbol = Declare("ToName", {BuiltinString}, {BuiltinString}, {"s"});
	VMScriptFunction* roundTrip =
		Queue(nameSymbol, Block({Return(new FxStringCast(new FxNameCast(Var("s"))))}));
	PFunction* classNameSymbol = Declare("ClassName", {BuiltinName}, {NewClassPointer(root)}, {"cls"});
	VMScriptFunction* className = Queue(classNameSymbol, Block({Return(new FxNameCast(Var("cls"), true))}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;

	FString red = "ff 00 00";
	EXPECT_EQ(CallInt(toColor, {VMValue(&red)}), V_GetColor("ff 00 00")) << "run time and fold read colours alike";
	FString text = "SomeName";
	EXPECT_STREQ(CallString(roundTrip, {VMValue(&text)}).GetChars(), "SomeName");
	EXPECT_EQ(CallInt(className, {VMValue(derived)}), int(FName("CastDerived").GetIndex()));

	FxExpression* folded = Resolve(new FxNameCast(new FxConstant(NewClassPointer(root), derived, Pos()), true));
	ASSERT_NE(folded, nullptr);
	EXPECT_EQ(static_cast<FxConstant*>(folded)->GetValue().Int, int(FName("CastDerived").GetIndex()));
}

TEST_F(Casts, ReadOnlyStructsPassedAsWritablePointers)
{
	static double storage[2];
	PStruct* native = NewStruct("CastNativeStruct", nullptr, true);
	PType* writablePointer = NewPointer(native, false);
	PType* readOnlyPointer = NewPointer(native, true);

	struct Case
	{
		PType* target;
		bool writable;
		VersionInfo version;
		int errors;
	};
	const Case cases[] = {
		{writablePointer, false, MakeVersion(4, 12), 1},
		{writablePointer, false, MakeVersion(4, 11), 0},
		{readOnlyPointer, false, MakeVersion(4, 12), 0},
		{writablePointer, true, MakeVersion(4, 12), 0},
	};
	for (const Case& test : cases)
	{
		const int before = Errors();
		FxExpression* cast = Resolve(new FxTypeCast(Field(native, storage, -1, test.writable), test.target, false),
			test.version);
		ASSERT_NE(cast, nullptr) << "the cast goes on after the error";
		EXPECT_EQ(cast->ValueType, test.target);
		EXPECT_EQ(Errors(), before + test.errors) << printed;
		if (test.errors != 0)
		{
			EXPECT_NE(printed.find("Trying to assign readonly value to writable type."), std::string::npos) << printed;
		}
	}
}

TEST_F(Casts, TheGameHookMayTakeOver)
{
	static int calls;
	calls = 0;
	GameHooks.TypeCastHook = [](FxTypeCast* cast, FCompileContext&) -> FxExpression* {
		calls++;
		if (cast->ValueType != BuiltinName)
		{
			return cast;
		}
		delete cast;
		return nullptr;
	};
	EXPECT_EQ(Resolve(new FxTypeCast(Loaded(Str("x")), BuiltinName, false)), nullptr);
	FxExpression* passed = Resolve(new FxTypeCast(Loaded(Int(1)), BuiltinFloat64, false));
	ASSERT_NE(passed, nullptr);
	EXPECT_EQ(passed->ExprType, EFX_FloatCast);
	EXPECT_EQ(calls, 2);

	GameHooks.AdditionHook = [](FxAddSub* node, FCompileContext&) {
		node->ValueType = BuiltinString;
		return true;
	};
	FxExpression* added = Resolve(new FxAddSub('+', Loaded(Str("a")), Loaded(Int(1))));
	ASSERT_NE(added, nullptr) << "the hook's typing replaces the rules";
	EXPECT_EQ(added->ValueType, BuiltinString);
}

}

// A narrow field read as a wider number is read at its own width: the
// bytes after it belong to its neighbours.
TEST_F(Casts, NarrowFieldsWidenWithoutReadingTheirNeighbours)
{
	static struct
	{
		int16_t narrow;
		int16_t neighbour;
		float single;
		float nextSingle;
	} storage;
	storage = {-7, 5, 1.5f, 1e30f};
	PFunction* intSymbol = Declare("WidenShort", {BuiltinInt32}, {}, {});
	VMScriptFunction* widenShort =
		Queue(intSymbol, Block({Return(new FxIntCast(Field(BuiltinInt16, &storage.narrow), false))}));
	PFunction* floatSymbol = Declare("WidenSingle", {BuiltinFloat64}, {}, {});
	VMScriptFunction* widenSingle =
		Queue(floatSymbol, Block({Return(new FxFloatCast(Field(BuiltinFloat32, &storage.single)))}));
	printed = Build();
	ASSERT_EQ(Errors(), 0) << printed;
	EXPECT_EQ(CallInt(widenShort, {}), -7);
	EXPECT_EQ(CallFloat(widenSingle, {}), 1.5);
}
