// The network game's start and end: setting the game up, the arbitration in
// which every node learns every player's user info and the arbitrator's game
// settings, departures and the choice of a new arbitrator, saying goodbye,
// and the latency figures and "pings" listing.

#include <cstring>

#include "console/cvar_info.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "game/configuration/configuration.h"
#include "game/configuration/game_config_file.h"
#include "game/flow/game_main.h"
#include "game/network/network.h"
#include "game/network/packet_driver.h"
#include "world/world_state.h"
#include "world/user_info.h"
#include "utility/clock.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/random.h"

CVAR(Bool, net_ticbalance, false, ServerInfo | NoSetInGame)
CUSTOM_CVAR(Int, net_extratic, 0, ServerInfo | NoSetInGame)
{
	if (self < 0)
	{
		self = 0;
	}
	else if (self > 2)
	{
		self = 2;
	}
}

namespace
{

// Set-up packet kinds.
enum : uint8_t
{
	NCMD_USERINFO = 0x20,
	NCMD_RELAYEDUSERINFO = 0x21,
	NCMD_GAMESETTINGS = 0x22,
	NCMD_GO = 0x23,
};

// Only nodes of one engine version understand each other's packets.
constexpr uint8_t VersionBytes[3] = {0xFF, 0x00, 0xEB};
constexpr uint8_t SettingsReceived = 0x80;

const char* ModeName()
{
	return NetMode == NET_PacketServer ? "packet server" : "peer to peer";
}

FString DisplayPlayerName(int player)
{
	const char* name = players[player].userinfo.GetName();
	return name != nullptr && *name != '\0' ? FString(name) : FStringf("Player %d", player + 1);
}

uint32_t ReadBigEndian32(const uint8_t* data)
{
	return (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3];
}

void WriteBigEndian32(uint8_t* data, uint32_t value)
{
	data[0] = uint8_t(value >> 24);
	data[1] = uint8_t(value >> 16);
	data[2] = uint8_t(value >> 8);
	data[3] = uint8_t(value);
}

// The user info of a set-up packet from offset on; null when it carries no
// terminated string there.
const char* UserInfoAt(int offset)
{
	if (doomcom.length <= offset)
	{
		return nullptr;
	}
	const void* terminator = memchr(doomcom.data + offset, 0, size_t(doomcom.length - offset));
	return terminator != nullptr ? reinterpret_cast<const char*>(doomcom.data + offset) : nullptr;
}

void ReadUserInfoPacket(FArbitration& state)
{
	const uint8_t kind = doomcom.data[0];
	const int headerLength = kind == NCMD_USERINFO ? 10 : 9;
	if (doomcom.length < headerLength)
	{
		return;
	}
	const int player = doomcom.data[1];
	if (player >= MAXPLAYERS)
	{
		return;
	}
	// The long form's user info must end within the packet; the short form
	// of a sender the arbitrator knows carries none.
	const char* info = UserInfoAt(headerLength);
	if (info == nullptr && (kind == NCMD_RELAYEDUSERINFO || doomcom.length > headerLength))
	{
		return;
	}
	const int node = kind == NCMD_USERINFO ? doomcom.peer : nodeforplayer[player];
	if (node < 0 || node >= MAXNETNODES)
	{
		return;
	}
	state.playersdetected[node] = ReadBigEndian32(doomcom.data + 5);
	if (kind == NCMD_USERINFO)
	{
		state.gotsetup[node] = doomcom.data[9];
	}
	if (nodeingame[node])
	{
		if (info != nullptr)
		{
			D_ReadUserInfoStrings(player, info, false);
		}
		return;
	}
	if (memcmp(doomcom.data + 2, VersionBytes, sizeof(VersionBytes)) != 0)
	{
		I_Error("Different Velmor versions cannot play a net game");
	}
	if (info != nullptr)
	{
		D_ReadUserInfoStrings(player, info, false);
	}
	playeringame[player] = true;
	nodeingame[node] = true;
	state.playersdetected[0] |= 1u << player;
	I_NetMessage("Found %s (node %d, player %d)", DisplayPlayerName(player).GetChars(), node, player + 1);
}

void ReadSettingsPacket(FArbitration& state)
{
	if (doomcom.length < 3)
	{
		return;
	}
	state.gotsetup[0] = SettingsReceived;
	const int duplication = doomcom.data[1];
	ticdup = duplication < 1 ? 1 : duplication > 5 ? 5 : duplication;
	doomcom.ticdup = int16_t(ticdup);
	NetMode = doomcom.data[2] != 0 ? NET_PacketServer : NET_PeerToPeer;
	FByteReader stream(doomcom.data + 3, size_t(doomcom.length - 3));
	const FString map = stream.ReadString();
	const int32_t seed = stream.ReadInt32();
	if (stream.Failed())
	{
		return;
	}
	startmap = map;
	rngseed = uint32_t(seed);
	uint8_t* cursor = doomcom.data + 3 + stream.Offset();
	C_ReadCVars(&cursor, doomcom.data + doomcom.length);
}

int WriteUserInfoPacket(uint8_t kind, int player, uint32_t known, bool withInfo, int settings)
{
	uint8_t* packet = doomcom.data;
	packet[0] = kind;
	packet[1] = uint8_t(player);
	memcpy(packet + 2, VersionBytes, sizeof(VersionBytes));
	WriteBigEndian32(packet + 5, known);
	int length = 9;
	if (kind == NCMD_USERINFO)
	{
		packet[length++] = uint8_t(settings);
	}
	if (withInfo)
	{
		const FString info = D_GetUserInfoStrings(player, false);
		const int size = int(info.Len()) + 1;
		if (length + size > MAX_MSGLEN)
		{
			I_FatalError("Netbuffer overflow!");
		}
		memcpy(packet + length, info.GetChars(), size_t(size));
		length += size;
	}
	return length;
}

int WriteSettingsPacket()
{
	uint8_t* packet = doomcom.data;
	packet[0] = NCMD_GAMESETTINGS;
	packet[1] = uint8_t(doomcom.ticdup);
	packet[2] = NetMode;
	uint8_t* cursor = packet + 3;
	const size_t mapLength = startmap.Len() + 1;
	const FString cvars = C_GetMassCVarString(CompactInfoFilter, true);
	if (3 + mapLength + 4 + cvars.Len() + 1 > size_t(MAX_MSGLEN))
	{
		I_FatalError("Netbuffer overflow!");
	}
	WriteString(startmap.GetChars(), &cursor);
	WriteInt32(int32_t(rngseed), &cursor);
	WriteString(cvars.GetChars(), &cursor);
	return int(cursor - packet);
}

}

bool DoArbitrate(void* userdata)
{
	FArbitration& state = *static_cast<FArbitration*>(userdata);
	while (HGetPacket())
	{
		if (doomcom.data[0] & NCMD_EXIT)
		{
			I_FatalError("The game was aborted.");
		}
		if (doomcom.peer == 0)
		{
			continue;
		}
		switch (doomcom.data[0])
		{
		case NCMD_USERINFO:
		case NCMD_RELAYEDUSERINFO:
			ReadUserInfoPacket(state);
			break;
		case NCMD_GAMESETTINGS:
			// Only the arbitrator decides the settings.
			if (doomcom.peer == nodeforplayer[Net_Arbitrator] && consoleplayer != Net_Arbitrator)
			{
				ReadSettingsPacket(state);
			}
			break;
		case NCMD_GO:
			if (doomcom.peer == nodeforplayer[Net_Arbitrator])
			{
				return true;
			}
			break;
		default:
			break;
		}
	}

	const uint32_t everyone = (1u << doomcom.numnodes) - 1;
	if (consoleplayer == Net_Arbitrator)
	{
		bool done = true;
		for (int node = 0; node < doomcom.numnodes; node++)
		{
			if (state.playersdetected[node] != everyone || !state.gotsetup[node])
			{
				done = false;
			}
		}
		if (done)
		{
			return true;
		}
		for (int node = 1; node < doomcom.numnodes; node++)
		{
			for (int player = 0; player < doomcom.numnodes; player++)
			{
				if ((state.playersdetected[0] & (1u << player)) && !(state.playersdetected[node] & (1u << player)))
				{
					HSendPacket(
						node, WriteUserInfoPacket(NCMD_RELAYEDUSERINFO, player, state.playersdetected[0], true, 0));
				}
			}
			if (!state.gotsetup[node])
			{
				HSendPacket(node, WriteSettingsPacket());
			}
		}
		return false;
	}
	const bool known = (state.playersdetected[1] & (1u << consoleplayer)) != 0;
	HSendPacket(1, WriteUserInfoPacket(NCMD_USERINFO, consoleplayer, state.playersdetected[0], !known,
		state.gotsetup[0]));
	return false;
}

bool D_ArbitrateNetStart()
{
	if (doomcom.numnodes == 1)
	{
		return true;
	}
	autostart = true;
	for (int player = 0; player < doomcom.numnodes; player++)
	{
		int node;
		if (consoleplayer == Net_Arbitrator)
		{
			node = player;
		}
		else if (player == consoleplayer)
		{
			node = 0;
		}
		else
		{
			node = player < consoleplayer ? player + 1 : player;
		}
		nodeforplayer[player] = node;
		playerfornode[node] = player;
	}
	FArbitration state {};
	state.playersdetected[0] = 1u << consoleplayer;
	if (consoleplayer == Net_Arbitrator)
	{
		state.gotsetup[0] = SettingsReceived;
	}
	I_NetInit("Exchanging game information", 1);
	if (!I_NetLoop(DoArbitrate, &state))
	{
		return false;
	}
	if (consoleplayer == Net_Arbitrator)
	{
		doomcom.data[0] = NCMD_GO;
		for (int node = 1; node < doomcom.numnodes; node++)
		{
			HSendPacket(node, 1);
		}
	}
	if (debugfile != nullptr)
	{
		for (int node = 0; node < doomcom.numnodes; node++)
		{
			fprintf(debugfile, "player %d is on node %d\n", playerfornode[node], node);
		}
	}
	I_NetDone();
	return true;
}

bool D_CheckNetGame()
{
	for (int i = 0; i < MAXNETNODES; i++)
	{
		nodeingame[i] = false;
		nettics[i] = 0;
		remoteresend[i] = false;
		resendto[i] = 0;
	}
	const char* mode = Args->CheckValue("-netmode");
	if (mode != nullptr && atoi(mode) != 0)
	{
		Printf("\034KNotice: Using PacketServer (netmode 1) over the internet is prone to running too slow on some "
			   "internet configurations.\nIf the game is running well below expected speeds, use netmode 0 (P2P) "
			   "instead.\n");
	}
	if (I_InitNetwork() == -1)
	{
		return false;
	}
	if (doomcom.magic != DOOMCOM_ID)
	{
		I_FatalError("Doomcom buffer invalid!");
	}
	players[0].settings_controller = true;
	consoleplayer = doomcom.consoleplayer;

	if (consoleplayer == Net_Arbitrator)
	{
		if (mode != nullptr)
		{
			NetMode = atoi(mode) != 0 ? NET_PacketServer : NET_PeerToPeer;
		}
		if (doomcom.numnodes > 1)
		{
			Printf("Selected \034H%s\034- networking mode. (%s)\n", ModeName(), mode != nullptr ? "forced" : "auto");
		}
		if (Args->CheckParm("-extratic") > 0)
		{
			net_extratic = 1;
		}
	}
	D_SetupUserInfo();
	if (Args->CheckParm("-debugfile") > 0)
	{
		const FString name = FStringf("debug%i.txt", consoleplayer);
		debugfile = fopen(name.GetChars(), "w");
		Printf("debug output to: %s\n", name.GetChars());
	}
	if (netgame)
	{
		if (GameConfig != nullptr)
		{
			GameConfig->ReadNetVars();
		}
		if (!D_ArbitrateNetStart())
		{
			return false;
		}
	}
	ticdup = doomcom.ticdup;
	for (int i = 0; i < doomcom.numplayers; i++)
	{
		playeringame[i] = true;
	}
	for (int i = 0; i < doomcom.numnodes; i++)
	{
		nodeingame[i] = true;
	}
	if (consoleplayer != Net_Arbitrator && doomcom.numnodes > 1)
	{
		Printf("Arbitrator selected \034H%s\034- networking mode.\n", ModeName());
	}
	if (!batchrun)
	{
		Printf("player %i of %i (%i nodes)\n", consoleplayer + 1, doomcom.numplayers, doomcom.numnodes);
	}
	return true;
}

void Net_ClearBuffers()
{
	for (ticcmd_t& cmd : localcmds)
	{
		cmd = ticcmd_t();
	}
	for (int player = 0; player < MAXPLAYERS; player++)
	{
		for (int slot = 0; slot < BACKUPTICS; slot++)
		{
			netcmds[player][slot] = ticcmd_t();
			NetSpecs[player][slot].SetData(nullptr, 0);
		}
	}
	memset(nettics, 0, sizeof(nettics));
	memset(nodeingame, 0, sizeof(nodeingame));
	memset(nodeforplayer, 0, sizeof(nodeforplayer));
	memset(playerfornode, 0, sizeof(playerfornode));
	memset(remoteresend, 0, sizeof(remoteresend));
	memset(resendto, 0, sizeof(resendto));
	memset(resendcount, 0, sizeof(resendcount));
	memset(currrecvtime, 0, sizeof(currrecvtime));
	memset(lastrecvtime, 0, sizeof(lastrecvtime));
	memset(consistancy, 0, sizeof(consistancy));
	nodeingame[0] = true;
	lastentertic = entertic;
	gametic = 0;
	maketic = 0;
	lastglobalrecvtime = 0;
}

void PlayerIsGone(int node, int player)
{
	if (node < 0 || node >= MAXNETNODES || player < 0 || player >= MAXPLAYERS)
	{
		return;
	}
	if (nodeingame[node])
	{
		int above = node + 1;
		while (above < doomcom.numnodes && !nodeingame[above])
		{
			above++;
		}
		if (above >= doomcom.numnodes)
		{
			doomcom.numnodes = int16_t(node);
		}
	}
	else if (nodejustleft[node])
	{
		if (node == doomcom.numnodes - 1)
		{
			doomcom.numnodes = int16_t(node);
		}
	}
	else
	{
		return;
	}
	if (playeringame[player])
	{
		players[player].playerstate = PST_GONE;
	}
	nodeingame[node] = false;
	nodejustleft[node] = false;

	if (player != Net_Arbitrator)
	{
		return;
	}
	for (int other = 0; other < MAXPLAYERS; other++)
	{
		if (other == player || !playeringame[other] || players[other].Bot != nullptr)
		{
			continue;
		}
		Net_Arbitrator = other;
		players[other].settings_controller = true;
		Printf("%s is the new arbitrator\n", DisplayPlayerName(other).GetChars());
		if (debugfile != nullptr && NetMode == NET_PacketServer)
		{
			if (other == consoleplayer)
			{
				fputs("I am the new master!\n", debugfile);
			}
			else
			{
				fprintf(debugfile, "Node %d is the new master!\n", nodeforplayer[other]);
			}
		}
		break;
	}
}

void D_QuitNetGame()
{
	if (!netgame || !usergame || consoleplayer == -1 || demoplayback)
	{
		return;
	}
	uint8_t exitPacket[2 + 4 * MAXPLAYERS] = {NCMD_EXIT, 0};
	int length = 2;
	const bool serverArbitrator = NetMode == NET_PacketServer && consoleplayer == Net_Arbitrator;
	if (serverArbitrator)
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && i != consoleplayer)
			{
				WriteBigEndian32(exitPacket + length, uint32_t(resendto[nodeforplayer[i]]));
				length += 4;
			}
		}
	}
	for (int round = 0; round < 4; round++)
	{
		if (NetMode == NET_PacketServer && !serverArbitrator)
		{
			memcpy(doomcom.data, exitPacket, 2);
			HSendPacket(nodeforplayer[Net_Arbitrator], 2);
		}
		else
		{
			for (int node = 1; node < doomcom.numnodes; node++)
			{
				if (nodeingame[node])
				{
					memcpy(doomcom.data, exitPacket, size_t(length));
					HSendPacket(node, length);
				}
			}
		}
		I_WaitVBL(1);
	}
	if (debugfile != nullptr)
	{
		fclose(debugfile);
		debugfile = nullptr;
	}
}

CCMD(pings)
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i])
		{
			Printf("% 4lld %s\n", (long long)(currrecvtime[i] - lastrecvtime[i]), DisplayPlayerName(i).GetChars());
		}
	}
}
