// The status document and the online section's download over HTTPS servers
// of the test's own with a certificate made here, trusted as the settings'
// extra authority; the section's texts from the registry's and the status
// document's state.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <fstream>

#include "loopback_servers.h"
#include "multiplayer/online_section.h"
#include "multiplayer/url_opener.h"
#include "support/tempdir.h"

using namespace multiplayertest;

namespace
{

constexpr const char* Password = "s3cret-Pa55";

// Standard output while it lives; given back even when an assertion ends the
// test early.
class StdoutCapture
{
public:
	StdoutCapture() { testing::internal::CaptureStdout(); }
	~StdoutCapture()
	{
		if (!taken)
			std::fputs(take().c_str(), stdout);
	}
	std::string take()
	{
		taken = true;
		return testing::internal::GetCapturedStdout();
	}

private:
	bool taken = false;
};

class OnlineTest : public testing::Test
{
protected:
	OnlineTest()
	{
		// The data folder exists; the "vpn" folder in it is the section's.
		std::filesystem::create_directories(folder.path() / "data");
		CentralRegistryClient::Environment registryEnvironment;
		registryEnvironment.settings.vpnSubnetPrefix = "10.7.0.";
		registryEnvironment.loop = &loop;
		registryEnvironment.http = &http;
		registryEnvironment.interfaces = [this]() -> std::optional<std::vector<InterfaceAddress>> {
			return interfaces;
		};
		registryEnvironment.log = [this](const std::string& line) { lines.push_back(line); };
		registry = CentralRegistryClient::make(std::move(registryEnvironment));
		status = makeStatusManager(https.url("/mirel-status.json", "https"));
		section = makeSection(https.url("/generate-config", "https"));
	}

	std::shared_ptr<MultiplayerStatusManager> makeStatusManager(const std::string& url)
	{
		MultiplayerStatusManager::Environment environment;
		environment.url = url;
		environment.caFile = certificate.certificate.string();
		environment.loop = &loop;
		environment.http = &http;
		environment.log = [this](const std::string& line) { lines.push_back(line); };
		return MultiplayerStatusManager::make(std::move(environment));
	}

	std::shared_ptr<OnlineMultiplayerSection> makeSection(
		const std::string& configURL, const std::string& appURL = "https://apps.example/wireguard")
	{
		OnlineMultiplayerSection::Environment environment;
		environment.settings.vpnConfigURL = configURL;
		environment.settings.vpnConfigUsername = "mirel";
		environment.settings.vpnConfigPassword = Password;
		environment.settings.vpnAppURL = appURL;
		environment.settings.tlsCAFile = certificate.certificate.string();
		environment.loop = &loop;
		environment.http = &http;
		environment.configurationFolder = (folder.path() / "data" / "vpn").string();
		environment.dateStamp = [] { return std::string("20261217"); };
		environment.openURL = [this](const std::string& url) {
			opened.push_back(url);
			return true;
		};
		return OnlineMultiplayerSection::make(std::move(environment), registry, status);
	}

	bool waitFor(const std::function<bool()>& condition) { return TurnUntil(loop, condition); }

	void fetch(Reply reply)
	{
		https.answer("/mirel-status.json", std::move(reply));
		status->fetchStatus();
		ASSERT_TRUE(waitFor([this] { return !status->isLoading.get(); }));
	}
	// Downloads and waits for the outcome: an error text or a saved file.
	void download(Reply reply)
	{
		https.answer("/generate-config", std::move(reply));
		section->sharedConfigurationPath.set(std::nullopt);
		const size_t before = http.pendingCount();
		section->downloadVPNConfiguration();
		ASSERT_TRUE(waitFor([&] { return http.pendingCount() == before && loop.queuedTaskCount() == 0; }));
		while (loop.runOnce(0))
		{
		}
	}
	std::string error() const { return section->wireGuardConfigError.get().value_or(""); }

	testsupport::TempDir folder;
	TestCertificate certificate{folder.path()};
	LoopbackServer https{certificate.certificate, certificate.key};
	FakeClock clock;
	RunLoop loop{clock};
	HttpClient http;
	std::vector<InterfaceAddress> interfaces;
	std::vector<std::string> lines;
	std::vector<std::string> opened;
	std::shared_ptr<CentralRegistryClient> registry;
	std::shared_ptr<MultiplayerStatusManager> status;
	std::shared_ptr<OnlineMultiplayerSection> section;
};

TEST_F(OnlineTest, StatusDocumentDecidesWhetherOnlinePlayIsOffered)
{
	EXPECT_FALSE(status->status.get().has_value());
	fetch({200, R"({"mp_available":true,"mp_available_zero":false,"other":1})"});
	EXPECT_EQ(status->status.get(), (MultiplayerStatusResponse{true, false}));
	EXPECT_FALSE(status->error.get().has_value());
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines.back(), "response status: MultiplayerStatusResponse(mpAvailable: true, mpAvailableZero: false)");
	// Every fetch asks past any cache.
	EXPECT_EQ(https.received().back().cacheControl, "no-cache");

	struct Refused
	{
		const char* what;
		Reply reply;
	};
	const Refused refused[] = {
		{"missing key", {200, R"({"mp_available":false})"}},
		{"not a boolean", {200, R"({"mp_available":1,"mp_available_zero":false})"}},
		{"error page", {404, "<html><body>Not Found</body></html>", "text/html"}},
		{"nested brackets", {200, std::string(100000, '[')}},
		{"not an object", {200, "[true,false]"}},
	};
	for (const Refused& test : refused)
	{
		fetch(test.reply);
		EXPECT_EQ(status->error.get().value_or("").rfind("Failed to fetch status: ", 0), 0u) << test.what;
		// The earlier document stays in force.
		EXPECT_EQ(status->status.get(), (MultiplayerStatusResponse{true, false})) << test.what;
	}

	// A fetch that cannot reach the server, or would go out unencrypted.
	for (const std::string& url :
		{"https://127.0.0.1:" + std::to_string(ClosedPort()) + "/mirel-status.json", https.url("/mirel-status.json", "http")})
	{
		auto other = makeStatusManager(url);
		other->fetchStatus();
		ASSERT_TRUE(waitFor([&] { return !other->isLoading.get(); })) << url;
		EXPECT_EQ(other->error.get().value_or("").rfind("Failed to fetch status: ", 0), 0u) << url;
		EXPECT_FALSE(other->status.get().has_value());
	}

	// A certificate nobody vouches for is a transport failure.
	MultiplayerStatusManager::Environment untrusted;
	untrusted.url = https.url("/mirel-status.json", "https");
	untrusted.loop = &loop;
	untrusted.http = &http;
	auto strict = MultiplayerStatusManager::make(std::move(untrusted));
	strict->fetchStatus();
	ASSERT_TRUE(waitFor([&] { return !strict->isLoading.get(); }));
	EXPECT_EQ(strict->error.get().value_or("").rfind("Failed to fetch status: ", 0), 0u);
	EXPECT_FALSE(strict->status.get().has_value());
}

TEST_F(OnlineTest, HeaderAndListFollowTheStatusAndTheVPN)
{
	struct Case
	{
		std::optional<MultiplayerStatusResponse> document;
		bool vpn;
		bool games;
		const char* status;
		StatusColor color;
		const char* list;
	};
	const RegisteredGame game{"id", "G1", "Alice", "10.7.0.9", 5029, {}, 1};
	const Case cases[] = {
		{std::nullopt, true, false, "Unavailable", StatusColor::red, OnlineMultiplayerSection::NoGamesText},
		{MultiplayerStatusResponse{false, true}, true, false, "Unavailable", StatusColor::red, OnlineMultiplayerSection::NoGamesText},
		{MultiplayerStatusResponse{true, false}, false, true, "Not Connected", StatusColor::red,
			"Please connect to our WireGuard VPN network first."},
		{MultiplayerStatusResponse{true, false}, true, false, "Connected", StatusColor::green, "No VPN games found"},
		{MultiplayerStatusResponse{true, false}, true, true, "Connected", StatusColor::green, ""},
	};
	for (const Case& test : cases)
	{
		status->status.set(test.document);
		registry->isVPNConnected.set(test.vpn);
		registry->availableGames.set(test.games ? std::vector<RegisteredGame>{game} : std::vector<RegisteredGame>{});
		const SectionHeader header = section->header();
		EXPECT_EQ(header.title, "Online Multiplayer");
		EXPECT_EQ(header.statusText, test.status);
		EXPECT_EQ(header.color, test.color) << test.status;
		EXPECT_EQ(section->onlineAvailable(), test.document && test.document->mpAvailable);
		EXPECT_EQ(section->listAreaText(), test.list) << test.status;
		EXPECT_EQ(section->listArea() == OnlineMultiplayerSection::ListArea::games, test.vpn && test.games);
	}
	EXPECT_STREQ(OnlineMultiplayerSection::UnavailableText, "Online Multiplayer is not available at this time.");

	section->openVPNApp();
	EXPECT_EQ(opened, std::vector<std::string>{"https://apps.example/wireguard"});
	EXPECT_EQ(std::string(OnlineMultiplayerSection::ExplanationText).find("App Store"), std::string::npos);
	// With no page in the settings, WireGuard's own install page.
	opened.clear();
	makeSection("", "")->openVPNApp();
	EXPECT_EQ(opened, std::vector<std::string>{"https://www.wireguard.com/install/"});
}

TEST_F(OnlineTest, DownloadSavesThePrivateConfigurationOrSaysWhyNot)
{
	StdoutCapture captured;
	const std::string text = "[Interface]\nPrivateKey = abc=\nAddress = 10.7.0.5/32\n";
	download({200, text, "text/plain"});
	EXPECT_EQ(error(), "");
	const std::string folderPath = (folder.path() / "data" / "vpn").string();
	const std::string path = folderPath + "/Mirel-WireGuard-20261217.conf";
	ASSERT_EQ(section->sharedConfigurationPath.get(), path);
	std::ifstream saved(path);
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), text);
	struct stat info = {};
	ASSERT_EQ(stat(path.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	ASSERT_EQ(stat(folderPath.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0700u);
	// Basic credentials from the settings, sent only over the verified link.
	EXPECT_EQ(https.received().back().authorization, "Basic bWlyZWw6czNjcmV0LVBhNTU=");

	// A second download of the day replaces the file.
	download({200, "[Interface]\n", "text/plain"});
	std::ifstream again(path);
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "[Interface]\n");

	struct Failure
	{
		const char* what;
		Reply reply;
		const char* text;
	};
	const Failure failures[] = {
		{"refused credentials", {401, "no", "text/plain"}, "Server error: 401"},
		{"empty body", {200, ""}, "No data received"},
		{"not UTF-8", {200, std::string("[Interface]\n\xC0\xAF\xFF", 15), "text/plain"}, "Invalid configuration data"},
		{"oversized", {200, std::string((1 << 20) + 1, 'a'), "text/plain"}, "Download failed: reply larger than 1 MiB"},
	};
	std::filesystem::remove(path);
	for (const Failure& test : failures)
	{
		download(test.reply);
		EXPECT_EQ(error(), test.text) << test.what;
		EXPECT_FALSE(section->sharedConfigurationPath.get().has_value()) << test.what;
		EXPECT_FALSE(std::filesystem::exists(path)) << test.what;
	}

	// A new download clears the earlier error at once, before any reply.
	https.answer("/generate-config", {200, text, "text/plain"});
	section->downloadVPNConfiguration();
	EXPECT_EQ(section->wireGuardConfigError.get(), std::nullopt);
	ASSERT_TRUE(waitFor([this] { return section->sharedConfigurationPath.get().has_value(); }));

	// A closed port, an address without https, and a redirect that leaves
	// for plain HTTP.
	for (const std::string& url : {"https://127.0.0.1:" + std::to_string(ClosedPort()) + "/generate-config",
			 https.url("/generate-config", "http"), https.url("/to-http", "https")})
	{
		https.answer("/to-http", {302, "", "text/plain", {{"Location", https.url("/generate-config", "http")}}});
		section = makeSection(url);
		download({200, text, "text/plain"});
		EXPECT_EQ(error().rfind("Download failed: ", 0), 0u) << url << ": " << error();
		EXPECT_FALSE(section->sharedConfigurationPath.get().has_value());
	}

	// Credentials never follow a redirect to another host.
	LoopbackServer other{certificate.certificate, certificate.key};
	other.answer("/generate-config", {200, text, "text/plain"});
	https.answer("/elsewhere", {302, "", "text/plain",
		{{"Location", "https://localhost:" + std::to_string(other.port()) + "/generate-config"}}});
	section = makeSection(https.url("/elsewhere", "https"));
	download({200, text, "text/plain"});
	ASSERT_EQ(other.received().size(), 1u) << error();
	EXPECT_EQ(other.received()[0].authorization, "");

	const std::string output = captured.take();
	for (const std::string& said : lines)
		EXPECT_EQ(said.find(Password), std::string::npos) << said;
	EXPECT_EQ(output.find(Password), std::string::npos);
}

TEST_F(OnlineTest, SavedConfigurationStaysInAPrivateFolderOfTheUser)
{
	const auto base = folder.path() / "save";
	std::filesystem::create_directories(base);
	// A folder others may enter is made private first.
	const std::string open = (base / "open").string();
	ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
	chmod(open.c_str(), 0777);
	const SavedConfiguration saved = SaveVPNConfiguration(open, "20261217", "x");
	ASSERT_EQ(saved.error, "");
	struct stat info = {};
	stat(open.c_str(), &info);
	EXPECT_EQ(info.st_mode & 0777, 0700u);

	// A link in place of the folder, a file, or a date that is no date.
	std::filesystem::create_symlink(open, base / "link");
	std::filesystem::path file = folder.write("save/file", "x");
	EXPECT_NE(SaveVPNConfiguration((base / "link").string(), "20261217", "x").error, "");
	EXPECT_NE(SaveVPNConfiguration(file.string(), "20261217", "x").error, "");
	EXPECT_NE(SaveVPNConfiguration(open, "../../x", "x").error, "");
	EXPECT_NE(SaveVPNConfiguration("", "20261217", "x").error, "");
	// Nothing but the day's file is left behind.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(open), {}), 1);

	struct Case
	{
		std::string bytes;
		bool valid;
	};
	const Case cases[] = {{"plain", true}, {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true}, {"\xC0\xAF", false},
		{"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xE2\x82", false}, {"\x80", false}};
	for (const Case& test : cases)
		EXPECT_EQ(IsValidUTF8(test.bytes), test.valid) << test.bytes;
}

TEST(URLOpener, OpensOnlyHTTPSAddressesAsOneArgument)
{
	testsupport::TempDir folder;
	const auto record = folder.path() / "arguments";
	const auto opener = folder.write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.string() + ".part\" && mv \"" +
			record.string() + ".part\" \"" + record.string() + "\"\n");
	std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

	for (const char* refused : {"http://apps.example/x", "file:///etc/passwd", "https://a b", "https://a\n-b", "https://",
			 "javascript:alert(1)", ""})
		EXPECT_FALSE(OpenHTTPSURL(refused, opener.string())) << refused;
	EXPECT_FALSE(std::filesystem::exists(record));

	const std::string url = "https://apps.example/x?a=1&b=$(touch${IFS}pwned);c";
	ASSERT_TRUE(OpenHTTPSURL(url, opener.string()));
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	std::ifstream written(record);
	std::string count, argument;
	std::getline(written, count);
	std::getline(written, argument);
	EXPECT_EQ(count, "1");
	EXPECT_EQ(argument, url);
	EXPECT_FALSE(std::filesystem::exists(folder.path() / "pwned"));
}

}
