// The packet driver, the lock-step network core, the start-up arbitration and
// the user info: compression limits, handshake messages that do not fit, the
// bookkeeping of received tics, packets that name players outside the game,
// and the user-info strings and server-variable changes. Datagrams travel
// between sockets on 127.0.0.1 only.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/game_state.h"
#include "platform/event_queue.h"
#include "ui/console_pane.h"
#include "utility/system_hooks.h"
#include "world/world_state.h"
#include "game/network/network.h"
#include "game/network/packet_driver.h"
#include "world/user_info.h"
#include "level/gamedefs/teams.h"
#include "objects/serializer.h"
#include "console/dispatch.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "../support/print_capture.h"
#include "simulation/actors/user_info_cvars.h"

namespace
{

using Bytes = std::vector<uint8_t>;

sockaddr_in LoopbackAddress(uint16_t port)
{
	sockaddr_in address {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = inet_addr("127.0.0.1");
	address.sin_port = htons(port);
	return address;
}

// A plain socket on 127.0.0.1 that plays another machine.
class FPeer
{
public:
	FPeer()
	{
		fd = socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in address = LoopbackAddress(0);
		bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		socklen_t length = sizeof(self);
		getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length);
		fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
	}
	~FPeer() { close(fd); }

	void SendTo(const sockaddr_in& to, const Bytes& data)
	{
		sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
	}
	// The next datagram, or nothing after a short wait.
	Bytes Receive()
	{
		uint8_t buffer[MAX_DATAGRAM];
		for (int attempt = 0; attempt < 50; attempt++)
		{
			const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
			if (got >= 0)
			{
				return Bytes(buffer, buffer + got);
			}
			usleep(2000);
		}
		return Bytes();
	}

	int fd;
	sockaddr_in self {};
};

void ExpectFatal(const std::function<void()>& action, const std::string& message)
{
	try
	{
		action();
		ADD_FAILURE() << "no fatal error, expected " << message;
	}
	catch (const CFatalError& error)
	{
		EXPECT_EQ(message, error.what());
	}
	FatalErrorRaised = false;
	ConsoleOutputClosed = false;
}

void ExpectRecoverable(const std::function<void()>& action, const std::string& message)
{
	try
	{
		action();
		ADD_FAILURE() << "no error, expected " << message;
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_EQ(message, error.what());
	}
}

int fakeNow = 0;
int FakeTime()
{
	return fakeNow;
}

class NetGame : public ::testing::Test
{
protected:
	void SetUp() override
	{
		C_InitCVars(0);
		if (Args == nullptr)
		{
			Args = new FArgs();
		}
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			players[i] = player_t();
			playeringame[i] = false;
			playernet[i] = FPlayerNetState();
		}
		memset(&doomcom, 0, sizeof(doomcom));
		memset(nodeaddr, 0, sizeof(nodeaddr));
		Net_ClearBuffers();
		memset(netdelay, 0, sizeof(netdelay));
		netgame = false;
		multiplayer = false;
		// A packet an earlier test sent to this node is not this test's.
		while (HGetPacket())
		{
		}
		consoleplayer = 0;
		Net_Arbitrator = 0;
		ticdup = 1;
		NetMode = NET_PeerToPeer;
		netport = DEFAULT_NETPORT;
		hostingGame = false;
		singletics = false;
		savedHooks = NetGameHooks;
		NetGameHooks = FNetGameHooks();
		savedNetTime = NetTime;
		NetTime = FakeTime;
		fakeNow = 0;
		gametime = 0;
		skiptics = 0;
		net_extratic = 0;
	}
	void TearDown() override
	{
		CloseNetwork();
		netgame = false;
		multiplayer = false;
		// Later tests run the main loop with the game's command builder and
		// ticker, on the real clock.
		NetGameHooks = savedHooks;
		NetTime = savedNetTime;
		Teams.Clear();
		teamplay = false;
	}

	FNetGameHooks savedHooks;
	int (*savedNetTime)() = nullptr;

	// Opens the driver's socket; node 1 is the driver itself, so a packet
	// sent to node 1 comes back from node 1.
	void OpenDriver()
	{
		StartNetwork(true);
		sockaddr_in bound {};
		socklen_t length = sizeof(bound);
		getsockname(netsocket, reinterpret_cast<sockaddr*>(&bound), &length);
		driverAddress = LoopbackAddress(ntohs(bound.sin_port));
		nodeaddr[1] = driverAddress;
		doomcom.numnodes = 2;
	}

	// Sends the bytes as a game packet to node 1 and takes it back in.
	bool Loop(const Bytes& packet)
	{
		memcpy(doomcom.data, packet.data(), packet.size());
		doomcom.peer = 1;
		doomcom.length = int16_t(packet.size());
		PacketSend();
		usleep(2000);
		doomcom.request = CMD_GET;
		for (int attempt = 0; attempt < 50; attempt++)
		{
			PacketGet();
			if (doomcom.peer != -1)
			{
				return true;
			}
			usleep(2000);
		}
		return false;
	}

	// Two nodes in the game: ours (player 0) and node 1 (player 1).
	void TwoNodeGame()
	{
		OpenDriver();
		netgame = true;
		playeringame[0] = playeringame[1] = true;
		nodeingame[0] = nodeingame[1] = true;
		playerfornode[1] = 1;
		nodeforplayer[1] = 1;
	}

	// A packet server of three players whose arbitrator is node 1's player.
	void PacketServerOfThree()
	{
		TwoNodeGame();
		NetMode = NET_PacketServer;
		Net_Arbitrator = 1;
		doomcom.numnodes = 3;
		playeringame[2] = nodeingame[2] = true;
		nodeforplayer[2] = 2;
		playerfornode[2] = 2;
	}

	sockaddr_in driverAddress {};
	PrintCapture capture;
};

Bytes RandomBytes(size_t count)
{
	std::mt19937 generator(1234);
	Bytes bytes(count);
	for (uint8_t& byte : bytes)
	{
		byte = uint8_t(generator());
	}
	bytes[0] = 0;
	return bytes;
}

// ---------------------------------------------------------------------------
// Packet driver.

TEST_F(NetGame, PacketsCompressOnlyWhenTheyShrinkAndNeverExceedTheDatagram)
{
	OpenDriver();
	FPeer peer;
	nodeaddr[1] = peer.self;
	struct Case
	{
		Bytes packet;
		bool compressed;
	};
	const Case cases[] = {
		{Bytes(9, 0), false},
		{Bytes(10, 0), false},
		{Bytes(400, 0), true},
		{RandomBytes(8000), false},
	};
	for (const Case& c : cases)
	{
		memcpy(doomcom.data, c.packet.data(), c.packet.size());
		doomcom.peer = 1;
		doomcom.length = int16_t(c.packet.size());
		PacketSend();
		const Bytes sent = peer.Receive();
		ASSERT_FALSE(sent.empty()) << c.packet.size();
		EXPECT_EQ(c.compressed, (sent[0] & NCMD_COMPRESSED) != 0) << c.packet.size();
		EXPECT_LE(sent.size(), size_t(MAX_DATAGRAM));
		if (c.compressed)
		{
			EXPECT_LT(sent.size(), c.packet.size());
		}
		else
		{
			EXPECT_EQ(c.packet, sent);
		}
	}

	const Bytes noise = RandomBytes(9000);
	memcpy(doomcom.data, noise.data(), noise.size());
	doomcom.length = 9000;
	ExpectRecoverable([] { PacketSend(); }, "Net compression failed (zlib error -5)");
	doomcom.length = int16_t(MAX_MSGLEN + 1);
	ExpectFatal([] { PacketSend(); }, "Netbuffer overflow!");
}

TEST_F(NetGame, CompressedPacketsArriveWhole)
{
	OpenDriver();
	Bytes packet(3000);
	for (size_t i = 0; i < packet.size(); i++)
	{
		packet[i] = uint8_t(i % 7);
	}
	packet[0] = 0x03;
	ASSERT_TRUE(Loop(packet));
	EXPECT_EQ(1, doomcom.peer);
	EXPECT_EQ(Bytes(doomcom.data, doomcom.data + doomcom.length), packet);
}

TEST_F(NetGame, UnlistedSendersOfHandshakesLearnThatTheGameRuns)
{
	OpenDriver();
	doomcom.numnodes = 1;
	FPeer stranger;
	stranger.SendTo(driverAddress, {HS_MARKER, HS_JOIN});
	stranger.SendTo(driverAddress, {0x01, 0x02, 0x03});
	usleep(5000);
	for (int i = 0; i < 3; i++)
	{
		PacketGet();
		EXPECT_EQ(-1, doomcom.peer);
	}
	EXPECT_EQ((Bytes {HS_MARKER, HS_STARTED}), stranger.Receive());
	EXPECT_TRUE(stranger.Receive().empty());
}

// A program that ended leaves its port closed, and the machine answers
// what is sent there with an ICMP "port unreachable"; Linux passes that to
// an unconnected socket only through its error queue.
sockaddr_in ClosedPort()
{
	FPeer gone;
	return gone.self;
}

// What the driver hands the core for one receive, after what was sent has
// had its time to arrive (and its refusal to come back).
Bytes Receive()
{
	usleep(3000);
	doomcom.request = CMD_GET;
	PacketGet();
	return doomcom.peer == -1 ? Bytes() : Bytes(doomcom.data, doomcom.data + doomcom.length);
}

void SendTo(int node, const Bytes& packet)
{
	memcpy(doomcom.data, packet.data(), packet.size());
	doomcom.peer = int16_t(node);
	doomcom.length = int16_t(packet.size());
	PacketSend();
}

TEST_F(NetGame, APeerWhosePortClosedLeavesOnceAndStaysGone)
{
	OpenDriver();
	FPeer live;
	doomcom.numnodes = 3;
	nodeaddr[1] = live.self;
	nodeaddr[2] = ClosedPort();
	nodeplayernum[2] = 2;
	const Bytes packet {0x01, 0x00, 0x00, 0x10, 0x20, 0x30};

	// The datagram to the live node right after the refused one still goes:
	// the refusal is reported on the socket's next call, a send too.
	SendTo(2, packet);
	usleep(3000);
	SendTo(1, packet);
	EXPECT_EQ(packet, live.Receive());
	capture.Take();
	EXPECT_EQ((Bytes {NCMD_EXIT}), Receive());
	EXPECT_EQ(2, doomcom.peer);
	EXPECT_NE(std::string::npos, capture.Take().find("The connection from Player 3 was dropped."));

	// Said once: what was still on its way there is refused again.
	SendTo(2, packet);
	EXPECT_TRUE(Receive().empty());
	EXPECT_EQ("", capture.Take());

	// A refusal from an address that is no node drops nobody, and the live
	// node's packet behind it arrives.
	const sockaddr_in stranger = ClosedPort();
	PreSend(packet.data(), int(packet.size()), &stranger);
	usleep(3000);
	live.SendTo(driverAddress, packet);
	EXPECT_EQ(packet, Receive());
	EXPECT_EQ(1, doomcom.peer);
	EXPECT_TRUE(Receive().empty());
	EXPECT_EQ("", capture.Take());

	// A program that starts again on the gone node's port is not that node:
	// it is told that the game runs, and its game packets go nowhere.
	FPeer restarted;
	close(restarted.fd);
	restarted.fd = socket(AF_INET, SOCK_DGRAM, 0);
	ASSERT_EQ(0, bind(restarted.fd, reinterpret_cast<const sockaddr*>(&nodeaddr[2]), sizeof(nodeaddr[2])));
	fcntl(restarted.fd, F_SETFL, fcntl(restarted.fd, F_GETFL) | O_NONBLOCK);
	restarted.SendTo(driverAddress, {HS_MARKER, HS_JOIN});
	restarted.SendTo(driverAddress, packet);
	EXPECT_TRUE(Receive().empty());
	EXPECT_TRUE(Receive().empty());
	EXPECT_EQ((Bytes {HS_MARKER, HS_STARTED}), restarted.Receive());

	// The next game starts with every node in it again.
	CloseNetwork();
	OpenDriver();
	doomcom.numnodes = 3;
	restarted.SendTo(driverAddress, packet);
	EXPECT_EQ(packet, Receive());
	EXPECT_EQ(2, doomcom.peer);
}

TEST_F(NetGame, AddressesTakeTheirPortOrTheGamePort)
{
	struct Case
	{
		const char* text;
		int port;
		const char* printed;
	};
	const Case cases[] = {
		{"127.0.0.1", 5029, "Node number 0, address 127.0.0.1\n"},
		{"127.0.0.1:0", 5029, "Weird port: 0 (using 5029)\nNode number 0, address 127.0.0.1\n"},
		{"127.0.0.1:6000", 6000, "Node number 0, address 127.0.0.1\n"},
		{"localhost:6000", 6000, "Node number 0, hostname localhost\n"},
	};
	for (const Case& c : cases)
	{
		sockaddr_in address;
		BuildAddress(&address, c.text);
		EXPECT_EQ(c.port, ntohs(address.sin_port)) << c.text;
		EXPECT_EQ(inet_addr("127.0.0.1"), address.sin_addr.s_addr) << c.text;
		EXPECT_EQ(c.printed, capture.Take()) << c.text;
	}
}

TEST_F(NetGame, GuestsOnOnePrivateNetworkNeedNoHelp)
{
	struct Case
	{
		std::vector<const char*> guests;
		int expected;
	};
	const Case cases[] = {
		{{"192.168.1.2", "192.168.1.3", "192.168.7.9"}, 0},
		{{"10.0.0.2", "10.1.2.3"}, 0},
		{{"192.168.1.2", "10.0.0.3"}, 1},
		{{"192.168.1.2", "8.8.8.8"}, 1},
		{{"8.8.8.8"}, 1},
	};
	for (const Case& c : cases)
	{
		doomcom.numnodes = int16_t(1 + c.guests.size());
		for (size_t i = 0; i < c.guests.size(); i++)
		{
			nodeaddr[1 + i].sin_addr.s_addr = inet_addr(c.guests[i]);
		}
		EXPECT_EQ(c.expected, ClassifyNodes()) << c.guests[0];
	}
}

TEST_F(NetGame, AGuestTakesOnlyTheFirstNodeListThatFits)
{
	OpenDriver();
	FPeer host;
	nodeaddr[1] = host.self;
	doomcom.consoleplayer = -1;
	auto entry = [](uint32_t address, uint16_t port, uint8_t player) {
		Bytes bytes(8, 0);
		const uint32_t networkAddress = htonl(address);
		const uint16_t networkPort = htons(port);
		memcpy(bytes.data(), &networkAddress, 4);
		memcpy(bytes.data() + 4, &networkPort, 2);
		bytes[6] = player;
		return bytes;
	};
	auto list = [&](uint8_t count, uint8_t player, int entries) {
		Bytes message = {HS_MARKER, HS_NODELIST, count, player};
		for (int i = 0; i < entries; i++)
		{
			const Bytes one = entry(0x7F000001, uint16_t(6000 + i), uint8_t(2 + i));
			message.insert(message.end(), one.begin(), one.end());
		}
		return message;
	};
	// Seven entries would run past the table; one entry needs twelve bytes.
	host.SendTo(driverAddress, list(7, 1, 7));
	host.SendTo(driverAddress, list(1, 1, 0));
	usleep(5000);
	EXPECT_FALSE(Guest_WaitForOthers(nullptr));
	EXPECT_EQ(2, doomcom.numnodes);
	EXPECT_EQ(-1, doomcom.consoleplayer);
	EXPECT_EQ((Bytes {HS_MARKER, HS_WAITING}), host.Receive());

	host.SendTo(driverAddress, list(1, 3, 1));
	host.SendTo(driverAddress, list(2, 5, 2));
	host.SendTo(driverAddress, {HS_MARKER, HS_START});
	usleep(5000);
	EXPECT_TRUE(Guest_WaitForOthers(nullptr));
	EXPECT_EQ(3, doomcom.numnodes);
	EXPECT_EQ(3, doomcom.consoleplayer);
	EXPECT_EQ(6000, ntohs(nodeaddr[2].sin_port));
	EXPECT_EQ(2, nodeplayernum[2]);
	EXPECT_EQ((Bytes {HS_MARKER, HS_NODELISTACK}), host.Receive());
	EXPECT_EQ((Bytes {HS_MARKER, HS_NODELISTACK}), host.Receive());
}

TEST_F(NetGame, AJoinBeyondTheWantedPlayersIsTurnedAway)
{
	OpenDriver();
	hostingGame = true;
	doomcom.numnodes = 1;
	FPeer first, second;
	first.SendTo(driverAddress, {HS_MARKER, HS_JOIN});
	usleep(2000);
	second.SendTo(driverAddress, {HS_MARKER, HS_JOIN});
	usleep(5000);
	EXPECT_TRUE(Host_CheckForConnects(reinterpret_cast<void*>(intptr_t(2))));
	EXPECT_EQ(2, doomcom.numnodes);
	EXPECT_EQ((Bytes {HS_MARKER, HS_JOINED, 2, 2}), first.Receive());
	EXPECT_EQ((Bytes {HS_MARKER, HS_FULL}), second.Receive());
	EXPECT_NE(std::string::npos, capture.Take().find("Got extra connect from 127.0.0.1:"));

	// A guest that leaves before the game starts frees its place.
	first.SendTo(driverAddress, {HS_MARKER, HS_LEAVE});
	usleep(5000);
	EXPECT_FALSE(Host_CheckForConnects(reinterpret_cast<void*>(intptr_t(2))));
	EXPECT_EQ(1, doomcom.numnodes);
	EXPECT_NE(std::string::npos, capture.Take().find("Got disconnect from node 1."));
}

TEST_F(NetGame, AGuestStopsWhenTheHostRefuses)
{
	const std::pair<uint8_t, const char*> cases[] = {
		{HS_FULL, "The game is full."},
		{HS_STARTED, "The game was already started."},
		{HS_LEAVE, "The host cancelled the game."},
	};
	for (const auto& [kind, message] : cases)
	{
		OpenDriver();
		FPeer host;
		nodeaddr[1] = host.self;
		host.SendTo(driverAddress, {HS_MARKER, kind});
		usleep(5000);
		ExpectFatal([] { Guest_ContactHost(nullptr); }, message);
		EXPECT_EQ((Bytes {HS_MARKER, HS_JOIN}), host.Receive());
		CloseNetwork();
	}
}

TEST_F(NetGame, AFailedHandshakeReceiveRemovesOnlyItsSender)
{
	OpenDriver();
	hostingGame = true;
	FPeer first, second;
	doomcom.numnodes = 3;
	nodeaddr[1] = first.self;
	nodeaddr[2] = second.self;
	second.SendTo(driverAddress, {HS_MARKER, HS_WAITING});
	usleep(5000);
	uint8_t buffer[68];
	int received = 0;
	ASSERT_NE(nullptr, PreGet(buffer, sizeof(buffer), &received, false));

	const int open = netsocket;
	netsocket = open + 1000;
	EXPECT_EQ(nullptr, PreGet(buffer, sizeof(buffer), &received, false));
	EXPECT_EQ(2, doomcom.numnodes);
	EXPECT_EQ(first.self.sin_port, nodeaddr[1].sin_port);
	EXPECT_EQ(nullptr, PreGet(buffer, sizeof(buffer), &received, false));
	EXPECT_EQ(2, doomcom.numnodes);

	hostingGame = false;
	ExpectFatal([&] { PreGet(buffer, sizeof(buffer), &received, false); }, "The host disbanded the game unexpectedly");
	netsocket = open;
}

TEST_F(NetGame, AMachineWhosePortClosedLeavesTheHandshake)
{
	OpenDriver();
	hostingGame = true;
	FPeer first;
	doomcom.numnodes = 3;
	nodeaddr[1] = first.self;
	nodeaddr[2] = ClosedPort();
	const uint8_t joined[] = {HS_MARKER, HS_JOINED, 3, 2};
	uint8_t buffer[68];
	int received = 0;
	// The guest that spoke last stays; the one whose port refused the
	// host's count goes.
	first.SendTo(driverAddress, {HS_MARKER, HS_WAITING});
	usleep(3000);
	ASSERT_NE(nullptr, PreGet(buffer, sizeof(buffer), &received, false));
	PreSend(joined, sizeof(joined), &nodeaddr[2]);
	usleep(3000);
	capture.Take();
	EXPECT_EQ(nullptr, PreGet(buffer, sizeof(buffer), &received, false));
	EXPECT_EQ(2, doomcom.numnodes);
	EXPECT_EQ(first.self.sin_port, nodeaddr[1].sin_port);
	EXPECT_NE(std::string::npos, capture.Take().find("Got unexpected disconnect."));

	// A guest knocking before its host is there is refused without harm,
	// and the refusals are forgotten once it waits for the others.
	hostingGame = false;
	doomcom.numnodes = 2;
	nodeaddr[1] = ClosedPort();
	for (int i = 0; i < 3; i++)
	{
		PreSend(joined, 2, &nodeaddr[1]);
	}
	usleep(3000);
	EXPECT_EQ(nullptr, PreGet(buffer, sizeof(buffer), &received, true));
	EXPECT_EQ(nullptr, PreGet(buffer, sizeof(buffer), &received, false));
	// A host that is gone while the guest waits ends the start.
	PreSend(joined, 2, &nodeaddr[1]);
	usleep(3000);
	ExpectFatal([&] { PreGet(buffer, sizeof(buffer), &received, false); }, "The host disbanded the game unexpectedly");
}

// ---------------------------------------------------------------------------
// Network core.

TEST_F(NetGame, EightBitTicsExpandToTheNearestTic)
{
	maketic = 260;
	EXPECT_EQ(250, ExpandTics(250));
	EXPECT_EQ(261, ExpandTics(5));
	EXPECT_EQ(256, ExpandTics(0));
	maketic = 10;
	EXPECT_EQ(-6, ExpandTics(250));
}

// flags (one tic), start tic, delay, then one record: consistency and the
// empty-command terminator.
Bytes OneTicPacket(int start)
{
	return {1, uint8_t(start), 0, 0x12, 0x34, NETCMD_EMPTYUSERCMD};
}

TEST_F(NetGame, PacketsWhoseLengthDisagreesAreDropped)
{
	TwoNodeGame();
	Bytes packet = OneTicPacket(0);
	packet.push_back(0);
	ASSERT_TRUE(Loop(packet));
	EXPECT_EQ(6, NetbufferSize());
	memcpy(doomcom.data, packet.data(), packet.size());
	nodeaddr[1] = driverAddress;
	doomcom.peer = 1;
	doomcom.length = int16_t(packet.size());
	PacketSend();
	usleep(3000);
	capture.Take();
	EXPECT_FALSE(HGetPacket());
	EXPECT_EQ("Bad packet length 7 (calculated 6)\n", capture.Take());
}

TEST_F(NetGame, ReceivedTicsMoveTheNodeOnlyWhenTheyFollowOn)
{
	TwoNodeGame();
	nettics[1] = 5;
	maketic = 5;
	auto receive = [&](const Bytes& packet) {
		memcpy(doomcom.data, packet.data(), packet.size());
		doomcom.peer = 1;
		doomcom.length = int16_t(packet.size());
		PacketSend();
		usleep(3000);
		GetPackets();
	};
	receive(OneTicPacket(4));
	EXPECT_EQ(5, nettics[1]);
	EXPECT_FALSE(remoteresend[1]);
	EXPECT_EQ(0, netcmds[1][4].consistency);
	receive(OneTicPacket(7));
	EXPECT_EQ(5, nettics[1]);
	EXPECT_TRUE(remoteresend[1]);
	receive(OneTicPacket(5));
	EXPECT_EQ(6, nettics[1]);
	EXPECT_FALSE(remoteresend[1]);
	EXPECT_EQ(0x1234, netcmds[1][5].consistency);
}

TEST_F(NetGame, PacketsNamingPlayersOutsideTheGameAreDropped)
{
	TwoNodeGame();
	auto receive = [&](const Bytes& packet) {
		memcpy(doomcom.data, packet.data(), packet.size());
		doomcom.peer = 1;
		doomcom.length = int16_t(packet.size());
		PacketSend();
		usleep(3000);
		GetPackets();
	};
	// Quitter 8, quitter 3 (not in the game), a relay list naming player 9,
	// and 37 tics.
	receive({1 | NCMD_QUITTERS, 0, 1, 8, 0, 0x12, 0x34, NETCMD_EMPTYUSERCMD});
	receive({1 | NCMD_QUITTERS, 0, 1, 3, 0, 0x12, 0x34, NETCMD_EMPTYUSERCMD});
	receive({1 | NCMD_MULTI, 0, 0, 2, 9, 0, 0, NETCMD_EMPTYUSERCMD, 0, 0, NETCMD_EMPTYUSERCMD});
	Bytes many = {3, 0, 34, 0};
	for (int i = 0; i < 37; i++)
	{
		many.insert(many.end(), {0, 0, NETCMD_EMPTYUSERCMD});
	}
	receive(many);
	EXPECT_EQ(0, nettics[1]);
	EXPECT_TRUE(nodeingame[1]);
	receive({1 | NCMD_QUITTERS, 0, 1, 1, 0, 0x12, 0x34, NETCMD_EMPTYUSERCMD});
	EXPECT_EQ(PST_GONE, players[1].playerstate);
}

TEST_F(NetGame, DuplicatedTicsShareButtonsAndAverageMoves)
{
	ticdup = 2;
	singletics = true;
	static int built = 0;
	built = 0;
	NetGameHooks.BuildTiccmd = [](ticcmd_t* cmd) {
		cmd->ucmd.buttons = built == 0 ? 1 : 2;
		cmd->ucmd.forwardmove = int16_t(built == 0 ? 3 : 4);
		cmd->ucmd.sidemove = int16_t(built == 0 ? -3 : -4);
		built++;
	};
	fakeNow = 2;
	NetUpdate();
	ASSERT_EQ(2, maketic);
	for (int i = 0; i < 2; i++)
	{
		EXPECT_EQ(3u, localcmds[i].ucmd.buttons);
		EXPECT_EQ(3, localcmds[i].ucmd.forwardmove);
		EXPECT_EQ(-3, localcmds[i].ucmd.sidemove);
	}
}

TEST_F(NetGame, EachCommandIsBuiltAfterTheWaitingInputReachedTheGame)
{
	// The player's key press waits in the event ring while the loop waits
	// for tics: the command built next must already carry what the game
	// made of it, and the console and menus must have had their look.
	static std::vector<std::string> order;
	order.clear();
	const SystemCallbacks savedHooks = SystemHooks;
	const gamestate_t savedState = gamestate;
	const uint8_t savedConsole = ConsoleState;
	gamestate = GS_LEVEL;
	ConsoleState = c_up;
	D_ClearEvents();
	SystemHooks.G_Responder = [](event_t* event) {
		order.push_back("key " + std::to_string(event->data1));
		return true;
	};
	NetGameHooks.BuildTiccmd = [](ticcmd_t*) { order.push_back("command"); };
	event_t press {};
	press.type = EV_KeyDown;
	press.data1 = 30;
	D_PostEvent(&press);
	singletics = true;
	fakeNow = 2;
	NetUpdate();
	D_ClearEvents();
	SystemHooks = savedHooks;
	gamestate = savedState;
	ConsoleState = savedConsole;
	EXPECT_EQ(2, maketic);
	EXPECT_EQ((std::vector<std::string> { "key 30", "command", "command" }), order);
}

TEST_F(NetGame, ANodeOwedMoreThanTheRingHoldsStopsTheGame)
{
	TwoNodeGame();
	maketic = 36;
	fakeNow = 1;
	NetUpdate();
	EXPECT_EQ(36, resendto[1]);
	resendto[1] = 0;
	remoteresend[1] = true;
	maketic = 37;
	fakeNow = 2;
	ExpectRecoverable([] { NetUpdate(); }, "NetUpdate: Node 1 missed too many tics");
}

TEST_F(NetGame, ExtraTicsAreClamped)
{
	const bool callbacks = FBaseCVar::m_UseCallback;
	FBaseCVar::EnableCallbacks();
	net_extratic = 5;
	EXPECT_EQ(2, *net_extratic);
	net_extratic = -1;
	EXPECT_EQ(0, *net_extratic);
	net_extratic = 1;
	EXPECT_EQ(1, *net_extratic);
	FBaseCVar::m_UseCallback = callbacks;
}

TEST_F(NetGame, TheLowestRemainingHumanBecomesArbitrator)
{
	netgame = true;
	doomcom.numnodes = 3;
	for (int i = 0; i < 3; i++)
	{
		playeringame[i] = true;
		nodeingame[i] = true;
	}
	consoleplayer = 2;
	players[1].Bot = reinterpret_cast<DBot*>(uintptr_t(8));
	D_SetupUserInfo();
	D_ReadUserInfoStrings(2, "\\name\\Carol", false);
	capture.Take();
	PlayerIsGone(1, 0);
	EXPECT_EQ(2, Net_Arbitrator);
	EXPECT_TRUE(players[2].settings_controller);
	EXPECT_EQ(PST_GONE, players[0].playerstate);
	EXPECT_EQ("Carol is the new arbitrator\n", capture.Take());
	players[1].Bot = nullptr;
}

TEST_F(NetGame, LatencyFollowsTheDelaySamples)
{
	const std::tuple<int, int, int> cases[] = {{8, 224, 1}, {17, 476, 3}, {5, 140, 0}, {15, 420, 2}};
	for (const auto& [sample, delay, severity] : cases)
	{
		for (int i = 0; i < BACKUPTICS; i++)
		{
			netdelay[0][i] = sample;
			netdelay[0 + 0][i] = sample;
		}
		int local = 0, arbitrator = 0;
		EXPECT_EQ(severity, Net_GetLatency(&local, &arbitrator)) << sample;
		EXPECT_EQ(delay, local);
	}
}

TEST_F(NetGame, ConsistencyWithoutAPawnIsTheRandomSum)
{
	netgame = true;
	playeringame[0] = true;
	gametic = 10;
	Net_CheckConsistency(0, 10, 0x12345678);
	EXPECT_EQ(0x5678, uint16_t(consistancy[0][10]));
	EXPECT_EQ(0, playernet[0].inconsistent);

	gametic = 72;
	netcmds[0][0].consistency = 0x1111;
	Net_CheckConsistency(0, 0, 0x12345678);
	EXPECT_EQ(72 - 36, playernet[0].inconsistent);

	netgame = false;
	consistancy[0][1] = 0;
	Net_CheckConsistency(0, 1, 0x12345678);
	EXPECT_EQ(0, consistancy[0][1]);
}

// ---------------------------------------------------------------------------
// Arbitration.

Bytes UserInfoPacket(uint8_t player, bool version, bool terminated)
{
	Bytes packet = {0x20, player, 0xFF, 0x00, uint8_t(version ? 0xEB : 0xEC), 0, 0, 0, 3, 0};
	for (char c : std::string("\\name\\Guest"))
	{
		packet.push_back(uint8_t(c));
	}
	if (terminated)
	{
		packet.push_back(0);
	}
	return packet;
}

TEST_F(NetGame, ArbitrationRejectsStrangersAndEndsOnExit)
{
	TwoNodeGame();
	nodeingame[1] = false;
	playeringame[1] = false;
	D_SetupUserInfo();
	FArbitration state {};
	auto arrive = [&](const Bytes& packet) {
		memcpy(doomcom.data, packet.data(), packet.size());
		HSendPacket(1, int(packet.size()));
		usleep(3000);
	};
	arrive(UserInfoPacket(1, true, false));
	DoArbitrate(&state);
	EXPECT_FALSE(nodeingame[1]);

	arrive(UserInfoPacket(1, false, true));
	ExpectRecoverable([&] { DoArbitrate(&state); }, "Different Velmor versions cannot play a net game");
	EXPECT_FALSE(nodeingame[1]);

	arrive(UserInfoPacket(1, true, true));
	capture.Take();
	DoArbitrate(&state);
	EXPECT_TRUE(nodeingame[1]);
	EXPECT_TRUE(playeringame[1]);
	EXPECT_STREQ("Guest", players[1].userinfo.GetName());
	EXPECT_NE(std::string::npos, capture.Take().find("Found Guest (node 1, player 2)"));

	arrive({NCMD_EXIT, 0});
	ExpectFatal([&] { DoArbitrate(&state); }, "The game was aborted.");
}

TEST_F(NetGame, OnlyTheArbitratorsNodeSendsTheSettings)
{
	TwoNodeGame();
	consoleplayer = 1;
	nodeforplayer[0] = 2;
	FArbitration state {};
	const Bytes settings = {0x22, 3, 0, 'M', 'A', 'P', '0', '1', 0, 0, 0, 0, 1, 0};
	memcpy(doomcom.data, settings.data(), settings.size());
	HSendPacket(1, int(settings.size()));
	usleep(3000);
	DoArbitrate(&state);
	EXPECT_EQ(1, ticdup);
}

// ---------------------------------------------------------------------------
// User info.

TEST_F(NetGame, UserInfoEscapesItsSeparators)
{
	EXPECT_EQ("a%%b%/c", std::string(D_EscapeUserInfo("a%b\\c").GetChars()));
	EXPECT_EQ("a%b\\c", std::string(D_UnescapeUserInfo("a%%b%/c", 100).GetChars()));
	EXPECT_EQ("%x", std::string(D_UnescapeUserInfo("%x", 100).GetChars()));
	EXPECT_EQ("ab", std::string(D_UnescapeUserInfo("abcdef", 2).GetChars()));
	const std::pair<const char*, int> genders[] = {
		{"NEUTER", 2}, {"neutral", 2}, {"OBJECT", 3}, {"cyborg", 3}, {"female", 1}, {"robot", 0}};
	for (const auto& [word, value] : genders)
	{
		EXPECT_EQ(value, D_GenderToInt(word)) << word;
	}
}

TEST_F(NetGame, CompactStringsFollowTheKeyOrder)
{
	name = "Ann";
	D_SetupUserInfo();
	const std::string full = D_GetUserInfoStrings(0, false).GetChars();
	EXPECT_NE(std::string::npos, full.find("\\name\\Ann"));
	const std::string compact = D_GetUserInfoStrings(0, true).GetChars();
	ASSERT_EQ("\\\\", compact.substr(0, 2));
	std::vector<std::string> values;
	size_t start = 2;
	for (;;)
	{
		const size_t next = compact.find('\\', start);
		values.push_back(compact.substr(start, next == std::string::npos ? std::string::npos : next - start));
		if (next == std::string::npos)
		{
			break;
		}
		start = next + 1;
	}
	std::vector<std::string> keys;
	for (const auto& pair : players[0].userinfo.Entries())
	{
		std::string key = pair.Key.GetChars();
		std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(tolower(c)); });
		keys.push_back(key);
	}
	std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
		return strcasecmp(a.c_str(), b.c_str()) < 0;
	});
	ASSERT_EQ(keys.size(), values.size());
	auto valueOf = [&](const char* key) {
		const auto found = std::find(keys.begin(), keys.end(), std::string(key));
		return found == keys.end() ? std::string("(none)") : values[size_t(found - keys.begin())];
	};
	EXPECT_EQ("40 cf 00", valueOf("color"));
	EXPECT_EQ("Ann", valueOf("name"));
	EXPECT_EQ("255", valueOf("team"));
	EXPECT_LT(std::find(keys.begin(), keys.end(), "color"), std::find(keys.begin(), keys.end(), "name"));
	EXPECT_LT(std::find(keys.begin(), keys.end(), "name"), std::find(keys.begin(), keys.end(), "team"));

	D_ReadUserInfoStrings(1, compact.c_str(), false);
	EXPECT_STREQ("Ann", players[1].userinfo.GetName());
	EXPECT_STREQ("Ann", players[1].userinfo.GetName());
	name = "Player";
}

TEST_F(NetGame, RenamesAreAnnouncedOnce)
{
	D_SetupUserInfo();
	D_ReadUserInfoStrings(0, "\\name\\Bob", false);
	capture.Take();
	D_ReadUserInfoStrings(0, "\\name\\Bob", true);
	EXPECT_EQ("", capture.Take());
	D_ReadUserInfoStrings(0, "\\name\\Eve", true);
	EXPECT_EQ("Bob is now known as Eve\n", capture.Take());
	D_ReadUserInfoStrings(0, "name\\Zed", true);
	EXPECT_STREQ("Eve", players[0].userinfo.GetName());
}

TEST_F(NetGame, OversizedUserInfoIsNotSent)
{
	FString longName;
	for (int i = 0; i < 300; i++)
	{
		longName += 'x';
	}
	UCVarValue value;
	value.String = longName.GetChars();
	name->ForceSet(value, ECVarType::String, true);
	ExpectRecoverable([] { D_UserInfoChanged(name.get()); }, "User info descriptor too big");
	name = "Player";
}

TEST_F(NetGame, ServerChangesNeedAController)
{
	dmflags = 0;
	players[0].settings_controller = true;
	D_DoServerFlagChange(0, "dmflags", 3, true);
	EXPECT_EQ(8, *dmflags);
	D_DoServerFlagChange(1, "dmflags", 4, true);
	EXPECT_EQ(8, *dmflags);
	UCVarValue value;
	value.Int = 1;
	D_DoServerInfoChange(1, "dmflags", ECVarType::Int, value);
	EXPECT_EQ(8, *dmflags);
	// A user's own setting is never a peer's to change.
	value.String = "Mallory";
	D_DoServerInfoChange(0, "name", ECVarType::String, value);
	EXPECT_STREQ("Player", *name);

	netgame = true;
	const gamestate_t previousState = gamestate;
	gamestate = GS_LEVEL;
	players[0].settings_controller = false;
	capture.Take();
	value.Int = 4;
	EXPECT_TRUE(D_SendServerInfoChange(dmflags.get(), value, ECVarType::Int));
	EXPECT_EQ("Only setting controllers can change server CVAR dmflags\n", capture.Take());
	gamestate = previousState;
	dmflags = 0;
}

static FTeam NamedTeam(const char* name)
{
	FTeam team;
	team.Name = name;
	return team;
}

TEST_F(NetGame, ANewPlayerJoinsTheEmptyTeam)
{
	Teams.Clear();
	Teams.Push(NamedTeam("Red"));
	Teams.Push(NamedTeam("Blue"));
	D_SetupUserInfo();
	for (int i = 0; i < 3; i++)
	{
		playeringame[i] = true;
		players[i].userinfo.TeamChanged(0);
	}
	for (int attempt = 0; attempt < 5; attempt++)
	{
		EXPECT_EQ(1, D_PickRandomTeam());
	}
}

}

namespace
{

TEST_F(NetGame, TeamChangesAreAnnouncedAndCanBeLocked)
{
	Teams.Clear();
	Teams.Push(NamedTeam("Red"));
	Teams.Push(NamedTeam("Blue"));
	D_SetupUserInfo();
	D_ReadUserInfoStrings(0, "\\name\\Ann", false);
	capture.Take();
	D_ReadUserInfoStrings(0, "\\team\\1", true);
	EXPECT_EQ(1, players[0].userinfo.GetTeam());
	EXPECT_EQ(1, players[0].userinfo.GetTeam());
	// Without a string table the keys print as they stand.
	EXPECT_EQ("TXT_JOINED_TEAM\n", capture.Take());
	D_ReadUserInfoStrings(0, "\\team\\7", true);
	EXPECT_EQ(TEAM_NONE, players[0].userinfo.GetTeam());
	EXPECT_EQ("TXT_LONER\n", capture.Take());

	D_ReadUserInfoStrings(0, "\\team\\0", false);
	dmflags2 = 0x10;
	deathmatch = 1;
	capture.Take();
	D_ReadUserInfoStrings(0, "\\team\\1", true);
	EXPECT_EQ(0, players[0].userinfo.GetTeam());
	EXPECT_EQ("TXT_NO_TEAM_CHANGE\n", capture.Take());
	dmflags2 = 0;
	deathmatch = 0;
}

TEST_F(NetGame, UserInfoSurvivesASavegame)
{
	D_SetupUserInfo();
	D_ReadUserInfoStrings(0, "\\name\\Back%/slash\\gender\\female\\color\\ff 00 00", false);
	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	WriteUserInfo(writer, players[0].userinfo);
	size_t length = 0;
	const std::string saved = writer.GetOutput(&length);
	EXPECT_NE(std::string::npos, saved.find("\"name\":\"Back\\\\slash\"")) << saved;

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(saved.c_str(), saved.size()));
	FString skin;
	ReadUserInfo(reader, players[1].userinfo, skin);
	EXPECT_STREQ("Back\\slash", players[1].userinfo.GetName());
	EXPECT_EQ(GENDER_FEMALE, players[1].userinfo.GetGender());
	EXPECT_EQ(0xFF0000u, players[1].userinfo.GetColor());
	EXPECT_EQ(0xFF0000, D_GetDisplayColor(1));
	EXPECT_EQ("base", std::string(skin.GetChars()));
}

TEST_F(NetGame, ConsoleListingsOfPlayers)
{
	D_SetupUserInfo();
	playeringame[0] = playeringame[2] = true;
	D_ReadUserInfoStrings(2, "\\name\\Cid", false);
	currrecvtime[2] = 1500;
	lastrecvtime[2] = 1472;
	capture.Take();
	// At start-up commands wait for the main loop.
	const gamestate_t previousState = gamestate;
	gamestate = GS_LEVEL;
	C_DoCommand("pings");
	EXPECT_NE(std::string::npos, capture.Take().find("  28 Cid\n"));
	C_DoCommand("playerinfo");
	EXPECT_EQ("0. Player\n2. Cid\n", capture.Take());
	C_DoCommand("playerinfo 9");
	EXPECT_EQ("Bad player number\n", capture.Take());
	C_DoCommand("playerinfo 1");
	EXPECT_EQ("\034IPlayer 1 is not in the game\n", capture.Take());
	C_DoCommand("playerinfo 2");
	const std::string listing = capture.Take();
	EXPECT_NE(std::string::npos, listing.find("                Name: Cid\n"));
	EXPECT_NE(std::string::npos, listing.find("                Team: None (255)\n"));
	EXPECT_NE(std::string::npos, listing.find("              Gender: male (0)\n"));
	gamestate = previousState;
}

TEST_F(NetGame, LeavingTellsEveryNodeFourTimes)
{
	TwoNodeGame();
	usergame = true;
	D_QuitNetGame();
	usleep(3000);
	int exits = 0;
	doomcom.request = CMD_GET;
	for (PacketGet(); doomcom.peer != -1; PacketGet())
	{
		EXPECT_EQ((Bytes {NCMD_EXIT, 0}), Bytes(doomcom.data, doomcom.data + doomcom.length));
		exits++;
	}
	EXPECT_EQ(4, exits);
	usergame = false;
	D_QuitNetGame();
	usleep(3000);
	PacketGet();
	EXPECT_EQ(-1, doomcom.peer);
}

}

namespace
{

TEST_F(NetGame, APacketServersExitMustListEveryOtherPlayer)
{
	PacketServerOfThree();
	auto receive = [&](const Bytes& packet) {
		memcpy(doomcom.data, packet.data(), packet.size());
		doomcom.peer = 1;
		doomcom.length = int16_t(packet.size());
		PacketSend();
		usleep(3000);
		GetPackets();
	};
	receive({NCMD_EXIT, 0, 0, 0, 0, 5});
	EXPECT_TRUE(nodeingame[1]);
	EXPECT_EQ(1, Net_Arbitrator);
	receive({NCMD_EXIT, 0, 0, 0, 0, 5, 0, 0, 0, 9});
	EXPECT_FALSE(nodeingame[1]);
	EXPECT_EQ(PST_GONE, players[1].playerstate);
	EXPECT_EQ(9, resendto[2]);
	EXPECT_EQ(0, resendto[0]);
	EXPECT_EQ(0, Net_Arbitrator);
	EXPECT_TRUE(players[0].settings_controller);
}


// The driver's word for a machine that is gone is a one-byte exit, with no
// positions to resume from: the packet server's arbitrator leaves all the
// same, and the others are sent new tics and ask for the rest.
TEST_F(NetGame, APacketServersArbitratorWhoseMachineIsGoneLeaves)
{
	PacketServerOfThree();
	nodeaddr[1] = ClosedPort();
	maketic = 40;
	SendTo(1, {0x01, 0x00, 0x00, 0x10, 0x20, 0x30});
	usleep(3000);
	GetPackets();
	EXPECT_FALSE(nodeingame[1]);
	EXPECT_EQ(PST_GONE, players[1].playerstate);
	EXPECT_EQ(0, Net_Arbitrator);
	EXPECT_EQ(40, resendto[2]);
	maketic = 0;
}
}

namespace
{

// Whatever a peer sends, reading it stays inside the datagram: random game
// packets, and compressed ones that do not inflate.
TEST_F(NetGame, RandomPacketsAreReadWithinTheirBytes)
{
	TwoNodeGame();
	playeringame[2] = true;
	std::mt19937 random(2026);
	int dropped = 0;
	for (int round = 0; round < 300; round++)
	{
		Bytes packet(1 + random() % 40);
		for (uint8_t& byte : packet)
		{
			byte = uint8_t(random());
		}
		// Mostly game packets, whose headers are the interesting part. No
		// set-up packets: node 1 is this node, which would answer itself.
		packet[0] &= round % 4 == 0 ? 0xDF : 0x1B;
		memcpy(doomcom.data, packet.data(), packet.size());
		doomcom.peer = 1;
		doomcom.length = int16_t(packet.size());
		PacketSend();
		usleep(200);
		capture.Take();
		GetPackets();
		dropped += capture.Take().find("Bad packet length") != std::string::npos;
		nodeingame[1] = true;
		playeringame[1] = true;
		players[1].playerstate = PST_LIVE;
		doomcom.numnodes = 2;
		ASSERT_GE(nettics[1], 0);
		ASSERT_LE(nettics[1], 4 * 256);
	}
	EXPECT_GT(dropped, 0);

	FPeer stranger;
	nodeaddr[1] = stranger.self;
	stranger.SendTo(driverAddress, {0x01 | NCMD_COMPRESSED, 0x78, 0x9C, 0xFF, 0xFF, 0x00});
	usleep(3000);
	capture.Take();
	PacketGet();
	EXPECT_EQ(-1, doomcom.peer);
	EXPECT_NE(std::string::npos, capture.Take().find("Net decompression failed (zlib error "));
}

}
