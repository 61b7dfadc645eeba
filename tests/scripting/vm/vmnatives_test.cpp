#include <gtest/gtest.h>
#include <string>
#include <strings.h>

#include "symbols_support.h"
#include "scripting/vm/vm.h"
#include "vmcall_support.h"
#include "scripting/vm/natives.h"

using symtest::ScriptWorld;

// A native struct with registered fields, and a global.
struct FNativeProbe
{
	int Count;
	double Scale;
};
VELMOR_NATIVE_FIELD(FNativeProbe, Count)
VELMOR_NATIVE_FIELD(FNativeProbe, Scale)

static int probeGlobal = 5;
VELMOR_NATIVE_GLOBAL(x, probeGlobal)

static int ProbeDirect(int value)
{
	return value * 2;
}

VELMOR_NATIVE_DIRECT(FNativeProbe, Twice, ProbeDirect)
{
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetInt(ProbeDirect(param[0].i));
	return 1;
}

VELMOR_NATIVE(FNativeProbe, Nothing)
{
	return 0;
}

// Slots as padding or an emptied entry would leave them.
static NativeFunctionRecord* nullFunctionSlot VELMOR_REGISTRATION(areg) = nullptr;
static NativeFieldRecord* smallFieldSlot VELMOR_REGISTRATION(freg) = reinterpret_cast<NativeFieldRecord*>(uintptr_t(0x100));

namespace
{

class Natives : public ScriptWorld
{
protected:
	void SetUp() override
	{
		ScriptWorld::SetUp();
		InitImports();
	}
};

TEST_F(Natives, TablesAreSortedWithoutPrefixesAndFiller)
{
	ASSERT_GE(NativeFunctionTable.Size(), 2u);
	for (unsigned i = 1; i < NativeFunctionTable.Size(); i++)
	{
		const NativeFunctionRecord& before = NativeFunctionTable[i - 1];
		const NativeFunctionRecord& after = NativeFunctionTable[i];
		int order = strcasecmp(before.ClassName + 1, after.ClassName + 1);
		if (order == 0)
		{
			order = strcasecmp(before.FunctionName, after.FunctionName);
		}
		EXPECT_LT(order, 0) << before.ClassName << "." << before.FunctionName;
	}
	for (unsigned i = 1; i < NativeFieldTable.Size(); i++)
	{
		const NativeFieldRecord& before = NativeFieldTable[i - 1];
		const NativeFieldRecord& after = NativeFieldTable[i];
		const char* classBefore = before.ClassName[0] != '\0' ? before.ClassName + 1 : "";
		const char* classAfter = after.ClassName[0] != '\0' ? after.ClassName + 1 : "";
		int order = strcasecmp(classBefore, classAfter);
		if (order == 0)
		{
			order = strcasecmp(before.FieldName, after.FieldName);
		}
		EXPECT_LT(order, 0) << before.ClassName << "." << before.FieldName;
	}
	EXPECT_EQ(NativeFunctionTable.Size(), NativeFunctionTable.Max()) << "the table is shrunk to fit";
}

TEST_F(Natives, FunctionsAreFoundByScriptNameInAnyCase)
{
	// The first spelling entered is the name's text: an upper-case one here.
	PStruct* upper = NewStruct("NATIVEPROBE", nullptr, true);
	ASSERT_STREQ(upper->ContainerName.GetChars(), "NATIVEPROBE");

	const NativeFunctionRecord* twice = FindFunction(upper, "twice");
	ASSERT_NE(twice, nullptr);
	EXPECT_STREQ(twice->ClassName, "FNativeProbe");
	EXPECT_STREQ(twice->FunctionName, "Twice");
	EXPECT_EQ(twice->DirectEntry, reinterpret_cast<void*>(&ProbeDirect));
	EXPECT_EQ(FindFunction(upper, "Thrice"), nullptr);
	EXPECT_EQ(FindFunction(nullptr, "Twice"), nullptr) << "no class is not any class";

	VMNativeFunction* function = *twice->Variable;
	ASSERT_NE(function, nullptr);
	EXPECT_STREQ(function->FullName, "NativeProbe.Twice");
	EXPECT_STREQ(function->DisplayName, "NativeProbe.Twice [Native]");
	EXPECT_EQ(function->FunctionName, FName("Twice"));
	EXPECT_TRUE(function->VarFlags & VARF_Native);
	EXPECT_EQ(function->DirectEntry, reinterpret_cast<void*>(&ProbeDirect));

	VMValue argument(21);
	int result = 0;
	VMReturn ret(&result);
	EXPECT_EQ(VMCall(function, &argument, 1, &ret, 1), 1);
	EXPECT_EQ(result, 42);
	EXPECT_EQ(FNativeProbe_Nothing_VMPtr->DirectEntry, nullptr);
}

TEST_F(Natives, FieldsAndGlobals)
{
	const NativeFieldRecord* global = FindField(nullptr, "x");
	ASSERT_NE(global, nullptr);
	EXPECT_STREQ(global->ClassName, "");
	EXPECT_EQ(global->FieldOffset, reinterpret_cast<uintptr_t>(&probeGlobal));
	EXPECT_EQ(global->FieldSize, sizeof(int));
	EXPECT_EQ(FindField(nullptr, "Count"), nullptr) << "class fields are no globals";

	PStruct* lower = NewStruct("nativeprobe", nullptr, true);
	const NativeFieldRecord* scale = FindField(lower, "SCALE");
	ASSERT_NE(scale, nullptr);
	EXPECT_EQ(scale->FieldOffset, offsetof(FNativeProbe, Scale));
	EXPECT_EQ(scale->FieldSize, sizeof(double));
	EXPECT_EQ(scale->BitValue, 0u);
	EXPECT_EQ(FindField(lower, "x"), nullptr);
}

TEST_F(Natives, FindVMFunctionByClassAndQualifiedName)
{
	PClass* object = RUNTIME_CLASS(DObject);
	// The script type the front end would make for Object.
	ASSERT_NE(NewClassType(object), nullptr);
	VMNativeFunction* implementation = FNativeProbe_Twice_VMPtr;
	auto* symbol = new PFunction(object->ScriptType, "ProbeTwice");
	TArray<uint32_t> flags;
	TArray<FName> names;
	TArray<PType*> none;
	symbol->AddVariant(NewPrototype(none, none), flags, names, implementation, 0, 0);
	ASSERT_NE(object->ScriptType->MemberSymbols.AddSymbol(symbol), nullptr);
	PClass* child = object->CreateDerivedClass("NativeProbeChild", sizeof(DObject));
	ASSERT_NE(child, nullptr);

	EXPECT_EQ(FindVMFunction(object, "ProbeTwice"), implementation);
	EXPECT_EQ(FindVMFunction(child, "ProbeTwice"), implementation) << "ancestors are searched";
	EXPECT_EQ(FindVMFunction("Object.ProbeTwice"), implementation);
	EXPECT_EQ(FindVMFunction("NativeProbeChild.ProbeTwice"), implementation);

	const char* absent[] = { "Actor", "Object.", "Object.Unknown", "NoSuchClassAnywhere.ProbeTwice", ".ProbeTwice", "" };
	for (const char* name : absent)
	{
		EXPECT_EQ(FindVMFunction(name), nullptr) << '"' << name << '"';
	}
	EXPECT_EQ(FindVMFunction(nullptr), nullptr);
	EXPECT_EQ(FName("NoSuchClassAnywhere", true), NAME_None) << "a failed lookup does not enter the class name";
}

TEST_F(Natives, SecondInitImportsMakesNewFunctions)
{
	VMNativeFunction* first = FNativeProbe_Twice_VMPtr;
	const unsigned functions = NativeFunctionTable.Size();
	const unsigned fields = NativeFieldTable.Size();
	InitImports();
	EXPECT_NE(FNativeProbe_Twice_VMPtr, first);
	EXPECT_STREQ(FNativeProbe_Twice_VMPtr->DisplayName, "NativeProbe.Twice [Native]");
	EXPECT_EQ(NativeFunctionTable.Size(), functions);
	EXPECT_EQ(NativeFieldTable.Size(), fields);
}

TEST_F(Natives, FontTypeIsAnOpaqueNativeStruct)
{
	PStruct* font = NewStruct("Font", nullptr, true);
	EXPECT_EQ(font->Size, 104u);
	EXPECT_EQ(font->Align, 8u);
}

}
