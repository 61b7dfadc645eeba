// Reading mirel-services.ini from a temporary folder.

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "settings/service_settings.h"
#include "support/tempdir.h"

namespace
{

constexpr const char* Password = "s3cret-Pa55word";

const std::string FullFile = std::string("# Services of this installation\n"
	"registry.base_url = http://10.7.0.1:8100\n"
	"vpn.subnet_prefix=10.7.0.\n"
	"\n"
	"   # indented comment\n"
	"vpn.interface_patterns = wg, tun ,,\r\n"
	"vpnconfig.url = https://vpn.example.test/config\n"
	"vpnconfig.username = player\n"
	"vpnconfig.password = ") + Password + "\n"
	"vpnapp.url = https://apps.example.test/wireguard\n"
	"status.url = https://status.example.test/mirel-status.json\n"
	"tls.ca_file = /tmp/ca.pem\n"
	"device_name = Living room\n";

struct SettingsTest : testing::Test
{
	testsupport::TempDir folder;

	std::string writeSettings(const std::string& text, mode_t mode)
	{
		const auto path = folder.write("mirel-services.ini", text);
		EXPECT_EQ(chmod(path.c_str(), mode), 0);
		return path.string();
	}

	// Loads the file and gives what was printed.
	std::string load(const std::string& path, ServiceSettings& settings)
	{
		testing::internal::CaptureStdout();
		settings = ServiceSettings::load(path);
		return testing::internal::GetCapturedStdout();
	}
};

TEST_F(SettingsTest, PrivateFileGivesEveryKey)
{
	const std::string path = writeSettings(FullFile, 0600);
	ServiceSettings settings;
	const std::string output = load(path, settings);
	EXPECT_EQ(output, "");
	EXPECT_EQ(settings.registryBaseURL, "http://10.7.0.1:8100");
	EXPECT_EQ(settings.vpnSubnetPrefix, "10.7.0.");
	EXPECT_EQ(settings.vpnInterfacePatterns, (std::vector<std::string>{"wg", "tun"}));
	EXPECT_EQ(settings.vpnConfigURL, "https://vpn.example.test/config");
	EXPECT_EQ(settings.vpnConfigUsername, "player");
	EXPECT_EQ(settings.vpnConfigPassword, Password);
	EXPECT_EQ(settings.vpnAppURL, "https://apps.example.test/wireguard");
	EXPECT_EQ(settings.statusURL, "https://status.example.test/mirel-status.json");
	EXPECT_EQ(settings.tlsCAFile, "/tmp/ca.pem");
	EXPECT_EQ(settings.deviceName, "Living room");
}

TEST_F(SettingsTest, CredentialsOfAFileOthersMayReadAreIgnored)
{
	for (mode_t mode : {0644, 0640, 0604, 0620})
	{
		const std::string path = writeSettings(FullFile, mode);
		ServiceSettings settings;
		const std::string output = load(path, settings);
		char modeText[8];
		snprintf(modeText, sizeof modeText, "%04o", unsigned(mode));
		EXPECT_EQ(output, "Settings: " + path + " has mode " + modeText +
			": the VPN configuration credentials in it are ignored until only its owner, you, may read it "
			"(chmod 600)\n");
		EXPECT_EQ(output.find(Password), std::string::npos);
		EXPECT_EQ(settings.registryBaseURL, "http://10.7.0.1:8100");
		EXPECT_EQ(settings.vpnConfigURL, "https://vpn.example.test/config");
		EXPECT_EQ(settings.vpnConfigUsername, "");
		EXPECT_EQ(settings.vpnConfigPassword, "");
	}
	// Without credentials in it, a readable file is no concern.
	const std::string path = writeSettings("status.url = https://status.example.test/x\n", 0644);
	ServiceSettings settings;
	EXPECT_EQ(load(path, settings), "");
}

TEST_F(SettingsTest, BadLinesAndUnknownKeysAreNamedWithoutTheirValues)
{
	const std::string text = std::string("registry.base_url = http://10.7.0.1:8100\n") + Password + "\n" +
		"vpnconfig.pasword = " + Password + "\n" + "= " + Password + "\n" + "vpnconfig.pasword = again\n" +
		"status.url = https://status.example.test/x\n";
	const std::string path = writeSettings(text, 0600);
	ServiceSettings settings;
	const std::string output = load(path, settings);
	EXPECT_EQ(output, "Settings: " + path + ":2: a line without \"=\" is skipped\n" + "Settings: " + path +
		": unknown key \"vpnconfig.pasword\"\n" + "Settings: " + path + ":4: a line without a key is skipped\n");
	EXPECT_EQ(output.find(Password), std::string::npos);
	EXPECT_EQ(settings.registryBaseURL, "http://10.7.0.1:8100");
	EXPECT_EQ(settings.statusURL, "https://status.example.test/x");
	EXPECT_EQ(settings.vpnConfigPassword, "");
}

TEST_F(SettingsTest, MissingFileLeavesEveryServiceUnconfigured)
{
	ServiceSettings settings;
	const std::string output = load((folder.path() / "mirel-services.ini").string(), settings);
	EXPECT_EQ(output, "");
	EXPECT_EQ(settings.registryBaseURL, "");
	EXPECT_EQ(settings.vpnSubnetPrefix, "");
	EXPECT_EQ(settings.vpnConfigPassword, "");
	EXPECT_EQ(settings.vpnInterfacePatterns, (std::vector<std::string>{"utun", "tun", "wg"}));
	char host[256] = {};
	ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
	EXPECT_EQ(settings.deviceName, host);
}

TEST_F(SettingsTest, AFolderInPlaceOfTheFileIsRefused)
{
	const auto path = folder.path() / "mirel-services.ini";
	ASSERT_TRUE(std::filesystem::create_directory(path));
	ServiceSettings settings;
	const std::string output = load(path.string(), settings);
	EXPECT_EQ(output,
		"Settings: " + path.string() + " is not a settings file of at most 1 MiB; every service is unconfigured\n");
	EXPECT_EQ(settings.registryBaseURL, "");
}

TEST(SettingsPath, StandardFileLiesInTheConfigurationFolder)
{
	testsupport::TempDir home;
	const char* previous = getenv("VELMOR_HOME");
	const std::string saved = previous != nullptr ? previous : "";
	setenv("VELMOR_HOME", home.path().c_str(), 1);
	EXPECT_EQ(ServiceSettings::standardPath(), (home.path() / ".config" / "velmor" / "mirel-services.ini").string());
	if (previous != nullptr)
		setenv("VELMOR_HOME", saved.c_str(), 1);
	else
		unsetenv("VELMOR_HOME");
}

}
