#pragma once
// The stream that collects the local net commands of each tic, and the codes
// of the commands. World code writes its net commands here (a cheat, a
// weapon-slot change, a summon); the network game sends the stream's slots
// and runs what arrives.

#include <cstddef>
#include <cstdint>

// Tic rings hold this many network tics; slot = tic mod BACKUPTICS.
constexpr int BACKUPTICS = 36;
// The local command ring: slot = game tic mod LOCALCMDTICS.
constexpr int LOCALCMDTICS = BACKUPTICS * 5;

// Net command codes: one byte, followed by the command's payload.
enum ENetCommand : uint8_t
{
	NETCMD_USERCMD = 1,      // ends a tic-command record with a packed command
	NETCMD_EMPTYUSERCMD = 2, // ends one whose command equals the previous tic's
	NETCMD_MUSICCHANGE = 4,
	NETCMD_PRINT = 5,
	NETCMD_CENTERPRINT = 6,
	NETCMD_USERINFOCHANGED = 8,
	NETCMD_SERVERINFOCHANGED = 9,
	NETCMD_GENERICCHEAT = 10,
	NETCMD_GIVECHEAT = 11,
	NETCMD_SAYTEXT = 12,
	NETCMD_CHANGEMAPSTART = 14,
	NETCMD_KILLSELF = 15,
	NETCMD_ADDBOT = 16,
	NETCMD_REMOVEALLBOTS = 17,
	NETCMD_INVUSEALL = 18,
	NETCMD_INVUSE = 19,
	NETCMD_PAUSE = 20,
	NETCMD_SAVEGAME = 21,
	NETCMD_SUMMON = 26,
	NETCMD_FOVFORALL = 27,
	NETCMD_MYFOV = 28,
	NETCMD_CHANGEMAP = 29,
	NETCMD_RUNSCRIPT = 32,
	NETCMD_SERVERFLAGCHANGED = 33,
	NETCMD_INVDROP = 34,
	NETCMD_WARP = 35,
	NETCMD_CENTERVIEW = 36,
	NETCMD_SUMMONFRIEND = 37,
	NETCMD_SPRAY = 38,
	NETCMD_CROUCHTOGGLE = 39,
	NETCMD_RUNSCRIPTALWAYS = 40,
	NETCMD_CHECKAUTOSAVE = 41,
	NETCMD_DOAUTOSAVE = 42,
	NETCMD_MORPH = 43,
	NETCMD_SUMMONFOE = 44,
	NETCMD_TAKECHEAT = 47,
	NETCMD_ADDCONTROLLER = 48,
	NETCMD_DELCONTROLLER = 49,
	NETCMD_KILLCLASS = 50,
	NETCMD_SUMMON2 = 52,
	NETCMD_SUMMONFRIEND2 = 53,
	NETCMD_SUMMONFOE2 = 54,
	NETCMD_ADDSLOTDEFAULT = 55,
	NETCMD_ADDSLOT = 56,
	NETCMD_SETSLOT = 57,
	NETCMD_SUMMONMBF = 58,
	NETCMD_CONVERSATION = 59,
	NETCMD_CONVNULL = 60,
	NETCMD_CONVCLOSE = 61,
	NETCMD_RUNSPECIAL = 62,
	NETCMD_SETPITCHLIMIT = 63,
	NETCMD_RUNNAMEDSCRIPT = 65,
	NETCMD_RESETCAMERA = 66,
	NETCMD_CLEARWEAPONSLOTS = 67,
	NETCMD_REMOVECLASS = 68,
	NETCMD_LEVELCHANGE = 69,
	NETCMD_NETEVENT = 70,
	NETCMD_MDK = 71,
	NETCMD_SETINV = 72,
	NETCMD_ENDOFTIC = 73,
	NETCMD_NETCOMMAND = 74,
	NETCMD_CHANGESKILL = 75,
};

// The stream of local net commands: one buffer per tic slot, all of one
// capacity and grown together so that a slot never has to be copied.
class FTicCommandStream
{
public:
	static constexpr size_t InitialCapacity = 256;

	FTicCommandStream();
	~FTicCommandStream();
	FTicCommandStream(const FTicCommandStream&) = delete;
	FTicCommandStream& operator=(const FTicCommandStream&) = delete;

	// Appends to the current tic's slot; dropped before the first tic.
	void Write(const uint8_t* bytes, size_t count);
	// Closes the current tic's slot (its length becomes what was written)
	// and opens the slot of tic, emptied.
	void NewMakeTic(int tic);

	const uint8_t* SlotData(int slot) const { return buffers[slot]; }
	size_t SlotLength(int slot) const { return lengths[slot]; }
	size_t Capacity() const { return capacity; }
	size_t Used() const { return used; }
	int CurrentTic() const { return currentTic; }
	bool HasWritePosition() const { return writePosition != nullptr; }
	// The bytes of the tic being written.
	const uint8_t* CurrentData() const { return currentTic < 0 ? nullptr : buffers[currentTic % BACKUPTICS]; }

private:
	uint8_t* buffers[BACKUPTICS];
	size_t lengths[BACKUPTICS];
	uint8_t* writePosition = nullptr;
	size_t used = 0;
	size_t capacity = InitialCapacity;
	int currentTic = -1;
};

extern FTicCommandStream TicCommandStream;

// The writers append to the current tic's slot of TicCommandStream,
// multi-byte values big-endian, strings zero-terminated.
void Net_WriteInt8(uint8_t value);
void Net_WriteInt16(int16_t value);
void Net_WriteInt32(int32_t value);
void Net_WriteInt64(int64_t value);
void Net_WriteFloat(float value);
void Net_WriteDouble(double value);
void Net_WriteString(const char* text);
void Net_WriteBytes(const uint8_t* bytes, size_t count);
// Starts the stream's slot of the tic maketic / ticdup.
void Net_NewMakeTic();
