// Dynamic and resizable arrays: elements checked against the live count,
// arrays reached through pointers, Size, methods on the backing struct, and
// assignment of one array to another.

#include "compiler_support.h"

#include "objects/class_registry.h"
#include "scripting/compiler/array_element.h"
#include "scripting/compiler/assignment.h"
#include "scripting/compiler/binary_operators.h"
#include "scripting/compiler/type_casts.h"
#include "scripting/compiler/comparisons.h"
#include "scripting/compiler/control_flow.h"
#include "scripting/compiler/for_each.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/statements.h"
#include "scripting/compiler/unary_operators.h"
#include "scripting/compiler/identifiers.h"
#include "scripting/vm/dynamic_array_type.h"
#include "scripting/vm/map_types.h"

using namespace fxtest;

namespace
{

TArray<int> values;
TArray<int> copies;
TArray<int> resizable;

FxExpression* At(FxExpression* array, FxExpression* index)
{
	return new FxArrayElement(array, index);
}

class DynamicArrays : public CompilerWorld
{
protected:
	void SetUp() override
	{
		CompilerWorld::SetUp();
		InitImports();
		values.Clear();
		copies.Clear();
		resizable.Clear();
		arrayType = NewDynArray(BuiltinInt32);
		PStruct* backing = arrayType->BackingStruct;
		// What the engine archive declares on the backing struct.
		backing->AddNativeField("Size", BuiltinUInt32, 8, VARF_ReadOnly);
		for (const char* name : {"Copy", "Move"})
		{
			const NativeFunctionRecord* record = FindFunction(backing, name);
			ASSERT_NE(record, nullptr) << name;
			auto* function = new PFunction(backing, name);
			TArray<uint32_t> argFlags;
			TArray<FName> names;
			argFlags.Push(VARF_Implicit);
			names.Push("self");
			argFlags.Push(0);
			names.Push("other");
			function->AddVariant(NewPrototype({}, Types({NewPointer(backing), NewPointer(backing)})), argFlags, names,
				*record->Variable, VARF_Method | VARF_Native, 0xF);
			backing->MemberSymbols.AddSymbol(function);
		}
		PNamespace* globals = Namespaces.GlobalNamespace;
		globals->AddSymbol(new PField("values", arrayType, VARF_Native, size_t(&values)));
		globals->AddSymbol(new PField("copies", arrayType, VARF_Native, size_t(&copies)));
		globals->AddSymbol(new PField("resizable", NewStaticArray(BuiltinInt32), VARF_Native, size_t(&resizable)));

		owner = RUNTIME_CLASS(DObject)->CreateDerivedClass("FxArrayOwner", sizeof(DObject));
		owner->ScriptType = NewClassType(owner);
	}

	// A method of the owner class with the given extra parameter.
	VMScriptFunction* Method(const char* name, PType* result, std::initializer_list<FxExpression*> body,
		PType* param = BuiltinInt32, VersionInfo version = MakeVersion(4, 14))
	{
		auto* function = new PFunction(owner->ScriptType, name);
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		argFlags.Push(0);
		names.Push("self");
		argFlags.Push(0);
		names.Push("p");
		TArray<PType*> results;
		if (result != nullptr)
		{
			results.Push(result);
		}
		function->AddVariant(NewPrototype(results, Types({NewPointer(owner), param})), argFlags, names, nullptr,
			VARF_Method, 0);
		owner->ScriptType->MemberSymbols.AddSymbol(function);
		return static_cast<VMScriptFunction*>(FunctionBuildList.AddFunction(Namespaces.GlobalNamespace, version,
			function, Block(body), name, false, -1, 0, -1));
	}

	std::string BuildCaptured()
	{
		symtest::TextCapture capture;
		FunctionBuildList.Build();
		return capture.Text();
	}

	PDynArray* arrayType = nullptr;
	PClass* owner = nullptr;
};

TEST_F(DynamicArrays, ElementsAreCheckedAgainstTheLiveCount)
{
	VMScriptFunction* element = Method("Element", BuiltinInt32, {Return(At(Id("values"), Id("p")))});
	VMScriptFunction* constant = Method("Constant", BuiltinInt32, {Return(At(Id("values"), Int(1)))});
	VMScriptFunction* size = Method("SizeOf", BuiltinInt32, {Return(new FxIntCast(MethodOf(Id("values"), "Size"), true))});
	VMScriptFunction* throughPointer = Method("ThroughPointer", BuiltinInt32,
		{Return(new FxAddSub('+', At(Id("p"), Int(0)), new FxIntCast(MethodOf(Id("p"), "Size"), true)))},
		NewPointer(arrayType));
	VMScriptFunction* native = Method("Native", BuiltinInt32,
		{Return(new FxAddSub('+', At(Id("resizable"), Id("p")), MethodOf(Id("resizable"), "Size")))});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* self = owner->CreateNew();
	values.Push(10);
	values.Push(20);
	values.Push(30);
	EXPECT_EQ(CallInt(element, {VMValue(self), VMValue(2)}), 30);
	EXPECT_EQ(CallInt(constant, {VMValue(self), VMValue(0)}), 20);
	EXPECT_EQ(CallInt(size, {VMValue(self), VMValue(0)}), 3);
	EXPECT_THROW(CallInt(element, {VMValue(self), VMValue(3)}), CVMAbortException);
	values.Push(40);
	EXPECT_EQ(CallInt(element, {VMValue(self), VMValue(3)}), 40) << "the count is read on every access";
	EXPECT_EQ(CallInt(throughPointer, {VMValue(self), VMValue(static_cast<void*>(&values))}), 14);

	values.Clear();
	EXPECT_THROW(CallInt(constant, {VMValue(self), VMValue(0)}), CVMAbortException);

	resizable.Push(5);
	resizable.Push(6);
	EXPECT_EQ(CallInt(native, {VMValue(self), VMValue(1)}), 8);
	EXPECT_THROW(CallInt(native, {VMValue(self), VMValue(2)}), CVMAbortException);
}

TEST_F(DynamicArrays, MethodsRunOnTheBackingStruct)
{
	VMScriptFunction* push = Method("PushIt", nullptr, {MethodOf(Id("values"), "Push", {Id("p")}), Return()});
	VMScriptFunction* copy = Method("CopyIt", nullptr, {MethodOf(Id("copies"), "Copy", {Id("values")}), Return()});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* self = owner->CreateNew();
	CallInt(push, {VMValue(self), VMValue(4)});
	CallInt(push, {VMValue(self), VMValue(9)});
	ASSERT_EQ(values.Size(), 2u);
	EXPECT_EQ(values[1], 9);
	CallInt(copy, {VMValue(self), VMValue(0)});
	ASSERT_EQ(copies.Size(), 2u);
	EXPECT_EQ(copies[0], 4);
}

TEST_F(DynamicArrays, AssignmentCopiesFromVersionFourElevenOne)
{
	VMScriptFunction* assign = Method("Assign", nullptr, {new FxAssign(Id("copies"), Id("values")), Return()},
		BuiltinInt32, MakeVersion(4, 11, 1));
	std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	values.Push(1);
	values.Push(2);
	values.Push(3);
	CallInt(assign, {VMValue(owner->CreateNew()), VMValue(0)});
	ASSERT_EQ(copies.Size(), 3u);
	EXPECT_EQ(copies[2], 3);
	values[2] = 7;
	EXPECT_EQ(copies[2], 3) << "the elements were copied, not shared";

	Method("Older", nullptr, {new FxAssign(Id("copies"), Id("values")), Return()}, BuiltinInt32, MakeVersion(4, 10));
	const int before = Errors();
	output = BuildCaptured();
	EXPECT_EQ(Errors() - before, 1);
	EXPECT_NE(output.find("Dynamic Array assignments not allowed in Fennic versions below 4.11.1, use the Copy() or "
						  "Move() functions instead"),
		std::string::npos)
		<< output;
}


TEST_F(DynamicArrays, MapMethodsUseTheTypesOwnSignatures)
{
	PMap* mapType = NewMap(BuiltinInt32, BuiltinInt32);
	alignas(16) static uint8_t storage[256];
	ASSERT_LE(mapType->Size, sizeof(storage));
	mapType->InitializeValue(storage, nullptr);
	Namespaces.GlobalNamespace->AddSymbol(new PField("scores", mapType, VARF_Native, size_t(storage)));

	VMScriptFunction* insert = Method("InsertIt", nullptr,
		{MethodOf(Id("scores"), "Insert", {Id("p"), new FxMulDiv('*', Id("p"), Int(10))}), Return()});
	VMScriptFunction* get = Method("GetIt", BuiltinInt32, {Return(MethodOf(Id("scores"), "Get", {Id("p")}))});
	VMScriptFunction* check = Method("CheckIt", BuiltinBool, {Return(MethodOf(Id("scores"), "CheckKey", {Id("p")}))});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* self = owner->CreateNew();
	CallInt(insert, {VMValue(self), VMValue(3)});
	EXPECT_EQ(CallInt(get, {VMValue(self), VMValue(3)}), 30);
	EXPECT_EQ(CallInt(check, {VMValue(self), VMValue(3)}), 1);
	EXPECT_EQ(CallInt(check, {VMValue(self), VMValue(4)}), 0);
	mapType->DestroyValue(storage);
}


TEST_F(DynamicArrays, ArraysBehindPointersCopyOrOnlySwapByVersion)
{
	// p points at the source; the destination is the global copies.
	VMScriptFunction* copy = Method("CopyThrough", nullptr,
		{new FxAssign(Id("copies"), Id("p")), Return()}, NewPointer(arrayType), MakeVersion(4, 11, 1));
	std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;
	values.Push(5);
	values.Push(6);
	CallInt(copy, {VMValue(owner->CreateNew()), VMValue(static_cast<void*>(&values))});
	ASSERT_EQ(copies.Size(), 2u);
	EXPECT_EQ(copies[1], 6);

	// Below 4.11.1 two pointers to arrays only trade places, with a warning.
	Method("SwapOnly", nullptr,
		{Local(NewPointer(arrayType), "q", nullptr), new FxAssign(Id("q"), Id("p")), Return()},
		NewPointer(arrayType), MakeVersion(4, 10));
	const int errors = Errors();
	const int warnings = Warnings();
	output = BuildCaptured();
	EXPECT_EQ(Errors(), errors) << output;
	EXPECT_EQ(Warnings() - warnings, 1) << output;
	EXPECT_NE(output.find("it only swaps the pointers below Fennic version 4.11.1!!"), std::string::npos) << output;
}

}

namespace
{

FxExpression* AddTo(const char* name, FxExpression* value)
{
	return new FxAssign(Id(name), new FxAddSub('+', Id(name), new FxIntCast(value, true)));
}

TEST_F(DynamicArrays, LocalArraysStartEmptyInEveryIteration)
{
	// Clear as the engine archive declares it on the backing struct.
	PStruct* backing = arrayType->BackingStruct;
	if (backing->MemberSymbols.FindSymbol("Clear", false) == nullptr)
	{
		const NativeFunctionRecord* record = FindFunction(backing, "Clear");
		ASSERT_NE(record, nullptr);
		auto* clear = new PFunction(backing, "Clear");
		TArray<uint32_t> argFlags;
		TArray<FName> names;
		argFlags.Push(VARF_Implicit);
		names.Push("self");
		clear->AddVariant(NewPrototype({}, Types({NewPointer(backing)})), argFlags, names, *record->Variable,
			VARF_Method | VARF_Native, 0xF);
		backing->MemberSymbols.AddSymbol(clear);
	}
	// Push answers the new element's index: 1 for the second push of an
	// array emptied at its declaration.
	VMScriptFunction* fresh = Method("Fresh", BuiltinInt32,
		{Local(BuiltinInt32, "sum", Int(0)),
			new FxForLoop(Local(BuiltinInt32, "i", Int(0)), new FxCompareRel('<', Id("i"), Int(3)),
				new FxPreIncrDecr(Id("i"), TK_Incr),
				Block({Local(arrayType, "arr"), MethodOf(Id("arr"), "Push", {Id("i")}),
					AddTo("sum", MethodOf(Id("arr"), "Push", {Id("i")}))}),
				Pos()),
			Return(Id("sum"))});
	// For-each runs over the live elements, none for an empty array.
	VMScriptFunction* each = Method("Each", BuiltinInt32,
		{Local(BuiltinInt32, "sum", Int(0)),
			new FxForEachLoop("e", Id("values"), Id("values"), Id("values"), Id("values"), Block({AddTo("sum", Id("e"))}),
				Pos()),
			Return(Id("sum"))});
	const std::string output = BuildCaptured();
	ASSERT_EQ(Errors(), 0) << output;

	DObject* self = owner->CreateNew();
	EXPECT_EQ(CallInt(fresh, {VMValue(self), VMValue(0)}), 3);
	EXPECT_EQ(CallInt(each, {VMValue(self), VMValue(0)}), 0);
	values.Push(4);
	values.Push(7);
	EXPECT_EQ(CallInt(each, {VMValue(self), VMValue(0)}), 11);
}

}
