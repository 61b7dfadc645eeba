// The lock-step exchange of tic commands: building the local commands ahead
// of the game, packing them into game packets for every node, reading the
// packets of the other nodes into the tic rings, asking for what went
// missing, and running the tics that every player's commands are there for.
// Every received packet is read through the bounded reader, and a packet
// whose numbers do not fit the game is dropped whole.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/cvars.h"
#include "game/network/network.h"
#include "game/network/packet_driver.h"
#include "world/world_state.h"
#include "game/flow/event_processing.h"
#include "game/flow/game_main.h"
#include "common/audio/world_sound/world_sound_engine.h"
#include "game/flow/title_sequence.h"
#include "objects/garbage_collector.h"
#include "platform/input.h"
#include "utility/clock.h"
#include "world/actor.h"
#include "simulation/actors/prediction.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "ui/console_pane.h"
#include "ui/menu/menu.h"

uint8_t NetMode = NET_PeerToPeer;
int16_t consistancy[MAXPLAYERS][BACKUPTICS];
int nettics[MAXPLAYERS];
bool nodeingame[MAXPLAYERS];
bool nodejustleft[MAXPLAYERS];
bool remoteresend[MAXPLAYERS];
int resendto[MAXPLAYERS];
int resendcount[MAXPLAYERS];
int64_t currrecvtime[MAXPLAYERS];
int64_t lastrecvtime[MAXPLAYERS];
int playerfornode[MAXPLAYERS];
int gametime;
int skiptics;
int mastertics;
int oldnettics;
int frameskip[4];
int lastaverage;
int64_t lastglobalrecvtime;
int lastentertic;
int entertic;
int64_t ticstart;
int64_t lastticduration;

FNetGameHooks NetGameHooks = {};

namespace
{

int RealTime()
{
	return I_GetTime();
}

// A node that fell this far behind asks again after this many packets.
constexpr int RESENDCOUNT = 10;
// The low byte of a player number marks a relayed (drone) player.
constexpr int PL_DRONE = 0x80;

uint8_t reboundstore[MAX_MSGLEN];
int reboundpacket = 0;

int NetTics()
{
	return maketic / ticdup;
}

// The console player's view runs ahead of the game on the commands already
// built: undone before real tics run, redone after them.
void Predict(bool redo)
{
	if (redo)
	{
		P_PredictPlayer(&players[consoleplayer]);
	}
	else
	{
		P_UnPredictPlayer();
	}
}

// The console's and menus' own tic.
void UiTick()
{
	C_Ticker();
	M_Ticker();
}

// Writes into the packet being built, never past its end.
class FPacketWriter
{
public:
	explicit FPacketWriter(uint8_t* start) : start(start), position(start) {}

	uint8_t* Reserve(int count)
	{
		if (Length() + count > MAX_MSGLEN)
		{
			I_FatalError("Netbuffer overflow!");
		}
		uint8_t* at = position;
		position += count;
		return at;
	}
	void Byte(int value) { *Reserve(1) = uint8_t(value); }
	void Bytes(const uint8_t* data, int count)
	{
		if (count > 0)
		{
			memcpy(Reserve(count), data, size_t(count));
		}
	}
	// One tic-command record: consistency, net commands, the packed command.
	void Record(int16_t consistency, const uint8_t* specials, int specialLength, const usercmd_t& cmd,
		const usercmd_t* basis)
	{
		uint8_t* field = Reserve(2);
		WriteInt16(consistency, &field);
		Bytes(specials, specialLength);
		uint8_t* command = Reserve(1 + MaxPackedUserCmd);
		uint8_t* end = command;
		WriteUserCmdMessage(cmd, basis, &end);
		position -= (command + 1 + MaxPackedUserCmd) - end;
	}
	int Length() const { return int(position - start); }

private:
	uint8_t* start;
	uint8_t* position;
};

void TraceBytes(const uint8_t* data, int length, int headerEnd)
{
	for (int i = 0; i < length; i++)
	{
		if (headerEnd < 0)
		{
			fprintf(debugfile, " %2x", data[i]);
		}
		else
		{
			fprintf(debugfile, "%c%2x", i == headerEnd ? '|' : ' ', data[i]);
		}
	}
}

void TracePacket(const char* direction, int node, const uint8_t* data, int length)
{
	fprintf(debugfile, "%i/%i %s %i = ", gametic, maketic, direction, node);
	if (data[0] & NCMD_SETUP)
	{
		fprintf(debugfile, "SETUP [%3i]", length);
		TraceBytes(data, length, -1);
		return;
	}
	if (data[0] & NCMD_EXIT)
	{
		fprintf(debugfile, "EXIT [%3i]", length);
		TraceBytes(data, length, -1);
		return;
	}
	int k = 2;
	const int resend = (data[0] & NCMD_RETRANSMIT) && k < length ? data[k++] : -1;
	int numtics = data[0] & NCMD_TICCOUNT;
	if (numtics == 3 && k < length)
	{
		numtics += data[k++];
	}
	fprintf(debugfile, "(%i + %i, R %i) [%3i]", length > 1 ? data[1] : 0, numtics, resend, length);
	TraceBytes(data, length, k);
}

// The tic span a received packet covers, and the players whose records
// follow, read and checked.
struct FPacketHeader
{
	int starttic = 0;
	int resendfrom = 0;
	int numtics = 0;
	int delay = 0;
	int arbitratortic = -1;
	int quitters[MAXPLAYERS];
	int quittercount = 0;
	int players[MAXPLAYERS];
	int playercount = 1;
};

bool ValidGamePlayer(int player)
{
	return player >= 0 && player < MAXPLAYERS && playeringame[player];
}

// Packets from the packet server carry its tic; the server's own packets to
// itself do not.
bool FromArbitrator(int node)
{
	return NetMode == NET_PacketServer && consoleplayer != Net_Arbitrator && node == nodeforplayer[Net_Arbitrator];
}

// False when the packet names a player outside the game or more tics than
// the rings hold.
bool ReadHeader(FByteReader& stream, int node, int sender, FPacketHeader& header)
{
	const uint8_t flags = stream.ReadInt8();
	header.starttic = stream.ReadInt8();
	if (FromArbitrator(node))
	{
		header.arbitratortic = stream.ReadInt8();
	}
	if (flags & NCMD_RETRANSMIT)
	{
		header.resendfrom = stream.ReadInt8();
	}
	header.numtics = flags & NCMD_TICCOUNT;
	if (header.numtics == 3)
	{
		header.numtics += stream.ReadInt8();
	}
	if (header.numtics > BACKUPTICS)
	{
		return false;
	}
	if (flags & NCMD_QUITTERS)
	{
		header.quittercount = stream.ReadInt8();
		if (header.quittercount > MAXPLAYERS)
		{
			return false;
		}
		for (int i = 0; i < header.quittercount; i++)
		{
			header.quitters[i] = stream.ReadInt8();
			if (!stream.Failed() && !ValidGamePlayer(header.quitters[i]))
			{
				return false;
			}
		}
	}
	header.delay = stream.ReadInt8();
	header.players[0] = sender;
	if (flags & NCMD_MULTI)
	{
		header.playercount = stream.ReadInt8();
		if (header.playercount < 1 || header.playercount > MAXPLAYERS)
		{
			return false;
		}
		for (int i = 1; i < header.playercount; i++)
		{
			header.players[i] = stream.ReadInt8();
			if (!stream.Failed() && !ValidGamePlayer(header.players[i]))
			{
				return false;
			}
		}
	}
	return !stream.Failed();
}

// A packet-server arbitrator's exit carries where every other player's node
// resumes; false when the list is shorter than its players.
bool ReadExitPositions(FByteReader& stream, int leaving)
{
	int positions[MAXPLAYERS] = {};
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && i != leaving)
		{
			positions[i] = stream.ReadInt32();
		}
	}
	if (stream.Failed())
	{
		return false;
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && i != leaving && i != consoleplayer)
		{
			resendto[nodeforplayer[i]] = positions[i];
		}
	}
	return true;
}

void ResumeWithoutPositions(int leaving)
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && i != leaving && i != consoleplayer)
		{
			resendto[nodeforplayer[i]] = NetTics();
		}
	}
}

int LowestNetTics()
{
	int lowtic = INT32_MAX;
	for (int node = 0; node < doomcom.numnodes; node++)
	{
		if (nodeingame[node] && nettics[node] < lowtic)
		{
			lowtic = nettics[node];
		}
	}
	return lowtic == INT32_MAX ? 0 : lowtic;
}

// A player whose bot object is already gone counts as human again.
bool IsHuman(int player)
{
	return players[player].Bot == nullptr;
}

int AverageDelay(int node)
{
	int total = 0;
	for (int i = 0; i < BACKUPTICS; i++)
	{
		total += netdelay[node][i];
	}
	return total / BACKUPTICS;
}

// Makes newtics local commands, merging the commands of a duplicated group.
int MakeLocalTics(int newtics)
{
	const int before = NetTics();
	for (int i = 0; i < newtics; i++)
	{
		// Input that arrived while the loop waited for other nodes belongs in
		// this command, and the console and menus must see it too.
		I_StartTic();
		D_ProcessEvents();
		if (pauseext || (maketic - gametic) / ticdup > BACKUPTICS / 2 - 2)
		{
			break;
		}
		ticcmd_t& cmd = localcmds[maketic % LOCALCMDTICS];
		cmd = ticcmd_t();
		if (NetGameHooks.BuildTiccmd != nullptr)
		{
			NetGameHooks.BuildTiccmd(&cmd);
		}
		maketic++;
		if (ticdup > 1)
		{
			// One command stands for the whole group, so a button pressed in
			// any of its tics counts in all of them, and the moves average.
			const int groupStart = maketic - 1 - (maketic - 1) % ticdup;
			uint32_t buttons = 0;
			for (int tic = groupStart; tic < maketic; tic++)
			{
				buttons |= localcmds[tic % LOCALCMDTICS].ucmd.buttons;
			}
			for (int tic = groupStart; tic < maketic; tic++)
			{
				localcmds[tic % LOCALCMDTICS].ucmd.buttons = buttons;
			}
			if (maketic % ticdup == 0)
			{
				static constexpr int16_t usercmd_t::*moves[] = {&usercmd_t::pitch, &usercmd_t::yaw, &usercmd_t::roll,
					&usercmd_t::forwardmove, &usercmd_t::sidemove, &usercmd_t::upmove};
				for (auto field : moves)
				{
					int32_t sum = 0;
					for (int tic = groupStart; tic < maketic; tic++)
					{
						sum += localcmds[tic % LOCALCMDTICS].ucmd.*field;
					}
					for (int tic = groupStart; tic < maketic; tic++)
					{
						localcmds[tic % LOCALCMDTICS].ucmd.*field = int16_t(sum / ticdup);
					}
				}
			}
		}
		if (maketic % ticdup == 0)
		{
			Net_NewMakeTic();
		}
	}
	return NetTics() - before;
}

void SendToNodes(int newnettics)
{
	int quitters[MAXPLAYERS];
	int quittercount = 0;
	int humans = 0;
	const bool serverArbitrator = NetMode == NET_PacketServer && consoleplayer == Net_Arbitrator;
	if (serverArbitrator)
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && IsHuman(i))
			{
				humans++;
			}
		}
		for (int node = 0; node < doomcom.numnodes; node++)
		{
			if (!nodejustleft[node])
			{
				continue;
			}
			if (humans == 1)
			{
				PlayerIsGone(node, playerfornode[node]);
			}
			else
			{
				quitters[quittercount++] = playerfornode[node];
			}
		}
	}
	const int relayed = serverArbitrator ? std::max(humans - 1, 1) : 1;

	for (int node = 0; node < doomcom.numnodes; node++)
	{
		if (!nodeingame[node])
		{
			continue;
		}
		if (NetMode == NET_PacketServer && !serverArbitrator && node != 0 && node != nodeforplayer[Net_Arbitrator])
		{
			continue;
		}
		if (!(newnettics > 0 || resendcount[node] > 0 || remoteresend[node] || nettics[node] == 0))
		{
			continue;
		}
		const int start = resendto[node];
		int last = NetTics();
		int arbitratortic = -1;
		if (serverArbitrator && node != 0)
		{
			int lowest = INT32_MAX;
			for (int other = 1; other < doomcom.numnodes; other++)
			{
				if (nodeingame[other] && other != node && nettics[other] < lowest)
				{
					lowest = nettics[other];
				}
			}
			if (lowest < last)
			{
				last = lowest;
			}
			arbitratortic = last;
		}
		const int numtics = last - start;
		if (numtics > BACKUPTICS)
		{
			I_Error("NetUpdate: Node %d missed too many tics", node);
		}
		switch (*net_extratic)
		{
		case 0: resendto[node] = last; break;
		case 1: resendto[node] = std::max(0, last - 1); break;
		default: resendto[node] = nettics[node]; break;
		}
		if (numtics <= 0 && newnettics == 0 && !remoteresend[node] && nettics[node] != 0)
		{
			continue;
		}
		const int count = std::max(numtics, 0);

		uint8_t* packet = doomcom.data;
		FPacketWriter out(packet);
		out.Byte(0);
		out.Byte(start & 0xFF);
		if (arbitratortic >= 0)
		{
			out.Byte(arbitratortic & 0xFF);
		}
		if (remoteresend[node])
		{
			packet[0] |= NCMD_RETRANSMIT;
			out.Byte(nettics[node] & 0xFF);
		}
		if (count < 3)
		{
			packet[0] |= uint8_t(count);
		}
		else
		{
			packet[0] |= 3;
			out.Byte(count - 3);
		}
		if (quittercount > 0)
		{
			packet[0] |= NCMD_QUITTERS;
			out.Byte(quittercount);
			for (int i = 0; i < quittercount; i++)
			{
				out.Byte(quitters[i]);
			}
		}
		out.Byte(((maketic - count * ticdup - gametic) / ticdup) & 0xFF);

		int relayedPlayers[MAXPLAYERS];
		int relayedCount = 0;
		if (serverArbitrator && node != 0 && relayed > 1)
		{
			for (int i = 0; i < MAXPLAYERS; i++)
			{
				if (playeringame[i] && IsHuman(i) && i != Net_Arbitrator && i != playerfornode[node])
				{
					relayedPlayers[relayedCount++] = i;
				}
			}
			packet[0] |= NCMD_MULTI;
			out.Byte(relayedCount + 1);
			for (int i = 0; i < relayedCount; i++)
			{
				out.Byte(relayedPlayers[i]);
			}
		}

		for (int tic = start; tic < start + count; tic++)
		{
			const int slot = tic % BACKUPTICS;
			const ticcmd_t& cmd = localcmds[(tic * ticdup) % LOCALCMDTICS];
			const usercmd_t* basis = tic > 0 ? &localcmds[((tic - 1) * ticdup) % LOCALCMDTICS].ucmd : nullptr;
			out.Record(cmd.consistency, TicCommandStream.SlotData(slot), int(TicCommandStream.SlotLength(slot)),
				cmd.ucmd, basis);
		}
		for (int r = 0; r < relayedCount; r++)
		{
			const int player = relayedPlayers[r];
			for (int tic = start; tic < start + count; tic++)
			{
				const int slot = tic % BACKUPTICS;
				int specialLength = 0;
				const uint8_t* specials = NetSpecs[player][slot].GetData(&specialLength);
				const usercmd_t* basis = tic > 0 ? &netcmds[player][(tic + BACKUPTICS - 1) % BACKUPTICS].ucmd : nullptr;
				out.Record(netcmds[player][slot].consistency, specials, specialLength, netcmds[player][slot].ucmd, basis);
			}
		}
		HSendPacket(node, out.Length());
	}
}

void BalanceTics(int newnettics)
{
	if (newnettics <= 0 || consoleplayer == Net_Arbitrator)
	{
		return;
	}
	if (NetMode == NET_PeerToPeer)
	{
		int adjustment = 0;
		if (*net_ticbalance)
		{
			const int arbitratorAverage = AverageDelay(nodeforplayer[Net_Arbitrator]);
			const int localAverage = AverageDelay(0);
			if (arbitratorAverage > localAverage)
			{
				lastaverage = (arbitratorAverage + localAverage) / 2;
			}
			else if (localAverage - arbitratorAverage > 2 && lastaverage >= 1)
			{
				lastaverage--;
			}
			adjustment = lastaverage;
		}
		mastertics = nettics[nodeforplayer[Net_Arbitrator]] + adjustment;
	}
	if (nettics[0] <= mastertics)
	{
		gametime--;
		if (debugfile != nullptr)
		{
			fputc('-', debugfile);
		}
	}
	const int margin = NetMode == NET_PacketServer ? 3 : 0;
	frameskip[(maketic / ticdup) & 3] = oldnettics > mastertics + margin;
	if (frameskip[0] && frameskip[1] && frameskip[2] && frameskip[3])
	{
		skiptics = 1;
		if (debugfile != nullptr)
		{
			fputc('+', debugfile);
		}
	}
	oldnettics = nettics[0];
}

}

int (*NetTime)() = RealTime;

int ExpandTics(int low)
{
	const int current = NetTics();
	const int delta = low - (current & 0xFF);
	if (delta >= -64 && delta <= 64)
	{
		return (current & ~0xFF) + low;
	}
	if (delta > 64)
	{
		return (current & ~0xFF) - 256 + low;
	}
	return (current & ~0xFF) + 256 + low;
}

int NetbufferSize()
{
	const uint8_t* packet = doomcom.data;
	const int length = doomcom.length;
	if (length <= 0)
	{
		return 1;
	}
	if (packet[0] & (NCMD_EXIT | NCMD_SETUP))
	{
		return length;
	}
	int k = 2;
	if (packet[0] & NCMD_RETRANSMIT)
	{
		k++;
	}
	if (FromArbitrator(doomcom.peer))
	{
		k++;
	}
	// A header field beyond the received bytes makes the size larger than
	// the length, which is all the check needs.
	int numtics = packet[0] & NCMD_TICCOUNT;
	if (numtics == 3)
	{
		if (k >= length)
		{
			return k + 1;
		}
		numtics += packet[k++];
	}
	if (packet[0] & NCMD_QUITTERS)
	{
		if (k >= length)
		{
			return k + 1;
		}
		k += packet[k] + 1;
	}
	k++;
	int playercount = 1;
	if (packet[0] & NCMD_MULTI)
	{
		if (k >= length)
		{
			return k + 1;
		}
		playercount = packet[k];
		if (playercount == 0)
		{
			return length + 1;
		}
		k += playercount;
	}
	if (k + 3 * playercount * numtics > length)
	{
		return k + 3 * playercount * numtics;
	}
	FByteReader stream(packet + k, size_t(length - k));
	for (int i = 0; i < playercount; i++)
	{
		SkipTicCmd(stream, numtics);
	}
	return stream.Failed() ? length + 1 : k + int(stream.Offset());
}

bool HSendPacket(int node, int length)
{
	if (debugfile != nullptr && node != 0)
	{
		TracePacket("send", node, doomcom.data, length);
		fputs(" [[ ", debugfile);
		for (int i = 0; i < doomcom.numnodes; i++)
		{
			if (nodeingame[i])
			{
				fprintf(debugfile, "%d ", nettics[i]);
			}
			else
			{
				fputs("--- ", debugfile);
			}
		}
		fputs("]]\n", debugfile);
	}
	if (node == 0)
	{
		memcpy(reboundstore, doomcom.data, size_t(length));
		reboundpacket = length;
		return true;
	}
	if (demoplayback)
	{
		return false;
	}
	if (!netgame)
	{
		I_Error("Tried to transmit to another node");
	}
	doomcom.request = CMD_SEND;
	doomcom.peer = int16_t(node);
	doomcom.length = int16_t(length);
	I_NetCmd();
	return true;
}

bool HGetPacket()
{
	if (reboundpacket > 0)
	{
		memcpy(doomcom.data, reboundstore, size_t(reboundpacket));
		doomcom.peer = 0;
		doomcom.length = int16_t(reboundpacket);
		reboundpacket = 0;
		return true;
	}
	if (!netgame || demoplayback)
	{
		return false;
	}
	doomcom.request = CMD_GET;
	I_NetCmd();
	if (doomcom.peer == -1)
	{
		return false;
	}
	if (debugfile != nullptr)
	{
		TracePacket(" get", doomcom.peer, doomcom.data, doomcom.length);
		if (!(doomcom.data[0] & (NCMD_SETUP | NCMD_EXIT)))
		{
			const int player = playerfornode[doomcom.peer] & ~PL_DRONE;
			fprintf(debugfile, " <<%4x>>\n", uint16_t(consistancy[player][nettics[doomcom.peer] % BACKUPTICS]));
		}
		else
		{
			fputc('\n', debugfile);
		}
	}
	const int size = NetbufferSize();
	if (doomcom.length != size)
	{
		Printf("Bad packet length %i (calculated %i)\n", doomcom.length, size);
		if (debugfile != nullptr)
		{
			fprintf(debugfile, "---bad packet length %i (calculated %i)\n", doomcom.length, size);
		}
		return false;
	}
	return true;
}

void GetPackets()
{
	while (HGetPacket())
	{
		const int node = doomcom.peer;
		const int length = doomcom.length;
		const uint8_t flags = doomcom.data[0];
		if (flags & NCMD_SETUP)
		{
			// A late set-up packet: whoever sent it missed the go.
			if (consoleplayer == Net_Arbitrator)
			{
				doomcom.data[0] = 0x23;
				HSendPacket(node, 1);
			}
			continue;
		}
		const int sender = playerfornode[node] & ~PL_DRONE;
		if (sender >= MAXPLAYERS)
		{
			continue;
		}
		lastrecvtime[sender] = currrecvtime[sender];
		currrecvtime[sender] = int64_t(I_msTime());

		if (flags & NCMD_EXIT)
		{
			if (!nodeingame[node])
			{
				continue;
			}
			if (NetMode == NET_PeerToPeer || sender == Net_Arbitrator)
			{
				if (NetMode == NET_PacketServer && length == 1)
				{
					// The packet driver's word for a machine that is gone
					// lists no positions: the other nodes are sent new tics
					// only and ask for the ones they lack.
					ResumeWithoutPositions(sender);
				}
				else if (NetMode == NET_PacketServer)
				{
					FByteReader positions(doomcom.data + 2, length > 2 ? size_t(length - 2) : 0);
					if (!ReadExitPositions(positions, sender))
					{
						continue;
					}
				}
				PlayerIsGone(node, sender);
			}
			else
			{
				nodeingame[node] = false;
				nodejustleft[node] = true;
			}
			continue;
		}

		FByteReader stream(doomcom.data, size_t(length));
		FPacketHeader header;
		if (!ReadHeader(stream, node, sender, header))
		{
			continue;
		}
		if (header.arbitratortic >= 0 && consoleplayer != Net_Arbitrator)
		{
			mastertics = ExpandTics(header.arbitratortic);
		}
		for (int i = 0; i < header.quittercount; i++)
		{
			PlayerIsGone(nodeforplayer[header.quitters[i]], header.quitters[i]);
		}
		netdelay[node][(nettics[node] + 1) % BACKUPTICS] = header.delay;

		const int starttic = ExpandTics(header.starttic);
		nodeforplayer[sender] = node;
		if ((flags & NCMD_RETRANSMIT) && resendcount[node] <= 0)
		{
			resendto[node] = ExpandTics(header.resendfrom);
			if (debugfile != nullptr)
			{
				fprintf(debugfile, "retransmit from %i\n", resendto[node]);
			}
			resendcount[node] = RESENDCOUNT;
		}
		else
		{
			resendcount[node]--;
		}

		const int end = starttic + header.numtics;
		if (end == nettics[node])
		{
			continue;
		}
		if (end < nettics[node])
		{
			if (debugfile != nullptr)
			{
				fprintf(debugfile, "out of order packet (%i + %i)\n", starttic, header.numtics);
			}
			continue;
		}
		if (starttic > nettics[node])
		{
			if (debugfile != nullptr)
			{
				fprintf(debugfile, "missed tics from %i (%i to %i)\n", node, nettics[node], starttic);
			}
			remoteresend[node] = true;
			continue;
		}
		remoteresend[node] = false;

		for (int i = 0; i < header.playercount; i++)
		{
			const int player = header.players[i];
			const int playerNode = nodeforplayer[player];
			const int held = std::clamp(nettics[playerNode] - starttic, 0, header.numtics);
			SkipTicCmd(stream, held);
			bool intact = !stream.Failed();
			for (int tic = starttic + held; tic < end && intact; tic++)
			{
				intact = ReadTicCmd(stream, player, tic);
			}
			if (!intact)
			{
				break;
			}
			nettics[playerNode] = end;
		}
	}
}

void NetUpdate()
{
	GC::CheckGC();
	if (ticdup == 0)
	{
		return;
	}
	const int now = NetTime();
	int newtics = now - gametime;
	gametime = now;
	if (newtics <= 0)
	{
		GetPackets();
		return;
	}
	if (skiptics <= newtics)
	{
		newtics -= skiptics;
		skiptics = 0;
	}
	else
	{
		skiptics -= newtics;
		newtics = 0;
	}
	const int newnettics = MakeLocalTics(newtics);
	if (singletics)
	{
		return;
	}
	if (demoplayback)
	{
		nettics[0] = NetTics();
		resendto[0] = nettics[0];
		return;
	}
	SendToNodes(newnettics);
	GetPackets();
	BalanceTics(newnettics);
}

void Net_CheckLastReceived(int counts)
{
	const int64_t now = NetTime();
	if (now - lastglobalrecvtime < 105)
	{
		return;
	}
	lastglobalrecvtime = now;
	if (NetMode == NET_PeerToPeer || consoleplayer == Net_Arbitrator)
	{
		for (int node = 0; node < doomcom.numnodes; node++)
		{
			const int player = playerfornode[node] & ~PL_DRONE;
			if (player >= MAXPLAYERS)
			{
				continue;
			}
			if (nodeingame[node] && nettics[node] <= gametic + counts)
			{
				if (debugfile != nullptr && !playernet[player].waiting)
				{
					fprintf(debugfile, "%i is slow (%i to %i)\n", node, nettics[node], gametic + counts);
				}
				if (node != 0)
				{
					playernet[player].waiting = true;
					remoteresend[node] = true;
				}
			}
			else
			{
				playernet[player].waiting = false;
			}
		}
		return;
	}
	const int node = nodeforplayer[Net_Arbitrator];
	if (nettics[node] <= gametic + counts)
	{
		if (debugfile != nullptr && !playernet[Net_Arbitrator].waiting)
		{
			fprintf(debugfile, "Arbitrator is slow (%i to %i)\n", nettics[node], gametic + counts);
		}
		playernet[Net_Arbitrator].waiting = true;
		remoteresend[node] = true;
	}
	else
	{
		playernet[Net_Arbitrator].waiting = false;
	}
}

void TryRunTics()
{
	const bool doWait = D_WantTicWait();
	const int entry = doWait && NetTime == RealTime ? I_WaitForTic(lastentertic) : NetTime();
	const int realtics = entry - lastentertic;
	lastentertic = entry;
	entertic = entry;

	NetUpdate();
	if (pauseext)
	{
		return;
	}
	int lowtic = LowestNetTics();
	const int availabletics = lowtic - (ticdup > 1 ? gametic / ticdup : gametic);
	int counts;
	if (realtics < availabletics - 1)
	{
		counts = realtics + 1;
	}
	else if (realtics < availabletics)
	{
		counts = realtics;
	}
	else
	{
		counts = availabletics;
	}

	if (counts <= 0 && !doWait)
	{
		Net_CheckLastReceived(0);
		if (realtics >= 1)
		{
			UiTick();
			Predict(false);
			Predict(true);
		}
		return;
	}
	if (counts < 1)
	{
		counts = 1;
	}
	if (debugfile != nullptr)
	{
		fprintf(debugfile, "=======real: %i  avail: %i  game: %i\n", realtics, availabletics, counts);
	}

	while (lowtic < gametic + counts)
	{
		NetUpdate();
		lowtic = LowestNetTics() * ticdup;
		if (lowtic < gametic)
		{
			I_Error("TryRunTics: lowtic < gametic");
		}
		Net_CheckLastReceived(counts);
		if (lowtic < gametic + counts)
		{
			I_SetFrameTime();
			if (NetTime() - entertic > 0)
			{
				UiTick();
				Predict(false);
				Predict(true);
				return;
			}
		}
	}

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		playernet[i].waiting = false;
	}
	lastglobalrecvtime = NetTime();
	// While tics run the view has no in-between to show; the frame after
	// them interpolates again from the tics' end.
	InterpolationSuspended = true;
	Predict(false);
	while (counts-- > 0)
	{
		ticstart = int64_t(I_msTime()) * 1000;
		if (gametic > lowtic)
		{
			I_Error("gametic>lowtic");
		}
		if (advancedemo)
		{
			D_DoAdvanceDemo();
		}
		if (debugfile != nullptr)
		{
			fprintf(debugfile, "run tic %d\n", gametic);
		}
		UiTick();
		if (NetGameHooks.Ticker != nullptr)
		{
			NetGameHooks.Ticker();
		}
		gametic++;
		NetUpdate();
		lastticduration = std::min<int64_t>(int64_t(I_msTime()) * 1000 - ticstart, 1000000);
	}
	Predict(true);
	InterpolationSuspended = false;
	// Sounds follow the camera after the tics ran.
	S_UpdateCameraSounds();
}

int32_t Net_RandomStateSum()
{
	// Found once: a generator lives until the program ends (one found by name
	// is made then if no code declared it), and the search hashes each name,
	// every tic.
	static const FRandom* const generators[] = {FRandom::StaticFindRNG("SpawnActor", false),
		FRandom::StaticFindRNG("ACS", false), FRandom::StaticFindRNG("Chase", false),
		FRandom::StaticFindRNG("ActorTakeDamage", false)};
	uint32_t sum = 0;
	for (const FRandom* generator : generators)
	{
		if (generator != nullptr)
		{
			sum += generator->stateWords[0] + generator->stateWords[2];
		}
	}
	return int32_t(sum);
}

namespace
{

// Degrees to the 32-bit angle unit, rounding halves to even.
uint32_t AngleBits(double degrees)
{
	const double units = std::nearbyint(degrees * (4294967296.0 / 360.0));
	return uint32_t(int64_t(std::fmod(units, 4294967296.0)));
}

}

void Net_CheckConsistency(int player, int slot, int32_t randomSum)
{
	if (!netgame || demoplayback || gametic % ticdup != 0)
	{
		return;
	}
	player_t& record = players[player];
	if (record.Bot != nullptr)
	{
		return;
	}
	const int ringTics = BACKUPTICS * ticdup;
	if (gametic > ringTics && consistancy[player][slot] != netcmds[player][slot].consistency)
	{
		playernet[player].inconsistent = gametic - ringTics;
	}
	uint32_t value;
	if (record.mo == nullptr)
	{
		value = uint32_t(randomSum);
	}
	else
	{
		const AActor* pawn = record.mo;
		const double position = (pawn->pos.X + pawn->pos.Y + pawn->pos.Z) * 257.0;
		value = uint32_t(int32_t(position)) + uint32_t(randomSum) + AngleBits(pawn->Angles.Yaw) +
			AngleBits(pawn->Angles.Pitch);
		value ^= uint32_t(record.health);
	}
	consistancy[player][slot] = int16_t(value & 0xFFFF);
}
