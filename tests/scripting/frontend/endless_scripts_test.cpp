// Compiled scripts that never return, as add-ons write them: a method that
// calls itself without end and a loop without end end in script errors that
// name the function and its line, and the next call runs.

#include "compiler_fixture.h"
#include "../vm/vm_test_support.h"

using fnxtest::CompilerTest;

TEST_F(CompilerTest, ScriptsThatNeverReturnEndInScriptErrors)
{
	auto& unit = CompileAddOn(R"(version "4.14"
class Endless
{
	int endlessDescent(int x) { return endlessDescent(x + 1) + 1; }
	void endlessSpin() { while (true) { } }
	static int fine() { return 7; }
}
)");
	ASSERT_EQ(unit.result, 0) << unit.printed;
	ASSERT_EQ(Build(), "");
	VMValue self(static_cast<void*>(nullptr));

	VMFunction* f = Function("Endless", "endlessDescent")->Variants[0].Implementation;
	vmtest::AbortResult overflow = vmtest::CatchAbort([&] { CallInt(f, {self, VMValue(0)}); });
	EXPECT_EQ(overflow.Message, "VM execution aborted: VM stack overflow calling Endless.endlessDescent");
	EXPECT_EQ(overflow.StackTrace.find("Called from Endless.endlessDescent at "), 0u) << overflow.StackTrace.substr(0, 200);
	EXPECT_NE(overflow.StackTrace.find(", line 4\n"), std::string::npos) << overflow.StackTrace.substr(0, 200);
	EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);

	const int64_t savedLimit = VMRunawayLimit;
	VMRunawayLimit = 1000000;
	VMFunction* spin = Function("Endless", "endlessSpin")->Variants[0].Implementation;
	vmtest::AbortResult runaway = vmtest::CatchAbort([&] { VMCall(spin, &self, 1, nullptr, 0); });
	VMRunawayLimit = savedLimit;
	// The message names the place too: a script error at start-up shows it
	// without the trace.
	EXPECT_EQ(runaway.Message.find("VM execution aborted: Runaway Endless.endlessSpin terminated at "), 0u) << runaway.Message;
	EXPECT_EQ(runaway.Message.substr(runaway.Message.size() - 8), ", line 5") << runaway.Message;
	EXPECT_EQ(runaway.Printed, "\034G" + runaway.Message + "\n");
	EXPECT_EQ(runaway.StackTrace.find("Called from Endless.endlessSpin at "), 0u) << runaway.StackTrace;
	EXPECT_NE(runaway.StackTrace.find(", line 5\n"), std::string::npos) << runaway.StackTrace;
	EXPECT_EQ(GlobalVMStack.TopFrame(), nullptr);

	EXPECT_EQ(CallInt(Function("Endless", "fine")->Variants[0].Implementation), 7);
	EXPECT_EQ(GlobalVMStack.Entries, 0);
}
