// What scripts see of the event handlers: the native fields of the handler
// classes and of the event records, and the natives of the handlers, the
// network buffer and the received network command.

#include <cmath>
#include <cstdint>

#include "console/events.h"
#include "world/world_state.h"
#include "objects/class_registry.h"
#include "level/events.h"
#include "level/level_locals.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

VELMOR_NATIVE_FIELD(DStaticEventHandler, Order)
VELMOR_NATIVE_FIELD(DStaticEventHandler, IsUiProcessor)
VELMOR_NATIVE_FIELD(DStaticEventHandler, RequireMouse)

// The input event as the cutscene runner and the input handlers read it.
VELMOR_NATIVE_FIELD(FInputEvent, Type)
VELMOR_NATIVE_FIELD(FInputEvent, KeyScan)
VELMOR_NATIVE_FIELD(FInputEvent, KeyString)
VELMOR_NATIVE_FIELD(FInputEvent, KeyChar)
VELMOR_NATIVE_FIELD(FInputEvent, MouseX)
VELMOR_NATIVE_FIELD(FInputEvent, MouseY)

VELMOR_NATIVE_FIELD(FWorldEvent, IsSaveGame)
VELMOR_NATIVE_FIELD(FWorldEvent, IsReopen)
VELMOR_NATIVE_FIELD(FWorldEvent, NextMap)
VELMOR_NATIVE_FIELD(FWorldEvent, Thing)
VELMOR_NATIVE_FIELD(FWorldEvent, Inflictor)
VELMOR_NATIVE_FIELD(FWorldEvent, DamageSource)
VELMOR_NATIVE_FIELD(FWorldEvent, Damage)
VELMOR_NATIVE_FIELD(FWorldEvent, DamageType)
VELMOR_NATIVE_FIELD(FWorldEvent, DamageFlags)
VELMOR_NATIVE_FIELD(FWorldEvent, DamageAngle)
VELMOR_NATIVE_FIELD(FWorldEvent, ActivatedLine)
VELMOR_NATIVE_FIELD(FWorldEvent, ActivationType)
VELMOR_NATIVE_FIELD(FWorldEvent, ShouldActivate)
VELMOR_NATIVE_FIELD(FWorldEvent, DamageSectorPart)
VELMOR_NATIVE_FIELD(FWorldEvent, DamageLine)
VELMOR_NATIVE_FIELD(FWorldEvent, DamageSector)
VELMOR_NATIVE_FIELD(FWorldEvent, DamageLineSide)
VELMOR_NATIVE_FIELD(FWorldEvent, DamagePosition)
VELMOR_NATIVE_FIELD(FWorldEvent, DamageIsRadius)
VELMOR_NATIVE_FIELD(FWorldEvent, NewDamage)
VELMOR_NATIVE_FIELD(FWorldEvent, CrushedState)
VELMOR_NATIVE_FIELD(FWorldEvent, AttackPos)
VELMOR_NATIVE_FIELD(FWorldEvent, AttackAngle)
VELMOR_NATIVE_FIELD(FWorldEvent, AttackPitch)
VELMOR_NATIVE_FIELD(FWorldEvent, AttackDistance)
VELMOR_NATIVE_FIELD(FWorldEvent, AttackOffsetForward)
VELMOR_NATIVE_FIELD(FWorldEvent, AttackOffsetSide)
VELMOR_NATIVE_FIELD(FWorldEvent, AttackZ)
VELMOR_NATIVE_FIELD(FWorldEvent, AttackPuffType)
VELMOR_NATIVE_FIELD(FWorldEvent, RailParams)
VELMOR_NATIVE_FIELD(FWorldEvent, AttackLineFlags)

VELMOR_NATIVE_FIELD(FPlayerEvent, PlayerNumber)
VELMOR_NATIVE_FIELD(FPlayerEvent, IsReturn)

VELMOR_NATIVE_FIELD(FConsoleEvent, Player)
VELMOR_NATIVE_FIELD(FConsoleEvent, Name)
VELMOR_NATIVE_FIELD(FConsoleEvent, Args)
VELMOR_NATIVE_FIELD(FConsoleEvent, IsManual)

VELMOR_NATIVE_FIELD(FReplaceEvent, Replacee)
VELMOR_NATIVE_FIELD(FReplaceEvent, Replacement)
VELMOR_NATIVE_FIELD(FReplaceEvent, IsFinal)

VELMOR_NATIVE_FIELD(FReplacedEvent, Replacee)
VELMOR_NATIVE_FIELD(FReplacedEvent, Replacement)
VELMOR_NATIVE_FIELD(FReplacedEvent, IsFinal)

VELMOR_NATIVE_FIELD(FRenderEvent, ViewPos)
VELMOR_NATIVE_FIELD(FRenderEvent, ViewAngle)
VELMOR_NATIVE_FIELD(FRenderEvent, ViewPitch)
VELMOR_NATIVE_FIELD(FRenderEvent, ViewRoll)
VELMOR_NATIVE_FIELD(FRenderEvent, FracTic)
VELMOR_NATIVE_FIELD(FRenderEvent, Camera)

VELMOR_NATIVE_FIELD(FNetworkCommand, Player)
VELMOR_NATIVE_FIELD(FNetworkCommand, Command)

namespace
{
// The senders write into the one command stream whichever manager runs
// them; the script-current level's is the natural one.
EventManager& SendingManager()
{
	return currentVMLevel != nullptr ? currentVMLevel->localEventManager : staticEventManager;
}

bool InLevel()
{
	return gamestate == GS_LEVEL || gamestate == GS_TITLELEVEL;
}

[[noreturn]] void CommandTooLarge()
{
	ThrowAbortException(X_OTHER, "network command too large");
}

// Degrees to a binary angle: rounded to the nearest step, ties to even,
// and taken modulo a full turn.
int AngleToBinary(double degrees)
{
	const double steps = std::nearbyint(degrees * (4294967296.0 / 360.0));
	if (!std::isfinite(steps))
	{
		return 0;
	}
	double turn = std::fmod(steps, 4294967296.0);
	if (turn < 0)
	{
		turn += 4294967296.0;
	}
	return int(uint32_t(turn));
}

// Map units to 16.16 fixed point, truncated toward zero and held to the
// 32-bit range.
int MapUnitToFixed(double units)
{
	const double fixed = std::trunc(units * 65536.0);
	if (std::isnan(fixed))
	{
		return 0;
	}
	if (fixed >= 2147483647.0)
	{
		return INT32_MAX;
	}
	if (fixed <= -2147483648.0)
	{
		return INT32_MIN;
	}
	return int(fixed);
}
}

// ---------------------------------------------------------------------------
// Handlers.

static void SetOrderDirect(DStaticEventHandler* self, int order)
{
	self->Order = order;
}

VELMOR_NATIVE_DIRECT(DStaticEventHandler, SetOrder, SetOrderDirect)
{
	VELMOR_NATIVE_SELF(DStaticEventHandler);
	// The chain keeps its order; only registration places a handler.
	self->Order = param[1].i;
	return 0;
}

static DStaticEventHandler* FindStaticDirect(PClass* type)
{
	return staticEventManager.Find(type);
}

VELMOR_NATIVE_DIRECT(DStaticEventHandler, Find, FindStaticDirect)
{
	auto* type = static_cast<PClass*>(param[0].a);
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetPointer(type != nullptr ? staticEventManager.Find(type) : nullptr);
	return 1;
}

static DStaticEventHandler* FindLocalDirect(PClass* type)
{
	return currentVMLevel != nullptr ? currentVMLevel->localEventManager.Find(type) : nullptr;
}

VELMOR_NATIVE_DIRECT(DEventHandler, Find, FindLocalDirect)
{
	auto* type = static_cast<PClass*>(param[0].a);
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetPointer(type != nullptr ? FindLocalDirect(type) : nullptr);
	return 1;
}

VELMOR_NATIVE(DEventHandler, SendNetworkEvent)
{
	const FString* name = static_cast<const FString*>(param[0].a);
	const bool sent = SendingManager().SendNetworkEvent(name != nullptr ? *name : FString(), param[1].i, param[2].i,
		param[3].i, false);
	return NativeReturnInt(ret, returnCount, sent);
}

// The list: the command name, the variadic type codes and values, and the
// register types the compiler appends as the last argument (self's position
// included; a static function has the name there).
VELMOR_NATIVE(DEventHandler, SendNetworkCommand)
{
	if (paramCount < 2)
	{
		return NativeReturnInt(ret, returnCount, 0);
	}
	const FName command = NativeName(param[0].i);
	const auto* reginfo = static_cast<const uint8_t*>(param[paramCount - 1].a);
	VMVa_List args { param + 1, 0, paramCount - 2, reginfo + 1 };
	if (!InLevel())
	{
		return NativeReturnInt(ret, returnCount, 0);
	}
	if (NetworkCommandPayloadSize(args) > MaxNetworkCommandPayload)
	{
		CommandTooLarge();
	}
	return NativeReturnInt(ret, returnCount, SendingManager().SendNetworkCommand(command, args));
}

VELMOR_NATIVE(DEventHandler, SendNetworkBuffer)
{
	const FName command = NativeName(param[0].i);
	auto* buffer = static_cast<DNetworkBuffer*>(param[1].a);
	if (!InLevel())
	{
		return NativeReturnInt(ret, returnCount, 0);
	}
	if (buffer != nullptr && buffer->ByteSize > MaxNetworkCommandPayload)
	{
		CommandTooLarge();
	}
	return NativeReturnInt(ret, returnCount, SendingManager().SendNetworkBuffer(command, buffer));
}

static void SendInterfaceEventDirect(int player, const FString& name, int arg1, int arg2, int arg3)
{
	if (player == consoleplayer && Level != nullptr)
	{
		Level->localEventManager.Console(-1, name, arg1, arg2, arg3, false, true);
	}
}

VELMOR_NATIVE(DEventHandler, SendInterfaceEvent)
{
	const FString* name = static_cast<const FString*>(param[1].a);
	SendInterfaceEventDirect(param[0].i, name != nullptr ? *name : FString(), param[2].i, param[3].i, param[4].i);
	return 0;
}

// ---------------------------------------------------------------------------
// The network buffer.

static void AddInt8Direct(DNetworkBuffer* self, int value)
{
	self->AddInt8(value);
}

VELMOR_NATIVE_DIRECT(DNetworkBuffer, AddInt8, AddInt8Direct)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	self->AddInt8(param[1].i);
	return 0;
}

static void AddInt16Direct(DNetworkBuffer* self, int value)
{
	self->AddInt16(value);
}

VELMOR_NATIVE_DIRECT(DNetworkBuffer, AddInt16, AddInt16Direct)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	self->AddInt16(param[1].i);
	return 0;
}

static void AddIntDirect(DNetworkBuffer* self, int value)
{
	self->AddInt(value);
}

VELMOR_NATIVE_DIRECT(DNetworkBuffer, AddInt, AddIntDirect)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	self->AddInt(param[1].i);
	return 0;
}

static void AddFloatDirect(DNetworkBuffer* self, double value)
{
	self->AddFloat(value);
}

VELMOR_NATIVE_DIRECT(DNetworkBuffer, AddFloat, AddFloatDirect)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	self->AddFloat(param[1].f);
	return 0;
}

static void AddDoubleDirect(DNetworkBuffer* self, double value)
{
	self->AddDouble(value);
}

VELMOR_NATIVE_DIRECT(DNetworkBuffer, AddDouble, AddDoubleDirect)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	self->AddDouble(param[1].f);
	return 0;
}

VELMOR_NATIVE(DNetworkBuffer, AddString)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	const FString* text = static_cast<const FString*>(param[1].a);
	self->AddString(text != nullptr ? *text : FString());
	return 0;
}

VELMOR_NATIVE(DNetworkBuffer, AddName)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	self->AddString(NativeName(param[1].i).GetChars());
	return 0;
}

static void AddMapUnitDirect(DNetworkBuffer* self, double value)
{
	self->AddInt(MapUnitToFixed(value));
}

VELMOR_NATIVE_DIRECT(DNetworkBuffer, AddMapUnit, AddMapUnitDirect)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	self->AddInt(MapUnitToFixed(param[1].f));
	return 0;
}

static void AddAngleDirect(DNetworkBuffer* self, double value)
{
	self->AddInt(AngleToBinary(value));
}

VELMOR_NATIVE_DIRECT(DNetworkBuffer, AddAngle, AddAngleDirect)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	self->AddInt(AngleToBinary(param[1].f));
	return 0;
}

static void AddDoubles(DNetworkBuffer* self, const VMValue* param, int count)
{
	for (int i = 0; i < count; i++)
	{
		self->AddDouble(param[i].f);
	}
}

VELMOR_NATIVE(DNetworkBuffer, AddVector2)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	AddDoubles(self, param + 1, 2);
	return 0;
}

VELMOR_NATIVE(DNetworkBuffer, AddVector3)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	AddDoubles(self, param + 1, 3);
	return 0;
}

VELMOR_NATIVE(DNetworkBuffer, AddVector4)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	AddDoubles(self, param + 1, 4);
	return 0;
}

VELMOR_NATIVE(DNetworkBuffer, AddQuat)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	AddDoubles(self, param + 1, 4);
	return 0;
}

VELMOR_NATIVE(DNetworkBuffer, AddIntArray)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	const auto* values = static_cast<const TArray<int>*>(param[1].a);
	if (values == nullptr)
	{
		NullParam("values");
	}
	const int type = param[2].i;
	self->AddInt(int(values->Size()));
	for (int value : *values)
	{
		if (type == NET_INT8)
			self->AddInt8(value);
		else if (type == NET_INT16)
			self->AddInt16(value);
		else
			self->AddInt(value);
	}
	return 0;
}

VELMOR_NATIVE(DNetworkBuffer, AddDoubleArray)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	const auto* values = static_cast<const TArray<double>*>(param[1].a);
	if (values == nullptr)
	{
		NullParam("values");
	}
	const bool doubles = param[2].i != 0;
	self->AddInt(int(values->Size()));
	for (double value : *values)
	{
		if (doubles)
			self->AddDouble(value);
		else
			self->AddFloat(value);
	}
	return 0;
}

VELMOR_NATIVE(DNetworkBuffer, AddStringArray)
{
	VELMOR_NATIVE_SELF(DNetworkBuffer);
	const auto* values = static_cast<const TArray<FString>*>(param[1].a);
	if (values == nullptr)
	{
		NullParam("values");
	}
	self->AddInt(int(values->Size()));
	for (const FString& value : *values)
	{
		self->AddString(value);
	}
	return 0;
}

// ---------------------------------------------------------------------------
// The received command.

#define NETWORK_COMMAND_SELF VELMOR_NATIVE_SELF(FNetworkCommand)

VELMOR_NATIVE(FNetworkCommand, ReadInt8)
{
	NETWORK_COMMAND_SELF;
	return NativeReturnInt(ret, returnCount, self->ReadInt8());
}

VELMOR_NATIVE(FNetworkCommand, ReadInt16)
{
	NETWORK_COMMAND_SELF;
	return NativeReturnInt(ret, returnCount, self->ReadInt16());
}

VELMOR_NATIVE(FNetworkCommand, ReadInt)
{
	NETWORK_COMMAND_SELF;
	return NativeReturnInt(ret, returnCount, self->ReadInt());
}

VELMOR_NATIVE(FNetworkCommand, ReadFloat)
{
	NETWORK_COMMAND_SELF;
	return NativeReturnFloat(ret, returnCount, self->ReadFloat());
}

VELMOR_NATIVE(FNetworkCommand, ReadDouble)
{
	NETWORK_COMMAND_SELF;
	return NativeReturnFloat(ret, returnCount, self->ReadDouble());
}

VELMOR_NATIVE(FNetworkCommand, ReadString)
{
	NETWORK_COMMAND_SELF;
	FString text = self->ReadString();
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetString(text);
	return 1;
}

VELMOR_NATIVE(FNetworkCommand, ReadName)
{
	NETWORK_COMMAND_SELF;
	return NativeReturnInt(ret, returnCount, self->ReadName().GetIndex());
}

VELMOR_NATIVE(FNetworkCommand, ReadMapUnit)
{
	NETWORK_COMMAND_SELF;
	return NativeReturnFloat(ret, returnCount, self->ReadMapUnit());
}

VELMOR_NATIVE(FNetworkCommand, ReadAngle)
{
	NETWORK_COMMAND_SELF;
	return NativeReturnFloat(ret, returnCount, self->ReadAngle());
}

static int ReadDoubles(FNetworkCommand* self, VMReturn* ret, int returnCount, int count)
{
	double values[4];
	for (int i = 0; i < count; i++)
	{
		values[i] = self->ReadDouble();
	}
	if (returnCount < 1)
	{
		return 0;
	}
	ret[0].SetVector(values, count);
	return 1;
}

VELMOR_NATIVE(FNetworkCommand, ReadVector2)
{
	NETWORK_COMMAND_SELF;
	return ReadDoubles(self, ret, returnCount, 2);
}

VELMOR_NATIVE(FNetworkCommand, ReadVector3)
{
	NETWORK_COMMAND_SELF;
	return ReadDoubles(self, ret, returnCount, 3);
}

VELMOR_NATIVE(FNetworkCommand, ReadVector4)
{
	NETWORK_COMMAND_SELF;
	return ReadDoubles(self, ret, returnCount, 4);
}

VELMOR_NATIVE(FNetworkCommand, ReadQuat)
{
	NETWORK_COMMAND_SELF;
	return ReadDoubles(self, ret, returnCount, 4);
}

VELMOR_NATIVE(FNetworkCommand, ReadIntArray)
{
	NETWORK_COMMAND_SELF;
	auto* values = static_cast<TArray<int>*>(param[1].a);
	if (values == nullptr)
	{
		NullParam("values");
	}
	const int type = param[2].i;
	const int count = self->ReadInt();
	// A count beyond the payload only reads zeroes once the data ends; the
	// loop stops there instead of growing the array on a peer's word.
	for (int i = 0; i < count && !self->EndOfStream(); i++)
	{
		values->Push(type == NET_INT8 ? self->ReadInt8() : type == NET_INT16 ? self->ReadInt16() : self->ReadInt());
	}
	return 0;
}

VELMOR_NATIVE(FNetworkCommand, ReadDoubleArray)
{
	NETWORK_COMMAND_SELF;
	auto* values = static_cast<TArray<double>*>(param[1].a);
	if (values == nullptr)
	{
		NullParam("values");
	}
	const bool doubles = param[2].i != 0;
	const int count = self->ReadInt();
	for (int i = 0; i < count && !self->EndOfStream(); i++)
	{
		values->Push(doubles ? self->ReadDouble() : self->ReadFloat());
	}
	return 0;
}

VELMOR_NATIVE(FNetworkCommand, ReadStringArray)
{
	NETWORK_COMMAND_SELF;
	auto* values = static_cast<TArray<FString>*>(param[1].a);
	if (values == nullptr)
	{
		NullParam("values");
	}
	const bool skipEmpty = param[2].i != 0;
	const int count = self->ReadInt();
	for (int i = 0; i < count && !self->EndOfStream(); i++)
	{
		FString text = self->ReadString();
		if (!skipEmpty || text.Len() > 0)
		{
			values->Push(text);
		}
	}
	return 0;
}

VELMOR_NATIVE(FNetworkCommand, EndOfStream)
{
	NETWORK_COMMAND_SELF;
	return NativeReturnInt(ret, returnCount, self->EndOfStream());
}
