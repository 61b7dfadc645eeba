#include "game/network/tic_command.h"

#include "game/network/network.h"
#include "world/world_state.h"
#include "objects/serializer.h"

namespace
{

// Flag bits of a packed command.
enum : uint8_t
{
	UCMDF_BUTTONS = 0x01,
	UCMDF_PITCH = 0x02,
	UCMDF_YAW = 0x04,
	UCMDF_FORWARDMOVE = 0x08,
	UCMDF_SIDEMOVE = 0x10,
	UCMDF_UPMOVE = 0x20,
	UCMDF_ROLL = 0x40,
};

// Bits 29-31 of the buttons never travel; the receiver keeps its basis's.
constexpr uint32_t TransmittedButtons = 0x1FFFFFFF;

// The int16 fields in the order they travel; roll comes last on the wire
// although it is third in the record, which older demos fix.
struct PackedField
{
	int16_t usercmd_t::*field;
	uint8_t flag;
};
constexpr PackedField PackedFields[] = {
	{ &usercmd_t::pitch, UCMDF_PITCH },
	{ &usercmd_t::yaw, UCMDF_YAW },
	{ &usercmd_t::forwardmove, UCMDF_FORWARDMOVE },
	{ &usercmd_t::sidemove, UCMDF_SIDEMOVE },
	{ &usercmd_t::upmove, UCMDF_UPMOVE },
	{ &usercmd_t::roll, UCMDF_ROLL },
};

constexpr int BasisSlot(int tic)
{
	return ((tic - 1) % BACKUPTICS + BACKUPTICS) % BACKUPTICS;
}

uint8_t* lenspot = nullptr;

}

int PackUserCmd(const usercmd_t& cmd, const usercmd_t* basis, uint8_t** stream)
{
	static const usercmd_t zero;
	if (basis == nullptr)
	{
		basis = &zero;
	}
	uint8_t* start = *stream;
	uint8_t* out = start + 1;
	uint8_t flags = 0;

	if (cmd.buttons != basis->buttons)
	{
		const uint32_t buttons = cmd.buttons;
		const uint32_t changed = buttons ^ basis->buttons;
		flags |= UCMDF_BUTTONS;
		// Groups of seven bits, each with a continuation bit while a later
		// group changed; the fourth group takes all eight bits.
		*out++ = uint8_t((buttons & 0x7F) | ((changed & 0xFFFFFF80) ? 0x80 : 0));
		if (changed & 0xFFFFFF80)
		{
			*out++ = uint8_t(((buttons >> 7) & 0x7F) | ((changed & 0xFFFFC000) ? 0x80 : 0));
			if (changed & 0xFFFFC000)
			{
				*out++ = uint8_t(((buttons >> 14) & 0x7F) | ((changed & 0xFFE00000) ? 0x80 : 0));
				if (changed & 0xFFE00000)
				{
					*out++ = uint8_t(buttons >> 21);
				}
			}
		}
	}
	for (const PackedField& packed : PackedFields)
	{
		if (cmd.*packed.field != basis->*packed.field)
		{
			flags |= packed.flag;
			WriteInt16(cmd.*packed.field, &out);
		}
	}
	*start = flags;
	*stream = out;
	return int(out - start);
}

int UnpackUserCmd(usercmd_t& cmd, const usercmd_t* basis, FByteReader& stream)
{
	const size_t start = stream.Offset();
	usercmd_t result;
	if (basis != nullptr)
	{
		result = *basis;
	}
	const uint8_t flags = stream.ReadInt8();
	if (flags != 0)
	{
		if (flags & UCMDF_BUTTONS)
		{
			uint32_t buttons = result.buttons;
			uint8_t in = stream.ReadInt8();
			buttons = (buttons & ~0x7Fu) | (in & 0x7Fu);
			if (in & 0x80)
			{
				in = stream.ReadInt8();
				buttons = (buttons & ~(0x7Fu << 7)) | (uint32_t(in & 0x7F) << 7);
				if (in & 0x80)
				{
					in = stream.ReadInt8();
					buttons = (buttons & ~(0x7Fu << 14)) | (uint32_t(in & 0x7F) << 14);
					if (in & 0x80)
					{
						in = stream.ReadInt8();
						buttons = (buttons & ~(0xFFu << 21)) | (uint32_t(in) << 21);
					}
				}
			}
			result.buttons = buttons;
		}
		for (const PackedField& packed : PackedFields)
		{
			if (flags & packed.flag)
			{
				result.*packed.field = stream.ReadInt16();
			}
		}
	}
	// A command cut short is not half applied.
	if (!stream.Failed())
	{
		cmd = result;
	}
	return int(stream.Offset() - start);
}

int WriteUserCmdMessage(const usercmd_t& cmd, const usercmd_t* basis, uint8_t** stream)
{
	static const usercmd_t zero;
	if (cmd == (basis != nullptr ? *basis : zero))
	{
		WriteInt8(NETCMD_EMPTYUSERCMD, stream);
		return 1;
	}
	WriteInt8(NETCMD_USERCMD, stream);
	return 1 + PackUserCmd(cmd, basis, stream);
}

bool ReadTicCmd(FByteReader& stream, int player, int tic)
{
	const int slot = BasisSlot(tic + 1);
	const int16_t consistency = stream.ReadInt16();
	const uint8_t* specials = stream.Position();
	int code = 0;
	size_t specialLength = 0;
	for (;;)
	{
		const uint8_t* codePosition = stream.Position();
		code = stream.ReadInt8();
		if (stream.Failed())
		{
			return false;
		}
		if (code == NETCMD_USERCMD || code == NETCMD_EMPTYUSERCMD)
		{
			specialLength = size_t(codePosition - specials);
			break;
		}
		Net_SkipCommand(code, stream);
	}

	usercmd_t cmd;
	const usercmd_t* basis = tic > 0 ? &netcmds[player][BasisSlot(tic)].ucmd : nullptr;
	if (code == NETCMD_USERCMD)
	{
		UnpackUserCmd(cmd, basis, stream);
		if (stream.Failed())
		{
			return false;
		}
	}
	else if (basis != nullptr)
	{
		cmd = *basis;
	}
	ticcmd_t& entry = netcmds[player][slot];
	entry.consistency = consistency;
	entry.ucmd = cmd;
	NetSpecs[player][slot].SetData(specials, int(specialLength));
	return true;
}

int SkipTicCmd(FByteReader& stream, int count)
{
	const size_t start = stream.Offset();
	for (int i = 0; i < count && !stream.Failed(); i++)
	{
		stream.Skip(2);
		for (;;)
		{
			const uint8_t code = stream.ReadInt8();
			if (stream.Failed() || code == NETCMD_EMPTYUSERCMD)
			{
				break;
			}
			if (code == NETCMD_USERCMD)
			{
				const uint8_t flags = stream.ReadInt8();
				if (flags & UCMDF_BUTTONS)
				{
					for (int group = 0; group < 4 && (stream.ReadInt8() & 0x80) && !stream.Failed(); group++)
					{
					}
				}
				for (const PackedField& packed : PackedFields)
				{
					if (flags & packed.flag)
					{
						stream.Skip(2);
					}
				}
				break;
			}
			Net_SkipCommand(code, stream);
		}
	}
	return int(stream.Offset() - start);
}

void RunNetSpecs(int player, int slot)
{
	if (ticdup > 1 && gametic % ticdup != 0)
	{
		return;
	}
	FDynamicBuffer& buffer = NetSpecs[player][slot];
	int length = 0;
	const uint8_t* data = buffer.GetData(&length);
	if (data == nullptr)
	{
		return;
	}
	// The demo writer stores the commands after they ran, so a recording
	// keeps them; an error in one command still empties the buffer.
	struct Empty
	{
		FDynamicBuffer& buffer;
		~Empty()
		{
			if (!demorecording)
			{
				buffer.SetData(nullptr, 0);
			}
		}
	} empty { buffer };
	Net_RunCommands(data, size_t(length), player);
}

void StartChunk(int id, uint8_t** stream)
{
	WriteInt32(id, stream);
	lenspot = *stream;
	*stream += 4;
}

void FinishChunk(uint8_t** stream)
{
	if (lenspot == nullptr)
	{
		return;
	}
	const int length = int(*stream - lenspot - 4);
	uint8_t* field = lenspot;
	WriteInt32(length, &field);
	if (length & 1)
	{
		WriteInt8(0, stream);
	}
	lenspot = nullptr;
}

bool SkipChunk(FByteReader& stream)
{
	const int32_t length = stream.ReadInt32();
	if (length < 0)
	{
		stream.Fail();
	}
	stream.Skip(size_t(length) + (length & 1));
	return !stream.Failed();
}
