// The registry client against a registry of the test's own on 127.0.0.1, on
// a run loop with a fake clock and a made-up set of network interfaces.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>

#include "loopback_servers.h"
#include "multiplayer/central_registry_client.h"
#include "shared/launcher_view_model.h"
#include "support/tempdir.h"

using namespace multiplayertest;

namespace
{

struct LogLine
{
	TimeInterval at;
	std::string text;
};

const std::vector<InterfaceAddress> Connected = {
	{"lo", AF_INET, "127.0.0.1"}, {"wg0", AF_INET, "10.7.0.5"}, {"tun0", AF_INET6, "fe80::1"}};

class RegistryTest : public testing::Test
{
protected:
	RegistryTest()
	{
		interfaces = Connected;
		client = makeClient(server.url(""));
	}

	std::shared_ptr<CentralRegistryClient> makeClient(const std::string& baseURL)
	{
		CentralRegistryClient::Environment environment;
		environment.settings.registryBaseURL = baseURL;
		environment.settings.vpnSubnetPrefix = "10.7.0.";
		environment.settings.deviceName = "Test Host";
		environment.loop = &loop;
		environment.http = &http;
		environment.interfaces = [this]() -> std::optional<std::vector<InterfaceAddress>> {
			++interfaceReads;
			if (failingReadsFrom != 0 && interfaceReads >= failingReadsFrom)
				return std::nullopt;
			return interfaces;
		};
		environment.log = [this](const std::string& line) { lines.push_back({clock.elapsed(), line}); };
		return CentralRegistryClient::make(std::move(environment));
	}

	std::vector<std::string> texts() const
	{
		std::vector<std::string> out;
		for (const LogLine& line : lines)
			out.push_back(line.text);
		return out;
	}
	bool logged(const std::string& text) const
	{
		return std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) { return line.text == text; });
	}
	bool loggedStart(const std::string& start) const
	{
		return std::any_of(
			lines.begin(), lines.end(), [&](const LogLine& line) { return line.text.rfind(start, 0) == 0; });
	}
	bool waitFor(const std::function<bool()>& condition) { return TurnUntil(loop, condition); }
	void settle()
	{
		waitFor([this] { return http.pendingCount() == 0; });
		while (loop.runOnce(0))
		{
		}
	}

	// Publishes and waits until the registration's heartbeat went out.
	void publishAndRegister()
	{
		server.answer("/register", {200, "{}"});
		server.answer("/heartbeat", {200, "{}"});
		const size_t before = server.count("/heartbeat");
		client->startPublishingWithPort(5029);
		ASSERT_TRUE(waitFor([&] { return server.count("/heartbeat") == before + 1; }));
		settle();
	}

	LoopbackServer server;
	FakeClock clock;
	RunLoop loop{clock};
	std::vector<InterfaceAddress> interfaces;
	int interfaceReads = 0;
	int failingReadsFrom = 0;
	std::vector<LogLine> lines;
	// Declared after the loop, so that it stops before the loop goes.
	HttpClient http;
	std::shared_ptr<CentralRegistryClient> client;
};

std::string GameJSON(const std::string& host, const std::string& extra = R"("last_seen":1700000000.5)")
{
	return R"({"game_id":"G1","host_name":")" + host +
		R"(","ip_address":"10.7.0.9","port":5029,"metadata":{"iwad":"DOOM II","iwadFilename":"doom2.wad"},)" + extra + "}";
}

TEST_F(RegistryTest, VPNCheckLooksForATunnelAddressInTheSubnet)
{
	EXPECT_TRUE(client->checkVPNStatus());
	// The caller has the answer at once; the flag follows on the run loop.
	EXPECT_FALSE(client->isVPNConnected.get());
	loop.runOnce(0);
	EXPECT_TRUE(client->isVPNConnected.get());

	struct Case
	{
		const char* what;
		std::vector<InterfaceAddress> interfaces;
		bool connected;
	};
	const Case cases[] = {
		{"tunnel outside the subnet", {{"tun1", AF_INET, "10.8.0.2"}}, false},
		{"subnet address on no tunnel", {{"eth0", AF_INET, "10.7.0.3"}}, false},
		{"IPv6 on a tunnel", {{"utun3", AF_INET6, "10.7.0.4"}}, false},
		{"utun in the subnet", {{"utun3", AF_INET, "10.7.0.4"}}, true},
	};
	for (const Case& test : cases)
	{
		interfaces = test.interfaces;
		EXPECT_EQ(client->checkVPNStatus(), test.connected) << test.what;
		loop.runOnce(0);
		EXPECT_EQ(client->isVPNConnected.get(), test.connected) << test.what;
	}

	// A list that cannot be read says no and leaves the flag alone.
	failingReadsFrom = interfaceReads + 1;
	EXPECT_FALSE(client->checkVPNStatus());
	loop.runOnce(0);
	EXPECT_TRUE(client->isVPNConnected.get());
}

TEST_F(RegistryTest, PublishingOutsideTheVPNSendsNothing)
{
	interfaces = {{"tun1", AF_INET, "10.8.0.2"}};
	client->startPublishingWithPort(5029);
	settle();
	EXPECT_EQ(texts(), (std::vector<std::string>{"Registry: Starting to publish game on port 5029",
						   "Registry: Not connected to VPN, cannot publish game"}));
	EXPECT_TRUE(server.received().empty());
	EXPECT_FALSE(client->isHosting.get());
}

TEST_F(RegistryTest, RegisteredGameSendsItsHeartbeatEveryFifteenSeconds)
{
	publishAndRegister();
	const auto id = client->gameID.value();
	EXPECT_EQ(id.size(), 36u);
	EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
	EXPECT_TRUE(client->isHosting.get());

	const Received registration = server.received().front();
	EXPECT_EQ(registration.path, "/register");
	EXPECT_EQ(registration.contentType, "application/json");
	EXPECT_EQ(registration.body, R"({"game_id":")" + id +
			R"(","host_name":"Test Host","ip_address":"10.7.0.5","port":5029,"metadata":{}})");
	EXPECT_TRUE(logged("Registry: Device WireGuard IP: 10.7.0.5"));
	EXPECT_TRUE(logged("Register: about to register with data: " + registration.body));
	EXPECT_TRUE(logged("Registry: Game registered successfully with ID: " + id));
	EXPECT_TRUE(logged("Registry: Starting heartbeat timer"));

	for (int tick = 1; tick <= 2; ++tick)
	{
		clock.advance(15.0);
		loop.runOnce(0);
		ASSERT_TRUE(waitFor([&] { return server.count("/heartbeat") == size_t(tick + 1); }));
	}
	settle();
	std::vector<TimeInterval> sent;
	for (const LogLine& line : lines)
		if (line.text == "Registry: Sending heartbeat for " + id)
			sent.push_back(line.at);
	EXPECT_EQ(sent, (std::vector<TimeInterval>{0, 15, 30}));
	EXPECT_TRUE(logged("Registry: Heartbeat successful for " + id));
	for (const Received& request : server.received())
	{
		if (request.path == "/heartbeat")
		{
			EXPECT_EQ(request.body, R"({"game_id":")" + id + R"("})");
		}
	}
}

TEST_F(RegistryTest, PublishedMetadataNamesTheSelectedFiles)
{
	testsupport::TempDir folder;
	UserDefaults defaults{(folder.path() / "defaults").string()};
	auto launcher = std::make_shared<LauncherViewModel>(
		LauncherPaths{(folder.path() / "Documents").string(), (folder.path() / "Bundle").string()}, defaults, loop);
	client->launcherVM = launcher;
	EXPECT_TRUE(client->publishedMetadata().empty());

	launcher->selectedIWAD.set(VelmorFile::decoded("/docs/DOOM2.WAD"));
	EXPECT_EQ(client->publishedMetadata(),
		(std::map<std::string, std::string>{{"iwadFilename", "DOOM2.WAD"}, {"iwad", "DOOM II"}}));

	launcher->selectedExternalFiles.set({VelmorFile::decoded("/docs/a.pk3"), VelmorFile::decoded("/docs/b.wad")});
	publishAndRegister();
	const std::string body = server.received().front().body;
	EXPECT_NE(body.find(R"("metadata":{"iwad":"DOOM II","iwadFilename":"DOOM2.WAD","mods":"a.pk3,b.wad"})"),
		std::string::npos)
		<< body;
}

TEST_F(RegistryTest, FailedRegistrationsStartNoHeartbeat)
{
	// An error status is a failure.
	server.answer("/register", {500, "oops", "text/plain"});
	client->startPublishingWithPort(5029);
	ASSERT_TRUE(waitFor([this] { return logged("Registry: Registration error: HTTP 500"); }));
	settle();
	EXPECT_EQ(client->heartbeatTimer, nullptr);
	EXPECT_FALSE(logged("Registry: Starting heartbeat timer"));
	EXPECT_TRUE(client->isHosting.get());

	// No address at the second look: there is no made-up one to send.
	lines.clear();
	const size_t before = server.received().size();
	failingReadsFrom = interfaceReads + 2;
	client->startPublishingWithPort(5029);
	settle();
	EXPECT_TRUE(logged("Registry: Device WireGuard IP: unknown"));
	EXPECT_TRUE(logged("Registry: Failed to publish - missing IP or game ID"));
	// Only the earlier game's unregistration went out.
	const auto received = server.received();
	ASSERT_EQ(received.size(), before + 1);
	EXPECT_EQ(received.back().path, "/unregister");

	// A registry that cannot be reached.
	auto unreachable = makeClient("http://127.0.0.1:" + std::to_string(ClosedPort()));
	lines.clear();
	failingReadsFrom = 0;
	unreachable->startPublishingWithPort(5029);
	ASSERT_TRUE(waitFor([this] { return loggedStart("Registry: Registration error: "); }));
	EXPECT_EQ(unreachable->heartbeatTimer, nullptr);

	// Without a registry address nothing is sent.
	auto unconfigured = makeClient("");
	lines.clear();
	unconfigured->startPublishingWithPort(5029);
	unconfigured->discoverGames();
	settle();
	const auto said = texts();
	EXPECT_EQ(std::count(said.begin(), said.end(), "Registry: no registry address configured"), 2);
	EXPECT_EQ(server.received().size(), before + 1);
}

TEST_F(RegistryTest, EndedGamesLeaveTheRegistry)
{
	publishAndRegister();
	const std::string first = client->gameID.value();
	// A slow registry: its answer to the unregistration takes a while.
	server.answer("/unregister", {200, "{}", "application/json", {}, false, std::chrono::milliseconds(300)});

	// Publishing again first takes the earlier game off the list, and only
	// then registers the new one.
	client->startPublishingWithPort(5029);
	ASSERT_TRUE(waitFor([this] { return server.count("/heartbeat") == 2; }));
	settle();
	const std::string second = client->gameID.value();
	EXPECT_NE(first, second);
	const auto received = server.received();
	ASSERT_EQ(received.size(), 5u);
	EXPECT_EQ(received[2].path + " " + received[2].body, R"(/unregister {"game_id":")" + first + R"("})");
	EXPECT_EQ(received[3].path, "/register");
	EXPECT_NE(received[3].body.find(second), std::string::npos);
	EXPECT_EQ(received[4].path, "/heartbeat");
	for (const Received& request : received)
		EXPECT_EQ(request.othersUnanswered, 0) << request.path << " went out before the request ahead was answered";
	server.answer("/unregister", {200, "{}"});
	// The earlier game's unregistration leaves the new one hosting.
	EXPECT_TRUE(client->isHosting.get());
	ASSERT_NE(client->heartbeatTimer, nullptr);

	// A failing unregistration keeps the heartbeat.
	server.answer("/unregister", {503, "busy", "text/plain"});
	client->stopPublishing();
	ASSERT_TRUE(waitFor([this] { return logged("Registry: Unregistration error: HTTP 503"); }));
	EXPECT_TRUE(client->heartbeatTimer->isValid());

	server.answer("/unregister", {200, "{}"});
	client->unregisterGame();
	ASSERT_TRUE(waitFor([this] { return !client->gameID.has_value(); }));
	EXPECT_TRUE(logged("Registry: Unregistering game with ID: " + second));
	EXPECT_TRUE(logged("Registry: Game unregistered successfully"));
	EXPECT_TRUE(logged("Registry: Stopping valid heartbeat timer"));
	EXPECT_FALSE(client->isHosting.get());
	EXPECT_EQ(client->heartbeatTimer, nullptr);

	// Unset identifier: no heartbeat, no unregistration.
	const size_t before = server.received().size();
	client->unregisterGame();
	clock.advance(15.0);
	settle();
	EXPECT_EQ(server.received().size(), before);

	// The process's end unregisters on the spot, without the run loop.
	publishAndRegister();
	const std::string third = client->gameID.value();
	client->unregisterBeforeExit();
	EXPECT_FALSE(client->gameID.has_value());
	EXPECT_EQ(server.received().back().body, R"({"game_id":")" + third + R"("})");
	EXPECT_EQ(client->heartbeatTimer, nullptr);
}

TEST_F(RegistryTest, AGameStoppedAsTheProcessEndsIsUnregisteredOnce)
{
	// "Cancel and Quit" while hosting: the engine stops announcing, which
	// asks for the unregistration, and ends without turning the run loop
	// again; the exit handler follows.
	publishAndRegister();
	const std::string id = client->gameID.value();
	server.answer("/unregister", {200, "{}", "application/json", {}, false, std::chrono::milliseconds(200)});
	client->unregisterGame();
	client->unregisterBeforeExit();
	EXPECT_EQ(server.count("/unregister"), 1u);
	EXPECT_FALSE(client->gameID.has_value());
	EXPECT_TRUE(logged("Registry: Game unregistered successfully"));
	settle();
	EXPECT_EQ(server.count("/unregister"), 1u);

	// Asked for behind a heartbeat still on its way: the exit handler waits
	// for the heartbeat, then sends the unregistration itself, once.
	server.answer("/unregister", {200, "{}"});
	publishAndRegister();
	const std::string again = client->gameID.value();
	server.answer("/heartbeat", {200, "{}", "application/json", {}, false, std::chrono::milliseconds(200)});
	clock.advance(15.0);
	loop.runOnce(0);
	client->unregisterGame();
	client->unregisterBeforeExit();
	settle();
	const auto received = server.received();
	EXPECT_EQ(server.count("/unregister"), 2u);
	EXPECT_EQ(received.back().path + " " + received.back().body, R"(/unregister {"game_id":")" + again + R"("})");
	for (const Received& request : received)
		EXPECT_EQ(request.othersUnanswered, 0) << request.path;
	EXPECT_FALSE(client->gameID.has_value());
}

TEST_F(RegistryTest, ASlowRegistryGetsOneWaitingHeartbeat)
{
	publishAndRegister();
	server.answer("/heartbeat", {200, "{}", "application/json", {}, false, std::chrono::milliseconds(300)});
	// Four beats while the first is still on its way: one goes out, one
	// waits, the rest would say the same.
	for (int beat = 0; beat < 4; beat++)
	{
		clock.advance(15.0);
		loop.runOnce(0);
	}
	settle();
	ASSERT_TRUE(waitFor([this] { return server.count("/heartbeat") == 3; }));
	settle();
	EXPECT_EQ(server.count("/heartbeat"), 3u) << "the registration's own, the one on its way and the one waiting";
}

TEST_F(RegistryTest, DiscoveryReplacesTheListOnlyWithAGoodReply)
{
	client->availableGames.set({RegisteredGame{"old", "G0", "earlier", "10.7.0.8", 5029, {}, 1}});
	auto discover = [this](Reply reply) {
		server.answer("/discover", std::move(reply));
		lines.clear();
		const size_t before = server.count("/discover");
		client->discoverGames();
		EXPECT_TRUE(waitFor([&] { return server.count("/discover") == before + 1; }));
		settle();
	};
	auto listedHost = [this]() {
		const auto& games = client->availableGames.get();
		return games.size() == 1 ? games[0].host_name : "(" + std::to_string(games.size()) + " games)";
	};

	// Replies that change nothing and say nothing.
	for (const char* body : {R"({"games":"x"})", "{}", "[1]", R"({"games":[1]})"})
	{
		discover({200, body});
		EXPECT_EQ(texts(), std::vector<std::string>{"Registry: Discovering games..."}) << body;
		EXPECT_EQ(listedHost(), "earlier") << body;
	}

	struct Failure
	{
		const char* what;
		Reply reply;
		const char* line;
	};
	const std::string deep(100000, '[');
	const Failure failures[] = {
		{"server error", {503, "busy", "text/plain"}, "Registry: Discovery error: HTTP 503"},
		{"no body", {200, ""}, "Registry: No data returned from discovery"},
		{"not JSON", {200, "<html>"}, "Registry: JSON parsing error: "},
		{"element without last_seen", {200, R"({"games":[)" + GameJSON("a", R"("x":1)") + "]}"}, "Registry: JSON parsing error: "},
		{"port as text",
			{200, R"({"games":[{"game_id":"G","host_name":"h","ip_address":"a","port":"5029","metadata":{},"last_seen":1}]})"},
			"Registry: JSON parsing error: "},
		{"2 MiB", {200, R"({"games":[)" + GameJSON(std::string(2 << 20, 'a')) + "]}"}, "Registry: JSON parsing error: "},
		{"5 KiB host name", {200, R"({"games":[)" + GameJSON(std::string(5 << 10, 'a')) + "]}"}, "Registry: JSON parsing error: "},
		{"nested brackets", {200, deep}, "Registry: JSON parsing error: "},
	};
	for (const Failure& test : failures)
	{
		discover(test.reply);
		ASSERT_EQ(lines.size(), 2u) << test.what;
		EXPECT_EQ(lines[1].text.rfind(test.line, 0), 0u) << test.what << ": " << lines[1].text;
		EXPECT_EQ(listedHost(), "earlier") << test.what;
	}
	std::string many = R"({"games":[)";
	for (int i = 0; i < 300; ++i)
		many += (i > 0 ? "," : "") + GameJSON("h" + std::to_string(i));
	discover({200, many + "]}"});
	EXPECT_EQ(lines.back().text, "Registry: JSON parsing error: more than 256 games");
	EXPECT_EQ(listedHost(), "earlier");

	discover({200, R"({"games":[)" + GameJSON("Alice") + "]}"});
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[1].text, "Registry: Discovered 1 games");
	EXPECT_EQ(lines[2].text.rfind("Games: [RegisteredGame(", 0), 0u);
	ASSERT_EQ(listedHost(), "Alice");
	const RegisteredGame& game = client->availableGames.get()[0];
	EXPECT_EQ(game.port, 5029);
	EXPECT_EQ(game.metadata.at("iwadFilename"), "doom2.wad");
	EXPECT_DOUBLE_EQ(game.last_seen, 1700000000.5);
	EXPECT_EQ(game.id.size(), 36u);

	discover({200, R"({"games":[]})"});
	EXPECT_EQ(lines.back().text, "Games: []");
	EXPECT_EQ(lines[1].text, "Registry: Discovered 0 games");
	EXPECT_TRUE(client->availableGames.get().empty());

	// Outside the VPN the list empties without a request.
	client->availableGames.set({RegisteredGame{"old", "G0", "earlier", "10.7.0.8", 5029, {}, 1}});
	interfaces = {};
	lines.clear();
	const size_t before = server.received().size();
	client->discoverGames();
	settle();
	EXPECT_EQ(texts(), (std::vector<std::string>{"Registry: Discovering games...",
						   "Registry: Not connected to VPN, skipping discovery"}));
	EXPECT_TRUE(client->availableGames.get().empty());
	EXPECT_EQ(server.received().size(), before);

	// The sheet asks every few seconds: that the device is outside the VPN
	// is said once, and again only after a discovery went out.
	lines.clear();
	client->discoverGames();
	client->discoverGames();
	settle();
	EXPECT_EQ(texts(), std::vector<std::string>{});
	interfaces = Connected;
	discover({200, R"({"games":[]})"});
	EXPECT_EQ(lines.front().text, "Registry: Discovering games...");
	interfaces = {};
	lines.clear();
	client->discoverGames();
	settle();
	EXPECT_EQ(texts(), (std::vector<std::string>{"Registry: Discovering games...",
						   "Registry: Not connected to VPN, skipping discovery"}));
}

// Where no registry is set up no VPN was asked for: hosting and the
// sheet's discoveries never speak of one, and the missing registry is said
// once by the discoveries.
TEST_F(RegistryTest, WithoutARegistryTheVPNGoesUnmentioned)
{
	interfaces = {};
	auto unconfigured = makeClient("");
	unconfigured->startPublishingWithPort(5029);
	for (int poll = 0; poll < 3; poll++)
		unconfigured->discoverGames();
	settle();
	EXPECT_EQ(texts(), (std::vector<std::string>{"Registry: Starting to publish game on port 5029",
						   "Registry: no registry address configured", "Registry: Discovering games...",
						   "Registry: no registry address configured"}));
	EXPECT_FALSE(unconfigured->isHosting.get());
	EXPECT_FALSE(unconfigured->gameID.has_value());
	EXPECT_TRUE(server.received().empty());
}

}
