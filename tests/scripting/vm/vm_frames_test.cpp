#include <gtest/gtest.h>

#include <thread>

#include "vm_builder.h"

using namespace vmtest;

namespace
{

ScriptFunctionPtr FunctionOfFrameSize(int frameSize)
{
	FunctionBuilder b;
	b.EmitBC(OP_RETI, 0x80, 0);
	ScriptFunctionPtr func = b.Make();
	func->FrameSize = frameSize;
	return func;
}

// Each test uses a stack of its own, so blocks start from nothing.
TEST(VMFrames, LargeFramesGetABlockOfTheirOwnSmallOnesShare)
{
	VMFrameStack stack;
	ScriptFunctionPtr large = FunctionOfFrameSize(4080);
	VMFrame* frame = stack.AllocFrame(large.get());
	ASSERT_NE(stack.TopBlock, nullptr);
	EXPECT_EQ(stack.TopBlock->Capacity, 4112);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(frame) % 16, 0u);
	stack.PopFrame();

	VMFrameStack shared;
	ScriptFunctionPtr small = FunctionOfFrameSize(1024);
	VMFrame* first = shared.AllocFrame(small.get());
	VMFrameStack::BlockHeader* block = shared.TopBlock;
	VMFrame* second = shared.AllocFrame(small.get());
	EXPECT_EQ(shared.TopBlock, block);
	EXPECT_EQ(block->Capacity, 4096);
	EXPECT_EQ(second->Caller, first);
	EXPECT_EQ(reinterpret_cast<uint8_t*>(second) - reinterpret_cast<uint8_t*>(first), 1024);
	EXPECT_EQ(shared.PopFrame(), first);
	EXPECT_EQ(shared.PopFrame(), nullptr);
}

TEST(VMFrames, PoppingTheLastFrameKeepsTheEmptiedBlockOnTop)
{
	VMFrameStack stack;
	ScriptFunctionPtr func = FunctionOfFrameSize(64);
	stack.AllocFrame(func.get());
	VMFrameStack::BlockHeader* block = stack.TopBlock;
	EXPECT_EQ(stack.PopFrame(), nullptr);
	EXPECT_EQ(stack.TopBlock, block);
	EXPECT_EQ(block->LastFrame, nullptr);
	EXPECT_EQ(block->Fill, block->Start());
	EXPECT_EQ(stack.SpareBlocks, nullptr);
}

TEST(VMFrames, ANewBlockReusesTheFirstSpareThatIsLargeEnough)
{
	ScriptFunctionPtr base = FunctionOfFrameSize(3000);
	ScriptFunctionPtr big = FunctionOfFrameSize(8160);
	ScriptFunctionPtr wanted = FunctionOfFrameSize(6000);
	// Destroyed first: its destructor pops the frames left on it.
	VMFrameStack stack;

	// Build spare blocks of 4096 and 8192 bytes, in that order of the list.
	VMFrame* bottom = stack.AllocFrame(base.get());
	stack.AllocFrame(big.get());          // 8192-byte block
	VMFrameStack::BlockHeader* bigBlock = stack.TopBlock;
	stack.AllocFrame(base.get());         // 4096-byte block
	VMFrameStack::BlockHeader* smallBlock = stack.TopBlock;
	EXPECT_EQ(smallBlock->Capacity, 4096);
	EXPECT_EQ(bigBlock->Capacity, 8192);
	stack.PopFrame();
	stack.PopFrame();
	EXPECT_EQ(stack.TopFrame(), bottom);
	ASSERT_EQ(stack.SpareBlocks, bigBlock);
	ASSERT_EQ(bigBlock->Next, smallBlock);

	// Spares listed 8192 first; put the 4096 one first as in the case at hand.
	bigBlock->Next = smallBlock->Next;
	smallBlock->Next = bigBlock;
	stack.SpareBlocks = smallBlock;

	stack.AllocFrame(wanted.get());
	EXPECT_EQ(stack.TopBlock, bigBlock);
	EXPECT_EQ(stack.SpareBlocks, smallBlock);
	EXPECT_EQ(smallBlock->Next, nullptr);
	EXPECT_EQ(stack.TopFrame()->Caller, bottom);
}

TEST(VMFrames, RegistersFollowTheHeaderInLayoutOrder)
{
	FunctionBuilder b;
	b.Regs(3, 2, 2, 1);
	b.MaxParam = 1;
	b.ExtraSpace = 24;
	b.EmitBC(OP_RETI, 0x80, 0);
	ScriptFunctionPtr func = b.Make();
	EXPECT_EQ(func->FrameSize, int(VMFrame::Size(3, 2, 2, 1, 1, 24)));

	VMFrameStack stack;
	VMFrame* frame = stack.AllocFrame(func.get());
	auto offset = [frame](const void* p) { return static_cast<const uint8_t*>(p) - reinterpret_cast<uint8_t*>(frame); };
	EXPECT_EQ(offset(frame->GetParam()), 32);
	EXPECT_EQ(offset(frame->GetRegF()), 40);
	EXPECT_EQ(offset(frame->GetRegS()), 56);
	EXPECT_EQ(offset(frame->GetRegA()), 72);
	EXPECT_EQ(offset(frame->GetRegD()), 80);
	EXPECT_EQ(offset(frame->GetExtra()), 96);
	EXPECT_EQ(frame->GetRegS()[1].Len(), 0u);
	frame->GetRegS()[1] = "a string the pop must free";
	stack.PopFrame();
}

// A frame size smaller than the register counts need (a hand-made function,
// or one whose counts grew after the size was set) must not let one frame's
// registers overlap the next frame.
TEST(VMFrames, FrameSizeBelowTheRegisterCountsStillCoversTheRegisters)
{
	FunctionBuilder b;
	b.Regs(4, 1, 1, 2);
	b.MaxParam = 2;
	b.EmitBC(OP_RETI, 0x80, 0);
	ScriptFunctionPtr func = b.Make();
	func->FrameSize = 32;

	VMFrameStack stack;
	VMFrame* first = stack.AllocFrame(func.get());
	first->GetRegD()[3] = 1234;
	first->GetRegS()[0] = "kept";
	VMFrame* second = stack.AllocFrame(func.get());
	EXPECT_GE(reinterpret_cast<uint8_t*>(second), reinterpret_cast<uint8_t*>(first->GetRegD() + 4));
	EXPECT_EQ(first->GetRegD()[3], 1234);
	EXPECT_STREQ(first->GetRegS()[0].GetChars(), "kept");
	stack.PopFrame();
	stack.PopFrame();
}

TEST(VMFrames, LineNumbers)
{
	FunctionBuilder b;
	for (int i = 0; i < 5; ++i)
	{
		b.Emit(OP_NOP);
	}
	b.Line(0, 10);
	b.Line(3, 12);
	ScriptFunctionPtr func = b.Make();
	// The last range reaches to the function's end; past it there is no line.
	const int expected[] = { 10, 10, 10, 12, 12, -1 };
	for (int index = 0; index < 6; ++index)
	{
		EXPECT_EQ(func->PCToLine(func->Instructions + index), expected[index]) << index;
	}

	FunctionBuilder one;
	one.Emit(OP_NOP);
	one.Emit(OP_NOP);
	one.Line(0, 7);
	ScriptFunctionPtr single = one.Make();
	EXPECT_EQ(single->PCToLine(single->Instructions + 1), 7);

	ScriptFunctionPtr none = FunctionOfFrameSize(32);
	EXPECT_EQ(none->PCToLine(none->Instructions), -1);
}

TEST(VMFrames, AllocCarvesEveryTableAndEmptyTablesAreNull)
{
	VMScriptFunction* func = new VMScriptFunction(FName("Carved"));
	ScriptFunctionPtr owner(func);
	func->Alloc(3, 1, 2, 1, 0, 0);
	EXPECT_EQ(func->InstructionCount, 3);
	EXPECT_EQ(func->NumKonstD, 1);
	EXPECT_EQ(func->NumKonstF, 2);
	EXPECT_EQ(func->NumKonstS, 1);
	EXPECT_EQ(func->AddressConstants, nullptr);
	EXPECT_EQ(func->LineTable, nullptr);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(func->FloatConstants) % alignof(double), 0u);
	EXPECT_TRUE(func->StringConstants[0].IsEmpty());
	func->StringConstants[0] = "freed by the destructor";
	EXPECT_EQ(func->CallEntry, &VMScriptFunction::FirstScriptCall);
	EXPECT_EQ(func->VirtualSlot, 0xFFFFFFFFu);
}

TEST(VMFrames, GlobalStackIsPerThreadAndClears)
{
	ScriptFunctionPtr func = FunctionOfFrameSize(48);
	VMFrame* mine = GlobalVMStack.AllocFrame(func.get());
	VMFrame* theirs = nullptr;
	VMFrame* theirCaller = mine;
	std::thread other([&] {
		theirs = GlobalVMStack.AllocFrame(func.get());
		theirCaller = theirs->Caller;
		GlobalVMStack.PopFrame();
	});
	other.join();
	EXPECT_NE(theirs, nullptr);
	EXPECT_NE(theirs, mine);
	EXPECT_EQ(theirCaller, nullptr);
	EXPECT_EQ(GlobalVMStack.TopFrame(), mine);

	GlobalVMStack.AllocFrame(func.get());
	ClearGlobalVMStack();
	EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);
}

}
