// The IPC connection to the local Discord client, driven against a fake
// server in a temporary folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presence_connection.h"
#include "presence_fake_server.h"

// A local stream socket hands what is sent to the receiver's queue before the
// send returns, so these single-threaded tests need no waiting.
namespace
{

using presencetest::FakePresenceServer;
using presencetest::RuntimeFolder;
using presencetest::Text;
using State = RpcConnection::State;

struct Disconnect
{
	int code;
	std::string message;
};
std::vector<Disconnect> disconnects;
int connects = 0;

class PresenceConnection : public ::testing::Test
{
protected:
	void SetUp() override
	{
		disconnects.clear();
		connects = 0;
		connection = RpcConnection::Create("123456789012345678");
		connection->onConnect = [](JsonDocument& ready) {
			connects++;
			EXPECT_EQ(Text(ready, "evt"), "READY");
		};
		connection->onDisconnect = [](int code, const char* message) { disconnects.push_back({code, message}); };
	}

	void TearDown() override
	{
		if (connection != nullptr) RpcConnection::Destroy(connection);
	}

	// Connects, answers the handshake with READY and checks the connection
	// became ready.
	void Connect(FakePresenceServer& server)
	{
		ASSERT_TRUE(server.Listening());
		connection->Open();
		ASSERT_EQ(connection->state.load(), State::SentHandshake);
		ASSERT_TRUE(server.Accept());
		auto handshake = server.ReadFrame();
		ASSERT_TRUE(handshake);
		EXPECT_EQ(handshake->opcode, 0u);
		EXPECT_EQ(handshake->payload, R"({"v":1,"client_id":"123456789012345678"})");
		ASSERT_TRUE(server.SendMessage(presencetest::ReadyMessage));
		connection->Open();
		ASSERT_EQ(connection->state.load(), State::Connected);
	}

	RuntimeFolder folder;
	RpcConnection* connection = nullptr;
};

TEST_F(PresenceConnection, HandshakeThenReadyConnectsOnce)
{
	FakePresenceServer server(folder.path(), 0);
	ASSERT_TRUE(server.Listening());
	connection->Open();
	EXPECT_EQ(connection->state.load(), State::SentHandshake);
	ASSERT_TRUE(server.Accept());
	auto handshake = server.ReadFrame();
	ASSERT_TRUE(handshake);
	EXPECT_EQ(handshake->opcode, 0u);
	EXPECT_EQ(handshake->payload, R"({"v":1,"client_id":"123456789012345678"})");

	// Nothing has come yet; a message other than READY does not connect.
	connection->Open();
	EXPECT_EQ(connection->state.load(), State::SentHandshake);
	ASSERT_TRUE(server.SendMessage(R"({"cmd":"DISPATCH","evt":"SOMETHING"})"));
	connection->Open();
	EXPECT_EQ(connection->state.load(), State::SentHandshake);

	ASSERT_TRUE(server.SendMessage(presencetest::ReadyMessage));
	connection->Open();
	EXPECT_EQ(connection->state.load(), State::Connected);
	connection->Open();
	EXPECT_EQ(connects, 1);
	EXPECT_TRUE(disconnects.empty());

	ASSERT_TRUE(connection->Write("{\"x\":1}", 7));
	auto frame = server.ReadFrame();
	ASSERT_TRUE(frame);
	EXPECT_EQ(frame->opcode, 1u);
	EXPECT_EQ(frame->payload, "{\"x\":1}");

	// Empty and oversized messages are refused and the connection stays.
	EXPECT_FALSE(connection->Write("", 0));
	std::string huge(RpcConnection::MaxPayloadSize + 1, ' ');
	EXPECT_FALSE(connection->Write(huge.data(), huge.size()));
	EXPECT_EQ(connection->state.load(), State::Connected);
	EXPECT_TRUE(server.Quiet(50));

	RpcConnection::Destroy(connection);
	EXPECT_EQ(connection, nullptr);
	EXPECT_EQ(disconnects.size(), 1u);
	EXPECT_TRUE(server.ClientClosed());
}

TEST_F(PresenceConnection, PingIsAnsweredAndReadingGoesOn)
{
	FakePresenceServer server(folder.path(), 0);
	Connect(server);
	const std::string payload = "0123456789";
	std::string ping(8, '\0');
	const uint32_t header[2] = {3, 10};
	memcpy(ping.data(), header, 8);
	ASSERT_TRUE(server.SendRaw(ping + payload));
	ASSERT_TRUE(server.SendMessage(R"({"evt":"AFTER"})"));
	ASSERT_TRUE(server.Send(4, "pong"));
	ASSERT_TRUE(server.SendMessage(R"({"evt":"LAST"})"));

	JsonDocument message;
	ASSERT_TRUE(connection->Read(message));
	EXPECT_EQ(Text(message, "evt"), "AFTER");
	ASSERT_TRUE(connection->Read(message));
	EXPECT_EQ(Text(message, "evt"), "LAST");

	auto pong = server.ReadFrame();
	ASSERT_TRUE(pong);
	EXPECT_EQ(pong->opcode, 4u);
	EXPECT_EQ(pong->payload, payload);
	EXPECT_EQ(8 + pong->payload.size(), 18u);
	EXPECT_EQ(connection->state.load(), State::Connected);
}

TEST_F(PresenceConnection, SearchFindsTheFirstListener)
{
	FakePresenceServer server(folder.path(), 3);
	ASSERT_TRUE(server.Listening());
	connection->Open();
	EXPECT_EQ(connection->state.load(), State::SentHandshake);
	EXPECT_TRUE(server.Accept());
	EXPECT_TRUE(connection->connection->isOpen);
}

TEST_F(PresenceConnection, NoListenerLeavesItDisconnectedAndClosed)
{
	connection->Open();
	EXPECT_EQ(connection->state.load(), State::Disconnected);
	EXPECT_EQ(connection->connection->sock, -1);
	EXPECT_FALSE(connection->connection->isOpen);
	EXPECT_TRUE(disconnects.empty());
}

// A folder whose socket paths do not fit the address is not searched: the
// cut path would name another file.
TEST_F(PresenceConnection, FolderTooLongForTheAddressIsSkipped)
{
	const size_t addressSize = sizeof(sockaddr_un::sun_path);
	std::string deep = folder.path().string() + "/";
	deep.append(addressSize - deep.size() - 6, 'd');
	ASSERT_TRUE(std::filesystem::create_directory(deep));
	// "<deep>/discord-ipc-0" cut to the address is "<deep>/disc".
	const std::string cut = deep + "/disc";
	ASSERT_LT(cut.size(), addressSize);
	FakePresenceServer decoy{std::filesystem::path(cut)};
	ASSERT_TRUE(decoy.Listening());

	setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
	connection->Open();
	EXPECT_EQ(connection->state.load(), State::Disconnected);
	EXPECT_FALSE(decoy.HasPendingConnection());
	EXPECT_EQ(connection->connection->sock, -1);
}

TEST_F(PresenceConnection, CloseFrameReportsItsCodeAndMessage)
{
	FakePresenceServer server(folder.path(), 0);
	Connect(server);
	ASSERT_TRUE(server.Send(2, R"({"code":4000,"message":"x"})"));
	JsonDocument message;
	EXPECT_FALSE(connection->Read(message));
	EXPECT_EQ(connection->state.load(), State::Disconnected);
	EXPECT_EQ(connection->lastErrorCode, 4000);
	EXPECT_STREQ(connection->lastErrorMessage, "x");
	ASSERT_EQ(disconnects.size(), 1u);
	EXPECT_EQ(disconnects[0].code, 4000);
	EXPECT_EQ(disconnects[0].message, "x");
	EXPECT_TRUE(server.ClientClosed());
}

TEST_F(PresenceConnection, PeerClosingIsPipeClosed)
{
	FakePresenceServer server(folder.path(), 0);
	Connect(server);
	server.DropClient();
	JsonDocument message;
	EXPECT_FALSE(connection->Read(message));
	EXPECT_EQ(connection->state.load(), State::Disconnected);
	ASSERT_EQ(disconnects.size(), 1u);
	EXPECT_EQ(disconnects[0].code, 1);
	EXPECT_EQ(disconnects[0].message, "Pipe closed");
	EXPECT_EQ(connection->connection->sock, -1);

	// A write on the closed connection fails without a second report.
	EXPECT_FALSE(connection->Write("{}", 2));
	EXPECT_EQ(disconnects.size(), 1u);
}

// Frames from the socket are outside input: each of these ends the
// connection with a corrupt-read error, and nothing is read past the frame
// buffer or taken as the start of the next frame.
TEST_F(PresenceConnection, CorruptFramesEndTheConnection)
{
	auto header = [](uint32_t opcode, uint32_t length) {
		std::string bytes(8, '\0');
		memcpy(bytes.data(), &opcode, 4);
		memcpy(bytes.data() + 4, &length, 4);
		return bytes;
	};
	struct Case
	{
		const char* name;
		std::string bytes;
		const char* message;
	};
	const std::vector<Case> cases = {
		{"unknown opcode", header(7, 2) + "{}", "Bad ipc frame"},
		{"announces 70 000 bytes", header(1, 70000) + std::string(70000, 'x'), "Bad ipc frame"},
		{"announces one byte too many", header(1, 65529) + std::string(65529, ' '), "Bad ipc frame"},
		{"payload short", header(1, 10) + "{\"a\"", "Partial data in frame"},
		{"header short", std::string("\x01\x00\x00\x00", 4), "Partial data in frame"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		disconnects.clear();
		FakePresenceServer server(folder.path(), 0);
		Connect(server);
		ASSERT_TRUE(server.SendRaw(c.bytes));
		JsonDocument message;
		EXPECT_FALSE(connection->Read(message));
		EXPECT_EQ(connection->state.load(), State::Disconnected);
		EXPECT_EQ(connection->lastErrorCode, 2);
		EXPECT_STREQ(connection->lastErrorMessage, c.message);
		ASSERT_EQ(disconnects.size(), 1u);
		EXPECT_EQ(disconnects[0].code, 2);
		EXPECT_EQ(connection->connection->sock, -1);
	}
}

TEST_F(PresenceConnection, LargestFrameIsRead)
{
	FakePresenceServer server(folder.path(), 0);
	Connect(server);
	std::string text = "{\"evt\":\"BIG\",\"pad\":\"";
	text.append(RpcConnection::MaxPayloadSize - text.size() - 2, 'p');
	text += "\"}";
	ASSERT_EQ(text.size(), RpcConnection::MaxPayloadSize);
	ASSERT_TRUE(server.SendMessage(text));
	JsonDocument message;
	ASSERT_TRUE(connection->Read(message));
	EXPECT_EQ(Text(message, "evt"), "BIG");
}

TEST_F(PresenceConnection, UnparsableMessageIsNoObjectAndReadingGoesOn)
{
	FakePresenceServer server(folder.path(), 0);
	Connect(server);
	// Deep nesting is refused by the parser, not by the worker's stack.
	ASSERT_TRUE(server.SendMessage(std::string(60000, '[')));
	ASSERT_TRUE(server.SendMessage("{\"evt\":"));
	ASSERT_TRUE(server.SendMessage(R"({"evt":"FINE"})"));
	JsonDocument message;
	ASSERT_TRUE(connection->Read(message));
	EXPECT_FALSE(message.IsObject());
	ASSERT_TRUE(connection->Read(message));
	EXPECT_FALSE(message.IsObject());
	ASSERT_TRUE(connection->Read(message));
	EXPECT_EQ(Text(message, "evt"), "FINE");
	EXPECT_FALSE(connection->Read(message));
	EXPECT_EQ(connection->state.load(), State::Connected);
}

}
