#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "console/cvars.h"
#include "utility/cmdlib.h"
#include "ui/menu/menu.h"
#include "native_call.h"

extern VMNativeFunction* _CVar_FindCVar_VMPtr;
extern VMNativeFunction* _CVar_GetInt_VMPtr;
extern VMNativeFunction* _CVar_GetFloat_VMPtr;
extern VMNativeFunction* _CVar_GetString_VMPtr;
extern VMNativeFunction* _CVar_GetDefaultInt_VMPtr;
extern VMNativeFunction* _CVar_GetDefaultFloat_VMPtr;
extern VMNativeFunction* _CVar_GetDefaultString_VMPtr;
extern VMNativeFunction* _CVar_GetRealType_VMPtr;
extern VMNativeFunction* _CVar_SetInt_VMPtr;
extern VMNativeFunction* _CVar_SetFloat_VMPtr;
extern VMNativeFunction* _CVar_SetString_VMPtr;
extern VMNativeFunction* _CVar_ResetToDefault_VMPtr;

using nativetest::AbortOf;
using nativetest::Call;
using nativetest::CallInt;
using nativetest::CallString;

namespace
{

// Stands in for a script-handled variable: its script upper-cases texts and
// doubles numbers.
class ScriptFilteredString : public FStringCVar
{
public:
	ScriptFilteredString(const char* name) : FStringCVar(name, "", CVarFlags::ModDefined | CVarFlags::ScriptHandled) {}

	UCVarValue GenericFNCVarCallback(UCVarValue value, ECVarType type) override
	{
		std::string text = ToString(value, type);
		for (char& c : text)
		{
			c = char(toupper(static_cast<unsigned char>(c)));
		}
		filtered++;
		UCVarValue result;
		result.String = copystring(text.c_str());
		return result;
	}

	int filtered = 0;
};

class ScriptFilteredInt : public FIntCVar
{
public:
	ScriptFilteredInt(const char* name) : FIntCVar(name, 0, CVarFlags::ModDefined | CVarFlags::ScriptHandled) {}

	UCVarValue GenericFNCVarCallback(UCVarValue value, ECVarType type) override
	{
		UCVarValue result;
		result.String = nullptr;
		result.Int = ToInt(value, type) * 2;
		return result;
	}
};

class CVarNatives : public nativetest::NativeWorld
{
protected:
	void SetUp() override
	{
		nativetest::NativeWorld::SetUp();
		DMenu::InMenu = 0;
		engineVariable = std::make_unique<FIntCVar>("natives_engine_int", 7, CVarFlags::Archived);
		modVariable = std::make_unique<FIntCVar>("natives_mod_int", 3, CVarFlags::ModDefined);
		floatVariable = std::make_unique<FFloatCVar>("natives_float", 0.25f, 0);
		stringVariable = std::make_unique<FStringCVar>("natives_string", "abc", 0);
	}

	void TearDown() override
	{
		DMenu::InMenu = 0;
		engineVariable.reset();
		modVariable.reset();
		floatVariable.reset();
		stringVariable.reset();
		nativetest::NativeWorld::TearDown();
	}

	std::unique_ptr<FIntCVar> engineVariable;
	std::unique_ptr<FIntCVar> modVariable;
	std::unique_ptr<FFloatCVar> floatVariable;
	std::unique_ptr<FStringCVar> stringVariable;
};

double CallFloat(VMFunction* function, std::vector<VMValue> arguments)
{
	double result = -999;
	Call(function, std::move(arguments), { VMReturn(&result) });
	return result;
}

TEST_F(CVarNatives, FindAndRead)
{
	// Scripts pass a name, which arrives as its index.
	const int name = FName("NATIVES_ENGINE_INT").GetIndex();
	const int unknown = FName("natives_no_such_variable").GetIndex();
	void* found = nullptr;
	Call(_CVar_FindCVar_VMPtr, { VMValue(name) }, { VMReturn(&found) });
	EXPECT_EQ(found, engineVariable.get()) << "names are case-blind";
	Call(_CVar_FindCVar_VMPtr, { VMValue(unknown) }, { VMReturn(&found) });
	EXPECT_EQ(found, nullptr);
	found = engineVariable.get();
	Call(_CVar_FindCVar_VMPtr, { VMValue(-5) }, { VMReturn(&found) });
	EXPECT_EQ(found, nullptr) << "an index outside the name table names nothing";

	*engineVariable = 12;
	VMValue number(static_cast<void*>(engineVariable.get()));
	EXPECT_EQ(CallInt(_CVar_GetInt_VMPtr, { number }), 12);
	EXPECT_EQ(CallFloat(_CVar_GetFloat_VMPtr, { number }), 12.0);
	EXPECT_EQ(CallString(_CVar_GetString_VMPtr, { number }), "12");
	EXPECT_EQ(CallInt(_CVar_GetDefaultInt_VMPtr, { number }), 7);
	EXPECT_EQ(CallFloat(_CVar_GetDefaultFloat_VMPtr, { number }), 7.0);
	EXPECT_EQ(CallString(_CVar_GetDefaultString_VMPtr, { number }), "7");

	VMValue ratio(static_cast<void*>(floatVariable.get()));
	EXPECT_EQ(CallFloat(_CVar_GetFloat_VMPtr, { ratio }), 0.25);
	EXPECT_EQ(CallInt(_CVar_GetInt_VMPtr, { ratio }), 0);
	VMValue text(static_cast<void*>(stringVariable.get()));
	EXPECT_EQ(CallString(_CVar_GetString_VMPtr, { text }), "abc");

	EXPECT_EQ(CallInt(_CVar_GetRealType_VMPtr, { number }), 1);
	EXPECT_EQ(CallInt(_CVar_GetRealType_VMPtr, { ratio }), 2);
	EXPECT_EQ(CallInt(_CVar_GetRealType_VMPtr, { text }), 3);
}

// Each setter with the value it tries to give the int variable.
struct Setter
{
	const char* name;
	std::function<void(VMValue self)> call;
	int resultingValue;
};

const FString textValue = "42";

std::vector<Setter> IntSetters()
{
	return {
		{ "SetInt", [](VMValue self) { Call(_CVar_SetInt_VMPtr, { self, VMValue(40) }); }, 40 },
		{ "SetFloat", [](VMValue self) { Call(_CVar_SetFloat_VMPtr, { self, VMValue(41.0) }); }, 41 },
		{ "SetString", [](VMValue self) { Call(_CVar_SetString_VMPtr, { self, VMValue(&textValue) }); }, 42 },
		{ "ResetToDefault", [](VMValue self) { Call(_CVar_ResetToDefault_VMPtr, { self }); }, -1 },
	};
}

TEST_F(CVarNatives, EngineVariablesChangeOnlyInMenus)
{
	for (const Setter& setter : IntSetters())
	{
		SCOPED_TRACE(setter.name);
		*engineVariable = 9;
		const int expected = setter.resultingValue < 0 ? 7 : setter.resultingValue;

		DMenu::InMenu = 0;
		vmtest::AbortResult refused = vmtest::CatchAbort([&] { setter.call(VMValue(static_cast<void*>(engineVariable.get()))); });
		EXPECT_TRUE(refused.Aborted);
		EXPECT_EQ(refused.Message, "VM execution aborted: Attempt to change CVAR 'natives_engine_int' outside of menu code");
		EXPECT_EQ(**engineVariable, 9) << "nothing changes";

		DMenu::InMenu = 1;
		EXPECT_FALSE(vmtest::CatchAbort([&] { setter.call(VMValue(static_cast<void*>(engineVariable.get()))); }).Aborted);
		EXPECT_EQ(**engineVariable, expected);
	}
}

TEST_F(CVarNatives, ModVariablesChangeAnywhere)
{
	for (int inMenu : { 0, 1 })
	{
		for (const Setter& setter : IntSetters())
		{
			SCOPED_TRACE(std::string(setter.name) + (inMenu ? " in a menu" : " outside menus"));
			DMenu::InMenu = inMenu;
			*modVariable = 9;
			EXPECT_FALSE(vmtest::CatchAbort([&] { setter.call(VMValue(static_cast<void*>(modVariable.get()))); }).Aborted);
			EXPECT_EQ(**modVariable, setter.resultingValue < 0 ? 3 : setter.resultingValue);
		}
	}
}

TEST_F(CVarNatives, StandInsPassValuesThroughTheScriptFilter)
{
	ScriptFilteredString handledText("natives_handled_text");
	FStringCVar copyText("natives_copy_text", "", CVarFlags::ScriptHandledCopy);
	copyText.SetExtraDataPointer(&handledText);
	ScriptFilteredInt handledNumber("natives_handled_int");
	FIntCVar copyNumber("natives_copy_int", 0, CVarFlags::ScriptHandledCopy);
	copyNumber.SetExtraDataPointer(&handledNumber);
	DMenu::InMenu = 1;

	const FString value = "quiet";
	Call(_CVar_SetString_VMPtr, { VMValue(static_cast<void*>(&copyText)), VMValue(&value) });
	EXPECT_STREQ(*copyText, "QUIET");
	EXPECT_EQ(handledText.filtered, 1);

	// The filter's value is taken in the filter's type.
	Call(_CVar_SetFloat_VMPtr, { VMValue(static_cast<void*>(&copyNumber)), VMValue(5.75) });
	EXPECT_EQ(*copyNumber, 10);
	Call(_CVar_SetString_VMPtr, { VMValue(static_cast<void*>(&copyNumber)), VMValue(&textValue) });
	EXPECT_EQ(*copyNumber, 84);
}

TEST_F(CVarNatives, NullVariableAborts)
{
	VMFunction* const methods[] = { _CVar_GetInt_VMPtr, _CVar_GetFloat_VMPtr, _CVar_GetString_VMPtr,
		_CVar_GetDefaultInt_VMPtr, _CVar_GetDefaultFloat_VMPtr, _CVar_GetDefaultString_VMPtr,
		_CVar_GetRealType_VMPtr, _CVar_SetInt_VMPtr, _CVar_SetFloat_VMPtr, _CVar_SetString_VMPtr,
		_CVar_ResetToDefault_VMPtr };
	DMenu::InMenu = 1;
	for (VMFunction* method : methods)
	{
		EXPECT_EQ(AbortOf(method, { VMValue(static_cast<void*>(nullptr)), VMValue(&textValue) }),
			"VM execution aborted: tried to read from address zero. In function parameter \"self\"")
			<< method->FullName;
	}
}

}
