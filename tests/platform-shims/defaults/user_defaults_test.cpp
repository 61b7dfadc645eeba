// The user-defaults store over a file in a temporary folder: typed reads,
// a second process, permissions, interrupted and failed writes, damage.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "defaults/store_file.h"
#include "defaults/user_defaults.h"
#include "defaults_fixtures.h"
#include "support/tempdir.h"

namespace
{

struct UserDefaultsTest : testing::Test
{
	testsupport::TempDir folder;
	std::string path = (folder.path() / "mirel-defaults").string();
};

TEST_F(UserDefaultsTest, EntriesWrittenByOneProcessReadBackInAnother)
{
	const PropertyDictionary written = defaultstest::EveryKind();
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		UserDefaults store(path);
		bool stored = true;
		for (const auto& [key, value] : written)
			stored = store.set(key, value) && stored;
		_exit(stored ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	UserDefaults store(path);
	for (const auto& [key, value] : written)
		EXPECT_EQ(store.object(key), value) << key;
	EXPECT_EQ(store.data("bytes"), *written.find("bytes")->asData());
	EXPECT_EQ(store.string("name"), "Grüße ✓ 𝄞");
	EXPECT_EQ(store.boolean("flag"), true);
	EXPECT_EQ(store.real("opacity"), double(0.8f));
	EXPECT_TRUE(store.object("opacity")->isSinglePrecision());
	EXPECT_EQ(store.real("size"), 120.25);
	EXPECT_EQ(store.date("when"), Date{700000000.5});
	EXPECT_EQ(store.integer("count"), -9007199254740993);

	struct stat info;
	ASSERT_EQ(stat(path.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(UserDefaultsTest, EntryOfAnotherTypeReadsAsMissing)
{
	UserDefaults store(path);
	const PropertyDictionary one = {{"data", PropertyValue::Data{1, 2}}, {"string", "text"}, {"bool", true},
		{"integer", 3}, {"real", 2.5}, {"date", Date{5}}, {"array", PropertyValue::Array{1}},
		{"dictionary", PropertyDictionary{{"k", 1}}}};
	for (const auto& [key, value] : one)
		ASSERT_TRUE(store.set(key, value));
	// Each row: a key, and which of the eight typed reads finds it.
	for (const auto& [key, value] : one)
	{
		const bool found[] = {store.data(key).has_value(), store.string(key).has_value(),
			store.boolean(key).has_value(), store.integer(key).has_value(), store.real(key).has_value(),
			store.date(key).has_value(), store.array(key).has_value(), store.dictionary(key).has_value()};
		int hits = 0;
		for (bool hit : found)
			hits += hit;
		EXPECT_EQ(hits, 1) << key;
	}
	EXPECT_FALSE(store.data("string"));
	EXPECT_FALSE(store.integer("real"));
	EXPECT_FALSE(store.real("integer"));
	EXPECT_FALSE(store.string("absent"));
	EXPECT_FALSE(store.object("absent"));

	ASSERT_TRUE(store.remove("string"));
	EXPECT_TRUE(store.remove("string"));
	EXPECT_FALSE(UserDefaults(path).string("string"));
	EXPECT_EQ(UserDefaults(path).integer("integer"), 3);
}

TEST_F(UserDefaultsTest, TemporaryFileOfAnInterruptedWriteLeavesThePreviousStoreReadable)
{
	{
		UserDefaults store(path);
		ASSERT_TRUE(store.set("profileLastUsed", "Default"));
	}
	// What a write cut off before its rename leaves beside the store.
	auto partial = EncodeStoreFile({{"profileLastUsed", "Other"}, {"more", 1}});
	partial.resize(partial.size() / 2);
	folder.write("mirel-defaults.5f3a9c21.tmp", partial);

	UserDefaults store(path);
	EXPECT_EQ(store.string("profileLastUsed"), "Default");
	ASSERT_TRUE(store.set("profileLastUsed", "Third"));
	EXPECT_EQ(UserDefaults(path).string("profileLastUsed"), "Third");
}

TEST_F(UserDefaultsTest, UndecodableFileIsKeptAsideAndTheStoreStartsEmpty)
{
	folder.write("mirel-defaults", "not a store at all");
	testing::internal::CaptureStdout();
	UserDefaults store(path);
	const std::string output = testing::internal::GetCapturedStdout();
	EXPECT_EQ(output, "User defaults: " + path + " is unreadable (not a user-defaults file); kept as " + path +
		".corrupt, starting empty\n");
	EXPECT_FALSE(store.object("anything"));
	const auto kept = testsupport::readFile(path + ".corrupt");
	EXPECT_EQ(std::string(kept.begin(), kept.end()), "not a store at all");
	ASSERT_TRUE(store.set("key", 1));
	EXPECT_EQ(UserDefaults(path).integer("key"), 1);
}

TEST_F(UserDefaultsTest, FailedWriteIsReportedAndTheValueLivesOnInThisProcess)
{
	const std::string unwritable = (folder.path() / "missing" / "mirel-defaults").string();
	UserDefaults store(unwritable);
	testing::internal::CaptureStdout();
	EXPECT_FALSE(store.set("key", "value"));
	const std::string output = testing::internal::GetCapturedStdout();
	EXPECT_EQ(output, "User defaults: cannot write " + unwritable + ": No such file or directory\n");
	EXPECT_EQ(store.string("key"), "value");
}

TEST(UserDefaultsPath, StandardStoreLiesInTheConfigurationFolder)
{
	testsupport::TempDir home;
	const char* previous = getenv("VELMOR_HOME");
	const std::string saved = previous != nullptr ? previous : "";
	setenv("VELMOR_HOME", home.path().c_str(), 1);
	const std::string expected = (home.path() / ".config" / "velmor" / "mirel-defaults").string();
	EXPECT_EQ(UserDefaults::standardPath(), expected);
	if (previous != nullptr)
		setenv("VELMOR_HOME", saved.c_str(), 1);
	else
		unsetenv("VELMOR_HOME");
}

}
