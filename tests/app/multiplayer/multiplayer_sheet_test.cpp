// The multiplayer sheet over a view model with a Documents folder of the
// test's own, a registry of the test's own on 127.0.0.1, a fake local
// browser and a run loop on a fake clock: the form and what it stores and
// launches, the timers while it is on screen, the local list, the registry
// rows' join, and the two information texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/multiplayer/multiplayer_fixtures.h"
#include "loopback_servers.h"
#include "multiplayer/information_views.h"
#include "multiplayer/multiplayer_sheet.h"

using namespace multiplayertest;

namespace
{

const std::vector<InterfaceAddress> InsideVPN = {{"lo", AF_INET, "127.0.0.1"}, {"wg0", AF_INET, "10.7.0.5"}};

struct SheetTest : SelectionFixture, testing::Test
{
	LoopbackServer registryServer;
	HttpClient http;
	std::vector<InterfaceAddress> interfaces;
	int interfaceReads = 0;
	std::vector<std::string> registryLines;
	std::shared_ptr<CentralRegistryClient> registry;
	std::shared_ptr<MultiplayerStatusManager> status;
	std::shared_ptr<OnlineMultiplayerSection> section;
	std::unique_ptr<ModFileChecker> checker;
	FakeBrowseSource* source = nullptr;
	int closed = 0;
	std::vector<std::vector<std::string>> launches;

	SheetTest()
	{
		std::filesystem::create_directories(paths.documents);
		CentralRegistryClient::Environment registryEnvironment;
		registryEnvironment.settings.registryBaseURL = registryServer.url("");
		registryEnvironment.settings.vpnSubnetPrefix = "10.7.0.";
		registryEnvironment.loop = &loop;
		registryEnvironment.http = &http;
		registryEnvironment.interfaces = [this]() -> std::optional<std::vector<InterfaceAddress>> {
			interfaceReads++;
			return interfaces;
		};
		registryEnvironment.log = [this](const std::string& line) { registryLines.push_back(line); };
		registry = CentralRegistryClient::make(std::move(registryEnvironment));

		MultiplayerStatusManager::Environment statusEnvironment;
		statusEnvironment.loop = &loop;
		statusEnvironment.http = &http;
		statusEnvironment.log = [](const std::string&) {};
		status = MultiplayerStatusManager::make(std::move(statusEnvironment));

		OnlineMultiplayerSection::Environment sectionEnvironment;
		sectionEnvironment.loop = &loop;
		sectionEnvironment.http = &http;
		sectionEnvironment.configurationFolder = (folder.path() / "vpn").string();
		sectionEnvironment.openURL = [](const std::string&) { return true; };
		section = OnlineMultiplayerSection::make(std::move(sectionEnvironment), registry, status);

		ModFileChecker::Environment checkerEnvironment;
		checkerEnvironment.documents = paths.documents;
		checkerEnvironment.loop = &loop;
		checkerEnvironment.log = [](const std::string&) {};
		checker = std::make_unique<ModFileChecker>(std::move(checkerEnvironment));

		model.launchActionClosure = [this](const std::vector<std::string>& words) { launches.push_back(words); };
	}

	std::unique_ptr<MultiplayerSheetView> open()
	{
		MultiplayerSheetView::Environment environment;
		environment.loop = &loop;
		environment.defaults = &defaults;
		environment.section = section;
		environment.checker = checker.get();
		environment.deviceName = "Test Device";
		auto fake = std::make_unique<FakeBrowseSource>();
		source = fake.get();
		environment.browser = std::make_unique<BonjourServiceBrowser>(std::move(fake), loop);
		auto sheet = std::make_unique<MultiplayerSheetView>(model, [this] { closed++; }, std::move(environment));
		sheet->appear();
		return sheet;
	}

	size_t discoveries() const
	{
		return size_t(std::count(registryLines.begin(), registryLines.end(), "Registry: Discovering games..."));
	}

	// Runs the loop until the registry's replies and the checker's answers
	// have all come back.
	void settle()
	{
		TurnUntil(loop, [this] { return http.pendingCount() == 0 && checker->pendingChecks() == 0; });
		while (loop.runOnce(0))
		{
		}
		TurnUntil(loop, [this] { return checker->pendingChecks() == 0; });
		while (loop.runOnce(0))
		{
		}
	}

	void put(const std::string& name) { folder.write("Documents/" + name, "x"); }
};

TEST_F(SheetTest, FormFieldsKeepOnlyWhatTheyMayHold)
{
	auto sheet = open();
	sheet->setIsHost(true);
	EXPECT_EQ(sheet->numPlayers, "2");
	sheet->setIsHost(false);
	sheet->editNumPlayers("8");
	sheet->setIsHost(true);
	EXPECT_EQ(sheet->numPlayers, "8");

	struct Case
	{
		const char* typed;
		const char* players;
		const char* skill;
	};
	const Case cases[] = {
		{"1a2", "12", "12"},
		{"123", "12", "12"},
		{"100", "100", "10"},
		{"0005", "0005", "00"},
		{"3x", "3", "3"},
		{"x", "", ""},
	};
	for (const Case& test : cases)
	{
		sheet->editNumPlayers("4");
		sheet->editSkillLevel(test.typed);
		EXPECT_EQ(sheet->skillLevel, test.skill) << test.typed;
		EXPECT_EQ(sheet->numPlayers, "4") << "the skill field leaves the count";
		sheet->editNumPlayers(test.typed);
		EXPECT_EQ(sheet->numPlayers, test.players) << test.typed;
	}
}

TEST_F(SheetTest, DoneStoresTheFormAndReopeningShowsIt)
{
	select("doom2.wad", {});
	auto sheet = open();
	sheet->setIsHost(true);
	sheet->editNumPlayers("4");
	sheet->setDeathmatch(true);
	sheet->editStartMap("MAP07");
	sheet->pressDone();
	EXPECT_EQ(closed, 1);
	EXPECT_EQ(model.multiplayerConfig.get(), MultiplayerConfig::host(4, true, "MAP07", std::nullopt));
	const std::vector<std::string> words = model.arguments();
	const std::vector<std::string> hostWords = {"-host", "4", "-deathmatch", "+map", "MAP07", "-extratic"};
	EXPECT_NE(std::search(words.begin(), words.end(), hostWords.begin(), hostWords.end()), words.end());
	EXPECT_TRUE(launches.empty());

	sheet.reset();
	auto again = open();
	EXPECT_TRUE(again->isHost);
	EXPECT_EQ(again->numPlayers, "4");
	EXPECT_TRUE(again->isDeathmatch);
	EXPECT_EQ(again->startMap, "MAP07");
	EXPECT_EQ(again->skillLevel, "");
	const auto hosting = again->content().hosting;
	ASSERT_TRUE(hosting.numPlayers.has_value());
	EXPECT_EQ(hosting.numPlayers->field.text, "4");
	EXPECT_FALSE(again->content().local.has_value()) << "no local list while hosting";

	// Leading zeros host the number they stand for.
	again->editNumPlayers("0005");
	again->pressDone();
	EXPECT_EQ(model.multiplayerConfig.get(), MultiplayerConfig::host(5, true, "MAP07", std::nullopt));

	// Hosting off with no host name: Done clears what was stored, and the
	// sheet opens with its defaults.
	again->setIsHost(false);
	again->pressDone();
	EXPECT_EQ(model.multiplayerConfig.get(), std::nullopt);
	again.reset();
	auto cleared = open();
	EXPECT_FALSE(cleared->isHost);
	EXPECT_EQ(cleared->numPlayers, "");
	EXPECT_EQ(cleared->hostname, "");
}

TEST_F(SheetTest, AFormThatCannotMakeAGameStoresAndLaunchesNothing)
{
	select("doom2.wad", {});
	const MultiplayerConfig stored = MultiplayerConfig::player("10.0.0.2");
	for (const char* count : {"9", "0", "", "12", "99999999999999999999"})
	{
		model.multiplayerConfig.set(stored);
		auto sheet = open();
		sheet->setIsHost(true);
		sheet->numPlayers = count;
		EXPECT_TRUE(sheet->numPlayersInvalid()) << count;
		const auto hosting = sheet->content().hosting;
		ASSERT_TRUE(hosting.startRow.has_value());
		EXPECT_FALSE(hosting.startRow->enabled) << count;
		EXPECT_TRUE(hosting.numPlayers->field.invalid) << count;
		sheet->pressStartHosting();
		EXPECT_TRUE(launches.empty()) << count;
		EXPECT_EQ(closed, 0) << count;
		sheet->pressDone();
		EXPECT_EQ(model.multiplayerConfig.get(), stored) << count;
		closed = 0;
	}

	// A host with an optional port; games run over IPv4, and the field
	// says why it refuses.
	struct Host
	{
		std::string typed;
		std::optional<std::string> joined;
		std::string refusal = {};
	};
	const Host hosts[] = {
		{"-file", std::nullopt, "\"-file\" is not an IPv4 address or a host name"},
		{"+quit", std::nullopt, "\"+quit\" is not an IPv4 address or a host name"},
		{"deck local", std::nullopt, "\"deck local\" is not an IPv4 address or a host name"},
		{"-x.local", std::nullopt, "\"-x.local\" is not an IPv4 address or a host name"},
		{"deck.local:0", std::nullopt, "the port \"0\" is not a number from 1 to 65535"},
		{"192.168.1.20:", std::nullopt, "the port \"\" is not a number from 1 to 65535"},
		{"192.168.1.20:5029:1", std::nullopt, "the port \"5029:1\" is not a number from 1 to 65535"},
		{"fd00::5", std::nullopt, "IPv6 addresses cannot be joined: network games run over IPv4"},
		{"[fd00::5]:5030", std::nullopt, "IPv6 addresses cannot be joined: network games run over IPv4"},
		{std::string("::1\0-x", 6), std::nullopt, "the address holds a NUL byte"},
		{"deck.local", "deck.local"},
		{"deck.local:5030", "deck.local:5030"},
		{"192.168.1.20", "192.168.1.20"},
		{"192.168.1.20:65535", "192.168.1.20:65535"},
	};
	for (const Host& test : hosts)
	{
		model.multiplayerConfig.set(stored);
		auto sheet = open();
		sheet->editHostname(test.typed);
		const auto local = *sheet->content().local;
		EXPECT_EQ(local.hostname.invalid, !test.joined) << test.typed;
		EXPECT_EQ(local.hostnameRefusal ? local.hostnameRefusal->text : "", test.refusal) << test.typed;
		sheet->pressDone();
		EXPECT_EQ(model.multiplayerConfig.get(), test.joined ? MultiplayerConfig::player(*test.joined) : stored)
			<< test.typed;
	}
}

TEST_F(SheetTest, StartHostingStoresLaunchesAndCloses)
{
	auto sheet = open();
	sheet->setIsHost(true);
	EXPECT_FALSE(sheet->content().hosting.startRow.has_value()) << "no base game, no button";
	sheet->pressStartHosting();
	EXPECT_TRUE(launches.empty());

	select("doom2.wad", {"a.pk3", "Doom.wad"});
	sheet->editNumPlayers("3");
	sheet->editSkillLevel("4");
	const auto row = sheet->content().hosting.startRow;
	ASSERT_TRUE(row.has_value());
	EXPECT_EQ(PlainText(row->title.attributedString), "DOOM II\n");
	EXPECT_EQ(row->title.attributedString[0].colored, ColoredAttribute::Value::red);
	ASSERT_EQ(row->mods.size(), 2u);
	EXPECT_EQ(row->mods[1].text, "DOOM");
	EXPECT_TRUE(row->enabled);
	sheet->pressStartHosting();
	ASSERT_EQ(launches.size(), 1u);
	EXPECT_EQ(launches[0], model.arguments());
	const std::vector<std::string> hostWords = {"-host", "3", "-skill", "4", "-extratic"};
	EXPECT_NE(std::search(launches[0].begin(), launches[0].end(), hostWords.begin(), hostWords.end()),
		launches[0].end());
	EXPECT_EQ(closed, 1);
}

TEST_F(SheetTest, TimersRunOnlyWhileTheSheetIsOnScreen)
{
	// Inside the VPN every discovery goes out and says so; outside it only
	// the first would.
	interfaces = InsideVPN;
	registryServer.answer("/discover", {200, R"({"games":[]})"});
	auto sheet = open();
	// Discovery twice at once; the VPN check waits its 2 s.
	EXPECT_EQ(discoveries(), 2u);
	EXPECT_EQ(interfaceReads, 2);
	EXPECT_EQ(source->searches, std::vector<std::string>{"_mirel._tcp in local"});
	EXPECT_TRUE(status->isLoading.get()) << "the status document is asked for";
	EXPECT_EQ(loop.timerCount(), 2u);

	clock.advance(1.9);
	loop.runOnce(0);
	EXPECT_EQ(interfaceReads, 2);
	clock.advance(0.1);
	loop.runOnce(0);
	EXPECT_EQ(interfaceReads, 3) << "first VPN check at 2 s";
	EXPECT_EQ(discoveries(), 2u);
	clock.advance(3.0);
	loop.runOnce(0);
	EXPECT_EQ(discoveries(), 3u) << "then discovery every 5 s";
	clock.advance(5.0);
	loop.runOnce(0);
	EXPECT_EQ(discoveries(), 4u);

	const int stops = source->stops;
	sheet->disappear();
	EXPECT_EQ(source->stops, stops + 1);
	EXPECT_EQ(sheet->discoverTimer, nullptr);
	EXPECT_EQ(sheet->connectionCheckTimer, nullptr);
	const int reads = interfaceReads;
	clock.advance(60.0);
	loop.runOnce(0);
	EXPECT_EQ(discoveries(), 4u);
	EXPECT_EQ(interfaceReads, reads);

	// Coming back on screen starts it all again.
	sheet->appear();
	EXPECT_EQ(discoveries(), 6u);
	sheet.reset();
	EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(SheetTest, LocalListShowsAnnouncedGamesAndChoosesOnlyJoinableHosts)
{
	auto sheet = open();
	ServiceBrowseSource::Listener& network = *source->listener;
	auto instance = [](std::string name) { return ServiceInstance{std::move(name), "_mirel._tcp", "local", 2, 0}; };
	auto txt = [](const TXTDictionary& entries) { return EncodeTXTRecord(entries); };
	network.serviceFound(instance("Kitchen"));
	network.serviceFound(instance("Evil"));
	network.serviceFound(instance("Pending"));
	network.serviceFound(instance("Garbled"));
	network.serviceFound(instance("Six"));
	network.serviceResolved(instance("Kitchen"),
		{"deck.local", "192.0.2.7", 5030, txt({{"iwad", "^[DOOM](colored: 'green')"}, {"mods", "a.pk3,,b.wad"}})});
	network.serviceResolved(instance("Evil"), {"-x.local", "192.0.2.8", 5029, {}});
	network.serviceResolved(instance("Garbled"), {"g.local", "192.0.2.9", 5029, txt({{"mods", "\xff\xfe"}})});
	network.serviceResolved(instance("Six"), {"six.local", "fe80::1", 5029, {}});
	network.serviceFound(instance("Portless"));
	network.serviceResolved(instance("Portless"), {"p.local", "192.0.2.10", 0, {}});

	auto rows = [&] { return sheet->content().local->services; };
	ASSERT_EQ(rows().size(), 6u);
	const auto kitchen = rows()[0];
	EXPECT_EQ(kitchen.sectionHeader.text, "Local Network");
	EXPECT_EQ(kitchen.hostName.text, "deck.local");
	ASSERT_TRUE(kitchen.iwad.has_value());
	EXPECT_EQ(PlainText(kitchen.iwad->attributedString), "^[DOOM](colored: 'green')");
	EXPECT_EQ(kitchen.iwad->attributedString[0].colored, ColoredAttribute::Value::red);
	ASSERT_TRUE(kitchen.modsHeading.has_value());
	ASSERT_EQ(kitchen.mods.size(), 2u);
	EXPECT_EQ(kitchen.mods[1].text, "b.wad");
	EXPECT_TRUE(kitchen.choosable);
	EXPECT_FALSE(rows()[1].choosable) << "a host name that reads as an option";
	EXPECT_EQ(rows()[2].hostName.text, "No hostname");
	EXPECT_FALSE(rows()[2].choosable);
	EXPECT_FALSE(rows()[3].modsHeading.has_value()) << "a TXT value that is not UTF-8 is not shown";
	EXPECT_FALSE(rows()[5].choosable) << "an announced port that cannot be joined";

	sheet->chooseService(rows()[1].id);
	sheet->chooseService(rows()[2].id);
	EXPECT_EQ(sheet->hostname, "");
	EXPECT_FALSE(sheet->selectedService.has_value());
	// The engine speaks IPv4 and may not resolve ".local" names: the
	// resolved IPv4 address is joined, the host name only without one,
	// either at the port the game announced.
	sheet->chooseService(rows()[4].id);
	EXPECT_EQ(sheet->hostname, "six.local:5029");
	sheet->chooseService(kitchen.id);
	EXPECT_EQ(sheet->hostname, "192.0.2.7:5030");
	sheet->pressDone();
	EXPECT_EQ(model.multiplayerConfig.get(), MultiplayerConfig::player("192.0.2.7:5030"));
	select("doom2.wad", {});
	const std::vector<std::string> words = model.arguments();
	const std::vector<std::string> joinWords = {"-join", "192.0.2.7:5030"};
	EXPECT_NE(std::search(words.begin(), words.end(), joinWords.begin(), joinWords.end()), words.end());
	EXPECT_FALSE(rows()[4].checkmark);
	EXPECT_TRUE(rows()[0].checkmark);
	sheet->editHostname("deck2.local");
	EXPECT_TRUE(rows()[0].checkmark) << "typing keeps the checkmark";
	sheet->commitHostname();
	EXPECT_FALSE(rows()[0].checkmark);
	sheet->pressDone();
	EXPECT_EQ(model.multiplayerConfig.get(), MultiplayerConfig::player("deck2.local"));
}

// A search that cannot look for games says why in the local section until
// the sheet searches again; with no daemon it names the daemon.
TEST_F(SheetTest, AFailedSearchSaysWhyUntilTheNextSearch)
{
	auto sheet = open();
	auto unavailable = [&] { return sheet->content().local->searchUnavailable; };
	EXPECT_FALSE(unavailable().has_value());
	const struct
	{
		ServiceError error;
		std::string said;
	} cases[] = {
		{{ServiceNoDaemonCode, "Daemon not running"},
			"Nearby games cannot be looked for: this computer's network discovery service (avahi-daemon) is not running."},
		{{-22, "An unexpected D-Bus error occurred"},
			"Nearby games cannot be looked for: An unexpected D-Bus error occurred (discovery error -22)."},
	};
	for (const auto& failure : cases)
	{
		source->listener->searchFailed(failure.error);
		ASSERT_TRUE(unavailable().has_value()) << failure.said;
		EXPECT_EQ(unavailable()->text, failure.said);
		EXPECT_EQ(unavailable()->color, ColorFor(ColoredAttribute::Value::red));
		sheet->disappear();
		sheet->appear();
		EXPECT_FALSE(unavailable().has_value()) << "searching again: " << failure.said;
	}
}

TEST_F(SheetTest, OnlineSectionShowsOneTextUntilOnlinePlayIsOfferedAndLinksPushTheTexts)
{
	auto sheet = open();
	OnlineSectionContent online = sheet->content().online;
	EXPECT_EQ(online.header.statusText, "Unavailable");
	EXPECT_EQ(online.statusColor, ColorFor(ColoredAttribute::Value::red));
	ASSERT_TRUE(online.unavailableText.has_value());
	EXPECT_EQ(online.unavailableText->text, "Online Multiplayer is not available at this time.");
	EXPECT_TRUE(online.explanation.text.empty());

	status->status.set(MultiplayerStatusResponse{true, false});
	section->wireGuardConfigError.set("Server error: 401");
	online = sheet->content().online;
	EXPECT_EQ(online.header.statusText, "Not Connected");
	EXPECT_FALSE(online.unavailableText.has_value());
	EXPECT_EQ(online.appStoreButton.text.text, "Get WireGuard");
	EXPECT_EQ(online.appStoreButton.symbol, Image::systemSymbol("arrow.down.app"));
	EXPECT_EQ(online.downloadButton.text.text, "Download WireGuard Configuration");
	ASSERT_TRUE(online.error.has_value());
	EXPECT_EQ(online.error->text, "Server error: 401");
	EXPECT_EQ(online.error->color, ColorFor(ColoredAttribute::Value::red));
	ASSERT_TRUE(online.listText.has_value());
	EXPECT_EQ(online.listText->text, "Please connect to our WireGuard VPN network first.");
	EXPECT_TRUE(online.games.empty());

	EXPECT_FALSE(sheet->content().pushed.has_value());
	sheet->openPrivacy();
	EXPECT_EQ(sheet->content().pushed->title.text, "Online Multiplayer Privacy");
	sheet->goBack();
	sheet->openInstructions();
	EXPECT_EQ(sheet->content().pushed->title.text, "Multiplayer Setup Instructions");
	sheet->goBack();
	EXPECT_FALSE(sheet->content().pushed.has_value());
}

struct RegistrySheetTest : SheetTest
{
	std::unique_ptr<MultiplayerSheetView> sheet;

	static std::string Game(const std::string& id, const std::string& address, const std::string& iwadFilename,
		const std::string& mods, int port = 5029)
	{
		return R"({"game_id":")" + id + R"(","host_name":"Alice","ip_address":")" + address + R"(","port":)" +
			std::to_string(port) + R"(,"metadata":{"iwad":"DOOM II","iwadFilename":")" + iwadFilename + R"(","mods":")" +
			mods + R"("},"last_seen":1})";
	}

	// Opens the sheet inside the VPN with online play offered, the registry
	// listing the games, and waits for the rows' checks.
	void openWith(const std::vector<std::string>& games)
	{
		interfaces = InsideVPN;
		std::string body = R"({"games":[)";
		for (size_t index = 0; index < games.size(); index++)
			body += (index != 0 ? "," : "") + games[index];
		registryServer.answer("/discover", {200, body + "]}"});
		status->status.set(MultiplayerStatusResponse{true, false});
		sheet = open();
		ASSERT_TRUE(TurnUntil(loop, [this] { return registryServer.count("/discover") == 2; }));
		settle();
		ASSERT_EQ(sheet->registryRows().size(), games.size());
	}
	RegistryGameRow& row(const std::string& gameId)
	{
		for (const auto& row : sheet->registryRows())
		{
			if (row->game().game_id == gameId)
				return *row;
		}
		throw std::runtime_error("no row " + gameId);
	}
};

TEST_F(RegistrySheetTest, JoinTakesTheHostsFilesAndLaunches)
{
	put("doom2.wad");
	put("a.pk3");
	put("b.wad");
	model.selectedExternalFiles.set({VelmorFile::decoded(paths.inDocuments("mine.pk3"))});
	openWith({Game("G1", "10.7.0.9", "DOOM2.WAD", "a.pk3, b.wad", 5031), Game("G2", "10.7.0.10", "doom2.wad", "c.pk3")});
	const OnlineSectionContent online = sheet->content().online;
	EXPECT_EQ(online.header.statusText, "Connected");
	ASSERT_EQ(online.games.size(), 2u);
	EXPECT_EQ(online.games[0].status.text.text, "All files available");
	EXPECT_EQ(online.games[1].status.text.text, "Missing files");
	EXPECT_FALSE(row("G2").joinEnabled());

	said.take();
	row("G1").pressJoin();
	ASSERT_EQ(launches.size(), 1u);
	const std::vector<std::string> expected = {"-iwad", paths.inDocuments("doom2.wad"), "-file",
		paths.inDocuments("a.pk3"), paths.inDocuments("b.wad"), "-join", "10.7.0.9:5031", "-extratic"};
	EXPECT_TRUE(std::equal(expected.begin(), expected.end(), launches[0].begin())) << launches[0].size();
	EXPECT_EQ(model.multiplayerConfig.get(), MultiplayerConfig::player("10.7.0.9:5031"));
	EXPECT_EQ(sheet->hostname, "10.7.0.9:5031");
	const auto lines = said.take();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].rfind("joining mp game with mods - args: [\"-iwad\", \"", 0), 0u) << lines[0];
	EXPECT_NE(lines[0].find(", selected mods=[\"" + paths.inDocuments("a.pk3") + "\""), std::string::npos);
	EXPECT_EQ(closed, 0) << "the sheet stays; the engine takes over";
}

TEST_F(RegistrySheetTest, JoinIsRefusedForAnUnsafeAddressOrWithoutTheBaseGame)
{
	put("doom2.wad");
	openWith({Game("G1", "10.7.0.9", "doom2.wad", ""), Game("G9", "10.7.0.9", "tnt.wad", "")});
	const MultiplayerConfig stored = MultiplayerConfig::host(2, false);
	model.multiplayerConfig.set(stored);
	model.selectedIWAD.set(std::nullopt);
	const struct
	{
		std::string address;
		int64_t port;
	} refused[] = {{"+quit", 5029}, {"-file", 5029}, {"", 5029}, {"10.7.0.9 +map", 5029}, {"a;b", 5029},
		{"fe80::1", 5029}, {"10.7.0.9", 0}, {"10.7.0.9", 65536}, {"10.7.0.9", (int64_t(1) << 32) + 5029}};
	for (const auto& test : refused)
	{
		RegisteredGame game = row("G1").game();
		game.ip_address = test.address;
		game.port = test.port;
		sheet->joinRegisteredGame(game, {});
		EXPECT_TRUE(launches.empty()) << test.address << ":" << test.port;
		EXPECT_EQ(model.multiplayerConfig.get(), stored) << test.address;
		EXPECT_FALSE(model.selectedIWAD.get().has_value()) << test.address;
		EXPECT_TRUE(RegistryGameRow(game, {}).content().joinRefusal.has_value()) << test.address;
	}
	EXPECT_FALSE(row("G1").content().joinRefusal.has_value());
	// The base game was not found: no launch, whatever is selected.
	EXPECT_FALSE(row("G9").joinEnabled());
	sheet->joinRegisteredGame(row("G9").game(), {});
	EXPECT_TRUE(launches.empty());
	EXPECT_EQ(model.multiplayerConfig.get(), stored);

	// Without add-ons the user's own selection stays.
	model.selectedExternalFiles.set({VelmorFile::decoded(paths.inDocuments("mine.pk3"))});
	row("G1").pressJoin();
	ASSERT_EQ(launches.size(), 1u);
	EXPECT_EQ(model.selectedExternalFiles.get().size(), 1u);
	EXPECT_EQ(model.selectedExternalFiles.get()[0].fileName(), "mine.pk3");

	// Add-on names that would leave the folder are never selected.
	EXPECT_EQ(sheet->documentFiles({"a.pk3", "../x", "a/b", "", ".", std::string(300, 'a')}).size(), 1u);
}

TEST_F(RegistrySheetTest, AnAddressHoldingANulByteIsNotJoinedAndItsRowSaysWhy)
{
	// A fuzzing campaign's reply: "::1", a NUL byte, then words for the
	// engine. inet_pton reads only up to the NUL.
	const auto bytes = testsupport::readFile(
		std::filesystem::path(VELMOR_SOURCE_DIR) / "tests/fuzz/corpus/discover_reply/ip-address-with-nul.json");
	const std::string reply(bytes.begin(), bytes.end());
	const std::string prefix = R"({"games":[)";
	ASSERT_EQ(reply.rfind(prefix, 0), 0u);
	put("doom2.wad");
	openWith({reply.substr(prefix.size(), reply.rfind("]}") - prefix.size())});
	RegistryGameRow& game = row("g1");
	EXPECT_EQ(game.game().ip_address, std::string("::1\0 -exec x", 12));
	ASSERT_TRUE(game.content().joinRefusal.has_value());
	EXPECT_EQ(game.content().joinRefusal->text, "Cannot join: the address holds a NUL byte");
	said.take();
	game.pressJoin();
	EXPECT_TRUE(launches.empty());
	EXPECT_FALSE(model.multiplayerConfig.get().has_value());
	EXPECT_EQ(said.take(), std::vector<std::string>{"Registry game not joined: the address holds a NUL byte"});
}

TEST(InformationTexts, ColoursAndMarkersAsWritten)
{
	const InformationScreenContent privacy = OnlineMultiplayerPrivacyView::content();
	EXPECT_EQ(privacy.title.text, "Online Multiplayer Privacy");
	ASSERT_GE(privacy.text.attributedString.size(), 2u);
	EXPECT_EQ(privacy.text.attributedString[0].text, "Privacy Policy for Online Multiplayer");
	EXPECT_EQ(privacy.text.attributedString[0].colored, ColoredAttribute::Value::yellow);
	for (size_t index = 1; index < privacy.text.attributedString.size(); index++)
		EXPECT_FALSE(privacy.text.attributedString[index].colored.has_value()) << index;
	EXPECT_EQ(privacy.foreground, ColorFor(ColoredAttribute::Value::gray));
	EXPECT_EQ(privacy.text.font, Font::named("PerfectDOSVGA437", 20));

	const InformationScreenContent instructions = MultiplayerInstructionsView::content();
	EXPECT_EQ(instructions.title.text, "Multiplayer Setup Instructions");
	const RichText& runs = instructions.text.attributedString;
	const auto red = std::find_if(runs.begin(), runs.end(),
		[](const ColoredRun& run) { return run.colored == ColoredAttribute::Value::red; });
	ASSERT_NE(red, runs.end());
	EXPECT_EQ(red->text, "select the same mods as the host or the game may not run correctly");

	for (const std::string& shown : std::vector<std::string>{PlainText(privacy.text.attributedString), PlainText(runs)})
	{
		EXPECT_EQ(shown.find("^["), std::string::npos);
		EXPECT_EQ(shown.find("](colored:"), std::string::npos);
	}
	const std::string text = PlainText(runs);
	// Fourteen paragraphs; the fifth and one line of the ninth end in a
	// blank.
	size_t paragraphs = 1;
	for (size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at + 2))
		paragraphs++;
	EXPECT_EQ(paragraphs, 14u);
	EXPECT_NE(text.find("running Mirel. \n\n"), std::string::npos);
	EXPECT_NE(text.find("switch it on there. \n6."), std::string::npos);
	// A desktop's words: clicks, other computers, WireGuard's Linux tools.
	for (const char* phoneOnly : {"Tap", "tapping", "iOS", "App Store", "WireGuard app"})
		EXPECT_EQ(text.find(phoneOnly), std::string::npos) << phoneOnly;
	EXPECT_NE(text.find("discoverable by other devices running Mirel."), std::string::npos);
	EXPECT_NE(text.find("Click the \"Join\" button"), std::string::npos);
	EXPECT_NE(text.find("Click the host to select it."), std::string::npos);
	EXPECT_NE(text.find("\"wireguard-tools\""), std::string::npos);
	EXPECT_NE(text.find("sudo wg-quick up ./wg-mirel.conf"), std::string::npos);
	EXPECT_TRUE(text.ends_with("select \"Launch Now without saving\""));
	EXPECT_NE(text.find("Enable \"Start as Host\" and"), std::string::npos);
}

}
