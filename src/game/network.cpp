#include "game/network.h"

#include <cstring>

#include "game/events.h"
#include "game/state.h"
#include "level/level_locals.h"
#include "utility/name.h"
#include "console/printf.h"

bool netgame = false;
int consoleplayer = 0;

namespace
{

TArray<uint8_t> ticCommands;
bool streamOpen = false;

void WriteBytes(const uint8_t* bytes, size_t count)
{
	if (!streamOpen)
	{
		return;
	}
	for (size_t i = 0; i < count; i++)
	{
		ticCommands.Push(bytes[i]);
	}
}

void WriteBigEndian(uint64_t value, int count)
{
	uint8_t bytes[8];
	for (int i = 0; i < count; i++)
	{
		bytes[i] = uint8_t(value >> (8 * (count - 1 - i)));
	}
	WriteBytes(bytes, size_t(count));
}

// Reads one field of a received command, refusing to run past the tic's data.
class CommandReader
{
public:
	CommandReader(const uint8_t* position, const uint8_t* end) : position(position), end(end) {}

	bool Fits(size_t count) const { return size_t(end - position) >= count; }

	bool ReadString(FString& text)
	{
		const void* terminator = memchr(position, 0, size_t(end - position));
		if (terminator == nullptr)
		{
			return false;
		}
		const auto* stop = static_cast<const uint8_t*>(terminator);
		text = FString(reinterpret_cast<const char*>(position), size_t(stop - position));
		position = stop + 1;
		return true;
	}

	bool ReadBigEndian(int count, uint32_t& value)
	{
		if (!Fits(size_t(count)))
		{
			return false;
		}
		value = 0;
		for (int i = 0; i < count; i++)
		{
			value = (value << 8) | position[i];
		}
		position += count;
		return true;
	}

	const uint8_t* position;
	const uint8_t* end;
};

void DropCommand(int type, int player, const char* why, const uint8_t** stream, const uint8_t* end)
{
	Printf(PRINT_BOLD, "\034GDropped network command %d from player %d: %s\n", type, player, why);
	// Nothing after a damaged command can be trusted to start where it seems to.
	*stream = end;
}

void DoNetEvent(const uint8_t** stream, const uint8_t* end, int player)
{
	CommandReader reader(*stream, end);
	FString name;
	uint32_t count, arg1, arg2, arg3, manual;
	if (!reader.ReadString(name) || !reader.ReadBigEndian(1, count) || !reader.ReadBigEndian(4, arg1) ||
		!reader.ReadBigEndian(4, arg2) || !reader.ReadBigEndian(4, arg3) || !reader.ReadBigEndian(1, manual))
	{
		DropCommand(DEM_NETEVENT, player, "it runs past the end of the tic", stream, end);
		return;
	}
	*stream = reader.position;
	// The count byte is not used: three arguments always follow.
	if (Level != nullptr)
	{
		Level->localEventManager.Console(player, name, int32_t(arg1), int32_t(arg2), int32_t(arg3), manual != 0, false);
	}
}

void DoScriptCommand(const uint8_t** stream, const uint8_t* end, int player)
{
	CommandReader reader(*stream, end);
	FString name;
	uint32_t rawSize;
	if (!reader.ReadString(name) || !reader.ReadBigEndian(2, rawSize))
	{
		DropCommand(DEM_SCRIPTCMD, player, "it runs past the end of the tic", stream, end);
		return;
	}
	const int size = int16_t(uint16_t(rawSize));
	if (size < 0)
	{
		DropCommand(DEM_SCRIPTCMD, player, "negative payload size", stream, end);
		return;
	}
	if (!reader.Fits(size_t(size)))
	{
		DropCommand(DEM_SCRIPTCMD, player, "payload runs past the end of the tic", stream, end);
		return;
	}
	FNetworkCommand command(player, FName(name), reader.position, size_t(size));
	*stream = reader.position + size;
	if (Level != nullptr)
	{
		Level->localEventManager.NetCommand(command);
	}
}

}

void Net_WriteInt8(uint8_t value)
{
	WriteBytes(&value, 1);
}

void Net_WriteInt16(int16_t value)
{
	WriteBigEndian(uint16_t(value), 2);
}

void Net_WriteInt32(int32_t value)
{
	WriteBigEndian(uint32_t(value), 4);
}

void Net_WriteFloat(float value)
{
	uint32_t bits;
	memcpy(&bits, &value, sizeof(bits));
	WriteBigEndian(bits, 4);
}

void Net_WriteDouble(double value)
{
	uint64_t bits;
	memcpy(&bits, &value, sizeof(bits));
	WriteBigEndian(bits, 8);
}

void Net_WriteString(const char* text)
{
	if (text == nullptr)
	{
		text = "";
	}
	WriteBytes(reinterpret_cast<const uint8_t*>(text), strlen(text) + 1);
}

void Net_BeginTicCommands()
{
	ticCommands.Clear();
	streamOpen = true;
}

void Net_EndTicCommands()
{
	streamOpen = false;
}

bool Net_HasWritePosition()
{
	return streamOpen;
}

const TArray<uint8_t>& Net_TicCommands()
{
	return ticCommands;
}

void Net_DoCommand(int type, const uint8_t** stream, const uint8_t* end, int player)
{
	switch (type)
	{
	case DEM_NETEVENT:
		DoNetEvent(stream, end, player);
		break;
	case DEM_SCRIPTCMD:
		DoScriptCommand(stream, end, player);
		break;
	default:
		DropCommand(type, player, "unknown command", stream, end);
		break;
	}
}

void Net_RunCommands(const uint8_t* data, size_t length, int player)
{
	const uint8_t* stream = data;
	const uint8_t* end = data + length;
	while (stream < end)
	{
		const int type = *stream++;
		Net_DoCommand(type, &stream, end, player);
	}
}
