#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/cvar_script.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/cvar_callbacks.h"
#include "objects/object.h"
#include "objects/garbage_collector.h"
#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "console/game_state.h"
#include "support/print_capture.h"
#include "scripting/vm/vm.h"

namespace
{

constexpr uint32_t NoSlot = 0xFFFFFFFFu;
// The fake base classes declare "ModifyValue" in this slot.
constexpr uint32_t ModifySlot = 1;

using ScriptBody = std::function<void(VMValue* params, int paramCount, VMReturn* returns, int returnCount)>;

// A script function of a fake handler class.
class FakeFunction : public VMFunction
{
public:
	explicit FakeFunction(ScriptBody body) : VMFunction(FName("ModifyValue")), body(std::move(body)) {}
	~FakeFunction() override
	{
		for (unsigned i = 0; i < AllFunctions.Size(); i++)
		{
			if (AllFunctions[i] == this)
			{
				AllFunctions.Delete(i);
				break;
			}
		}
	}
	ScriptBody body;
};

// One recorded call of "ModifyValue".
struct ModifyCall
{
	DObject* self;
	int nameIndex;
	VMValue value;
};

class ScriptHandledCVars : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedCalls = ScriptCVarCalls;
		ScriptCVarCalls = {&FakeVirtualIndex, &FakeCall};
		current = this;
		C_ForgetScriptCVarClasses();
		savedUseCallback = FBaseCVar::m_UseCallback;
		FBaseCVar::m_UseCallback = true;
		savedState = gamestate;
		gamestate = GS_LEVEL;
		savedHandlers = C_GetInstalledHandlers();

		const char* baseNames[] = {"CustomBoolCVar", "CustomIntCVar", "CustomFloatCVar", "CustomStringCVar",
			"CustomColorCVar"};
		for (const char* name : baseNames)
		{
			bases.push_back(MakeClass(name, nullptr));
		}
	}

	void TearDown() override
	{
		for (FBaseCVar* variable : variables)
		{
			if (FindCVar(variable->GetName(), nullptr) == variable)
			{
				delete variable;
			}
		}
		for (DObject* handler : handlers)
		{
			handler->Release();
			delete handler;
		}
		for (auto it = classes.rbegin(); it != classes.rend(); ++it)
		{
			PClass* cls = *it;
			PClass::ClassMap.Remove(cls->ClassName);
			for (unsigned i = 0; i < PClass::AllClasses.Size(); i++)
			{
				if (PClass::AllClasses[i] == cls)
				{
					PClass::AllClasses.Delete(i);
					break;
				}
			}
			delete cls;
		}
		C_InstallHandlers(savedHandlers);
		C_ForgetScriptCVarClasses();
		ScriptCVarCalls = savedCalls;
		current = nullptr;
		FBaseCVar::m_UseCallback = savedUseCallback;
		gamestate = savedState;
	}

	PClass* MakeClass(const char* name, PClass* parent)
	{
		auto* cls = new PClass;
		cls->ClassName = FName(name);
		cls->ParentClass = parent;
		cls->NativeConstructor = &DObject::InPlaceConstructor;
		cls->InstanceSize = sizeof(DObject);
		cls->InsertIntoHash(false);
		classes.push_back(cls);
		return cls;
	}

	PClass* Base(ECVarType type) const { return bases[size_t(type)]; }

	// A handler class below the type's base whose "ModifyValue" runs body.
	PClass* MakeHandlerClass(const char* name, ECVarType type, ScriptBody body)
	{
		PClass* cls = MakeClass(name, Base(type));
		functions.push_back(std::make_unique<FakeFunction>(std::move(body)));
		cls->Virtuals.Push(nullptr);
		cls->Virtuals.Push(functions.back().get());
		return cls;
	}

	template<class T>
	T* Track(T* variable)
	{
		variables.push_back(variable);
		return variable;
	}

	// Runs the start-up step and keeps the handlers it made, for clean-up.
	void InitCallbacks()
	{
		FBaseCVar::InitFNCallbacks();
		for (FBaseCVar* variable : variables)
		{
			auto* handled = dynamic_cast<FScriptCVarHandler*>(variable);
			if (handled != nullptr && handled->GetHandler() != nullptr &&
				std::find(handlers.begin(), handlers.end(), handled->GetHandler()) == handlers.end())
			{
				handlers.push_back(handled->GetHandler());
			}
		}
	}

	std::string Run(const char* text)
	{
		output.Take();
		C_DoCommand(text);
		return output.Take();
	}

	static uint32_t FakeVirtualIndex(PClass* cls, const char* name)
	{
		const auto& declaring = current->bases;
		if (std::find(declaring.begin(), declaring.end(), cls) != declaring.end() && strcmp(name, "ModifyValue") == 0)
		{
			return ModifySlot;
		}
		return NoSlot;
	}

	static int FakeCall(VMFunction* func, VMValue* params, int paramCount, VMReturn* returns, int returnCount)
	{
		EXPECT_EQ(paramCount, 3);
		EXPECT_EQ(returnCount, 1);
		current->calls.push_back({static_cast<DObject*>(params[0].a), params[1].i, params[2]});
		static_cast<FakeFunction*>(func)->body(params, paramCount, returns, returnCount);
		return returnCount;
	}

	static inline ScriptHandledCVars* current = nullptr;

	std::vector<PClass*> bases;
	std::vector<PClass*> classes;
	std::vector<std::unique_ptr<FakeFunction>> functions;
	std::vector<FBaseCVar*> variables;
	std::vector<DObject*> handlers;
	std::vector<ModifyCall> calls;
	PrintCapture output;

private:
	FScriptCVarCalls savedCalls{};
	bool savedUseCallback = false;
	gamestate_t savedState = GS_STARTUP;
	ConsoleCallbacks* savedHandlers = nullptr;
};

void ClampTo0To10(VMValue* params, int, VMReturn* returns, int)
{
	returns[0].SetInt(std::clamp(params[2].i, 0, 10));
}

std::string ErrorOf(const std::function<void()>& action)
{
	try
	{
		action();
	}
	catch (const CRecoverableError& error)
	{
		return error.GetMessage();
	}
	return "(no error)";
}

TEST_F(ScriptHandledCVars, TheHandlerFiltersEveryChangeOnceInstantiated)
{
	MakeHandlerClass("ClampHandler", ECVarType::Int, &ClampTo0To10);
	auto* variable = Track(new FFNIntCVar("sc_clamped", 0, CVarFlags::Archived, FName("ClampHandler")));

	// Read from the configuration before the classes exist: kept as given.
	variable->CmdSet("15");
	EXPECT_EQ(**variable, 15);
	EXPECT_TRUE(calls.empty());

	InitCallbacks();
	ASSERT_NE(variable->GetHandler(), nullptr);
	EXPECT_EQ(variable->GetHandler()->GetClass(), PClass::FindClass("ClampHandler"));
	EXPECT_NE(GC::markers.Find(&FBaseCVar::MarkFNCallbacks), GC::markers.Size());

	EXPECT_EQ(Run("sc_clamped 15"), "");
	EXPECT_EQ(**variable, 10);
	EXPECT_EQ(Run("get sc_clamped"), "\"sc_clamped\" is \"10\"\n");
	EXPECT_STREQ(variable->GetArchivedText().GetChars(), "10");
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].self, variable->GetHandler());
	EXPECT_EQ(calls[0].nameIndex, FName("sc_clamped").GetIndex());
	EXPECT_EQ(calls[0].value.i, 15);

	*variable = -4;
	EXPECT_EQ(**variable, 0);
}

TEST_F(ScriptHandledCVars, EveryValueTypeIsPassedAndStoredInItsOwnForm)
{
	MakeHandlerClass("BoolFlip", ECVarType::Bool,
		[](VMValue* params, int, VMReturn* returns, int) { returns[0].SetInt(!params[2].i); });
	MakeHandlerClass("FloatHalf", ECVarType::Float,
		[](VMValue* params, int, VMReturn* returns, int) { returns[0].SetFloat(params[2].f / 2); });
	MakeHandlerClass("StringUpper", ECVarType::String, [](VMValue* params, int, VMReturn* returns, int) {
		FString text = *static_cast<FString*>(params[2].a);
		text.ToUpper();
		returns[0].SetString(text);
	});
	MakeHandlerClass("ColorRedOnly", ECVarType::Color,
		[](VMValue* params, int, VMReturn* returns, int) { returns[0].SetInt(params[2].i & 0xFF0000); });

	auto* flag = Track(new FFNBoolCVar("sc_bool", false, 0u, FName("BoolFlip")));
	auto* number = Track(new FFNFloatCVar("sc_float", 0.f, 0u, FName("FloatHalf")));
	auto* text = Track(new FFNStringCVar("sc_string", "", 0u, FName("StringUpper")));
	auto* color = Track(new FFNColorCVar("sc_color", 0, 0u, FName("ColorRedOnly")));
	InitCallbacks();

	Run("sc_bool true");
	EXPECT_FALSE(**flag);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls.back().value.i, 1);

	Run("sc_float 5");
	EXPECT_EQ(**number, 2.5f);
	EXPECT_EQ(calls.back().value.f, 5.0);

	Run("sc_string hello");
	EXPECT_STREQ(**text, "HELLO");

	Run("sc_color \"12 34 56\"");
	EXPECT_EQ(**color, 0x120000);
	EXPECT_EQ(calls.back().value.i, 0x123456);
}

TEST_F(ScriptHandledCVars, CopiesAreFilteredThroughTheCopiedVariable)
{
	MakeHandlerClass("BoolPass", ECVarType::Bool,
		[](VMValue* params, int, VMReturn* returns, int) { returns[0].SetInt(params[2].i); });
	MakeHandlerClass("StringWrap", ECVarType::String, [](VMValue* params, int, VMReturn* returns, int) {
		returns[0].SetString(FString("<") + *static_cast<FString*>(params[2].a) + ">");
	});
	MakeHandlerClass("ColorPass", ECVarType::Color,
		[](VMValue* params, int, VMReturn* returns, int) { returns[0].SetInt(params[2].i); });
	auto* flag = Track(new FFNBoolCVar("sc_copybool", false, 0u, FName("BoolPass")));
	auto* text = Track(new FFNStringCVar("sc_copytext", "", 0u, FName("StringWrap")));
	auto* color = Track(new FFNColorCVar("sc_copycolor", 0, 0u, FName("ColorPass")));

	UCVarValue in;
	in.String = "true";
	// Before instantiation only the conversion applies.
	EXPECT_TRUE(flag->GenericFNCVarCallback(in, ECVarType::String).Bool);
	EXPECT_TRUE(calls.empty());

	InitCallbacks();
	EXPECT_TRUE(flag->GenericFNCVarCallback(in, ECVarType::String).Bool);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].value.i, 1);

	in.String = "abc";
	UCVarValue out = text->GenericFNCVarCallback(in, ECVarType::String);
	EXPECT_STREQ(out.String, "<abc>");
	delete[] out.String;

	in.String = "ff 80 00";
	EXPECT_EQ(color->GenericFNCVarCallback(in, ECVarType::String).Int, 0xFF8000);

	// The variable itself is not touched.
	EXPECT_FALSE(**flag);
	EXPECT_STREQ(**text, "");
}

TEST_F(ScriptHandledCVars, TheUserInfoNoticeSeesTheFilteredValue)
{
	MakeHandlerClass("ClampHandler", ECVarType::Int, &ClampTo0To10);
	static int noticed;
	noticed = -1;
	ConsoleCallbacks hooks{};
	hooks.userInfoChanged = [](FBaseCVar* changed) { noticed = changed->GetGenericRep(ECVarType::Int).Int; };
	C_InstallHandlers(&hooks);
	Track(new FFNIntCVar("sc_userinfo", 0, CVarFlags::UserInfo, FName("ClampHandler")));
	InitCallbacks();

	Run("sc_userinfo 99");
	EXPECT_EQ(noticed, 10);
}

TEST_F(ScriptHandledCVars, AHandlerClassWithoutTheFunctionLeavesValuesAlone)
{
	MakeClass("Passive", Base(ECVarType::Int));
	auto* variable = Track(new FFNIntCVar("sc_passive", 0, 0u, FName("Passive")));
	InitCallbacks();
	ASSERT_NE(variable->GetHandler(), nullptr);
	Run("sc_passive 77");
	EXPECT_EQ(**variable, 77);
	EXPECT_TRUE(calls.empty());
}

TEST_F(ScriptHandledCVars, InstantiationErrorsNameTheVariableAndClass)
{
	auto* missing = Track(new FFNIntCVar("sc_missing", 0, 0u, FName("NoSuchHandler")));
	EXPECT_EQ(ErrorOf([&] { missing->InstantiateFNCVar(); }),
		"Instantiating CVar 'sc_missing': Class 'NoSuchHandler' does not exist");
	EXPECT_EQ(missing->GetHandler(), nullptr);

	// A class of another type's family, for each of the five types.
	struct Case
	{
		ECVarType type;
		ECVarType wrongFamily;
		const char* message;
	};
	const Case cases[] = {
		{ECVarType::Int, ECVarType::Float, "is not a descendant of CustomIntCVar"},
		{ECVarType::Float, ECVarType::Int, "is not a descendant of CustomFloatCVar"},
		{ECVarType::String, ECVarType::Int, "is not a descendant of CustomStringCVar"},
		{ECVarType::Bool, ECVarType::Int, "is not a descendant of CustomBoolCVar"},
		{ECVarType::Color, ECVarType::Int, "is not a descendant of CustomColorCVar"},
	};
	int serial = 0;
	for (const Case& c : cases)
	{
		const std::string className = "Stranger" + std::to_string(serial);
		const std::string variableName = "sc_stranger" + std::to_string(serial);
		serial++;
		MakeClass(className.c_str(), Base(c.wrongFamily));
		// Deleted with the other tracked variables.
		FBaseCVar* variable = Track(C_CreateFNCustomCVar(variableName.c_str(), c.type, 0u, FName(className.c_str())));
		ASSERT_NE(variable, nullptr);
		EXPECT_EQ(ErrorOf([&] { variable->InstantiateFNCVar(); }),
			"Instantiating CVar '" + variableName + "': Class '" + className + "' " + c.message);
	}
}

TEST_F(ScriptHandledCVars, ADestroyedHandlerIsAnErrorAndIsForgotten)
{
	MakeHandlerClass("ClampHandler", ECVarType::Int, &ClampTo0To10);
	MakeHandlerClass("StringKeep", ECVarType::String,
		[](VMValue* params, int, VMReturn* returns, int) { returns[0].SetString(*static_cast<FString*>(params[2].a)); });
	auto* variable = Track(new FFNIntCVar("sc_doomed", 0, 0u, FName("ClampHandler")));
	auto* text = Track(new FFNStringCVar("sc_doomedtext", "", 0u, FName("StringKeep")));
	InitCallbacks();
	variable->GetHandler()->Destroy();
	text->GetHandler()->Destroy();

	EXPECT_EQ(ErrorOf([&] { *variable = 42; }), "Handler for CustomIntCVar 'sc_doomed' of class 'ClampHandler' was Destroyed");
	EXPECT_EQ(variable->GetHandler(), nullptr);
	// The value stored before the filter stays.
	EXPECT_EQ(**variable, 42);
	EXPECT_EQ(ErrorOf([&] { *variable = 43; }), "Handler for CustomIntCVar 'sc_doomed' of class 'ClampHandler' was Destroyed");

	// The collector's marking drops the destroyed handler; copies still
	// refuse to go unfiltered.
	FBaseCVar::MarkFNCallbacks();
	EXPECT_EQ(text->GetHandler(), nullptr);
	UCVarValue in;
	in.String = "x";
	EXPECT_EQ(ErrorOf([&] { text->GenericFNCVarCallback(in, ECVarType::String); }),
		"Handler for CustomStringCVar 'sc_doomedtext' of class 'StringKeep' was Destroyed");
	EXPECT_TRUE(calls.empty());
}

TEST_F(ScriptHandledCVars, RunTimeCreationMakesTheTypesClassWithAZeroDefault)
{
	struct Case
	{
		ECVarType type;
		const char* defaultText;
	};
	const Case cases[] = {
		{ECVarType::Bool, "false"},
		{ECVarType::Int, "0"},
		{ECVarType::Float, "0"},
		{ECVarType::String, ""},
		{ECVarType::Color, "00 00 00"},
	};
	int serial = 0;
	for (const Case& c : cases)
	{
		const std::string name = "sc_made" + std::to_string(serial++);
		FBaseCVar* variable = Track(C_CreateFNCustomCVar(name.c_str(), c.type, CVarFlags::Archived, FName("Whatever")));
		ASSERT_NE(variable, nullptr);
		EXPECT_EQ(variable->GetRealType(), c.type);
		EXPECT_EQ(variable->GetFlags() & (CVarFlags::ScriptHandled | CVarFlags::CreatedAtRunTime | CVarFlags::Archived),
			CVarFlags::ScriptHandled | CVarFlags::CreatedAtRunTime | CVarFlags::Archived);
		EXPECT_STREQ(variable->GetGenericRep(ECVarType::String).String, c.defaultText) << name;
		auto* handled = dynamic_cast<FScriptCVarHandler*>(variable);
		ASSERT_NE(handled, nullptr);
		EXPECT_EQ(handled->GetHandlerClass(), FName("Whatever"));
		EXPECT_EQ(handled->GetHandler(), nullptr);
	}
	EXPECT_EQ(C_CreateFNCustomCVar("sc_flagtype", ECVarType::Flag, 0u, FName("Whatever")), nullptr);
	EXPECT_EQ(FindCVar("sc_flagtype", nullptr), nullptr);
	// A server variable's name travels in 63 bytes: a longer one is refused
	// instead of ending the engine in the constructor.
	const std::string longName(64, 'n');
	EXPECT_EQ(C_CreateFNCustomCVar(longName.c_str(), ECVarType::Int, CVarFlags::ServerInfo, FName("Whatever")), nullptr);
	EXPECT_EQ(FindCVar(longName.c_str(), nullptr), nullptr);
	FBaseCVar* fits = Track(
		C_CreateFNCustomCVar(std::string(63, 'n').c_str(), ECVarType::Int, CVarFlags::ServerInfo, FName("Whatever")));
	EXPECT_NE(fits, nullptr);
}

}
