#include <gtest/gtest.h>

#include "scripting/vm/symbols.h"
#include "symbols_support.h"
#include "scripting/vm/types.h"
#include "vm_builder.h"

using namespace vmtest;

namespace
{

using VMFunctionTypes = symtest::ScriptWorld;

TArray<PType*> TypeList(std::initializer_list<PType*> list)
{
	TArray<PType*> types;
	for (PType* type : list)
	{
		types.Push(type);
	}
	return types;
}

TEST_F(VMFunctionTypes, ArgumentRegisterCodesFollowThePrototype)
{
	FunctionBuilder b;
	b.EmitBC(OP_RETI, 0x80, 0);
	ScriptFunctionPtr func = b.Make();
	func->Prototype = NewPrototype(TypeList({}), TypeList({BuiltinInt32, BuiltinVector3, BuiltinFloat64, BuiltinString}));
	func->ArgumentFlags.Push(0);
	func->ArgumentFlags.Push(0);
	func->ArgumentFlags.Push(VARF_Out);
	func->ArgumentFlags.Push(0);
	func->CreateRegUse();
	ASSERT_NE(func->ArgRegTypes, nullptr);
	const uint8_t expected[] = {REGT_INT, REGT_FLOAT, REGT_FLOAT, REGT_FLOAT, REGT_POINTER, REGT_STRING};
	for (size_t i = 0; i < std::size(expected); ++i)
	{
		EXPECT_EQ(func->ArgRegTypes[i], expected[i]) << i;
	}

	// Natives keep what they have.
	VMNativeFunction native([](VMValue*, int, VMReturn*, int) { return 0; }, FName("NoCodes"));
	native.Prototype = func->Prototype;
	native.CreateRegUse();
	EXPECT_EQ(native.ArgRegTypes, nullptr);
	VMFunction::AllFunctions.Delete(VMFunction::AllFunctions.Find(&native));
}

TEST_F(VMFunctionTypes, ExtraAreaValuesLiveAsLongAsTheFrame)
{
	FunctionBuilder b;
	b.Regs(0, 0, 1, 1);
	const int offsetKonst = b.KonstD(0); // set once the offset is known
	b.Emit(OP_LFP, 0);
	b.EmitBC(OP_LKS, 0, b.KonstS("kept in the extra area"));
	b.Emit(OP_SS, 0, 0, offsetKonst);
	b.Emit(OP_LS, 0, 0, offsetKonst);
	b.Emit(OP_RET, 0x80, REGT_STRING, 0);
	ScriptFunctionPtr func = b.Make();
	const unsigned first = func->AllocExtraStack(BuiltinInt8);
	const unsigned offset = func->AllocExtraStack(BuiltinString);
	EXPECT_EQ(first, 0u);
	EXPECT_EQ(offset, 8u);
	ASSERT_EQ(func->ExtraInits.Size(), 1u);
	func->IntConstants[offsetKonst] = int(offset);
	func->FrameSize = FrameSizeFor(0, 0, 1, 1, 0, func->ExtraSpace);

	for (const Engine& engine : Engines)
	{
		FString result;
		VMReturn ret(&result);
		EXPECT_EQ(engine.Exec(func.get(), nullptr, 0, &ret, 1), 1);
		EXPECT_STREQ(result.GetChars(), "kept in the extra area") << engine.Name;
	}
}

}
