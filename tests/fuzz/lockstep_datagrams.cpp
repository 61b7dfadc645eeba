// The lock-step core's datagrams as a peer or a stranger sends them: the
// first byte picks who receives them (a game in progress, in peer-to-peer or
// packet-server mode, as the arbitrator or not; or one of the handshake's
// steps of the host or of a guest) and the rest is a list of datagrams, each
// a 16-bit little-endian length and its bytes, sent over loopback UDP from
// the peer's socket and read by the engine's own receive path. Messages and
// the network error that ends a handshake are answers; anything else is a
// finding.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/network/network.h"
#include "game/network/packet_driver.h"
#include "utility/engine_errors.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

int OpenLoopback(sockaddr_in* address)
{
	const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
	if (fd == -1) abort();
	sockaddr_in local {};
	local.sin_family = AF_INET;
	local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == -1) abort();
	socklen_t length = sizeof(*address);
	if (getsockname(fd, reinterpret_cast<sockaddr*>(address), &length) == -1) abort();
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
	return fd;
}

void Drain(int fd)
{
	uint8_t buffer[MAX_DATAGRAM];
	while (recv(fd, buffer, sizeof(buffer), 0) >= 0)
	{
	}
}

struct Sockets
{
	int peer = -1;
	sockaddr_in engineAddress {};
	sockaddr_in peerAddress {};
};

const Sockets& Loopback()
{
	static Sockets sockets = [] {
		Sockets made;
		netsocket = OpenLoopback(&made.engineAddress);
		made.peer = OpenLoopback(&made.peerAddress);
		std::atexit([] {
			CloseNetwork();
		});
		return made;
	}();
	return sockets;
}

// Two machines in a game: this one is node 0, the peer node 1.
void SetUpGame(uint8_t mode)
{
	Net_ClearBuffers();
	doomcom = doomcom_t();
	doomcom.magic = DOOMCOM_ID;
	doomcom.ticdup = 1;
	doomcom.numnodes = 2;
	doomcom.numplayers = 2;
	netgame = true;
	multiplayer = true;
	demoplayback = false;
	NetMode = (mode & 1) ? NET_PacketServer : NET_PeerToPeer;
	consoleplayer = (mode & 2) ? 1 : 0;
	Net_Arbitrator = 0;
	const int other = 1 - consoleplayer;
	for (int player = 0; player < MAXPLAYERS; player++)
	{
		playeringame[player] = player < 2;
	}
	nodeingame[1] = true;
	playerfornode[0] = consoleplayer;
	playerfornode[1] = other;
	nodeforplayer[consoleplayer] = 0;
	nodeforplayer[other] = 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size == 0) return 0;
	const Sockets& sockets = Loopback();
	const uint8_t mode = data[0];
	SetUpGame(mode);
	nodeaddr[0] = sockets.engineAddress;
	nodeaddr[1] = sockets.peerAddress;

	for (size_t at = 1; at + 2 <= size;)
	{
		size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
		at += 2;
		if (length > size - at) length = size - at;
		if (length > MAX_DATAGRAM) length = MAX_DATAGRAM;
		sendto(sockets.peer, data + at, length, 0, reinterpret_cast<const sockaddr*>(&sockets.engineAddress),
			sizeof(sockets.engineAddress));
		at += length;
	}

	try
	{
		switch ((mode >> 2) % 5)
		{
		case 0: GetPackets(); break;
		case 1:
			// The host waiting for three more players, one of them here.
			doomcom.numnodes = 1;
			Host_CheckForConnects(reinterpret_cast<void*>(intptr_t(4)));
			break;
		case 2: {
			bool acknowledged[MAXNETNODES] = {};
			Host_SendAllHere(acknowledged);
			break;
		}
		case 3: Guest_ContactHost(nullptr); break;
		default: Guest_WaitForOthers(nullptr); break;
		}
	}
	catch (const CRecoverableError&)
	{
	}
	catch (const CFatalError&)
	{
		fuzzsupport::AfterFatalError();
	}
	Drain(netsocket);
	Drain(sockets.peer);
	netgame = false;
	multiplayer = false;
	return 0;
}
