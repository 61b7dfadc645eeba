#pragma once
// The packet driver: carries the network game's packets between the machines
// (nodes) over UDP/IPv4, and before the game builds the node table through a
// handshake between the hosting machine and the joining ones. It knows
// nothing of tics: the network core fills doomcom with a request, a node and
// a packet, and I_NetCmd sends or receives it.

#include <netinet/in.h>

#include <cstdint>

#include "utility/fstring.h"

constexpr int MAXNETNODES = 8;
// The largest game packet, before compression.
constexpr int MAX_MSGLEN = 14000;
// The largest datagram sent or received.
constexpr int MAX_DATAGRAM = 8000;
constexpr int32_t DOOMCOM_ID = 0x12345678;
constexpr int DEFAULT_NETPORT = 5029;

enum : int16_t
{
	CMD_SEND = 1,
	CMD_GET = 2,
};

// The flag bit of a datagram whose rest is compressed.
constexpr uint8_t NCMD_COMPRESSED = 0x04;

// The record shared with the network core.
struct doomcom_t
{
	int32_t magic;        // DOOMCOM_ID once the game is set up
	int16_t request;      // CMD_SEND or CMD_GET
	int16_t peer;         // destination, or the sender; -1 when nothing arrived
	int16_t length;       // packet length in bytes
	int16_t numnodes;     // nodes, the local one included
	int16_t ticdup;       // tic duplication, 1 to 5
	int16_t consoleplayer;
	int16_t numplayers;
	uint8_t data[MAX_MSGLEN];
};
extern doomcom_t doomcom;

// Handshake message kinds; byte 0 of every handshake message is HS_MARKER.
constexpr uint8_t HS_MARKER = 0x30;
enum : uint8_t
{
	HS_JOIN = 0,
	HS_WAITING = 1,
	HS_LEAVE = 2,
	HS_NODELIST = 3,
	HS_JOINED = 4,
	HS_FULL = 5,
	HS_NODELISTACK = 6,
	HS_START = 7,
	HS_STARTED = 8,
};

extern int netsocket;
extern int netport;
// Node addresses in network byte order; entry 0 is this machine.
extern sockaddr_in nodeaddr[MAXNETNODES];
// The player number of each node, for naming players in messages.
extern uint8_t nodeplayernum[MAXNETNODES];

// Reads -dup, -port, -host and -join and sets the game up. -1: hosting or
// joining was given up; 0: no network game, at most two nodes, or all
// guests in one private network class; 1 otherwise.
int I_InitNetwork();
// Carries out doomcom's request.
void I_NetCmd();
void PacketSend();
void PacketGet();
void CloseNetwork();

void I_NetMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void I_NetError(const char* error);
void I_NetInit(const char* message, int count);
void I_NetProgress(int count);
void I_NetDone();
bool I_NetLoop(bool (*poll)(void*), void* data);

// The name of the node's player, for messages.
FString GetPlayerName(int node);
// Fills an IPv4 address from "host" or "host:port".
void BuildAddress(sockaddr_in* address, const char* name);
// The node with the address and port, or -1.
int FindNode(const sockaddr_in* address);

// The handshake's steps, each one poll of the start-up screen's wait loop.
bool Host_CheckForConnects(void* playersWanted);
bool Host_SendAllHere(void* acknowledged);
bool Guest_ContactHost(void*);
bool Guest_WaitForOthers(void*);
// Receives one handshake message into buffer; the sender, or null when no
// message was taken. tolerateReset: a reset connection is no message.
const sockaddr_in* PreGet(uint8_t* buffer, int bufferLength, int* received, bool tolerateReset);
void PreSend(const void* data, int length, const sockaddr_in* to);
// Opens the socket: bound to netport, or to any port for a guest.
void StartNetwork(bool anyPort);
// Sends HS_LEAVE to the host or to every guest.
void SendAbort();
// 1 when node 1 has a public address or some node lies in another private
// class than node 1, else 0.
int ClassifyNodes();
// True while this machine hosts the handshake.
extern bool hostingGame;
