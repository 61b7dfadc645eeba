#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/bindings.h"
#include "ui/menu/menu.h"
#include "native_call.h"
#include "utility/tarray.h"

extern VMNativeFunction* FKeyBindings_SetBind_VMPtr;
extern VMNativeFunction* FKeyBindings_UnbindACommand_VMPtr;
extern VMNativeFunction* FKeyBindings_GetKeysForCommand_VMPtr;
extern VMNativeFunction* FKeyBindings_GetAllKeysForCommand_VMPtr;
extern VMNativeFunction* FKeyBindings_GetBinding_VMPtr;
extern VMNativeFunction* FKeyBindings_NameKeys_VMPtr;
extern VMNativeFunction* FKeyBindings_NameAllKeys_VMPtr;

using nativetest::AbortOf;
using nativetest::Call;
using nativetest::CallString;

namespace
{

class KeyBindingNatives : public nativetest::NativeWorld
{
protected:
	void SetUp() override
	{
		nativetest::NativeWorld::SetUp();
		DMenu::InMenu = 0;
		table.SetBind(30, "+use");
		table.SetBind(20, "+USE");
		table.SetBind(40, "+Use");
		table.SetBind(50, "+attack");
	}

	void TearDown() override
	{
		DMenu::InMenu = 0;
		nativetest::NativeWorld::TearDown();
	}

	VMValue Self() { return VMValue(static_cast<void*>(&table)); }

	// Every binding of the table, to see that nothing changed.
	std::string Snapshot() const
	{
		std::string all;
		for (int key = 0; key < NUM_KEYS; key++)
		{
			all += std::to_string(key) + "=" + table.GetBinding(key).GetChars() + ";";
		}
		return all;
	}

	FKeyBindings table;
};

TEST_F(KeyBindingNatives, KeysOfACommandInAscendingOrder)
{
	const FString use = "+use";
	int first = -1, second = -1;
	EXPECT_EQ(Call(FKeyBindings_GetKeysForCommand_VMPtr, { Self(), VMValue(&use) }, { VMReturn(&first), VMReturn(&second) }), 2);
	EXPECT_EQ(first, 20);
	EXPECT_EQ(second, 30);

	TArray<int> keys;
	keys.Push(999);
	Call(FKeyBindings_GetAllKeysForCommand_VMPtr, { Self(), VMValue(static_cast<void*>(&keys)), VMValue(&use) });
	ASSERT_EQ(keys.Size(), 3u) << "the array's old contents are replaced";
	EXPECT_EQ(keys[0], 20);
	EXPECT_EQ(keys[1], 30);
	EXPECT_EQ(keys[2], 40);

	const FString attack = "+ATTACK";
	const FString nothing = "";
	const FString unbound = "+jump";
	first = second = -1;
	Call(FKeyBindings_GetKeysForCommand_VMPtr, { Self(), VMValue(&attack) }, { VMReturn(&first), VMReturn(&second) });
	EXPECT_EQ(first, 50);
	EXPECT_EQ(second, 0);
	for (const FString* command : { &nothing, &unbound })
	{
		first = second = -1;
		Call(FKeyBindings_GetKeysForCommand_VMPtr, { Self(), VMValue(command) }, { VMReturn(&first), VMReturn(&second) });
		EXPECT_EQ(first, 0);
		EXPECT_EQ(second, 0);
		Call(FKeyBindings_GetAllKeysForCommand_VMPtr, { Self(), VMValue(static_cast<void*>(&keys)), VMValue(command) });
		EXPECT_EQ(keys.Size(), 0u);
	}

	// One result asked for, one written.
	first = -1;
	EXPECT_EQ(Call(FKeyBindings_GetKeysForCommand_VMPtr, { Self(), VMValue(&use) }, { VMReturn(&first) }), 1);
	EXPECT_EQ(first, 20);
}

TEST_F(KeyBindingNatives, ChangesOutsideMenusAbortAndChangeNothing)
{
	const std::string before = Snapshot();
	const FString command = "x";
	const FString use = "+use";

	EXPECT_EQ(AbortOf(FKeyBindings_SetBind_VMPtr, { Self(), VMValue(25), VMValue(&command) }),
		"VM execution aborted: Attempt to change key bindings outside of menu code to 'x'");
	EXPECT_EQ(AbortOf(FKeyBindings_UnbindACommand_VMPtr, { Self(), VMValue(&use) }),
		"VM execution aborted: Attempt to unbind key bindings for '+use' outside of menu code");
	EXPECT_EQ(Snapshot(), before);
}

TEST_F(KeyBindingNatives, ChangesInMenus)
{
	DMenu::InMenu = 1;
	const FString command = "x";
	const std::string before = Snapshot();
	for (int key : { NUM_KEYS, -1, INT_MIN, INT_MAX })
	{
		EXPECT_EQ(AbortOf(FKeyBindings_SetBind_VMPtr, { Self(), VMValue(key), VMValue(&command) }), "") << key;
	}
	EXPECT_EQ(Snapshot(), before) << "keys outside the table are ignored";

	Call(FKeyBindings_SetBind_VMPtr, { Self(), VMValue(NUM_KEYS - 1), VMValue(&command) });
	EXPECT_STREQ(table.GetBinding(NUM_KEYS - 1).GetChars(), "x");

	const FString use = "+USE";
	Call(FKeyBindings_UnbindACommand_VMPtr, { Self(), VMValue(&use) });
	for (int key : { 20, 30, 40 })
	{
		EXPECT_TRUE(table.GetBinding(key).IsEmpty()) << key;
	}
	EXPECT_STREQ(table.GetBinding(50).GetChars(), "+attack");
}

TEST_F(KeyBindingNatives, BindingOfAnyKeyNumber)
{
	EXPECT_EQ(CallString(FKeyBindings_GetBinding_VMPtr, { Self(), VMValue(30) }), "+use");
	EXPECT_EQ(CallString(FKeyBindings_GetBinding_VMPtr, { Self(), VMValue(31) }), "");
	for (int key : { NUM_KEYS, -1, INT_MIN, INT_MAX })
	{
		EXPECT_EQ(CallString(FKeyBindings_GetBinding_VMPtr, { Self(), VMValue(key) }), "") << key;
	}
}

TEST_F(KeyBindingNatives, KeyNames)
{
	const std::string enter = KeyName(28);
	const std::string space = KeyName(57);
	const std::string separator = "\x1c" "M, \x1c-";
	EXPECT_EQ(CallString(FKeyBindings_NameKeys_VMPtr, { VMValue(28), VMValue(57) }), enter + separator + space);
	EXPECT_EQ(CallString(FKeyBindings_NameKeys_VMPtr, { VMValue(28), VMValue(28) }), enter);
	EXPECT_EQ(CallString(FKeyBindings_NameKeys_VMPtr, { VMValue(0), VMValue(57) }), space);
	EXPECT_EQ(CallString(FKeyBindings_NameKeys_VMPtr, { VMValue(0), VMValue(0) }), "");
	EXPECT_EQ(CallString(FKeyBindings_NameKeys_VMPtr, { VMValue(INT_MIN), VMValue(-1) }),
		"Key_-2147483648" + separator + "Key_-1");

	TArray<int> keys;
	for (int key : { 28, 0, 28, 57 })
	{
		keys.Push(key);
	}
	EXPECT_EQ(CallString(FKeyBindings_NameAllKeys_VMPtr, { VMValue(static_cast<void*>(&keys)), VMValue(0) }),
		enter + ", " + space);
	EXPECT_EQ(CallString(FKeyBindings_NameAllKeys_VMPtr, { VMValue(static_cast<void*>(&keys)), VMValue(1) }),
		enter + separator + space);
	keys.Clear();
	EXPECT_EQ(CallString(FKeyBindings_NameAllKeys_VMPtr, { VMValue(static_cast<void*>(&keys)), VMValue(1) }), "");
}

TEST_F(KeyBindingNatives, NullTableAborts)
{
	const FString command = "x";
	TArray<int> keys;
	DMenu::InMenu = 1;
	VMFunction* const methods[] = { FKeyBindings_SetBind_VMPtr, FKeyBindings_UnbindACommand_VMPtr,
		FKeyBindings_GetKeysForCommand_VMPtr, FKeyBindings_GetAllKeysForCommand_VMPtr, FKeyBindings_GetBinding_VMPtr };
	for (VMFunction* method : methods)
	{
		EXPECT_EQ(AbortOf(method, { VMValue(static_cast<void*>(nullptr)), VMValue(static_cast<void*>(&keys)), VMValue(&command) }),
			"VM execution aborted: tried to read from address zero. In function parameter \"self\"")
			<< method->FullName;
	}
}

}
