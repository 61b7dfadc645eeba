// The announcement on a real Avahi daemon, end to end: the engine's bridge
// announces the hosted game, Avahi's own browser and the application's see
// it with its port and base game, and after the stop it is gone from both.
//
// The test starts its own D-Bus system bus (a socket in a temporary folder)
// and its own daemon, which lives in a private network namespace on a
// virtual interface pair, so nothing reaches a real network. That needs
// root and the daemons' packages (scripts/deps, and scripts/deps live for
// Avahi's browser and publisher); without them it skips and says which is
// missing. The announcing side runs as a fresh process of this program:
// D-Bus reads the bus address once per process.

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/multiplayer/multiplayer_fixtures.h"
#include "multiplayer/announcement.h"
#include "multiplayer/bonjour_service_browser.h"
#include "platform/app_bridge.h"
#include "runloop/run_loop.h"
#include "settings/service_settings.h"
#include "support/tempdir.h"

extern char** environ;

namespace
{

constexpr const char* LiveFolderVariable = "MIREL_LIVE_AVAHI_FOLDER";
// Set by its own CTest entry (local_network_live), which runs these cases
// alone: within the whole test program the announcing process did not get
// its announcement out, and that is not understood yet.
constexpr const char* LiveRunVariable = "MIREL_LIVE_AVAHI";

bool Exists(const std::filesystem::path& path)
{
	std::error_code error;
	return std::filesystem::exists(path, error);
}

// Waits up to the given number of tenths of a second for the test.
template <typename Test>
bool WaitFor(int tenths, Test test)
{
	for (int tenth = 0; tenth < tenths; tenth++)
	{
		if (test())
			return true;
		usleep(100000);
	}
	return test();
}

// Starts a program with the extra environment entries; its output goes to
// the log file.
pid_t Spawn(const std::vector<std::string>& words, const std::vector<std::string>& extraEnvironment,
	const std::filesystem::path& log)
{
	std::vector<char*> argv;
	for (const std::string& word : words)
		argv.push_back(const_cast<char*>(word.c_str()));
	argv.push_back(nullptr);
	std::vector<std::string> environment(extraEnvironment);
	for (char** entry = environ; *entry != nullptr; entry++)
		environment.emplace_back(*entry);
	std::vector<char*> envp;
	for (std::string& entry : environment)
		envp.push_back(entry.data());
	envp.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
	pid_t pid = -1;
	if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
		pid = -1;
	posix_spawn_file_actions_destroy(&actions);
	return pid;
}

std::string Read(const std::filesystem::path& path)
{
	std::ifstream file(path);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The processes the test started, ended and reaped whatever happens.
struct Started
{
	std::vector<pid_t> pids;
	~Started()
	{
		for (auto pid = pids.rbegin(); pid != pids.rend(); ++pid)
		{
			kill(*pid, SIGTERM);
			if (!WaitFor(50, [&] { return waitpid(*pid, nullptr, WNOHANG) == *pid; }))
			{
				kill(*pid, SIGKILL);
				waitpid(*pid, nullptr, 0);
			}
		}
	}
};

TEST(LocalNetworkLive, AnnouncedGameIsBrowsableUntilStopped)
{
	if (getenv(LiveFolderVariable) != nullptr)
		GTEST_SKIP() << "This is the announcing process of the live test";
	if (getenv(LiveRunVariable) == nullptr)
		GTEST_SKIP() << "Runs in its own CTest entry, local_network_live (" << LiveRunVariable << "=1)";
	if (geteuid() != 0)
		GTEST_SKIP() << "Needs root, to start a daemon in a private network namespace";
	for (const char* tool : {"/usr/sbin/avahi-daemon", "/usr/bin/avahi-browse", "/usr/bin/dbus-daemon", "/usr/bin/unshare",
			 "/usr/sbin/ip"})
	{
		if (!Exists(tool))
			GTEST_SKIP() << tool << " is not installed (scripts/deps installs the daemons, scripts/deps live Avahi's browser)";
	}

	// Avahi keeps one process-id file per machine, so a second daemon
	// refuses to start while another run of this test (another build
	// folder's) has its own up: runs take turns.
	const int turn = open("/tmp/mirel-live-avahi.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
	ASSERT_GE(turn, 0) << "cannot open /tmp/mirel-live-avahi.lock";
	const std::unique_ptr<int, void (*)(int*)> turnHeld(new int(turn), [](int* fd) {
		close(*fd);
		delete fd;
	});
	ASSERT_EQ(flock(turn, LOCK_EX), 0) << "cannot lock /tmp/mirel-live-avahi.lock";

	testsupport::TempDir folder;
	const std::filesystem::path root = folder.path();
	const std::string bus = "unix:path=" + (root / "bus").string();
	std::ofstream(root / "bus.conf") << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>)" << bus << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
	std::ofstream(root / "avahi.conf") << "[server]\nhost-name=mirel-live-test\ndomain-name=local\nuse-ipv4=yes\n"
										  "use-ipv6=no\nallow-interfaces=mirel0\nenable-dbus=yes\n"
										  "[wide-area]\nenable-wide-area=no\n"
										  "[publish]\npublish-hinfo=no\npublish-workstation=no\n";

	Started started;
	const pid_t busDaemon =
		Spawn({"dbus-daemon", "--config-file=" + (root / "bus.conf").string(), "--nofork"}, {}, root / "bus.log");
	ASSERT_GT(busDaemon, 0);
	started.pids.push_back(busDaemon);
	ASSERT_TRUE(WaitFor(50, [&] { return Exists(root / "bus"); })) << Read(root / "bus.log");

	// A virtual pair inside a namespace of its own: the daemon's multicast
	// stays on it.
	const std::string namespaced = "ip link add mirel0 type veth peer name mirel1 && "
								   "ip addr add 192.0.2.1/24 dev mirel0 && ip link set mirel1 up && "
								   "ip link set mirel0 up && exec avahi-daemon -f " +
		(root / "avahi.conf").string() + " --no-drop-root --no-chroot --no-rlimits";
	const pid_t avahiDaemon = Spawn({"unshare", "-n", "sh", "-c", namespaced},
		{"DBUS_SYSTEM_BUS_ADDRESS=" + bus}, root / "avahi.log");
	ASSERT_GT(avahiDaemon, 0);
	started.pids.push_back(avahiDaemon);
	if (!WaitFor(100, [&] { return Read(root / "avahi.log").find("Server startup complete") != std::string::npos; }))
	{
		const std::string log = Read(root / "avahi.log");
		if (log.find("Operation not permitted") != std::string::npos || log.find("Unknown device type") != std::string::npos)
			GTEST_SKIP() << "This machine gives no private network namespace with a virtual interface pair: " << log;
		FAIL() << "The Avahi daemon did not start: " << log;
	}

	// Another device holds the name already: the announcement is renamed.
	const std::string name = ServiceSettings::shared().deviceName;
	const pid_t other = Spawn({"avahi-publish", "-s", name, "_mirel._tcp", "5029"}, {"DBUS_SYSTEM_BUS_ADDRESS=" + bus},
		root / "other.log");
	ASSERT_GT(other, 0);
	started.pids.push_back(other);
	ASSERT_TRUE(WaitFor(100, [&] { return Read(root / "other.log").find("Established") != std::string::npos; }))
		<< Read(root / "other.log");

	const pid_t announcer = Spawn({"/proc/self/exe", "--gtest_filter=LocalNetworkLive.AnnouncerProcess"},
		{std::string(LiveFolderVariable) + "=" + root.string(), "DBUS_SYSTEM_BUS_ADDRESS=" + bus},
		root / "announcer.log");
	ASSERT_GT(announcer, 0);
	started.pids.push_back(announcer);

	const std::string browse = "DBUS_SYSTEM_BUS_ADDRESS=" + bus + " timeout 20 avahi-browse -rpt _mirel._tcp 2>&1";
	const auto browseNow = [&] {
		std::string output;
		if (FILE* pipe = popen(browse.c_str(), "r"))
		{
			char buffer[512];
			size_t got;
			while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
				output.append(buffer, got);
			pclose(pipe);
		}
		return output;
	};
	ASSERT_TRUE(WaitFor(200, [&] { return Exists(root / "published"); })) << Read(root / "announcer.log");
	EXPECT_EQ(Read(root / "published"), "Service published: " + name + " #2 at mirel-live-test.local:5029");
	const std::string seen = browseNow();
	EXPECT_NE(seen.find(";_mirel._tcp;local;mirel-live-test.local;192.0.2.1;5029;\"iwad=DOOM II\""), std::string::npos)
		<< seen;

	std::ofstream(root / "stop") << "stop";
	int status = -1;
	ASSERT_TRUE(WaitFor(200, [&] { return waitpid(announcer, &status, WNOHANG) == announcer; }))
		<< Read(root / "announcer.log");
	started.pids.pop_back();
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(root / "announcer.log");
	const std::string after = browseNow();
	EXPECT_EQ(after.find("#2"), std::string::npos) << after;
}

// The engine's side, started by the test above in a process of its own.
TEST(LocalNetworkLive, AnnouncerProcess)
{
	const char* folderText = getenv(LiveFolderVariable);
	if (folderText == nullptr)
		GTEST_SKIP() << "Runs only as the announcing process that LocalNetworkLive.AnnouncedGameIsBrowsableUntilStopped "
						"starts with its own daemon";
	const std::filesystem::path folder = folderText;
	multiplayertest::SelectionFixture selection;
	std::vector<std::string>& said = selection.said.lines;
	selection.select("DOOM2.WAD", {});
	BonjourServicePublisher::shared().setLauncherVM(&selection.model);

	IOS_StartBonjourService(5029);
	const auto published = [&] {
		return std::any_of(said.begin(), said.end(),
			[](const std::string& line) { return line.starts_with("Service published: "); });
	};
	for (int pass = 0; pass < 200 && !published(); pass++)
		RunLoop::main().runOnce(0.1);
	ASSERT_TRUE(published()) << testing::PrintToString(said);
	// The record alone carries the game: nothing listens for guests on TCP.
	EXPECT_EQ(multiplayertest::ListenersOn5029(), 0u);
	std::ofstream(folder / "published") << *std::find_if(said.begin(), said.end(),
		[](const std::string& line) { return line.starts_with("Service published: "); });

	// The application's own browser finds and resolves it too, beside the
	// other device's service of the same type.
	BonjourServiceBrowser browser;
	browser.serviceBrowser.searchForServices("_mirel._tcp.", "local.");
	const auto ours = [&]() -> const DiscoveredService* {
		for (const DiscoveredService& entry : browser.discoveredServices.get())
		{
			if (entry.port == 5029 && entry.iwad() == "DOOM II")
				return &entry;
		}
		return nullptr;
	};
	for (int pass = 0; pass < 100 && ours() == nullptr; pass++)
		RunLoop::main().runOnce(0.1);
	ASSERT_NE(ours(), nullptr) << testing::PrintToString(said);
	const std::string announcedName = ours()->name;
	EXPECT_TRUE(announcedName.ends_with(" #2")) << announcedName;

	for (int pass = 0; pass < 300 && !Exists(folder / "stop"); pass++)
		RunLoop::main().runOnce(0.1);
	IOS_StopBonjourService();
	// The withdrawal reaches the browser as a removal from the loop's
	// passes; the other device's service stays.
	const auto listed = [&] {
		const std::vector<DiscoveredService>& entries = browser.discoveredServices.get();
		return std::any_of(entries.begin(), entries.end(),
			[&](const DiscoveredService& entry) { return entry.name == announcedName; });
	};
	for (int pass = 0; pass < 100 && listed(); pass++)
		RunLoop::main().runOnce(0.1);
	EXPECT_FALSE(listed());
	EXPECT_EQ(browser.discoveredServices.get().size(), 1u);
	BonjourServicePublisher::shared().setLauncherVM(nullptr);
}

}
