// The browser's list over a fake discovery source on a fake clock, and over
// the real Avahi client where no daemon answers.

#include <gtest/gtest.h>

#include "app/multiplayer/multiplayer_fixtures.h"
#include "multiplayer/avahi_discovery.h"
#include "multiplayer/bonjour_service_browser.h"

using multiplayertest::FakeBrowseSource;

namespace
{

struct BrowserTest : launchertest::StoreFixture, testing::Test
{
	FakeBrowseSource* source = nullptr;
	BonjourServiceBrowser browser{[this] {
		auto fake = std::make_unique<FakeBrowseSource>();
		source = fake.get();
		return fake;
	}(), loop};

	BrowserTest() { browser.serviceBrowser.searchForServices("_mirel._tcp.", "local."); }

	ServiceBrowseSource::Listener& network() { return *source->listener; }
	const std::vector<DiscoveredService>& list() const { return browser.discoveredServices.get(); }

	static ServiceInstance Instance(std::string name, int interfaceIndex = 2, int protocol = 0)
	{
		return ServiceInstance{std::move(name), "_mirel._tcp", "local", interfaceIndex, protocol};
	}
	static ResolvedService Resolved(std::string txt)
	{
		return ResolvedService{"deck.local", "192.0.2.7", 5029, TXTRecordData(txt.begin(), txt.end())};
	}
};

TEST_F(BrowserTest, SearchesForTheGameTypeAndResolvesWhatItFinds)
{
	EXPECT_EQ(source->searches, std::vector<std::string>{"_mirel._tcp in local"});
	network().serviceFound(Instance("Kitchen"));
	network().serviceFound(Instance("Attic"));
	ASSERT_EQ(list().size(), 2u);
	EXPECT_EQ(list()[0].name, "Kitchen");
	EXPECT_EQ(list()[1].name, "Attic");
	EXPECT_NE(list()[0].id, list()[1].id);
	EXPECT_EQ(list()[0].id.size(), 36u);
	EXPECT_EQ(source->resolving.size(), 2u);
	EXPECT_FALSE(list()[0].iwad());

	// Stopping keeps the list.
	browser.serviceBrowser.stop();
	EXPECT_EQ(list().size(), 2u);
	EXPECT_TRUE(source->resolving.empty());

	// A sheet that stops the search while it is told of a new entry: the
	// found service is not resolved any more.
	browser.serviceBrowser.searchForServices("_mirel._tcp.", "local.");
	Cancellable stopOnChange = browser.discoveredServices.sink([&](const auto&) { browser.serviceBrowser.stop(); });
	network().serviceFound(Instance("Cellar"));
	EXPECT_EQ(list().size(), 3u);
	EXPECT_TRUE(source->resolving.empty());
	EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(BrowserTest, TXTUpdateReplacesTheEntryInPlace)
{
	network().serviceFound(Instance("Kitchen"));
	network().serviceFound(Instance("Attic"));
	const std::string firstId = list()[0].id;
	said.take();

	network().serviceResolved(Instance("Kitchen"), Resolved("\x0C" "iwad=DOOM II\x10mods=a.pk3,b.wad"));
	ASSERT_EQ(list().size(), 2u);
	const DiscoveredService& entry = list()[0];
	EXPECT_EQ(entry.name, "Kitchen");
	EXPECT_NE(entry.id, firstId);
	EXPECT_EQ(entry.hostName, "deck.local");
	EXPECT_EQ(entry.address, "192.0.2.7");
	EXPECT_EQ(entry.port, 5029);
	EXPECT_EQ(entry.iwad(), "DOOM II");
	EXPECT_EQ(entry.mods(), (std::vector<std::string>{"a.pk3", "b.wad"}));
	EXPECT_EQ(said.take(), std::vector<std::string>{
		"TXT Record updated for service Kitchen: [\"iwad\": \"DOOM II\", \"mods\": \"a.pk3,b.wad\"]"});

	// Reports for services not listed change nothing and say nothing.
	network().serviceResolved(Instance("Cellar"), Resolved("\x0C" "iwad=DOOM II"));
	network().serviceRemoved(Instance("Cellar"));
	network().serviceRemoved(Instance("Kitchen", 3));
	EXPECT_EQ(list().size(), 2u);
	EXPECT_EQ(list()[0].id, entry.id);
	EXPECT_TRUE(said.take().empty());
}

TEST_F(BrowserTest, UnresolvedServiceIsReportedAfterFiveSecondsAndStays)
{
	network().serviceFound(Instance("Kitchen"));
	said.take();
	clock.advance(4.9);
	loop.runOnce(0);
	EXPECT_TRUE(said.lines.empty());
	clock.advance(0.2);
	loop.runOnce(0);
	const std::vector<std::string> lines = said.take();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_TRUE(lines[0].starts_with("Failed to resolve service: ")) << lines[0];
	ASSERT_EQ(list().size(), 1u);

	// The resolver keeps following: a late answer still updates the entry,
	// and a failure the source reports itself is said once.
	network().serviceResolved(Instance("Kitchen"), Resolved("\x0C" "iwad=DOOM II"));
	EXPECT_EQ(list()[0].iwad(), "DOOM II");
	network().serviceFound(Instance("Attic"));
	network().serviceNotResolved(Instance("Attic"), ServiceError{-15, "Timeout reached"});
	clock.advance(6.0);
	loop.runOnce(0);
	said.take();
	EXPECT_EQ(std::count_if(said.lines.begin(), said.lines.end(),
				  [](const std::string& line) { return line.starts_with("Failed to resolve"); }),
		0);
}

TEST_F(BrowserTest, OneEntryPerServiceHoweverOftenItIsSeen)
{
	// The same service over two interfaces and two protocols, and a repeat.
	network().serviceFound(Instance("Kitchen", 2, 0));
	network().serviceFound(Instance("Kitchen", 2, 1));
	network().serviceFound(Instance("Kitchen", 3, 0));
	network().serviceFound(Instance("Kitchen", 3, 0));
	ASSERT_EQ(list().size(), 1u);
	EXPECT_EQ(source->resolving.size(), 3u);

	network().serviceRemoved(Instance("Kitchen", 2, 0));
	network().serviceRemoved(Instance("Kitchen", 2, 1));
	EXPECT_EQ(list().size(), 1u);
	network().serviceRemoved(Instance("Kitchen", 3, 0));
	EXPECT_TRUE(list().empty());
	EXPECT_TRUE(source->resolving.empty());

	// Found again after a restarted search: still one entry.
	network().serviceFound(Instance("Attic"));
	browser.serviceBrowser.stop();
	browser.serviceBrowser.searchForServices("_mirel._tcp", "local");
	network().serviceFound(Instance("Attic"));
	EXPECT_EQ(list().size(), 1u);
}

TEST_F(BrowserTest, HostileNamesAndValuesAreLeftOut)
{
	for (const std::string& name : {std::string("bad\xFFname"), std::string(64, 'n'), std::string("line\nbreak"),
			 std::string()})
		network().serviceFound(Instance(name));
	EXPECT_TRUE(list().empty());
	EXPECT_EQ(said.take().size(), 4u);

	network().serviceFound(Instance(std::string(63, 'n')));
	ResolvedService service = Resolved(std::string("\x08iwad=\xC3\x28x\x07mods=a\x01\x07" "extra=\xFF", 25));
	service.hostName = "host\nname";
	network().serviceResolved(Instance(std::string(63, 'n')), service);
	ASSERT_EQ(list().size(), 1u);
	EXPECT_FALSE(list()[0].iwad());
	EXPECT_TRUE(list()[0].mods().empty());
	EXPECT_EQ(list()[0].txtRecord.at("extra"), "\xFF");
	EXPECT_EQ(list()[0].hostName, "");
	const std::vector<std::string> lines = said.take();
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0], "TXT Record updated for service " + std::string(63, 'n') +
			R"(: ["extra": "\xFF", "iwad": "\xC3(x", "mods": "a\x01"])");
	EXPECT_EQ(lines[1], "Ignored the TXT entry \"iwad\" of service " + std::string(63, 'n') + ": not printable UTF-8 text");
}

TEST(AvahiBrowser, WithoutADaemonOneLineAndAnEmptyList)
{
	launchertest::DiagnosticCapture said;
	FakeClock clock;
	RunLoop loop{clock};
	BonjourServiceBrowser browser(std::make_unique<AvahiServiceBrowseSource>(loop), loop);
	browser.serviceBrowser.searchForServices("_mirel._tcp.", "local.");
	for (int pass = 0; pass < 20; pass++)
		loop.runOnce(0.05);
	const std::vector<std::string> lines = said.take();
	if (lines.empty())
		GTEST_SKIP() << "An Avahi daemon answers on this machine: the search runs";
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_TRUE(lines[0].starts_with("Failed to search for services: [\"code\": ")) << lines[0];
	EXPECT_TRUE(browser.discoveredServices.get().empty());
	browser.serviceBrowser.stop();
	EXPECT_EQ(loop.watchCount(), 0u);
}

}
