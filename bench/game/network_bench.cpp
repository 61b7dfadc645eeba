// The network game's per-frame cost. NetUpdate: one pass that builds one tic
// command and sends it to three other nodes on 127.0.0.1 and to the local
// one, which reads it back (the time is per pass; "datagram_bytes" is the
// average datagram sent, "largest_datagram" must stay at most 8000).
// Compression: one game packet through the driver's send (time per packet,
// target under 50 us at typical sizes of a few hundred bytes).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "game/network/network.h"
#include "game/network/packet_driver.h"
#include "world/world_state.h"
#include "utility/arguments.h"

namespace
{

int benchNow = 0;
int BenchTime()
{
	return benchNow;
}

struct FPeerSocket
{
	FPeerSocket()
	{
		fd = socket(AF_INET, SOCK_DGRAM, 0);
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = inet_addr("127.0.0.1");
		bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		socklen_t length = sizeof(address);
		getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
		fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
	}
	~FPeerSocket() { close(fd); }
	// Drains the socket; returns the largest datagram seen.
	int Drain()
	{
		uint8_t buffer[65536];
		int largest = 0;
		ssize_t got;
		while ((got = recv(fd, buffer, sizeof(buffer), 0)) >= 0)
		{
			largest = std::max(largest, int(got));
			bytes += got;
			datagrams++;
		}
		return largest;
	}
	long long bytes = 0;
	long long datagrams = 0;
	int fd;
	sockaddr_in address {};
};

void BuildCommand(ticcmd_t* cmd)
{
	cmd->ucmd.forwardmove = int16_t(maketic * 37 % 12800);
	cmd->ucmd.yaw = int16_t(maketic * 113);
	cmd->ucmd.buttons = uint32_t(maketic & 3);
}

void BM_NetUpdateFourNodes(benchmark::State& state)
{
	if (Args == nullptr)
	{
		Args = new FArgs();
	}
	StartNetwork(true);
	FPeerSocket peers[3];
	doomcom.numnodes = 4;
	for (int node = 1; node < 4; node++)
	{
		nodeaddr[node] = peers[node - 1].address;
		nodeingame[node] = true;
		playeringame[node] = true;
		playerfornode[node] = node;
		nodeforplayer[node] = node;
	}
	nodeingame[0] = playeringame[0] = true;
	netgame = true;
	ticdup = 1;
	NetTime = BenchTime;
	NetGameHooks.BuildTiccmd = BuildCommand;
	Net_NewMakeTic();

	int largest = 0;
	long long packetBytes = 0;
	long long packets = 0;
	for (auto _ : state)
	{
		benchNow++;
		// The game keeps up, as if all commands had arrived.
		gametic = maketic;
		for (int node = 1; node < 4; node++)
		{
			nettics[node] = maketic;
		}
		Net_WriteInt8(NETCMD_PRINT);
		Net_WriteString("bench");
		NetUpdate();
		state.PauseTiming();
		for (FPeerSocket& peer : peers)
		{
			largest = std::max(largest, peer.Drain());
		}
		state.ResumeTiming();
	}
	for (const FPeerSocket& peer : peers)
	{
		packetBytes += peer.bytes;
		packets += peer.datagrams;
	}
	state.counters["datagram_bytes"] = packets > 0 ? double(packetBytes) / double(packets) : 0;
	state.counters["largest_datagram"] = largest;
	CloseNetwork();
	netgame = false;
	NetGameHooks = FNetGameHooks();
}
BENCHMARK(BM_NetUpdateFourNodes)->Unit(benchmark::kMicrosecond);

void BM_CompressOnePacket(benchmark::State& state)
{
	StartNetwork(true);
	FPeerSocket peer;
	doomcom.numnodes = 2;
	nodeaddr[1] = peer.address;
	// Four players' records for six tics: small values, repeated shapes.
	std::mt19937 random(7);
	const int length = int(state.range(0));
	for (int i = 0; i < length; i++)
	{
		doomcom.data[i] = uint8_t(i % 18 < 3 ? 0 : random() % 24);
	}
	doomcom.data[0] = 0x03;
	int largest = 0;
	for (auto _ : state)
	{
		doomcom.peer = 1;
		doomcom.length = int16_t(length);
		PacketSend();
		state.PauseTiming();
		largest = std::max(largest, peer.Drain());
		state.ResumeTiming();
	}
	state.counters["largest_datagram"] = largest;
	CloseNetwork();
	netgame = false;
}
BENCHMARK(BM_CompressOnePacket)->Arg(120)->Arg(400)->Arg(2000)->Unit(benchmark::kMicrosecond);

}
