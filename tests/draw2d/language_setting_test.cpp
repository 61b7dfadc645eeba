#include <gtest/gtest.h>

#include <string>

#include "console/cvars.h"
#include "draw2d/font.h"
#include "draw2d/language_setting.h"
#include "utility/string_table.h"
#include "utility/system_hooks.h"

namespace
{

// Keeps the hook table as a test found it.
class ScopedHooks
{
public:
	ScopedHooks() : saved(SystemHooks) {}
	~ScopedHooks() { SystemHooks = saved; }

private:
	SystemCallbacks saved;
};

}

TEST(StringTableLoad, LanguageVariableCallback)
{
	ScopedHooks hooks;
	static std::string changedTo;
	SystemHooks.System_LanguageChanged = [](const char* value) { changedTo = value; };
	const bool savedCallbacks = FBaseCVar::m_UseCallback;
	const FString savedLanguage = *language;
	FBaseCVar::m_UseCallback = true;

	LocalStrings.InsertString(0, MakeLanguageId('f', 'r'), FName("LANGTEST_WORD"), "mot");
	LocalStrings.InsertString(0, MakeLanguageId('f', 'r'), FName("USE_GENERIC_FONT"), "1");
	LocalStrings.InsertString(0, default_table, FName("LANGTEST_WORD"), "word");
	language = "fr";
	EXPECT_STREQ(LocalStrings.GetString("LANGTEST_WORD"), "mot");
	EXPECT_EQ(changedTo, "fr");
	EXPECT_TRUE(generic_ui) << "the French texts ask for the generic fonts";
	language = "auto";
	EXPECT_STREQ(LocalStrings.GetString("LANGTEST_WORD"), "word");
	EXPECT_EQ(changedTo, "auto");
	EXPECT_FALSE(generic_ui);

	language = savedLanguage.GetChars();
	FBaseCVar::m_UseCallback = savedCallbacks;
	LocalStrings.languageTables.Clear();
	LocalStrings.UpdateLanguage(nullptr);
}
