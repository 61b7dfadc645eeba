// The base-game area: the candidate list by tab and title, choosing a base
// game, choosing another, the multiplayer button's label, the launch without
// saving and the sheets it opens.

#include <gtest/gtest.h>

#include "launcher/screens/base_game_selection.h"
#include "launcher/screens/launch_config_editor.h"
#include "multiplayer/multiplayer_sheet.h"
#include "screens_fixtures.h"

namespace
{

using screenstest::Names;

// Local-network browsing that finds nothing.
class IdleBrowseSource final : public ServiceBrowseSource
{
public:
	void search(const std::string&, const std::string&, Listener&) override {}
	void stop() override {}
	void resolve(const ServiceInstance&) override {}
	void stopResolving(const ServiceInstance&) override {}
};

struct BaseGameTest : screenstest::ScreenFixture, testing::Test
{
	static Names titlesOf(const SelectIWADView& view)
	{
		Names titles;
		for (const SelectIWADView::Row& row : view.content().rows)
			titles.push_back(row.title.text);
		return titles;
	}
};

TEST_F(BaseGameTest, TabsShowKnownOrOtherFilesOrderedByLowerCasedTitle)
{
	viewModel.iWadFiles.set({named("Zeta.wad"), named("DOOM2.WAD"), named("alpha.wad"), named("mygame.wad"),
		named("doom.wad")});
	SelectIWADView view(viewModel);
	EXPECT_EQ(view.displayMode(), SelectIWADView::DisplayMode::games);
	EXPECT_EQ(titlesOf(view), (Names{"DOOM", "DOOM II"}));
	view.tapTab(SelectIWADView::DisplayMode::iwads);
	EXPECT_EQ(titlesOf(view), (Names{"alpha.wad", "mygame.wad", "Zeta.wad"}));
	view.tapTab(SelectIWADView::DisplayMode::all);
	EXPECT_EQ(titlesOf(view), (Names{"alpha.wad", "DOOM", "DOOM II", "mygame.wad", "Zeta.wad"}));

	const SelectIWADView::Content content = view.content();
	EXPECT_EQ(content.heading.text, "Select the base game file:");
	EXPECT_EQ(content.heading.color, screen::cyan());
	ASSERT_EQ(content.tabs.size(), 3u);
	const std::pair<const char*, Color> tabs[] = {
		{"Games", screen::red()}, {"IWADs", screen::purple()}, {"All", screen::orange()}};
	for (size_t index = 0; index < 3; index++)
	{
		EXPECT_EQ(content.tabs[index].label.text, tabs[index].first);
		const bool current = index == 2;
		EXPECT_EQ(content.tabs[index].selected, current);
		EXPECT_EQ(content.tabs[index].background, current ? tabs[index].second : screen::darkChip());
		EXPECT_EQ(content.tabs[index].label.color, current ? screen::white() : tabs[index].second);
	}
	EXPECT_EQ(content.rows[0].title.font, screen::launcherFont(20));
	EXPECT_EQ(content.rows[0].title.color, screen::yellow());
	viewModel.selectedIWAD.set(named("doom.wad"));
	EXPECT_EQ(view.content().rows[1].title.font, screen::launcherFont(24)) << "the chosen game's title grows";
}

// Debian's freedoom and freedm packages: the base games the engine finds in
// its own folder are all offered among the games, each under its game name.
TEST_F(BaseGameTest, TheEnginesBaseGamesAreGamesUnderTheirGameNames)
{
	const std::filesystem::path shared = folder.path() / "doom";
	for (const char* name : {"freedm.wad", "freedoom2.wad", "freedoom1.wad"})
		folder.write("doom/" + std::string(name), "IWAD");
	LauncherPaths withEngineFolder = paths;
	withEngineFolder.searchFolders = {shared.string()};
	LauncherViewModel model(withEngineFolder, defaults, loop);
	model.loadFiles();
	SelectIWADView view(model);
	EXPECT_EQ(titlesOf(view), (Names{"FreeDM", "Freedoom: Phase 1", "Freedoom: Phase 2"}));
	view.tapTab(SelectIWADView::DisplayMode::iwads);
	EXPECT_EQ(titlesOf(view), Names{});
}

TEST_F(BaseGameTest, ChoosingTakesEveryAddOnOfItsTitleAwayAndChoosingAnotherPutsItBackOnce)
{
	const VelmorFile chosen = named("mygame.wad");
	const VelmorFile elsewhere = VelmorFile::decoded("mygame.wad");
	viewModel.iWadFiles.set({chosen});
	viewModel.externalFiles.set({named("a.pk3"), chosen, named("b.pk3"), elsewhere});
	viewModel.selectedExternalFiles.set({named("a.pk3"), elsewhere});
	SelectIWADView list(viewModel);
	list.tapRow(chosen);
	EXPECT_EQ(said.take(), (Names{"Setting selectedIWad to fullPath: " + inDocuments("mygame.wad")}));
	EXPECT_EQ(viewModel.selectedIWAD.get()->fullPath(), chosen.fullPath());
	EXPECT_EQ(namesOf(viewModel.externalFiles.get()), (Names{"a.pk3", "b.pk3"}));
	EXPECT_EQ(namesOf(viewModel.selectedExternalFiles.get()), (Names{"a.pk3"})) << "never -iwad X -file X";

	IWADSelectedView selected(viewModel, {}, chosen, loop);
	selected.pressChooseDifferent();
	EXPECT_EQ(viewModel.selectedIWAD.get(), std::nullopt);
	EXPECT_EQ(namesOf(viewModel.externalFiles.get()), (Names{"a.pk3", "b.pk3", "mygame.wad"}));

	// A rescan has listed it already; an .iwad is never an add-on; nor is an
	// engine archive of the bundle.
	struct Case
	{
		VelmorFile file;
		std::vector<VelmorFile> before;
		Names after;
	};
	const Case cases[] = {
		{chosen, {chosen}, {"mygame.wad"}},
		{named("base.iwad"), {}, {}},
		{VelmorFile::decoded("plain.iwad"), {}, {}},
		{VelmorFile::decoded("lights.pk3"), {}, {}},
		{VelmorFile::decoded("bundled.wad"), {}, {"bundled.wad"}},
		{named("game.ipk3"), {}, {"game.ipk3"}},
	};
	for (const Case& test : cases)
	{
		viewModel.externalFiles.set(test.before);
		viewModel.selectedIWAD.set(test.file);
		IWADSelectedView view(viewModel, {}, test.file, loop);
		view.pressChooseDifferent();
		EXPECT_EQ(namesOf(viewModel.externalFiles.get()), test.after) << test.file.fullPath();
	}
}

TEST_F(BaseGameTest, TheEditorShowsTheListAgainInTheGamesMode)
{
	viewModel.iWadFiles.set({named("doom.wad"), named("mine.wad")});
	CreateLaunchConfigView editor(viewModel, false, {}, {}, defaults, loop);
	ASSERT_NE(editor.selectView(), nullptr);
	EXPECT_EQ(editor.selectedView(), nullptr);
	editor.selectView()->tapTab(SelectIWADView::DisplayMode::iwads);
	editor.selectView()->tapRow(named("mine.wad"));
	ASSERT_NE(editor.selectedView(), nullptr);
	EXPECT_EQ(editor.selectView(), nullptr);
	EXPECT_EQ(editor.selectedView()->content().header.text, "mine.wad");
	EXPECT_EQ(editor.selectedView()->content().header.font, screen::launcherFont(24));
	editor.selectedView()->pressChooseDifferent();
	ASSERT_NE(editor.selectView(), nullptr);
	EXPECT_EQ(editor.selectView()->displayMode(), SelectIWADView::DisplayMode::games);
}

TEST_F(BaseGameTest, MultiplayerLabelRuns)
{
	struct Case
	{
		std::optional<MultiplayerConfig> config;
		RichText runs;
	};
	const auto run = [](const char* text, std::optional<ColoredAttribute::Value> color) {
		ColoredRun made{text, color, {}, {}, EmphasisNone};
		if (color)
			made.foregroundColor = ColorFor(*color);
		return made;
	};
	const auto cyan = ColoredAttribute::Value::cyan;
	const auto white = ColoredAttribute::Value::white;
	const Case cases[] = {
		{std::nullopt, {run("Multiplayer Options", cyan)}},
		{MultiplayerConfig::host(2, false),
			{run("Multiplayer: ", cyan), run(" ", std::nullopt), run("2P Co-op Host", white)}},
		{MultiplayerConfig::host(8, true, "MAP01"),
			{run("Multiplayer: ", cyan), run(" ", std::nullopt), run("8P Deathmatch Host", white)}},
		{MultiplayerConfig::player("10.0.0.2"),
			{run("Multiplayer: ", cyan), run(" ", std::nullopt), run("Join Game", white)}},
	};
	IWADSelectedView view(viewModel, {}, named("doom.wad"), loop);
	for (const Case& test : cases)
	{
		viewModel.multiplayerConfig.set(test.config);
		const ColoredText label = view.multiplayerLabel();
		EXPECT_EQ(label.attributedString, test.runs) << PlainText(label.attributedString);
		EXPECT_EQ(label.font, screen::launcherFont(20));
	}
}

TEST_F(BaseGameTest, LaunchNowChecksTheFilesFirst)
{
	const VelmorFile base = put("doom.wad");
	viewModel.selectedIWAD.set(base);
	std::vector<std::vector<std::string>> launches;
	viewModel.launchActionClosure = [&launches](const std::vector<std::string>& words) { launches.push_back(words); };
	IWADSelectedView view(viewModel, {}, base, loop);
	view.pressLaunchNow();
	ASSERT_EQ(launches.size(), 1u);
	EXPECT_EQ(launches[0], viewModel.arguments());
	EXPECT_FALSE(view.content().alert.has_value());

	std::filesystem::remove(documents / "doom.wad");
	view.pressLaunchNow();
	EXPECT_EQ(launches.size(), 1u);
	ASSERT_TRUE(view.content().alert.has_value());
	EXPECT_EQ(view.content().alert->title, "Cannot launch: Missing or Invalid Files in Launch Configuration");
	EXPECT_EQ(view.content().alert->buttonLabel, "OK");
	EXPECT_EQ(viewModel.selectedIWAD.get()->fileName(), "doom.wad") << "the selection stays";
	view.closeAlert();
	EXPECT_FALSE(view.showMissingAlert());
	EXPECT_TRUE(viewModel.savedConfigs.get().empty());
}

TEST_F(BaseGameTest, SheetsGetTheChainOrTheViewModel)
{
	screenstest::Presenter mainScreen;
	const VelmorFile base = named("doom.wad");
	viewModel.selectedIWAD.set(base);
	IWADSelectedView view(viewModel, mainScreen.chain(), base, loop);
	EXPECT_EQ(view.saveSheet(), nullptr);
	view.pressSave();
	LauncherConfigSheetView* sheet = view.saveSheet();
	ASSERT_NE(sheet, nullptr);
	EXPECT_EQ(sheet->presentations().size(), 2u);
	sheet->save("Mine");
	EXPECT_EQ(view.activeSheet(), std::nullopt);
	EXPECT_EQ(mainScreen.sheet.get(), std::nullopt);
	EXPECT_EQ(view.saveSheet(), nullptr);

	// The multiplayer sheet over parts that stay on this machine: outside
	// the VPN, no status address, a browser that finds nothing.
	HttpClient http;
	CentralRegistryClient::Environment registryEnvironment;
	registryEnvironment.loop = &loop;
	registryEnvironment.http = &http;
	registryEnvironment.interfaces = []() -> std::optional<std::vector<InterfaceAddress>> { return std::nullopt; };
	registryEnvironment.log = [](const std::string&) {};
	auto registry = CentralRegistryClient::make(std::move(registryEnvironment));
	MultiplayerStatusManager::Environment statusEnvironment;
	statusEnvironment.loop = &loop;
	statusEnvironment.http = &http;
	statusEnvironment.log = [](const std::string&) {};
	auto status = MultiplayerStatusManager::make(std::move(statusEnvironment));
	ModFileChecker checker({paths.documents, &loop, {}, {}, [](const std::string&) {}});
	view.multiplayerEnvironment = [&]() {
		MultiplayerSheetView::Environment environment;
		environment.loop = &loop;
		environment.defaults = &defaults;
		environment.registry = registry;
		environment.statusManager = status;
		OnlineMultiplayerSection::Environment sectionEnvironment;
		sectionEnvironment.loop = &loop;
		sectionEnvironment.http = &http;
		environment.section = OnlineMultiplayerSection::make(std::move(sectionEnvironment), registry, status);
		environment.browser = std::make_unique<BonjourServiceBrowser>(std::make_unique<IdleBrowseSource>(), loop);
		environment.checker = &checker;
		environment.deviceName = "Test";
		return environment;
	};
	const size_t timers = loop.timerCount();
	view.pressMultiplayer();
	EXPECT_EQ(view.content().sheet, ActiveSheet::multiplayer);
	ASSERT_NE(view.multiplayerSheet(), nullptr);
	EXPECT_TRUE(view.multiplayerSheet()->isOnScreen());
	EXPECT_EQ(loop.timerCount(), timers + 2);
	view.multiplayerSheet()->setIsHost(true);
	view.multiplayerSheet()->editNumPlayers("4");
	view.multiplayerSheet()->pressDone();
	EXPECT_EQ(view.activeSheet(), std::nullopt);
	EXPECT_EQ(loop.timerCount(), timers) << "the closed sheet's timers stop with it";
	EXPECT_EQ(view.multiplayerSheet(), nullptr);
	// Closed by the system's gesture, likewise.
	view.pressMultiplayer();
	ASSERT_NE(view.multiplayerSheet(), nullptr);
	EXPECT_EQ(loop.timerCount(), timers + 2);
	view.dismissSheet();
	EXPECT_EQ(loop.timerCount(), timers);
	EXPECT_EQ(PlainText(view.multiplayerLabel().attributedString), "Multiplayer:  4P Co-op Host");

	view.pressSave();
	view.dismissSheet();
	EXPECT_EQ(view.saveSheet(), nullptr);
}

}
