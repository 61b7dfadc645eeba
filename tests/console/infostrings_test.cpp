#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/cvar_info.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/config_file.h"
#include "console/cvar_callbacks.h"
#include "support/print_capture.h"
#include "scoped_cvar.h"

namespace
{

using namespace CVarFlags;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Server variables named to sort after every other variable of the
// program, so they lead the compact form's descending order.
class InfoStrings : public ::testing::Test
{
protected:
	void SetUp() override
	{
		UnsafeContext = false;
		savedHandlers = C_GetInstalledHandlers();
	}
	void TearDown() override
	{
		UnsafeContext = false;
		C_InstallHandlers(savedHandlers);
		C_ForgetCVars();
	}

	static void Set(FBaseCVar& variable, const char* text)
	{
		UCVarValue value;
		value.String = text;
		variable.SetGenericRep(value, ECVarType::String);
	}
	// The string starts with these values, whatever other server variables
	// of the program follow them.
	static bool LeadsWith(const FString& written, const std::string& start)
	{
		const std::string text = written.GetChars();
		return text == start || text.rfind(start + "\\", 0) == 0;
	}

	// Reads a text given without its NUL, from a buffer that ends right there.
	static size_t Read(const std::string& text, bool terminated = true)
	{
		std::vector<uint8_t> buffer(text.begin(), text.end());
		if (terminated)
		{
			buffer.push_back(0);
		}
		uint8_t* cursor = buffer.data();
		C_ReadCVars(&cursor, buffer.data() + buffer.size());
		return size_t(cursor - buffer.data());
	}

	ScopedCVar<FIntCVar> first{"zzz_is_a", 1, ServerInfo | Archived};
	ScopedCVar<FStringCVar> second{"zzz_is_b", "two", ServerInfo};
	ScopedCVar<FFloatCVar> third{"zzz_is_c", 3.5f, ServerInfo | NotSaved};
	ScopedCVar<FIntCVar> ignored{"zzz_is_d", 4, ServerInfo | Ignored};
	ScopedCVar<FIntCVar> demo{"zzz_is_demo", 5, DemoSaved | Archived};
	ScopedCVar<FIntCVar> personal{"zzz_is_personal", 6, Archived};
	ConsoleCallbacks* savedHandlers = nullptr;
	PrintCapture output;
};

TEST_F(InfoStrings, CompactFormRoundTripsInDescendingNameOrder)
{
	const FString written = C_GetMassCVarString(CompactInfoFilter, true);
	EXPECT_TRUE(LeadsWith(written, "\\\\4x\\3.5\\two\\1")) << written.GetChars();

	Set(*first, "100");
	Set(*second, "changed");
	Set(*third, "9");
	EXPECT_EQ(Read(written.GetChars()), written.Len() + 1);
	EXPECT_EQ(**first, 1);
	EXPECT_STREQ(**second, "two");
	EXPECT_FLOAT_EQ(**third, 3.5f);
	EXPECT_EQ(C_GetMassCVarString(CompactInfoFilter, true).Compare(written), 0);

	std::vector<uint8_t> buffer(written.Len() + 8, 0xEE);
	uint8_t* cursor = buffer.data();
	C_WriteCVars(&cursor, CompactInfoFilter, true);
	EXPECT_EQ(cursor, buffer.data() + written.Len() + 1);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data())), written.GetChars());
}

TEST_F(InfoStrings, ValuesReadFromAnInfoStringAreNeverTheUsersOwn)
{
	Set(*first, "7");
	Read("\\\\4x\\3.5\\two\\42");
	EXPECT_EQ(**first, 42);
	EXPECT_EQ(first->GetArchivedText(), "7");
	EXPECT_FALSE(UnsafeContext);

	Set(*demo, "8");
	Read("\\zzz_is_demo\\80");
	EXPECT_EQ(**demo, 80);
	EXPECT_EQ(demo->GetArchivedText(), "8");
}

TEST_F(InfoStrings, CompactHeaderIsDecimalAndOnlyTheServerFilterIsAccepted)
{
	struct Case
	{
		std::string text;
		bool accepted;
	};
	const Case cases[] = {
		{"\\\\4x\\0.5\\x\\11", true},
		{"\\\\2x\\0.5\\x\\11", false},
		{"\\\\68x\\0.5\\x\\11", false},
		{"\\\\44x\\0.5\\x\\11", false},
		{"\\\\4\\0.5\\x\\11", false},
		{"\\\\x\\0.5\\x\\11", false},
		{"\\\\4x", false},
		{"\\\\99999999999999999999x\\0.5\\x\\11", false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		Set(*first, "1");
		output.Take();
		EXPECT_EQ(Read(c.text), c.text.size() + 1);
		EXPECT_EQ(**first, c.accepted ? 11 : 1);
		EXPECT_EQ(output.Take().empty(), c.accepted);
	}
}

TEST_F(InfoStrings, ReadingStopsAtTheEndOfTheBuffer)
{
	// No NUL anywhere: the string ends with the buffer, which the sanitizer
	// guards byte for byte.
	EXPECT_EQ(Read("\\zzz_is_a\\42", false), 12u);
	EXPECT_EQ(**first, 42);
	EXPECT_EQ(Read("\\\\4x\\1.5\\abc", false), 12u);
	EXPECT_FLOAT_EQ(**third, 1.5f);
	EXPECT_STREQ(**second, "abc");
	EXPECT_EQ(Read("\\\\4", false), 3u);

	// Fewer values than variables assign only those present.
	EXPECT_EQ(**first, 42);

	// Not an info string: nothing is read and the cursor stays.
	EXPECT_EQ(Read("zzz_is_a\\5"), 0u);
	EXPECT_EQ(Read("", false), 0u);
	EXPECT_EQ(**first, 42);
}

TEST_F(InfoStrings, BackslashesAreDroppedFromWrittenValuesWithAWarning)
{
	Set(*second, "a\\b\\");
	output.Take();
	const FString written = C_GetMassCVarString(CompactInfoFilter, true);
	EXPECT_NE(output.Take().find("zzz_is_b"), std::string::npos);
	EXPECT_TRUE(LeadsWith(written, "\\\\4x\\3.5\\ab\\1")) << written.GetChars();

	Set(*first, "9");
	Read(written.GetChars());
	EXPECT_STREQ(**second, "ab");
	EXPECT_EQ(**first, 1) << "later values keep their places";

	// The long form follows the variable table's order, so the value may be
	// the last one in the text.
	const std::string longForm = std::string(C_GetMassCVarString(LongInfoFilter, false).GetChars()) + "\\";
	EXPECT_NE(longForm.find("\\zzz_is_b\\ab\\"), std::string::npos) << longForm;
}

TEST_F(InfoStrings, LongFormSetsOnlyServerAndDemoVariables)
{
	const FString written = C_GetMassCVarString(LongInfoFilter, false);
	const std::string text = written.GetChars();
	EXPECT_NE(text.find("\\zzz_is_a\\1"), std::string::npos);
	EXPECT_NE(text.find("\\zzz_is_demo\\5"), std::string::npos);
	EXPECT_EQ(text.find("zzz_is_c"), std::string::npos) << "NotSaved is left out";
	EXPECT_EQ(text.find("\\zzz_is_d\\"), std::string::npos) << "Ignored is left out";
	EXPECT_EQ(text.find("zzz_is_personal"), std::string::npos);

	Read("\\zzz_is_personal\\66\\nosuch\\1\\zzz_is_a\\12\\zzz_is_demo\\13\\zzz_is_b");
	EXPECT_EQ(**personal, 6);
	EXPECT_EQ(**first, 12);
	EXPECT_EQ(**demo, 13);
	EXPECT_STREQ(**second, "two") << "a name without a value ends the reading";

	Read(written.GetChars());
	EXPECT_EQ(**first, 1);
	EXPECT_EQ(**demo, 5);

	// A savegame's older settings string may set the server variables only.
	const std::string saved = "\\zzz_is_a\\21\\zzz_is_demo\\22";
	std::vector<uint8_t> buffer(saved.begin(), saved.end());
	buffer.push_back(0);
	uint8_t* cursor = buffer.data();
	C_ReadCVars(&cursor, buffer.data() + buffer.size(), ServerInfo);
	EXPECT_EQ(**first, 21);
	EXPECT_EQ(**demo, 5);
}

bool AlwaysLatch()
{
	return true;
}

TEST_F(InfoStrings, LongFormQueuesALatchedServerVariable)
{
	ScopedCVar<FIntCVar> latched{"zzz_is_latched", 1, ServerInfo | Latched | Archived};
	ConsoleCallbacks handlers{};
	handlers.latchTest = &AlwaysLatch;
	C_InstallHandlers(&handlers);
	Read("\\zzz_is_latched\\5");
	EXPECT_EQ(**latched, 1);
	C_InstallHandlers(savedHandlers);
	UnlatchCVars();
	EXPECT_EQ(**latched, 5);
	EXPECT_TRUE(latched->GetArchivedText().IsEmpty()) << "the queued value is still not the user's";
}

TEST_F(InfoStrings, BackupRestoresTheServerAndDemoSettings)
{
	ScopedCVar<FIntCVar> latched{"zzz_is_latched", 1, ServerInfo | Latched};
	C_BackupCVars();
	Pairs held;
	for (const auto& pair : C_GetCVarBackup())
	{
		held.emplace_back(pair.first.GetChars(), pair.second.GetChars());
	}
	auto has = [&](const char* name) {
		for (const auto& pair : held)
		{
			if (pair.first == name)
			{
				return true;
			}
		}
		return false;
	};
	EXPECT_TRUE(has("zzz_is_a"));
	EXPECT_TRUE(has("zzz_is_demo"));
	EXPECT_TRUE(has("zzz_is_d"));
	EXPECT_FALSE(has("zzz_is_latched"));
	EXPECT_FALSE(has("zzz_is_personal"));

	Read("\\zzz_is_a\\20\\zzz_is_demo\\21");
	C_RestoreCVars();
	EXPECT_EQ(**first, 1);
	EXPECT_EQ(**demo, 5);
	EXPECT_EQ(C_GetCVarBackup().Size(), 0u);

	C_BackupCVars();
	Read("\\zzz_is_a\\20");
	C_ForgetCVars();
	C_RestoreCVars();
	EXPECT_EQ(**first, 20);
}

TEST_F(InfoStrings, ArchiveWritesOneClassSortedWithTheLastSafeText)
{
	ScopedCVar<FIntCVar> beta{"zzz_ar_beta", 2, Archived};
	ScopedCVar<FStringCVar> alpha{"zzz_ar_alpha", "a", Archived};
	ScopedCVar<FIntCVar> user{"zzz_ar_user", 3, Archived | UserInfo};
	ScopedCVar<FIntCVar> unsaved{"zzz_ar_unsaved", 3, Archived | NotSaved};
	ScopedCVar<FIntCVar> modded{"zzz_ar_unsafe", 4, Archived};

	Set(*beta, "20");
	UnsafeContext = true;
	Set(*beta, "200");
	Set(*modded, "40");
	UnsafeContext = false;
	EXPECT_EQ(**beta, 200);

	FConfigFile config;
	config.SetSection("Test", true);
	C_ArchiveCVars(&config, Archived);
	config.SetSection("Test");
	Pairs written;
	const char* key;
	const char* value;
	while (config.NextInSection(key, value))
	{
		if (strncmp(key, "zzz_ar_", 7) == 0)
		{
			written.emplace_back(key, value);
		}
	}
	EXPECT_EQ(written, (Pairs{{"zzz_ar_alpha", "a"}, {"zzz_ar_beta", "20"}, {"zzz_ar_unsafe", ""}}));

	config.SetSection("User", true);
	C_ArchiveCVars(&config, Archived | UserInfo);
	EXPECT_STREQ(config.GetValueForKey("zzz_ar_user"), "3");
	EXPECT_EQ(config.GetValueForKey("zzz_ar_beta"), nullptr);
}

}
