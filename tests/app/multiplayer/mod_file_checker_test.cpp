// The check of a registry game's files in a Documents folder of the test's
// own, its worker answering on a run loop with a fake clock; the status views
// that follow it and the registry game row built on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <filesystem>

#include "app/shared/launcher_fixtures.h"
#include "multiplayer/game_status_views.h"
#include "multiplayer/mod_file_checker.h"
#include "multiplayer/registry_game_row.h"
#include "support/tempdir.h"

namespace
{

struct CheckerTest : testing::Test
{
	testsupport::TempDir folder;
	std::string documents = (folder.path() / "Documents").string();
	FakeClock clock;
	RunLoop loop{clock};
	std::atomic<int> listings{0};
	std::atomic<int> probes{0};
	std::vector<std::string> lines;
	std::unique_ptr<ModFileChecker> checker;

	CheckerTest()
	{
		std::filesystem::create_directories(documents);
		ModFileChecker::Environment environment;
		environment.documents = documents;
		environment.loop = &loop;
		environment.listFolder = [this](const std::string& path, std::string& error) {
			listings++;
			return FolderNames(path, error);
		};
		environment.fileExists = [this](const std::string& path) {
			probes++;
			return std::filesystem::exists(path);
		};
		environment.log = [this](const std::string& line) { lines.push_back(line); };
		checker = std::make_unique<ModFileChecker>(std::move(environment));
	}

	static std::optional<std::vector<std::string>> FolderNames(const std::string& path, std::string& error)
	{
		std::error_code failure;
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(path, failure))
			names.push_back(entry.path().filename().string());
		if (failure)
		{
			error = failure.message();
			return std::nullopt;
		}
		return names;
	}

	void put(const std::string& relative) { folder.write("Documents/" + relative, "x"); }

	// Hands the queued checks over, waits for the worker and runs what it
	// posted back.
	void settle()
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		do
		{
			while (loop.runOnce(0))
			{
			}
			if (checker->pendingChecks() != 0)
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
		} while ((checker->pendingChecks() != 0 || loop.queuedTaskCount() != 0) &&
			std::chrono::steady_clock::now() < deadline);
	}

	bool check(const std::string& name, std::optional<std::string> gameId = std::nullopt)
	{
		std::optional<bool> answer;
		checker->checkModExists(name, gameId, false, [&answer](bool exists) { answer = exists; });
		settle();
		EXPECT_TRUE(answer.has_value()) << name;
		return answer.value_or(false);
	}
};

TEST_F(CheckerTest, BaseGameIsFoundByWholeNameAtTheTopOfDocumentsOnly)
{
	put("doom2.wad");
	put("sub/tnt.wad");
	put("heretic.wad.bak");
	struct Case
	{
		const char* announced;
		std::optional<std::string> found;
	};
	const Case cases[] = {
		{"DOOM2.WAD", documents + "/doom2.wad"},
		{"doom2.wad", documents + "/doom2.wad"},
		{"tnt.wad", std::nullopt},
		{"sub/tnt.wad", std::nullopt},
		{"heretic.wad", std::nullopt},
		{"DOOM2", std::nullopt},
	};
	for (const Case& test : cases)
	{
		const std::string game = std::string("game-") + test.announced;
		checker->checkGameFiles(game, test.announced, {});
		settle();
		EXPECT_EQ(checker->gameIWADStatus(game), test.found) << test.announced;
		// A game without add-ons is decided once its search has ended.
		EXPECT_EQ(checker->gameStatus(game), test.found.has_value()) << test.announced;
	}
}

TEST_F(CheckerTest, UnsafeNamesAreMissingWithoutAnyFileSystemCall)
{
	put("x");
	put("a");
	const std::string tooLong(300, 'a');
	for (const std::string& name : std::vector<std::string>{"../x", "a/b", ".", "..", "", "a\x01" "b",
			 std::string("a\0b", 3), "a\x7f", tooLong})
	{
		lines.clear();
		EXPECT_FALSE(check(name)) << name;
		EXPECT_FALSE(checker->modStatus(name).value_or(true)) << name;
		for (const std::string& line : lines)
			EXPECT_EQ(line.find_first_of(std::string("\x01\x7f\0", 3)), std::string::npos) << line;
	}
	EXPECT_EQ(probes, 0);
	// The base game's name is held to the same rule.
	checker->checkGameFiles("G", "../Documents/x", {});
	settle();
	EXPECT_FALSE(checker->gameIWADStatus("G").has_value());
	// The longest name a folder holds is looked up.
	EXPECT_FALSE(check(std::string(255, 'a')));
	EXPECT_TRUE(check("x"));
	EXPECT_EQ(probes, 2);
}

TEST_F(CheckerTest, GameIsUnknownUntilEveryAddOnIsCheckedAndMissingAtOnce)
{
	put("doom2.wad");
	put("a.pk3");
	put("b.wad");
	GameStatusIndicator indicator("G");
	JoinGameButton join("G", [] {});
	indicator.appear(*checker);
	join.appear(*checker);

	checker->checkGameFiles("G", "doom2.wad", {"a.pk3", "b.wad"});
	settle();
	EXPECT_TRUE(check("a.pk3", "G"));
	// b.wad has not been looked at: the base game and a.pk3 do not make the
	// game available.
	EXPECT_EQ(indicator.content().text.text, "Checking files...");
	EXPECT_EQ(indicator.content().dot, StatusDotModifier::Dot::spinner);
	EXPECT_EQ(join.content().opacity, 0.0);
	EXPECT_FALSE(join.content().enabled);

	EXPECT_TRUE(check("b.wad", "G"));
	EXPECT_EQ(indicator.content().text.text, "All files available");
	EXPECT_EQ(indicator.content().dot, StatusDotModifier::Dot::green);
	EXPECT_TRUE(join.enabled());
	EXPECT_EQ(join.content().opacity, 1.0);

	// A later check that finds an add-on gone makes the game unavailable,
	// and says so once.
	std::filesystem::remove(documents + "/b.wad");
	std::vector<GameStatusChange> sent;
	Cancellable watch = checker->gameStatusPublisher.sink([&sent](const GameStatusChange& change) { sent.push_back(change); });
	EXPECT_FALSE(check("b.wad", "G"));
	EXPECT_EQ(indicator.content().text.text, "Missing files");
	EXPECT_FALSE(join.enabled());
	EXPECT_EQ(sent, (std::vector<GameStatusChange>{{"G", false}}));
	lines.clear();
	checker->updateGameStatusAfterModCheck("G");
	EXPECT_TRUE(lines.empty());
	EXPECT_EQ(sent.size(), 1u);

	// A view that comes on screen later starts from the stored state.
	GameStatusIndicator later("G");
	later.appear(*checker);
	EXPECT_EQ(later.status(), false);
}

TEST_F(CheckerTest, SharedNamesShareOneResultAndOnePassListsTheFolderOnce)
{
	put("doom.wad");
	put("shared.pk3");
	for (int game = 0; game < 20; game++)
		checker->checkGameFiles("G" + std::to_string(game), "DOOM.WAD", {"shared.pk3"});
	settle();
	EXPECT_EQ(listings, 1);
	EXPECT_EQ(checker->gameStatus("G3"), std::nullopt);

	EXPECT_TRUE(check("shared.pk3", "G0"));
	EXPECT_EQ(probes, 1);
	// The one result stands for every game that names the file.
	checker->updateGameStatus("G7");
	settle();
	EXPECT_EQ(checker->gameStatus("G7"), true);
}

TEST_F(CheckerTest, GameAnnouncingTooManyAddOnsIsUnavailable)
{
	put("doom.wad");
	std::string mods;
	for (int mod = 0; mod < 70; mod++)
	{
		put("m" + std::to_string(mod) + ".pk3");
		mods += (mod != 0 ? "," : "") + std::string("m") + std::to_string(mod) + ".pk3";
	}
	RegisteredGame game{"row", "G", "Host", "10.7.0.9", 5029, {{"iwad", "DOOM"}, {"iwadFilename", "doom.wad"},
		{"mods", mods}}, 1};
	RegistryGameRow row(game, [](const RegisteredGame&, const std::vector<std::string>&) { FAIL() << "joined"; });
	row.appear(*checker);
	settle();
	EXPECT_EQ(checker->gameStatus("G"), false);
	EXPECT_EQ(row.content().status.text.text, "Missing files");
	EXPECT_FALSE(row.joinEnabled());
	row.pressJoin();
	// Its names are shown missing and never looked up.
	EXPECT_EQ(probes, 0);
	ASSERT_EQ(row.content().mods.size(), 70u);
	EXPECT_EQ(row.content().mods[0].dot.dot(), StatusDotModifier::Dot::red);
}

TEST_F(CheckerTest, LogSaysEachStepOfACheck)
{
	put("doom2.wad");
	checker->checkGameFiles("G", "doom2.wad", {"a.pk3"});
	settle();
	EXPECT_FALSE(check("a.pk3", "G"));
	const std::vector<std::string> expected = {
		"ModFileChecker: init states to nil",
		"updateGameStatus: gameIWADStatus is nil and allAvailable is set to false, gameId=G",
		"updateGameStatus: gameId=G, allChecked=false, allAvailable=true, mods=[\"a.pk3\"]",
		"checkModExists: checking mod: doom2.wad isIWAD: true",
		"Found iWAD at " + documents + "/doom2.wad",
		"updateGameStatus: gameId=G, allChecked=false, allAvailable=true, mods=[\"a.pk3\"]",
		"updateGameStatus: Setting gameStatus to nil for G",
		"updateGameStatus: Setting gameStatus to nil for G",
		"checkModExists: checking mod: a.pk3 isIWAD: false",
		"checkModExists: a.pk3 -> false",
		"updateGameStatusAfterModCheck: Setting gameStatus to false for G",
	};
	// The worker and the main thread log side by side: every line once, in
	// either order.
	std::vector<std::string> said = lines;
	std::vector<std::string> wanted = expected;
	std::sort(said.begin(), said.end());
	std::sort(wanted.begin(), wanted.end());
	EXPECT_EQ(said, wanted);

	// A folder that cannot be read is said, and the base game is not found.
	std::filesystem::remove_all(documents);
	lines.clear();
	checker->checkGameFiles("H", "doom2.wad", {});
	settle();
	EXPECT_EQ(checker->gameStatus("H"), false);
	EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
				  [](const std::string& line) { return line.rfind("Error searching directory: ", 0) == 0; }),
		1);
}

TEST(RegistryGameRow, ModListsAndWhatTheRowShows)
{
	struct Case
	{
		std::optional<std::string> mods;
		std::vector<std::string> checked;
		std::vector<std::string> shown;
	};
	const Case cases[] = {
		{std::nullopt, {}, {}},
		{"", {}, {}},
		{"a.pk3,,b.wad", {"a.pk3", "b.wad"}, {"a.pk3", "b.wad"}},
		{"a.pk3, b.wad\n", {"a.pk3", "b.wad"}, {"a.pk3", " b.wad\n"}},
		{" , ", {}, {" ", " "}},
	};
	for (const Case& test : cases)
	{
		EXPECT_EQ(parseModList(test.mods), test.checked) << test.mods.value_or("(none)");
		EXPECT_EQ(ShownModList(test.mods.value_or("")), test.shown) << test.mods.value_or("(none)");
	}

	// Without both names of its base game a game has no row.
	EXPECT_FALSE(RegistryGameRow::isShown({"r", "G", "h", "10.7.0.9", 5029, {{"iwad", "DOOM"}}, 1}));
	EXPECT_FALSE(RegistryGameRow::isShown({"r", "G", "h", "10.7.0.9", 5029, {{"iwadFilename", "doom.wad"}}, 1}));

	// The host's texts are shown as sent: a forged span stays plain text
	// inside the red title.
	const RegisteredGame game{"r", "G", "Alice", "10.7.0.9", 5029,
		{{"iwad", "^[Free](colored: 'green') [x](https://example.org)"}, {"iwadFilename", "doom.wad"},
			{"mods", "a.pk3, b.wad"}},
		1};
	RegistryGameRow row(game, [](const RegisteredGame&, const std::vector<std::string>&) {});
	const RegistryGameRow::Content shown = row.content();
	ASSERT_EQ(shown.title.attributedString.size(), 1u);
	EXPECT_EQ(shown.title.attributedString[0].text, "^[Free](colored: 'green') [x](https://example.org)");
	EXPECT_EQ(shown.title.attributedString[0].colored, ColoredAttribute::Value::red);
	EXPECT_FALSE(shown.title.attributedString[0].link.has_value());
	EXPECT_EQ(shown.address.text, "10.7.0.9:5029");
	ASSERT_TRUE(shown.modsHeading.has_value());
	EXPECT_EQ(shown.modsHeading->text, "External Mods:");
	ASSERT_EQ(shown.mods.size(), 2u);
	EXPECT_EQ(shown.mods[1].name.text, " b.wad");
	EXPECT_EQ(row.mods(), (std::vector<std::string>{"a.pk3", "b.wad"}));
	EXPECT_EQ(shown.status.text.text, "Checking files...");
}

}
