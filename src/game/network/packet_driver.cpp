#include "game/network/packet_driver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "game/network/network.h"
#include "world/world_state.h"
#include "platform/app_bridge.h"
#include "platform/startup_screen.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "world/player.h"
#include "game/flow/game_main.h"

doomcom_t doomcom;
int netsocket = -1;
int netport = DEFAULT_NETPORT;
sockaddr_in nodeaddr[MAXNETNODES];
uint8_t nodeplayernum[MAXNETNODES];
bool hostingGame = false;

namespace
{

uint8_t TransmitBuffer[MAX_DATAGRAM];
sockaddr_in handshakefrom;

// A handshake message holds four header bytes and up to eight node entries.
constexpr int HandshakeHeader = 4;
constexpr int NodeEntrySize = 8;
constexpr int MaxHandshake = HandshakeHeader + NodeEntrySize * MAXNETNODES;

// One deflate state for every packet: setting a state up costs far more than
// compressing a packet of a few hundred bytes, and its output is the same.
class FPacketCompressor
{
public:
	~FPacketCompressor()
	{
		if (ready)
		{
			deflateEnd(&stream);
		}
	}

	// zlib's result; *outLength receives the compressed size.
	int Compress(uint8_t* out, uLongf* outLength, const uint8_t* in, uLong inLength)
	{
		if (!ready)
		{
			stream = z_stream();
			const int result = deflateInit(&stream, 9);
			if (result != Z_OK)
			{
				return result;
			}
			ready = true;
		}
		else
		{
			deflateReset(&stream);
		}
		stream.next_in = const_cast<Bytef*>(in);
		stream.avail_in = uInt(inLength);
		stream.next_out = out;
		stream.avail_out = uInt(*outLength);
		const int result = deflate(&stream, Z_FINISH);
		*outLength = stream.total_out;
		if (result == Z_STREAM_END)
		{
			return Z_OK;
		}
		// Like compress2: output that did not fit is a buffer error.
		return result == Z_OK ? Z_BUF_ERROR : result;
	}

private:
	z_stream stream {};
	bool ready = false;
};

FPacketCompressor compressor;

bool WouldBlock(int error)
{
	return error == EAGAIN || error == EWOULDBLOCK;
}

bool ConnectionReset(int error)
{
	return error == ECONNRESET || error == ECONNREFUSED;
}

// The errors a socket reports for ICMP answers to what it sent, some time
// after the send: they say something of a peer, not of the socket.
bool NetworkReport(int error)
{
	switch (error)
	{
	case ECONNRESET:
	case ECONNREFUSED:
	case EHOSTUNREACH:
	case ENETUNREACH:
	case EHOSTDOWN:
	case ENONET:
	case EMSGSIZE:
	case EPROTO:
	case ENOPROTOOPT:
	case EACCES:
	case EOPNOTSUPP: return true;
	default: return false;
	}
}

void SendDatagram(const void* data, int length, const sockaddr_in* to)
{
	const auto send = [&] {
		return sendto(netsocket, data, size_t(length), 0, reinterpret_cast<const sockaddr*>(to), sizeof(*to));
	};
	// A peer's report (a closed port, an unreachable host) comes back on the
	// socket's next call, whichever it is: a send to another peer would be
	// lost for it. The report itself stays in the error queue for the
	// receive.
	if (send() == -1 && NetworkReport(errno))
	{
		send();
	}
}

// The next report the system queued for the socket: the ICMP answers to
// datagrams sent (a closed port, an unreachable host) and errors of its
// own. Linux tells an unconnected UDP socket of them only this way (with
// IP_RECVERR set), and keeps the socket's pending error up while any wait
// here. False when none is queued; *to is then untouched.
bool TakeQueuedError(sockaddr_in* to, int* error, bool* fromNetwork)
{
	// The start of the datagram that failed comes along; it is not needed.
	uint8_t payload[16];
	iovec part {payload, sizeof(payload)};
	alignas(cmsghdr) uint8_t control[256];
	sockaddr_in destination {};
	msghdr message {};
	message.msg_name = &destination;
	message.msg_namelen = sizeof(destination);
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	if (recvmsg(netsocket, &message, MSG_ERRQUEUE | MSG_DONTWAIT) == -1)
	{
		return false;
	}
	*error = 0;
	*fromNetwork = false;
	for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr; item = CMSG_NXTHDR(&message, item))
	{
		if (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_RECVERR &&
			item->cmsg_len >= CMSG_LEN(sizeof(sock_extended_err)))
		{
			sock_extended_err report;
			memcpy(&report, CMSG_DATA(item), sizeof(report));
			*error = int(report.ee_errno);
			*fromNetwork = report.ee_origin == SO_EE_ORIGIN_ICMP;
		}
	}
	// The name is the address and port the failed datagram was sent to.
	*to = destination;
	return true;
}

// The address of a peer whose port a queued report says is closed.
bool TakeRefusal(sockaddr_in* to)
{
	int error = 0;
	bool fromNetwork = false;
	while (TakeQueuedError(to, &error, &fromNetwork))
	{
		if (fromNetwork && ConnectionReset(error))
		{
			return true;
		}
	}
	return false;
}

// Whether reports wait in the socket's error queue.
bool ErrorsQueued()
{
	pollfd socketState {netsocket, 0, 0};
	return poll(&socketState, 1, 0) == 1 && (socketState.revents & POLLERR) != 0;
}

// Forgets every queued report: they are about datagrams of the handshake,
// sent before their receiver was there.
void ForgetQueuedErrors()
{
	sockaddr_in to;
	int error = 0;
	bool fromNetwork = false;
	while (TakeQueuedError(&to, &error, &fromNetwork))
	{
	}
}

// Nodes whose connection the driver found dropped in this game.
bool nodeDropped[MAXNETNODES];

// The node's machine is gone: said once, and handed to the network core as
// the leaving player's own exit packet.
void ReportDropped(int node)
{
	nodeDropped[node] = true;
	const FString name = GetPlayerName(node);
	Printf("The connection from %s was dropped.\n", name.GetChars());
	doomcom.data[0] = 0x80;
	doomcom.peer = int16_t(node);
	doomcom.length = 1;
}

void SendHandshake(uint8_t kind, const sockaddr_in* to, int count = -1, int player = -1)
{
	uint8_t message[HandshakeHeader] = {HS_MARKER, kind, uint8_t(count), uint8_t(player)};
	PreSend(message, count < 0 ? 2 : HandshakeHeader, to);
}

void RemoveNode(int node)
{
	for (int i = node; i + 1 < doomcom.numnodes; i++)
	{
		nodeaddr[i] = nodeaddr[i + 1];
		nodeplayernum[i] = nodeplayernum[i + 1];
	}
	doomcom.numnodes--;
}

void SendConAck(int connected, int wanted)
{
	for (int node = 1; node < doomcom.numnodes; node++)
	{
		SendHandshake(HS_JOINED, &nodeaddr[node], wanted, connected);
	}
	I_NetProgress(doomcom.numnodes);
}

int UDPsocket()
{
	const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
	if (fd == -1)
	{
		I_FatalError("can't create socket: %s", strerror(errno));
	}
	return fd;
}

void BindToLocalPort(int fd, int port)
{
	sockaddr_in address {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_ANY);
	address.sin_port = htons(uint16_t(port));
	if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == -1)
	{
		I_FatalError("BindToPort: %s", strerror(errno));
	}
}

// 0 for a public address, else the number of its private class.
int AddressClass(const sockaddr_in& address)
{
	const uint32_t value = ntohl(address.sin_addr.s_addr);
	if ((value >> 16) == 0xC0A8)
	{
		return 1;
	}
	if ((value >> 20) == 0xAC1)
	{
		return 2;
	}
	if ((value >> 24) == 10)
	{
		return 3;
	}
	if ((value >> 24) == 127)
	{
		return 4;
	}
	return 0;
}

// The value after the option when it is one, else null.
const char* OptionValue(int position)
{
	if (position <= 0 || position + 1 >= Args->NumArgs())
	{
		return nullptr;
	}
	const char* value = Args->GetArg(position + 1);
	return value[0] == '-' || value[0] == '+' ? nullptr : value;
}

void MarkSetUp()
{
	doomcom.magic = DOOMCOM_ID;
	doomcom.numplayers = doomcom.numnodes;
	// A node that is gone now shows again when the game sends to it.
	if (netsocket != -1)
	{
		ForgetQueuedErrors();
	}
}

bool HostGame(int position)
{
	const char* count = OptionValue(position);
	int numplayers = count != nullptr ? atoi(count) : 0;
	if (numplayers == 0)
	{
		numplayers = 2;
	}
	if (numplayers > MAXNETNODES)
	{
		I_FatalError("You cannot host a game with %d players. The limit is currently %d.", numplayers, MAXNETNODES);
	}
	if (numplayers == 1)
	{
		multiplayer = true;
		netgame = false;
		doomcom.numnodes = 1;
		doomcom.consoleplayer = 0;
		MarkSetUp();
		return true;
	}

	hostingGame = true;
	StartNetwork(false);
	doomcom.consoleplayer = 0;
	Printf("Console player number: %d\n", doomcom.consoleplayer);
	doomcom.numnodes = 1;
	IOS_StartBonjourService(netport);

	I_NetInit("Hosting game", numplayers);
	if (!I_NetLoop(Host_CheckForConnects, reinterpret_cast<void*>(intptr_t(numplayers))))
	{
		SendAbort();
		return false;
	}
	I_NetMessage("Sending all here.");
	I_NetInit("Done waiting", 1);
	bool acknowledged[MAXNETNODES] = {};
	if (!I_NetLoop(Host_SendAllHere, acknowledged))
	{
		SendAbort();
		return false;
	}
	I_NetMessage("Go");
	for (int node = 1; node < doomcom.numnodes; node++)
	{
		for (int i = 0; i < 8; i++)
		{
			SendHandshake(HS_START, &nodeaddr[node]);
		}
	}
	I_NetMessage("Total players: %d", doomcom.numnodes);
	MarkSetUp();
	for (int node = 0; node < doomcom.numnodes; node++)
	{
		nodeplayernum[node] = uint8_t(node);
	}
	return true;
}

bool JoinGame(int position)
{
	const char* address = OptionValue(position);
	if (address == nullptr)
	{
		I_FatalError("You need to specify the host machine's address");
	}
	hostingGame = false;
	StartNetwork(true);
	BuildAddress(&nodeaddr[1], address);
	nodeplayernum[1] = 0;
	doomcom.numnodes = 2;
	doomcom.consoleplayer = -1;

	I_NetInit("Contacting host", 0);
	if (!I_NetLoop(Guest_ContactHost, nullptr) || !I_NetLoop(Guest_WaitForOthers, nullptr))
	{
		SendAbort();
		return false;
	}
	I_NetMessage("Total players: %d", doomcom.numnodes);
	MarkSetUp();
	return true;
}

// The guest's node table comes from the first node list that fits its own
// length and the table.
bool nodeListTaken = false;

}

int I_InitNetwork()
{
	memset(&doomcom, 0, sizeof(doomcom));
	nodeListTaken = false;
	const char* dup = Args->CheckValue("-dup");
	int ticDuplication = dup != nullptr ? atoi(dup) : 1;
	doomcom.ticdup = int16_t(ticDuplication < 1 ? 1 : ticDuplication > 5 ? 5 : ticDuplication);
	const char* port = Args->CheckValue("-port");
	if (port != nullptr)
	{
		netport = atoi(port);
		Printf("using alternate port %i\n", netport);
	}

	int position = Args->CheckParm("-host");
	if (position > 0)
	{
		if (!HostGame(position))
		{
			return -1;
		}
	}
	else if ((position = Args->CheckParm("-join")) > 0)
	{
		if (!JoinGame(position))
		{
			return -1;
		}
	}
	else
	{
		netgame = false;
		multiplayer = false;
		doomcom.numnodes = 1;
		doomcom.consoleplayer = 0;
		MarkSetUp();
		return 0;
	}
	if (doomcom.numnodes < 3)
	{
		return 0;
	}
	return ClassifyNodes();
}

int ClassifyNodes()
{
	if (doomcom.numnodes < 2)
	{
		return 0;
	}
	const int first = AddressClass(nodeaddr[1]);
	if (first == 0)
	{
		return 1;
	}
	for (int node = 2; node < doomcom.numnodes; node++)
	{
		if (AddressClass(nodeaddr[node]) != first)
		{
			return 1;
		}
	}
	return 0;
}

void StartNetwork(bool anyPort)
{
	netgame = true;
	multiplayer = true;
	netsocket = UDPsocket();
	BindToLocalPort(netsocket, anyPort ? 0 : netport);
	fcntl(netsocket, F_SETFL, fcntl(netsocket, F_GETFL) | O_NONBLOCK);
	// Without it Linux keeps the ICMP answer to a datagram sent to a closed
	// port from an unconnected socket, and a peer whose program ended would
	// be waited for like one that went silent.
	const int on = 1;
	setsockopt(netsocket, IPPROTO_IP, IP_RECVERR, &on, sizeof(on));
	memset(nodeDropped, 0, sizeof(nodeDropped));
}

void CloseNetwork()
{
	if (netsocket != -1)
	{
		close(netsocket);
		netsocket = -1;
	}
}

void I_NetCmd()
{
	switch (doomcom.request)
	{
	case CMD_SEND: PacketSend(); break;
	case CMD_GET: PacketGet(); break;
	default: I_Error("Bad net cmd: %i\n", doomcom.request);
	}
}

void PacketSend()
{
	const int length = doomcom.length;
	if (length > MAX_MSGLEN)
	{
		I_FatalError("Netbuffer overflow!");
	}
	const sockaddr_in* to = &nodeaddr[doomcom.peer];
	if (length >= 10)
	{
		TransmitBuffer[0] = doomcom.data[0] | NCMD_COMPRESSED;
		uLongf size = MAX_DATAGRAM - 1;
		const int result = compressor.Compress(TransmitBuffer + 1, &size, doomcom.data + 1, uLong(length - 1));
		size++;
		if (result == Z_OK && size < uLongf(length))
		{
			SendDatagram(TransmitBuffer, int(size), to);
			return;
		}
		if (length > MAX_DATAGRAM)
		{
			I_Error("Net compression failed (zlib error %d)", result);
		}
	}
	SendDatagram(doomcom.data, length, to);
}

void PacketGet()
{
	doomcom.peer = -1;
	doomcom.length = 0;
	sockaddr_in from {};
	ssize_t received = -1;
	// Each round reads the queued reports first: a refusal names the node
	// that is gone. A failed receive whose report was queued meanwhile goes
	// round again; the bound keeps a flood of reports from holding the game.
	for (int round = 0; round < 16; round++)
	{
		sockaddr_in refused;
		while (TakeRefusal(&refused))
		{
			const int node = FindNode(&refused);
			if (node > 0 && !nodeDropped[node])
			{
				ReportDropped(node);
				return;
			}
		}
		socklen_t fromLength = sizeof(from);
		received = recvfrom(
			netsocket, TransmitBuffer, sizeof(TransmitBuffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
		if (received >= 0)
		{
			break;
		}
		const int error = errno;
		if (WouldBlock(error))
		{
			return;
		}
		if (ErrorsQueued())
		{
			continue;
		}
		// Without its report nothing says whose port was closed: a failed
		// receive leaves no sender behind. An unreachable machine is waited
		// for like a silent one.
		if (NetworkReport(error))
		{
			return;
		}
		I_Error("GetPacket: %s", strerror(error));
	}
	if (received < 0)
	{
		return;
	}
	const int found = FindNode(&from);
	// A node that is gone stays gone: whatever comes from its address now
	// comes from another program there, which is not in this game.
	const int node = found > 0 && nodeDropped[found] ? -1 : found;
	if (node < 0)
	{
		// A machine still in its handshake learns that it came too late.
		if (received > 0 && TransmitBuffer[0] == HS_MARKER)
		{
			SendHandshake(HS_STARTED, &from);
		}
		return;
	}
	if (received == 0)
	{
		return;
	}
	doomcom.data[0] = TransmitBuffer[0] & ~NCMD_COMPRESSED;
	int length = int(received);
	if (TransmitBuffer[0] & NCMD_COMPRESSED)
	{
		uLongf size = MAX_MSGLEN - 1;
		const int result = uncompress(doomcom.data + 1, &size, TransmitBuffer + 1, uLong(received - 1));
		if (result != Z_OK)
		{
			Printf("Net decompression failed (zlib error %s)\n", zError(result));
			return;
		}
		length = int(size) + 1;
	}
	else
	{
		memcpy(doomcom.data + 1, TransmitBuffer + 1, size_t(received - 1));
	}
	doomcom.peer = int16_t(node);
	doomcom.length = int16_t(length);
}

const sockaddr_in* PreGet(uint8_t* buffer, int bufferLength, int* received, bool tolerateReset)
{
	socklen_t fromLength = sizeof(handshakefrom);
	const ssize_t got = recvfrom(
		netsocket, buffer, size_t(bufferLength), 0, reinterpret_cast<sockaddr*>(&handshakefrom), &fromLength);
	if (got >= 0)
	{
		*received = int(got);
		return &handshakefrom;
	}
	const int error = errno;
	if (WouldBlock(error))
	{
		return nullptr;
	}
	if (NetworkReport(error))
	{
		// An answer to something sent. Only a closed port says that a
		// machine is gone, and its report names the machine: that is the
		// sender this failed receive leaves behind. One out of the game, or
		// an unreachable one, is waited for.
		sockaddr_in refused;
		if (!TakeRefusal(&refused) || FindNode(&refused) <= 0)
		{
			return nullptr;
		}
		if (tolerateReset)
		{
			// A guest knocks before its host is there; the refusals of
			// those knocks say nothing once it is.
			ForgetQueuedErrors();
			return nullptr;
		}
		handshakefrom = refused;
	}
	if (!hostingGame)
	{
		I_NetError("The host disbanded the game unexpectedly");
	}
	I_NetMessage("Got unexpected disconnect.");
	// The failed receive leaves the last sender's address behind; only a
	// guest holding exactly that address goes, and the local entry never.
	const int node = FindNode(&handshakefrom);
	if (node > 0)
	{
		RemoveNode(node);
		SendConAck(doomcom.numnodes, doomcom.numplayers);
	}
	return nullptr;
}

void PreSend(const void* data, int length, const sockaddr_in* to)
{
	SendDatagram(data, length, to);
}

int FindNode(const sockaddr_in* address)
{
	for (int node = 0; node < doomcom.numnodes && node < MAXNETNODES; node++)
	{
		if (nodeaddr[node].sin_addr.s_addr == address->sin_addr.s_addr && nodeaddr[node].sin_port == address->sin_port)
		{
			return node;
		}
	}
	return -1;
}

bool Host_CheckForConnects(void* playersWanted)
{
	const int numplayers = int(reinterpret_cast<intptr_t>(playersWanted));
	uint8_t message[MaxHandshake];
	int received = 0;
	const sockaddr_in* from;
	while ((from = PreGet(message, sizeof(message), &received, false)) != nullptr)
	{
		if (received < 2 || message[0] != HS_MARKER)
		{
			continue;
		}
		const int node = FindNode(from);
		switch (message[1])
		{
		case HS_JOIN:
			if (node == -1)
			{
				if (doomcom.numnodes < numplayers)
				{
					const int added = doomcom.numnodes++;
					nodeaddr[added] = *from;
					I_NetMessage("Got connect from node %d.", added);
					SendConAck(doomcom.numnodes, numplayers);
				}
				else
				{
					const uint32_t address = ntohl(from->sin_addr.s_addr);
					SendHandshake(HS_FULL, from);
					I_NetMessage("Got extra connect from %d.%d.%d.%d:%d", int(address >> 24), int((address >> 16) & 0xFF),
						int((address >> 8) & 0xFF), int(address & 0xFF), int(ntohs(from->sin_port)));
				}
			}
			else
			{
				SendConAck(doomcom.numnodes, numplayers);
			}
			break;
		case HS_LEAVE:
			if (node > 0)
			{
				RemoveNode(node);
				I_NetMessage("Got disconnect from node %d.", node);
				SendConAck(doomcom.numnodes, numplayers);
			}
			break;
		default:
			break;
		}
	}
	if (doomcom.numnodes < numplayers)
	{
		SendConAck(doomcom.numnodes, numplayers);
		return false;
	}
	// Everyone is here: make sure nobody left since.
	while ((from = PreGet(message, sizeof(message), &received, false)) != nullptr)
	{
		if (received < 2 || message[0] != HS_MARKER || message[1] != HS_LEAVE)
		{
			continue;
		}
		const int node = FindNode(from);
		if (node > 0)
		{
			RemoveNode(node);
			I_NetMessage("Got disconnect from node %d.", node);
			SendConAck(doomcom.numnodes, numplayers);
			break;
		}
	}
	return doomcom.numnodes == numplayers;
}

bool Host_SendAllHere(void* acknowledgedNodes)
{
	bool* acknowledged = static_cast<bool*>(acknowledgedNodes);
	for (int node = 1; node < doomcom.numnodes; node++)
	{
		uint8_t message[MaxHandshake] = {HS_MARKER, HS_NODELIST, 0, uint8_t(node)};
		int count = 0;
		if (!acknowledged[node])
		{
			for (int other = 1; other < doomcom.numnodes; other++)
			{
				if (other == node)
				{
					continue;
				}
				uint8_t* entry = message + HandshakeHeader + NodeEntrySize * count++;
				memcpy(entry, &nodeaddr[other].sin_addr.s_addr, 4);
				memcpy(entry + 4, &nodeaddr[other].sin_port, 2);
				entry[6] = uint8_t(other);
				entry[7] = 0;
			}
		}
		message[2] = uint8_t(count);
		PreSend(message, HandshakeHeader + NodeEntrySize * count, &nodeaddr[node]);
	}

	uint8_t message[MaxHandshake];
	int received = 0;
	const sockaddr_in* from;
	while ((from = PreGet(message, sizeof(message), &received, false)) != nullptr)
	{
		if (received < 2 || message[0] != HS_MARKER || message[1] != HS_NODELISTACK)
		{
			continue;
		}
		const sockaddr_in sender = *from;
		PreSend(message, 2, &sender);
		const int node = FindNode(&sender);
		if (node > 0 && !acknowledged[node])
		{
			acknowledged[node] = true;
		}
	}
	for (int node = 1; node < doomcom.numnodes; node++)
	{
		if (!acknowledged[node])
		{
			return false;
		}
	}
	return true;
}

bool Guest_ContactHost(void*)
{
	SendHandshake(HS_JOIN, &nodeaddr[1]);
	uint8_t message[MaxHandshake];
	int received = 0;
	const sockaddr_in* from;
	while ((from = PreGet(message, sizeof(message), &received, true)) != nullptr)
	{
		if (received < 2 || message[0] != HS_MARKER || FindNode(from) != 1)
		{
			continue;
		}
		switch (message[1])
		{
		case HS_JOINED:
			if (received < HandshakeHeader)
			{
				break;
			}
			I_NetMessage("Total players: %d", message[2]);
			I_NetInit("Waiting for other players", message[2]);
			I_NetProgress(message[3]);
			return true;
		case HS_FULL: I_NetError("The game is full.");
		case HS_LEAVE: I_NetError("The host cancelled the game.");
		case HS_STARTED: I_NetError("The game was already started.");
		default: break;
		}
	}
	I_NetProgress(0);
	return false;
}

bool Guest_WaitForOthers(void*)
{
	uint8_t message[MaxHandshake];
	int received = 0;
	const sockaddr_in* from;
	while ((from = PreGet(message, sizeof(message), &received, false)) != nullptr)
	{
		if (received < 2 || message[0] != HS_MARKER || FindNode(from) != 1)
		{
			continue;
		}
		switch (message[1])
		{
		case HS_JOINED:
			if (received >= HandshakeHeader)
			{
				I_NetProgress(message[3]);
			}
			break;
		case HS_NODELIST:
		{
			// The count indexes the node table from entry 2 and says how long
			// the message is: a list that fits neither is not the host's.
			if (received < HandshakeHeader)
			{
				break;
			}
			const int count = message[2];
			if (count > MAXNETNODES - 2 || received < HandshakeHeader + NodeEntrySize * count ||
				message[3] >= MAXNETNODES)
			{
				break;
			}
			if (!nodeListTaken)
			{
				nodeListTaken = true;
				doomcom.numnodes = int16_t(2 + count);
				doomcom.consoleplayer = message[3];
				nodeplayernum[0] = message[3];
				I_NetMessage("Console player number: %d", doomcom.consoleplayer);
				for (int k = 0; k < count; k++)
				{
					const uint8_t* entry = message + HandshakeHeader + NodeEntrySize * k;
					sockaddr_in& address = nodeaddr[2 + k];
					address = sockaddr_in();
					address.sin_family = AF_INET;
					memcpy(&address.sin_addr.s_addr, entry, 4);
					memcpy(&address.sin_port, entry + 4, 2);
					nodeplayernum[2 + k] = entry[6];
				}
			}
			I_NetMessage("Received All Here, sending ACK.");
			SendHandshake(HS_NODELISTACK, &nodeaddr[1]);
			break;
		}
		case HS_START: I_NetMessage("Received \"Go.\""); return true;
		case HS_LEAVE: I_NetError("The host cancelled the game.");
		default: break;
		}
	}
	SendHandshake(HS_WAITING, &nodeaddr[1]);
	return false;
}

void SendAbort()
{
	if (doomcom.numnodes < 2)
	{
		return;
	}
	if (doomcom.consoleplayer != 0)
	{
		for (int i = 0; i < 4; i++)
		{
			SendHandshake(HS_LEAVE, &nodeaddr[1]);
		}
		return;
	}
	for (int node = 1; node < doomcom.numnodes; node++)
	{
		for (int i = 0; i < 4; i++)
		{
			SendHandshake(HS_LEAVE, &nodeaddr[node]);
		}
	}
}

void BuildAddress(sockaddr_in* address, const char* name)
{
	*address = sockaddr_in();
	address->sin_family = AF_INET;
	FString host = name;
	int port = netport;
	const char* colon = strchr(name, ':');
	if (colon != nullptr)
	{
		host = FString(name, size_t(colon - name));
		port = atoi(colon + 1);
		if (port == 0)
		{
			Printf("Weird port: %s (using %d)\n", colon + 1, netport);
			port = netport;
		}
	}
	address->sin_port = htons(uint16_t(port));

	bool named = false;
	for (const char* c = host.GetChars(); *c != '\0'; c++)
	{
		if ((*c < '0' || *c > '9') && *c != '.')
		{
			named = true;
			break;
		}
	}
	if (!named)
	{
		address->sin_addr.s_addr = inet_addr(host.GetChars());
		Printf("Node number %d, address %s\n", doomcom.numnodes, host.GetChars());
		return;
	}
	Printf("Node number %d, hostname %s\n", doomcom.numnodes, host.GetChars());
	addrinfo hints {};
	hints.ai_family = AF_INET;
	hints.ai_socktype = SOCK_DGRAM;
	addrinfo* found = nullptr;
	const int result = getaddrinfo(host.GetChars(), nullptr, &hints, &found);
	if (result != 0 || found == nullptr)
	{
		I_FatalError("gethostbyname: couldn't find %s\n%s", host.GetChars(), gai_strerror(result));
	}
	address->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
	freeaddrinfo(found);
}

FString GetPlayerName(int node)
{
	const int player = node >= 0 && node < MAXNETNODES ? nodeplayernum[node] : 0;
	// Players are named by their user info once it exists.
	const char* name = player >= 0 && player < MAXPLAYERS ? players[player].userinfo.GetName() : "";
	return name != nullptr && *name != '\0' ? FString(name) : FStringf("Player %d", player + 1);
}

void I_NetMessage(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	FString text;
	text.VFormat(format, arguments);
	va_end(arguments);
	Printf("%s\n", text.GetChars());
}

void I_NetError(const char* error)
{
	doomcom.numnodes = 0;
	if (StartWindow != nullptr)
	{
		StartWindow->NetClose();
	}
	I_FatalError("%s", error);
}

void I_NetInit(const char* message, int count)
{
	if (StartWindow != nullptr)
	{
		StartWindow->NetInit(message, count);
	}
}

void I_NetProgress(int count)
{
	if (StartWindow != nullptr)
	{
		StartWindow->NetProgress(count);
	}
}

void I_NetDone()
{
	if (StartWindow != nullptr)
	{
		StartWindow->NetDone();
	}
}

bool I_NetLoop(bool (*poll)(void*), void* data)
{
	return StartWindow != nullptr && StartWindow->NetLoop(poll, data);
}
