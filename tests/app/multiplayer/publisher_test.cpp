// The publisher over a fake announcer, and over the real Avahi client where
// no daemon answers, as in the test build's sandbox and on CI.

#include <gtest/gtest.h>

#include "app/multiplayer/multiplayer_fixtures.h"
#include "multiplayer/announcement.h"
#include "multiplayer/avahi_discovery.h"

using multiplayertest::FakeAnnouncer;
using multiplayertest::ListenersOn5029;
using multiplayertest::SelectionFixture;
using multiplayertest::Text;

namespace
{

struct PublisherTest : SelectionFixture, testing::Test
{
	FakeAnnouncer* announcer = nullptr;
	BonjourServicePublisher publisher{[this] {
		auto fake = std::make_unique<FakeAnnouncer>();
		announcer = fake.get();
		return fake;
	}(), "Living room"};
};

TEST_F(PublisherTest, StopBeforeAnyStartDoesNothing)
{
	publisher.stopPublishing();
	EXPECT_TRUE(announcer->records.empty());
	EXPECT_FALSE(publisher.isPublishing());
	EXPECT_TRUE(said.take().empty());
}

TEST_F(PublisherTest, AnnouncesTheSelectionAndWithdrawsTheEarlierOne)
{
	select("DOOM2.WAD", {"a.pk3"});
	publisher.setLauncherVM(&model);
	publisher.startPublishingWithPort(5029);
	ASSERT_EQ(announcer->records.size(), 1u);
	const AnnouncementRequest& first = announcer->records[0].request;
	EXPECT_EQ(first.name, "Living room");
	EXPECT_EQ(first.type, "_mirel._tcp");
	EXPECT_EQ(first.domain, "local");
	EXPECT_EQ(first.port, 5029);
	ASSERT_TRUE(first.txtRecord);
	EXPECT_EQ(Text(*first.txtRecord), "\x0C" "iwad=DOOM II\x0Amods=a.pk3");

	// The selection is read again at each start.
	select(std::nullopt, {"a.pk3"});
	publisher.startPublishingWithPort(5030);
	ASSERT_EQ(announcer->records.size(), 2u);
	EXPECT_FALSE(announcer->records[0].live);
	EXPECT_EQ(announcer->liveCount(), 1u);
	EXPECT_FALSE(announcer->records[1].request.txtRecord);
	EXPECT_EQ(publisher.publishedPort(), 5030);

	publisher.stopPublishing();
	EXPECT_EQ(announcer->liveCount(), 0u);
	EXPECT_FALSE(publisher.isPublishing());
}

TEST_F(PublisherTest, SaysWhereTheAnnouncementWentOrWhyNot)
{
	publisher.startPublishingWithPort(5029);
	ServiceAnnouncer::Listener& listener = *announcer->listener;
	listener.announcementPublished("Living room", "deck.local", 5029);
	listener.announcementPublished("Living room #2", "", 5029);
	listener.announcementFailed(ServiceError{-26, "Daemon not running"});
	EXPECT_EQ(said.take(), (std::vector<std::string>{
		"Service published: Living room at deck.local:5029",
		"Service published: Living room #2 at unknown host:5029",
		"Failed to publish service: [\"code\": -26] (Daemon not running)"}));
}

TEST(AvahiPublisher, WithoutADaemonOneLineAndNoListener)
{
	launchertest::DiagnosticCapture said;
	FakeClock clock;
	RunLoop loop{clock};
	BonjourServicePublisher publisher(std::make_unique<AvahiServiceAnnouncer>(loop), "Living room");
	publisher.startPublishingWithPort(5029);
	for (int pass = 0; pass < 20; pass++)
		loop.runOnce(0.05);
	EXPECT_EQ(ListenersOn5029(), 0u);
	publisher.stopPublishing();
	const std::vector<std::string> lines = said.take();
	if (!lines.empty() && lines[0].starts_with("Service published: "))
		GTEST_SKIP() << "An Avahi daemon answers on this machine: the announcement went out (" << lines[0] << ")";
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_TRUE(lines[0].starts_with("Failed to publish service: [\"code\": ")) << lines[0];
	// Nothing was left to retry.
	EXPECT_EQ(loop.timerCount(), 0u);
	EXPECT_EQ(loop.watchCount(), 0u);
}

}
