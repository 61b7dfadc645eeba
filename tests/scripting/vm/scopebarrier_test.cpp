#include <gtest/gtest.h>
#include <string>

#include "utility/engine_errors.h"
#include "scripting/vm/scope_barrier.h"
#include "symbols_support.h"
#include "scripting/vm/functions.h"

using symtest::ScriptWorld;

namespace
{

struct AccessCase
{
	const char* label;
	uint32_t from;
	uint32_t accessed;
	bool canRead;
	bool canWrite;
	bool canCall;
	const char* readError;
	const char* writeError;
	const char* callError;
};

TEST(ScopeBarrier, SingleAccessVerdictsAndTexts)
{
	const AccessCase cases[] = {
		{ "ui field from data", 0, VARF_UI, false, false, false, "Can't read ui field f from data context",
			"Can't write ui field f from data context (not readable)",
			"Can't call ui function f from data context (not readable)" },
		{ "play field from ui", VARF_UI, VARF_Play, true, false, false, "", "Can't write play field f from ui context",
			"Can't call play function f from ui context" },
		{ "read-only play method from ui", VARF_UI, VARF_Play | VARF_ReadOnly, true, false, true, "",
			"Can't write play field f from ui context", "" },
		{ "ui field from ui", VARF_UI, VARF_UI, true, true, true, "", "", "" },
		{ "plain data from play", VARF_Play, 0, true, true, true, "", "", "" },
		{ "play field from a clearscope context counts as data", VARF_ClearScope, VARF_Play, true, false, false, "",
			"Can't write play field f from data context", "Can't call play function f from data context" },
		{ "ui wins over play in the accessed flags", VARF_Play, VARF_UI | VARF_Play, false, false, false,
			"Can't read ui field f from play context", "Can't write ui field f from play context (not readable)",
			"Can't call ui function f from play context (not readable)" },
	};
	for (const AccessCase& test : cases)
	{
		SCOPED_TRACE(test.label);
		FScopeBarrier barrier(test.from, test.accessed, "f");
		EXPECT_EQ(barrier.CanRead, test.canRead);
		EXPECT_EQ(barrier.CanWrite, test.canWrite);
		EXPECT_EQ(barrier.CanCall, test.canCall);
		EXPECT_STREQ(barrier.ReadError.GetChars(), test.readError);
		EXPECT_STREQ(barrier.WriteError.GetChars(), test.writeError);
		EXPECT_STREQ(barrier.CallError.GetChars(), test.callError);

		FScopeBarrier nameless(test.from, test.accessed, nullptr);
		EXPECT_EQ(nameless.CanRead, test.canRead);
		EXPECT_EQ(nameless.CanWrite, test.canWrite);
		EXPECT_EQ(nameless.CanCall, test.canCall);
		EXPECT_TRUE(nameless.ReadError.IsEmpty() && nameless.WriteError.IsEmpty() && nameless.CallError.IsEmpty());
	}
}

TEST(ScopeBarrier, ChainsKeepTheFirstErrorAndInheritSides)
{
	// a (ui) . b (data) from play: unreadable at a, b changes nothing.
	FScopeBarrier uiChain(VARF_Play, VARF_UI, "a");
	uiChain.AddFlags(VARF_Play, 0, "b");
	EXPECT_FALSE(uiChain.CanRead);
	EXPECT_STREQ(uiChain.ReadError.GetChars(), "Can't read ui field a from play context");

	// a (data) . b (play) . c (data) from ui: c counts as play.
	FScopeBarrier playChain(VARF_UI, 0, "a");
	EXPECT_TRUE(playChain.CanWrite);
	playChain.AddFlags(VARF_UI, VARF_Play, "b");
	playChain.AddFlags(VARF_UI, 0, "c");
	EXPECT_TRUE(playChain.CanRead);
	EXPECT_FALSE(playChain.CanWrite);
	EXPECT_STREQ(playChain.WriteError.GetChars(), "Can't write play field b from ui context");
	EXPECT_EQ(playChain.SideFrom, FScopeBarrier::Side_UI);
	EXPECT_EQ(playChain.SideLast, FScopeBarrier::Side_Play);

	FScopeBarrier fresh;
	EXPECT_TRUE(fresh.CanRead && fresh.CanWrite && fresh.CanCall);
	EXPECT_EQ(fresh.SideFrom, -1);
	EXPECT_EQ(fresh.SideLast, -1);
}

TEST(ScopeBarrier, SideConversions)
{
	EXPECT_EQ(FScopeBarrier::SideFromFlags(VARF_UI | VARF_Play), 1);
	EXPECT_EQ(FScopeBarrier::SideFromFlags(VARF_ClearScope), 4);
	EXPECT_EQ(FScopeBarrier::SideFromFlags(VARF_VirtualScope | VARF_ClearScope), 3);
	EXPECT_EQ(FScopeBarrier::SideFromFlags(VARF_ReadOnly), 0);
	EXPECT_EQ(FScopeBarrier::SideFromObjectFlags(EScopeFlags(3)), 1);
	EXPECT_EQ(FScopeBarrier::SideFromObjectFlags(Scope_Play), 2);
	EXPECT_EQ(FScopeBarrier::SideFromObjectFlags(Scope_All), 0);

	const struct
	{
		int side;
		uint32_t flags;
		uint32_t objectFlags;
		const char* text;
	} sides[] = {
		{ -1, 0, 0, "unknown" },
		{ 0, 0, 0, "data" },
		{ 1, VARF_UI, Scope_UI, "ui" },
		{ 2, VARF_Play, Scope_Play, "play" },
		{ 3, VARF_VirtualScope, 0, "virtualscope" },
		{ 4, VARF_ClearScope, 0, "clearscope" },
		{ 5, 0, 0, "unknown" },
	};
	for (const auto& test : sides)
	{
		SCOPED_TRACE(test.side);
		EXPECT_EQ(FScopeBarrier::FlagsFromSide(test.side), test.flags);
		EXPECT_EQ(uint32_t(FScopeBarrier::ObjectFlagsFromSide(test.side)), test.objectFlags);
		EXPECT_STREQ(FScopeBarrier::StringFromSide(test.side), test.text);
	}

	const uint32_t allSides = VARF_UI | VARF_Play | VARF_VirtualScope | VARF_ClearScope | 0x10;
	EXPECT_EQ(FScopeBarrier::ChangeSideInFlags(allSides, 2), uint32_t(VARF_Play | 0x10));
	EXPECT_EQ(FScopeBarrier::ChangeSideInFlags(allSides, 0), 0x10u);
	EXPECT_EQ(uint32_t(FScopeBarrier::ChangeSideInObjectFlags(EScopeFlags(0x1 | 0x2 | 0x40), 1)), 0x41u);
	EXPECT_EQ(uint32_t(FScopeBarrier::ChangeSideInObjectFlags(EScopeFlags(0x1 | 0x40), 4)), 0x40u);
}

TEST(ScopeBarrier, FunctionPointerSides)
{
	const struct
	{
		int from;
		int to;
		bool allowed;
	} cases[] = { { 2, -1, true }, { 0, 1, true }, { 4, 1, true }, { 3, 3, true }, { 3, 1, false }, { 1, 2, false } };
	for (const auto& test : cases)
	{
		EXPECT_EQ(FScopeBarrier::CheckSidesForFunctionPointer(test.from, test.to), test.allowed)
			<< test.from << " to " << test.to;
	}
}

class RunTimeScopeChecks : public ScriptWorld
{
protected:
	PClass* MakeClass(const char* name, uint32_t scope)
	{
		PClass* cls = RUNTIME_CLASS(DObject)->CreateDerivedClass(name, sizeof(DObject));
		cls->ScriptType->ObjectScope = EScopeFlags(scope);
		return cls;
	}

	template<class Check>
	static std::string AbortText(Check check)
	{
		try
		{
			check();
		}
		catch (const CVMAbortException& error)
		{
			return error.GetMessage();
		}
		return "";
	}
};

TEST_F(RunTimeScopeChecks, ConstructionFollowsTheClassSide)
{
	PClass* playClass = MakeClass("PlayThing", Scope_Play);
	PClass* plainClass = MakeClass("PlainThing", Scope_All);

	EXPECT_EQ(AbortText([&] { FScopeBarrier::ValidateNew(playClass, FScopeBarrier::Side_Play); }), "");
	EXPECT_EQ(AbortText([&] { FScopeBarrier::ValidateNew(playClass, FScopeBarrier::Side_UI); }),
		"VM execution aborted: Cannot construct play class PlayThing from ui context");
	for (int side = 0; side <= 4; side++)
	{
		EXPECT_EQ(AbortText([&] { FScopeBarrier::ValidateNew(plainClass, side); }), "") << side;
	}

	PClass* placeholder = RUNTIME_CLASS(DObject)->FindClassTentative("NotYetDefined");
	EXPECT_EQ(AbortText([&] { FScopeBarrier::ValidateNew(placeholder, FScopeBarrier::Side_Play); }),
		"VM execution aborted: Cannot instantiate invalid class NotYetDefined");
}

TEST_F(RunTimeScopeChecks, CallsOnSideBoundObjects)
{
	PClass* uiClass = MakeClass("UiThing", Scope_UI);
	PClass* plainClass = MakeClass("NeutralThing", Scope_All);
	VMFunction function("Draw");
	function.DisplayName = "UiThing.Draw";

	EXPECT_EQ(AbortText([&] { FScopeBarrier::ValidateCall(uiClass, &function, FScopeBarrier::Side_Play); }),
		"VM execution aborted: Cannot call ui function UiThing.Draw from play context");
	EXPECT_EQ(AbortText([&] { FScopeBarrier::ValidateCall(uiClass, &function, FScopeBarrier::Side_UI); }), "");
	for (int side = 0; side <= 4; side++)
	{
		EXPECT_EQ(AbortText([&] { FScopeBarrier::ValidateCall(plainClass, &function, side); }), "") << side;
	}
	VMFunction::AllFunctions.Delete(VMFunction::AllFunctions.Find(&function));
}

}
