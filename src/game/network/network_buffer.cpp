// Script network traffic: the senders of network events and commands, the
// network buffer that collects typed values, the reader of a received
// command, and the "netevent" console command.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/dispatch.h"
#include "game/network/network.h"
#include "level/events.h"
#include "world/world_state.h"
#include "level/level_locals.h"
#include "console/printf.h"
#include "objects/serializer.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"

IMPLEMENT_CLASS(DNetworkBuffer, false, false)

// ---------------------------------------------------------------------------
// The buffer.

void DNetworkBuffer::AddValue(int type, int number, double real, const FString* text, int bytes)
{
	Value& value = Values[Values.Reserve(1)];
	::new (&value) Value;
	value.Type = type;
	value.Int = number;
	value.Float = real;
	if (text != nullptr)
	{
		value.String = *text;
	}
	ByteSize += bytes;
}

void DNetworkBuffer::AddInt8(int value)
{
	AddValue(NET_INT8, value, 0, nullptr, 1);
}

void DNetworkBuffer::AddInt16(int value)
{
	AddValue(NET_INT16, value, 0, nullptr, 2);
}

void DNetworkBuffer::AddInt(int value)
{
	AddValue(NET_INT, value, 0, nullptr, 4);
}

void DNetworkBuffer::AddFloat(double value)
{
	AddValue(NET_FLOAT, 0, value, nullptr, 4);
}

void DNetworkBuffer::AddDouble(double value)
{
	AddValue(NET_DOUBLE, 0, value, nullptr, 8);
}

// A string travels up to its first NUL, so that is what it counts for;
// counting an embedded NUL's tail would put the size field out of step with
// the bytes written.
static int StringBytes(const FString& text)
{
	return int(strlen(text.GetChars())) + 1;
}

void DNetworkBuffer::AddString(const FString& value)
{
	AddValue(NET_STRING, 0, 0, &value, StringBytes(value));
}

void DNetworkBuffer::OnDestroy()
{
	Values.Reset();
	ByteSize = 0;
	Super::OnDestroy();
}

void DNetworkBuffer::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	if (arc.isWriting())
	{
		if (Values.Size() == 0)
		{
			return;
		}
		if (arc.BeginArray("types"))
		{
			for (Value& value : Values)
			{
				::Serialize(arc, nullptr, value.Type, nullptr);
			}
			arc.EndArray();
		}
		if (arc.BeginArray("values"))
		{
			for (Value& value : Values)
			{
				switch (value.Type)
				{
				case NET_FLOAT:
				case NET_DOUBLE: ::Serialize(arc, nullptr, value.Float, nullptr); break;
				case NET_STRING: ::Serialize(arc, nullptr, value.String, nullptr); break;
				default: ::Serialize(arc, nullptr, value.Int, nullptr); break;
				}
			}
			arc.EndArray();
		}
		return;
	}

	TArray<int> types;
	arc("types", types);
	if (types.Size() == 0 || !arc.BeginArray("values"))
	{
		return;
	}
	// Values that do not pair up with their types cannot be told apart.
	if (arc.ArraySize() == types.Size())
	{
		for (int type : types)
		{
			int number = 0;
			double real = 0;
			FString text;
			switch (type)
			{
			case NET_INT8: ::Serialize(arc, nullptr, number, nullptr); AddInt8(number); break;
			case NET_INT16: ::Serialize(arc, nullptr, number, nullptr); AddInt16(number); break;
			case NET_INT: ::Serialize(arc, nullptr, number, nullptr); AddInt(number); break;
			case NET_FLOAT: ::Serialize(arc, nullptr, real, nullptr); AddFloat(real); break;
			case NET_DOUBLE: ::Serialize(arc, nullptr, real, nullptr); AddDouble(real); break;
			case NET_STRING: ::Serialize(arc, nullptr, text, nullptr); AddString(text); break;
			default:
				// A type no buffer writes: the element is passed over.
				::Serialize(arc, nullptr, number, nullptr);
				break;
			}
		}
	}
	arc.EndArray();
}

// ---------------------------------------------------------------------------
// A received command.

FNetworkCommand::FNetworkCommand(int player, FName command, const uint8_t* data, size_t size)
	: Player(player), Command(command)
{
	Payload.Resize(unsigned(size));
	if (size > 0)
	{
		memcpy(Payload.Data(), data, size);
	}
}

uint64_t FNetworkCommand::ReadBytes(int count, int* taken)
{
	const size_t size = Payload.Size();
	const size_t remaining = ReadPosition < size ? size - ReadPosition : 0;
	const int available = int(remaining < size_t(count) ? remaining : size_t(count));
	uint64_t value = 0;
	for (int i = 0; i < available; i++)
	{
		value = (value << 8) | Payload[ReadPosition + size_t(i)];
	}
	ReadPosition += size_t(available);
	*taken = available;
	return value;
}

int FNetworkCommand::ReadInt8()
{
	int taken;
	return int(ReadBytes(1, &taken));
}

int FNetworkCommand::ReadInt16()
{
	int taken;
	return int(ReadBytes(2, &taken));
}

int FNetworkCommand::ReadInt()
{
	int taken;
	return int(uint32_t(ReadBytes(4, &taken)));
}

double FNetworkCommand::ReadFloat()
{
	int taken;
	uint32_t bits = uint32_t(ReadBytes(4, &taken));
	if (taken == 0)
	{
		return 0;
	}
	// A value cut short fills from its most significant byte down.
	bits <<= 8 * (4 - taken);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

double FNetworkCommand::ReadDouble()
{
	int taken;
	uint64_t bits = ReadBytes(8, &taken);
	if (taken == 0)
	{
		return 0;
	}
	bits <<= 8 * (8 - taken);
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

FString FNetworkCommand::ReadString()
{
	const size_t size = Payload.Size();
	if (ReadPosition >= size)
	{
		return FString();
	}
	const auto* start = reinterpret_cast<const char*>(Payload.Data() + ReadPosition);
	const void* terminator = memchr(start, 0, size - ReadPosition);
	// Without a terminator the string ends with the payload.
	const size_t length = terminator != nullptr ? size_t(static_cast<const char*>(terminator) - start) : size - ReadPosition;
	FString text(start, length);
	ReadPosition += length + (terminator != nullptr ? 1 : 0);
	return text;
}

FName FNetworkCommand::ReadName()
{
	FString text = ReadString();
	return text.Len() == 0 ? FName(NAME_None) : FName(text);
}

double FNetworkCommand::ReadMapUnit()
{
	return ReadInt() / 65536.0;
}

double FNetworkCommand::ReadAngle()
{
	return ReadInt() * (360.0 / 4294967296.0);
}

// ---------------------------------------------------------------------------
// The senders.

namespace
{

int ArgumentInt(VMVa_List& args, int index)
{
	switch (args.reginfo[index])
	{
	case REGT_INT: return args.args[index].i;
	case REGT_FLOAT: return int(args.args[index].f);
	default: ThrowAbortException(X_OTHER, "Invalid parameter in network command function, int expected");
	}
}

double ArgumentFloat(VMVa_List& args, int index)
{
	switch (args.reginfo[index])
	{
	case REGT_INT: return args.args[index].i;
	case REGT_FLOAT: return args.args[index].f;
	default: ThrowAbortException(X_OTHER, "Invalid parameter in network command function, float expected");
	}
}

const FString* ArgumentString(VMVa_List& args, int index)
{
	if (args.reginfo[index] != REGT_STRING)
	{
		ThrowAbortException(X_OTHER, "Invalid parameter in network command function, string expected");
	}
	return static_cast<const FString*>(args.args[index].a);
}

int ValueBytes(int type)
{
	switch (type)
	{
	case NET_INT8: return 1;
	case NET_INT16: return 2;
	case NET_INT:
	case NET_FLOAT: return 4;
	case NET_DOUBLE: return 8;
	default: return 0;
	}
}

}

int NetworkCommandPayloadSize(VMVa_List& args)
{
	int size = 0;
	for (int index = args.curindex; index < args.numargs;)
	{
		const int type = ArgumentInt(args, index++);
		if (type == NET_END)
		{
			break;
		}
		if (type == NET_STRING)
		{
			const FString* text = index < args.numargs ? ArgumentString(args, index) : nullptr;
			size += text != nullptr ? StringBytes(*text) : 1;
		}
		else
		{
			size += ValueBytes(type);
		}
		index++;
		// Past the field's limit already: no need to look further.
		if (size > MaxNetworkCommandPayload)
		{
			break;
		}
	}
	return size;
}

bool EventManager::SendAllowed() const
{
	return gamestate == GS_LEVEL || gamestate == GS_TITLELEVEL;
}

bool EventManager::SendNetworkEvent(FString name, int arg1, int arg2, int arg3, bool manual)
{
	if (!SendAllowed())
	{
		return false;
	}
	Net_WriteInt8(NETCMD_NETEVENT);
	Net_WriteString(name.GetChars());
	Net_WriteInt8(3);
	Net_WriteInt32(arg1);
	Net_WriteInt32(arg2);
	Net_WriteInt32(arg3);
	Net_WriteInt8(manual ? 1 : 0);
	return true;
}

bool EventManager::SendNetworkCommand(const FName& command, VMVa_List& args)
{
	if (!SendAllowed())
	{
		return false;
	}
	const int size = NetworkCommandPayloadSize(args);
	if (size > MaxNetworkCommandPayload)
	{
		return false;
	}
	Net_WriteInt8(NETCMD_NETCOMMAND);
	Net_WriteString(command.GetChars());
	Net_WriteInt16(int16_t(size));

	for (int index = args.curindex; index < args.numargs;)
	{
		const int type = ArgumentInt(args, index++);
		const bool present = index < args.numargs;
		switch (type)
		{
		case NET_END:
			return true;
		case NET_INT8:
			Net_WriteInt8(uint8_t(present ? ArgumentInt(args, index) : 0));
			break;
		case NET_INT16:
			Net_WriteInt16(int16_t(present ? ArgumentInt(args, index) : 0));
			break;
		case NET_INT:
			Net_WriteInt32(present ? ArgumentInt(args, index) : 0);
			break;
		case NET_FLOAT:
			Net_WriteFloat(float(present ? ArgumentFloat(args, index) : 0));
			break;
		case NET_DOUBLE:
			Net_WriteDouble(present ? ArgumentFloat(args, index) : 0);
			break;
		case NET_STRING:
		{
			const FString* text = present ? ArgumentString(args, index) : nullptr;
			Net_WriteString(text != nullptr ? text->GetChars() : "");
			break;
		}
		default:
			break;
		}
		index++;
	}
	return true;
}

bool EventManager::SendNetworkBuffer(const FName& command, const DNetworkBuffer* buffer)
{
	if (!SendAllowed())
	{
		return false;
	}
	const int size = buffer != nullptr ? buffer->ByteSize : 0;
	if (size > MaxNetworkCommandPayload)
	{
		return false;
	}
	Net_WriteInt8(NETCMD_NETCOMMAND);
	Net_WriteString(command.GetChars());
	Net_WriteInt16(int16_t(size));
	if (buffer == nullptr)
	{
		return true;
	}
	for (const DNetworkBuffer::Value& value : buffer->Values)
	{
		switch (value.Type)
		{
		case NET_INT8: Net_WriteInt8(uint8_t(value.Int)); break;
		case NET_INT16: Net_WriteInt16(int16_t(value.Int)); break;
		case NET_INT: Net_WriteInt32(value.Int); break;
		case NET_FLOAT: Net_WriteFloat(float(value.Float)); break;
		case NET_DOUBLE: Net_WriteDouble(value.Float); break;
		case NET_STRING: Net_WriteString(value.String.GetChars()); break;
		default: break;
		}
	}
	return true;
}

// ---------------------------------------------------------------------------

CCMD(netevent)
{
	if (gamestate != GS_LEVEL)
	{
		DPrintf(4, "netevent cannot be used outside of a map.\n");
		return;
	}
	const int argc = argv.argc();
	if (argc < 2 || argc > 5)
	{
		Printf("Usage: netevent <name> [arg1] [arg2] [arg3]\n");
		return;
	}
	int args[3] = { 0, 0, 0 };
	for (int i = 2; i < argc; i++)
	{
		args[i - 2] = atoi(argv[i]);
	}
	EventManager* manager = Level != nullptr ? &Level->localEventManager : &staticEventManager;
	manager->SendNetworkEvent(argv[1], args[0], args[1], args[2], true);
}
