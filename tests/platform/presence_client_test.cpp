// The presence client with its worker thread, and the engine's presence
// update with its handlers, against a fake Discord client.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/presence.h"
#include "platform/presence_client.h"
#include "presence_fake_server.h"
#include "support/print_capture.h"

namespace
{

using presencetest::FakePresenceServer;
using presencetest::RuntimeFolder;
using presencetest::Text;

size_t ThreadCount()
{
	size_t count = 0;
	for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) count++;
	return count;
}

// The worker looks for the peer's READY at its next connection step, up to
// 4.5 s after the handshake when an attempt failed before it.
constexpr int ReadyTimeout = 10000;

class PresenceClient : public ::testing::Test
{
protected:
	// The fake peer answers at once: the worker need not sleep half a second
	// between steps nor between attempts to reach it. Every behaviour under
	// test is the same at any pace; the tests only stop waiting on the clock.
	void SetUp() override { PresenceSetTimings({20, 20, 1000}); }
	void TearDown() override
	{
		PresenceShutdown();
		PresenceSetTimings({});
	}

	// Accepts the client's connection and checks its handshake.
	void AcceptHandshake(FakePresenceServer& server, const std::string& applicationId)
	{
		ASSERT_TRUE(server.Accept(ReadyTimeout));
		auto handshake = server.ReadFrame();
		ASSERT_TRUE(handshake);
		EXPECT_EQ(handshake->opcode, 0u);
		EXPECT_EQ(handshake->payload, R"({"v":1,"client_id":")" + applicationId + R"("})");
	}

	// The next message frame, skipping none; fails the test after the timeout.
	rapidjson::Document Next(FakePresenceServer& server, int timeoutMs = ReadyTimeout)
	{
		if (!server.pendingFrames.empty())
		{
			rapidjson::Document document;
			document.Parse(server.pendingFrames.front().payload.c_str());
			server.pendingFrames.erase(server.pendingFrames.begin());
			return document;
		}
		return server.ReadMessage(timeoutMs);
	}

	// Runs the callbacks until the printed text holds `expected`.
	bool PrintedAfterCallbacks(PrintCapture& capture, const std::string& expected)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReadyTimeout);
		while (std::chrono::steady_clock::now() < deadline)
		{
			PresenceRunCallbacks();
			if (capture.text.find(expected) != std::string::npos) return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	}

	// Starts the engine's presence, connects it and reads the presence and the
	// three subscriptions it sends once ready.
	void StartEngineAndConnect(FakePresenceServer& server, const char* status)
	{
		I_UpdateDiscordPresence(true, status, "", nullptr);
		AcceptHandshake(server, DefaultPresenceApplicationId);
		ASSERT_TRUE(server.SendMessage(presencetest::ReadyMessage));
		auto presence = Next(server);
		EXPECT_EQ(Text(presence, "cmd"), "SET_ACTIVITY");
		std::vector<std::string> subscribed;
		for (int i = 0; i < 3; i++)
		{
			auto command = Next(server);
			EXPECT_EQ(Text(command, "cmd"), "SUBSCRIBE");
			subscribed.push_back(Text(command, "evt"));
		}
		EXPECT_EQ(subscribed, (std::vector<std::string>{"ACTIVITY_JOIN", "ACTIVITY_SPECTATE", "ACTIVITY_JOIN_REQUEST"}));
	}

	RuntimeFolder folder;
};

TEST_F(PresenceClient, SwitchedOffBeforeAnyPresenceStartsNothing)
{
	const size_t threads = ThreadCount();
	FakePresenceServer server(folder.path(), 0);
	I_UpdateDiscordPresence(false, "E1M1", "", nullptr);
	EXPECT_FALSE(PresenceStarted());
	EXPECT_EQ(ThreadCount(), threads);
	EXPECT_FALSE(server.HasPendingConnection(100));
}

TEST_F(PresenceClient, EnginePresenceIsPublishedAndCleared)
{
	const size_t threads = ThreadCount();
	FakePresenceServer server(folder.path(), 0);
	ASSERT_TRUE(server.Listening());
	I_UpdateDiscordPresence(true, "E1M1: Hangar", "", nullptr);
	EXPECT_TRUE(PresenceStarted());
	// A thread sanitizer starts a thread of its own with the first one.
	const size_t running = ThreadCount();
	EXPECT_GT(running, threads);
	AcceptHandshake(server, DefaultPresenceApplicationId);
	ASSERT_TRUE(server.SendMessage(presencetest::ReadyMessage));

	auto message = Next(server);
	ASSERT_TRUE(message.IsObject());
	EXPECT_EQ(Text(message, "cmd"), "SET_ACTIVITY");
	ASSERT_TRUE(message.HasMember("args") && message["args"].IsObject());
	const auto& args = message["args"];
	EXPECT_EQ(args["pid"].GetInt(), static_cast<int>(getpid()));
	ASSERT_TRUE(args.HasMember("activity"));
	const auto& activity = args["activity"];
	EXPECT_EQ(Text(activity, "state"), "Playing");
	EXPECT_EQ(Text(activity, "details"), "E1M1: Hangar");
	EXPECT_EQ(Text(activity["assets"], "large_image"), "game-image");
	EXPECT_FALSE(activity["instance"].GetBool());
	const int64_t start = activity["timestamps"]["start"].GetInt64();
	EXPECT_GT(start, 0);
	EXPECT_LE(start, static_cast<int64_t>(time(nullptr)));

	for (int i = 0; i < 3; i++) EXPECT_EQ(Text(Next(server), "cmd"), "SUBSCRIBE");

	// A second presence keeps the start time; switching off clears the activity.
	I_UpdateDiscordPresence(true, "E1M2: Plant", "", nullptr);
	auto second = Next(server);
	EXPECT_EQ(Text(second["args"]["activity"], "details"), "E1M2: Plant");
	EXPECT_EQ(second["args"]["activity"]["timestamps"]["start"].GetInt64(), start);

	I_UpdateDiscordPresence(false, "E1M2: Plant", "", nullptr);
	auto cleared = Next(server);
	EXPECT_EQ(Text(cleared, "cmd"), "SET_ACTIVITY");
	EXPECT_FALSE(cleared["args"].HasMember("activity"));
	EXPECT_TRUE(PresenceStarted());

	PrintCapture capture;
	EXPECT_TRUE(PrintedAfterCallbacks(capture, "\nDiscord: connected to user alice#0042 - 1234\n"));

	// Shutting down joins the worker and closes the connection.
	PresenceShutdown();
	EXPECT_FALSE(PresenceStarted());
	// The kernel lists a joined thread until it has finished leaving.
	for (int wait = 0; wait < 100 && ThreadCount() != running - 1; wait++)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_EQ(ThreadCount(), running - 1);
	EXPECT_TRUE(server.ClientClosed());
}

TEST_F(PresenceClient, MissingApplicationIdUsesTheDefault)
{
	struct Case
	{
		const char* given;
		std::string sent;
	};
	for (const Case& c : {Case{nullptr, DefaultPresenceApplicationId}, Case{"", DefaultPresenceApplicationId},
			 Case{"112233445566778899", "112233445566778899"}})
	{
		SCOPED_TRACE(c.sent);
		FakePresenceServer server(folder.path(), 0);
		I_UpdateDiscordPresence(true, "MAP01", c.given, nullptr);
		AcceptHandshake(server, c.sent);
		PresenceShutdown();
	}
	EXPECT_EQ(std::string(DefaultPresenceApplicationId).size(), 18u);
}

TEST_F(PresenceClient, PresenceSetWhileDownIsSentAfterTheNextReady)
{
	PresenceStart("42", nullptr, 1, nullptr);
	DiscordRichPresence presence{};
	presence.state = "waiting";
	PresenceSet(&presence);

	// The first attempt found nobody; the next comes after the delay.
	FakePresenceServer server(folder.path(), 0);
	AcceptHandshake(server, "42");
	ASSERT_TRUE(server.SendMessage(presencetest::ReadyMessage));
	auto message = Next(server);
	EXPECT_EQ(Text(message["args"]["activity"], "state"), "waiting");
}

TEST_F(PresenceClient, LaterPresenceReplacesOneNotYetSent)
{
	FakePresenceServer server(folder.path(), 0);
	PresenceStart("42", nullptr, 1, nullptr);
	AcceptHandshake(server, "42");
	DiscordRichPresence presence{};
	presence.state = "first";
	PresenceSet(&presence);
	presence.state = "second";
	PresenceSet(&presence);
	// One too long for the message buffer is not queued, rather than sent cut.
	const std::string tooLong(20000, 'x');
	presence.state = tooLong.c_str();
	PresenceSet(&presence);
	ASSERT_TRUE(server.SendMessage(presencetest::ReadyMessage));
	auto message = Next(server);
	EXPECT_EQ(Text(message["args"]["activity"], "state"), "second");
	// Nothing more: the first presence is gone, and no handler asked for a
	// subscription.
	ASSERT_TRUE(server.Barrier());
	EXPECT_TRUE(server.pendingFrames.empty());
	EXPECT_TRUE(server.Quiet(700));
}

TEST_F(PresenceClient, EngineHandlersAnswerAndPrint)
{
	FakePresenceServer server(folder.path(), 0);
	StartEngineAndConnect(server, "MAP01");
	PrintCapture capture;

	ASSERT_TRUE(server.SendMessage(
		R"({"cmd":"DISPATCH","evt":"ACTIVITY_JOIN_REQUEST","data":{"user":{"id":"777","username":"bob","discriminator":"0007","avatar":"ff"}}})"));
	EXPECT_TRUE(PrintedAfterCallbacks(capture, "\nDiscord: join request from bob#0007 - 777\n"));
	auto reply = Next(server);
	EXPECT_EQ(Text(reply, "cmd"), "CLOSE_ACTIVITY_JOIN_REQUEST");
	EXPECT_EQ(Text(reply["args"], "user_id"), "777");

	ASSERT_TRUE(server.SendMessage(R"({"cmd":"SET_ACTIVITY","evt":"ERROR","nonce":"3","data":{"code":4000,"message":"bad activity"}})"));
	EXPECT_TRUE(PrintedAfterCallbacks(capture, "\nDiscord: error (4000: bad activity)\n"));

	// Secrets admit their holder to a game: they are never printed.
	ASSERT_TRUE(server.SendMessage(R"({"cmd":"DISPATCH","evt":"ACTIVITY_JOIN","data":{"secret":"join-secret-1"}})"));
	ASSERT_TRUE(server.SendMessage(R"({"cmd":"DISPATCH","evt":"ACTIVITY_SPECTATE","data":{"secret":"watch-secret-2"}})"));
	EXPECT_TRUE(PrintedAfterCallbacks(capture, "\nDiscord: join received\n"));
	EXPECT_TRUE(PrintedAfterCallbacks(capture, "\nDiscord: spectate received\n"));
	EXPECT_EQ(capture.text.find("secret"), std::string::npos) << capture.text;

	// Unparsable and unexpected messages are ignored; the connection stays.
	ASSERT_TRUE(server.SendMessage("{\"evt\":"));
	ASSERT_TRUE(server.SendMessage(R"({"evt":"ACTIVITY_JOIN_REQUEST","data":{"user":{"id":"5"}}})"));
	ASSERT_TRUE(server.SendMessage(R"({"evt":"ACTIVITY_JOIN","data":"no object"})"));
	ASSERT_TRUE(server.SendMessage(R"([1,2,3])"));
	ASSERT_TRUE(server.SendMessage(R"({"nonce":"4","evt":"SOMETHING"})"));
	ASSERT_TRUE(server.Barrier());
	capture.Take();
	PresenceRunCallbacks();
	EXPECT_EQ(capture.text, "");

	server.DropClient();
	EXPECT_TRUE(PrintedAfterCallbacks(capture, "\nDiscord: disconnected (1: Pipe closed)\n"));
	// The application id is a setting: it is never printed.
	EXPECT_EQ(capture.text.find(DefaultPresenceApplicationId), std::string::npos);
}

TEST_F(PresenceClient, NinthUndeliveredJoinRequestIsDropped)
{
	FakePresenceServer server(folder.path(), 0);
	StartEngineAndConnect(server, "MAP01");
	for (int i = 1; i <= 9; i++)
	{
		ASSERT_TRUE(server.SendMessage(R"({"evt":"ACTIVITY_JOIN_REQUEST","data":{"user":{"id":")" + std::to_string(i) +
									   R"(","username":"u","discriminator":"1"}}})"));
	}
	ASSERT_TRUE(server.Barrier());
	PrintCapture capture;
	PresenceRunCallbacks();
	std::vector<std::string> answered;
	for (int i = 0; i < 8; i++) answered.push_back(Text(Next(server)["args"], "user_id"));
	EXPECT_EQ(answered, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
	EXPECT_EQ(capture.text.find("u#1 - 9"), std::string::npos);
	EXPECT_NE(capture.text.find("u#1 - 8"), std::string::npos);
	ASSERT_TRUE(server.Barrier());
	EXPECT_TRUE(server.pendingFrames.empty());
}

// The Discord client forgets a connection's subscriptions when it ends: a new
// connection subscribes again.
TEST_F(PresenceClient, ReconnectionSubscribesAgain)
{
	FakePresenceServer server(folder.path(), 0);
	StartEngineAndConnect(server, "MAP01");
	server.DropClient();
	AcceptHandshake(server, DefaultPresenceApplicationId);
	ASSERT_TRUE(server.SendMessage(presencetest::ReadyMessage));
	// The queued presence goes again first.
	EXPECT_EQ(Text(Next(server), "cmd"), "SET_ACTIVITY");
	for (int i = 0; i < 3; i++) EXPECT_EQ(Text(Next(server), "cmd"), "SUBSCRIBE");
}

TEST_F(PresenceClient, HandlersChangeTheirSubscriptions)
{
	FakePresenceServer server(folder.path(), 0);
	PresenceHandlers given{};
	given.onJoin = [](const char*) {};
	PresenceStart("42", &given, 1, nullptr);
	AcceptHandshake(server, "42");
	ASSERT_TRUE(server.SendMessage(presencetest::ReadyMessage));
	auto subscribe = Next(server);
	EXPECT_EQ(Text(subscribe, "cmd"), "SUBSCRIBE");
	EXPECT_EQ(Text(subscribe, "evt"), "ACTIVITY_JOIN");

	PresenceHandlers next{};
	next.onSpectate = [](const char*) {};
	PresenceSetHandlers(&next);
	auto first = Next(server);
	auto second = Next(server);
	EXPECT_EQ(Text(first, "cmd") + " " + Text(first, "evt"), "UNSUBSCRIBE ACTIVITY_JOIN");
	EXPECT_EQ(Text(second, "cmd") + " " + Text(second, "evt"), "SUBSCRIBE ACTIVITY_SPECTATE");

	// Clearing the table sends nothing.
	PresenceSetHandlers(nullptr);
	ASSERT_TRUE(server.Barrier());
	EXPECT_TRUE(server.pendingFrames.empty());
}

TEST(PresenceReconnectDelay, GrowsWithinItsBoundsAndResets)
{
	for (uint64_t seed : {0ull, 1ull, 1700000000ull, 0xfedcba9876543210ull})
	{
		SCOPED_TRACE(seed);
		ReconnectDelay delay(500, 60000, seed);
		EXPECT_EQ(delay.Current(), 500);
		int64_t previous = 500;
		for (int failure = 0; failure < 40; failure++)
		{
			const int64_t next = delay.Next();
			EXPECT_GE(next, previous);
			EXPECT_LE(next, 3 * previous);
			EXPECT_LE(next, 60000);
			previous = next;
		}
		EXPECT_EQ(previous, 60000);
		delay.Reset();
		EXPECT_EQ(delay.Current(), 500);
		const int64_t first = delay.Next();
		EXPECT_GE(first, 500);
		EXPECT_LT(first, 1500);
	}
}

TEST(PresenceMessageRing, DropsWhenFullAndKeepsOrder)
{
	MessageRing<int> ring;
	for (int i = 0; i < 8; i++)
	{
		int* slot = ring.NextAdd();
		ASSERT_NE(slot, nullptr);
		*slot = i;
		ring.CommitAdd();
	}
	EXPECT_EQ(ring.NextAdd(), nullptr);
	for (int round = 0; round < 20; round++)
	{
		int* front = ring.NextSend();
		ASSERT_NE(front, nullptr);
		EXPECT_EQ(*front, round);
		ring.CommitSend();
		int* slot = ring.NextAdd();
		ASSERT_NE(slot, nullptr);
		*slot = round + 8;
		ring.CommitAdd();
	}
}

}
