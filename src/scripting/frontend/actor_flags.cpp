// The definitions' start-up (native structs), the console-variable pointers
// of savegames and binary angles.

#include "scripting/frontend/actor_flags.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <strings.h>

#include "console/cvars.h"
#include "console/printf.h"
#include "level/gamedefs/teams.h"
#include "level/level_locals.h"
#include "level/mapload/map_records.h"
#include "level/terrain.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_properties.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "world/player.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/position_check.h"
#include "utility/engine_errors.h"

// ---------------------------------------------------------------------------
// Console-variable pointers in savegames.

namespace
{
struct FPendingCVar
{
	FBaseCVar** Destination;
	FString Name;
	int Player;
};

TArray<FPendingCVar>& PendingCVars()
{
	static TArray<FPendingCVar> pending;
	return pending;
}

void WriteCVarPointer(FSerializer& arc, const char* key, const void* addr)
{
	FBaseCVar* variable = *static_cast<FBaseCVar* const*>(addr);
	if (variable == nullptr)
	{
		return;
	}
	if (arc.BeginObject(key))
	{
		FString name = variable->GetName();
		Serialize(arc, "name", name, nullptr);
		if (variable->GetPlayerNumber() >= 0 && (variable->GetFlags() & CVarFlags::UserInfo))
		{
			int player = variable->GetPlayerNumber();
			Serialize(arc, "player", player, nullptr);
		}
		arc.EndObject();
	}
}

bool ReadCVarPointer(FSerializer& arc, const char* key, void* addr)
{
	auto* destination = static_cast<FBaseCVar**>(addr);
	if (!arc.BeginObject(key))
	{
		return false;
	}
	FString name;
	Serialize(arc, "name", name, nullptr);
	FBaseCVar* variable = FindCVar(name.GetChars(), nullptr);
	if (variable == nullptr)
	{
		arc.EndObject();
		I_Error("Attempt to load pointer to inexisted CVar '%s'", name.GetChars());
	}
	const uint32_t flags = variable->GetFlags();
	if ((flags & CVarFlags::UserInfo) && !(flags & CVarFlags::Ignored) && arc.HasKey("player"))
	{
		int player = -1;
		Serialize(arc, "player", player, nullptr);
		*destination = nullptr;
		// The number comes from the file: only a player in the game may own
		// a copy of the variable.
		if (player >= 0 && player < MAXPLAYERS && playeringame[player])
		{
			PendingCVars().Push(FPendingCVar { destination, name, player });
		}
		else
		{
			Printf("Warning: pointer to CVar '%s' names player %d, who is not in the game\n", name.GetChars(), player);
		}
	}
	else
	{
		*destination = variable;
	}
	arc.EndObject();
	return true;
}

struct NativeStructSize
{
	const char* Name;
	unsigned Size;
	unsigned Align;
};

// Pointers to map records are saved as the record's index in the current
// level's array; a null pointer writes nothing and reads back as null.
template<class Record, TArray<Record> FLevelLocals::*Array>
void WriteLevelRecord(FSerializer& arc, const char* key, const void* addr)
{
	const Record* record = *static_cast<const Record* const*>(addr);
	if (record == nullptr || Level == nullptr)
	{
		return;
	}
	const TArray<Record>& records = Level->*Array;
	int index = int(record - records.Data());
	Serialize(arc, key, index, nullptr);
}

template<class Record, TArray<Record> FLevelLocals::*Array>
bool ReadLevelRecord(FSerializer& arc, const char* key, void* addr)
{
	auto* destination = static_cast<Record**>(addr);
	int index = -1;
	*destination = nullptr;
	if (!arc.HasKey(key))
	{
		return false;
	}
	Serialize(arc, key, index, nullptr);
	if (index < 0)
	{
		return true;
	}
	// The index comes from the file: one past the level's records would
	// point outside them.
	if (Level == nullptr || unsigned(index) >= (Level->*Array).Size())
	{
		I_Error("Invalid map record index %d for '%s' in savegame", index, key);
	}
	*destination = &(Level->*Array)[unsigned(index)];
	return true;
}

void WritePlayerPointer(FSerializer& arc, const char* key, const void* addr)
{
	const player_t* player = *static_cast<const player_t* const*>(addr);
	if (player == nullptr)
	{
		return;
	}
	int index = int(player - players);
	Serialize(arc, key, index, nullptr);
}

bool ReadPlayerPointer(FSerializer& arc, const char* key, void* addr)
{
	auto* destination = static_cast<player_t**>(addr);
	*destination = nullptr;
	if (!arc.HasKey(key))
	{
		return false;
	}
	int index = -1;
	Serialize(arc, key, index, nullptr);
	if (index < 0)
	{
		return true;
	}
	if (index >= MAXPLAYERS)
	{
		I_Error("Invalid player index %d for '%s' in savegame", index, key);
	}
	*destination = &players[index];
	return true;
}

void SetPointerHooks(PStruct* type, PPointer::WriteHandler write, PPointer::ReadHandler read)
{
	auto* pointer = static_cast<PPointer*>(NewPointer(type));
	pointer->WriteHook = write;
	pointer->ReadHook = read;
}
}

void SetupLoadingCVars()
{
	PendingCVars().Clear();
}

void FinishLoadingCVars()
{
	for (const FPendingCVar& pending : PendingCVars())
	{
		*pending.Destination = GetCVar(pending.Player, pending.Name.GetChars());
	}
}

void InitThingdef()
{
	// The engine records that scripts see as native structs. Their layouts
	// are the engine's own; only the ones that exist so far are sized
	// exactly, the others are declared so that script declarations bind.
	static const NativeStructSize NativeStructs[] = {
		{ "Secplane", unsigned(sizeof(secplane_t)), alignof(secplane_t) },
		{ "Sector", unsigned(sizeof(sector_t)), alignof(sector_t) },
		{ "Line", unsigned(sizeof(line_t)), alignof(line_t) },
		{ "Side", unsigned(sizeof(side_t)), alignof(side_t) },
		{ "Vertex", unsigned(sizeof(vertex_t)), alignof(vertex_t) },
		{ "SectorPortal", 8, 8 }, { "LinePortal", 8, 8 },
		{ "PlayerClass", unsigned(sizeof(FPlayerClass)), alignof(FPlayerClass) },
		{ "PlayerSkin", unsigned(sizeof(FPlayerSkin)), alignof(FPlayerSkin) },
		{ "Team", unsigned(sizeof(FTeam)), alignof(FTeam) },
		{ "TerrainDef", unsigned(sizeof(FTerrainDef)), alignof(FTerrainDef) },
		{ "PlayerInfo", unsigned(sizeof(player_t)), alignof(player_t) }, { "WBPlayerStruct", 52, 4 },
		{ "FStateParamInfo", unsigned(sizeof(FStateParamInfo)), alignof(FStateParamInfo) },
	};
	for (const NativeStructSize& record : NativeStructs)
	{
		PStruct* type = NewStruct(FName(record.Name), nullptr, true);
		type->Size = record.Size;
		type->Align = record.Align;
	}
	SetPointerHooks(NewStruct(FName("Sector"), nullptr, true), &WriteLevelRecord<sector_t, &FLevelLocals::sectors>,
		&ReadLevelRecord<sector_t, &FLevelLocals::sectors>);
	SetPointerHooks(NewStruct(FName("Line"), nullptr, true), &WriteLevelRecord<line_t, &FLevelLocals::lines>,
		&ReadLevelRecord<line_t, &FLevelLocals::lines>);
	SetPointerHooks(NewStruct(FName("Side"), nullptr, true), &WriteLevelRecord<side_t, &FLevelLocals::sides>,
		&ReadLevelRecord<side_t, &FLevelLocals::sides>);
	SetPointerHooks(NewStruct(FName("Vertex"), nullptr, true), &WriteLevelRecord<vertex_t, &FLevelLocals::vertexes>,
		&ReadLevelRecord<vertex_t, &FLevelLocals::vertexes>);
	SetPointerHooks(NewStruct(FName("PlayerInfo"), nullptr, true), &WritePlayerPointer, &ReadPlayerPointer);

	SortFlagTables();
	InitPropertyList();
	InitImports();

	// A script value of the position-check record is the engine's record
	// itself; its natives make and free the lists it owns.
	PStruct* checkPosition = NewStruct(FName("FCheckPosition"), nullptr, false);
	checkPosition->Size = unsigned(sizeof(FCheckPosition));
	checkPosition->Align = unsigned(alignof(FCheckPosition));
	auto native = [checkPosition](const char* name) -> VMFunction* {
		const NativeFunctionRecord* record = FindFunction(checkPosition, name);
		return record != nullptr && record->Variable != nullptr ? *record->Variable : nullptr;
	};
	checkPosition->Constructor = native("_Constructor");
	checkPosition->Destructor = native("_Destructor");
	// So are the line-trace record and the line target, which the traces
	// and attacks fill in place.
	PStruct* lineTrace = NewStruct(FName("FLineTraceData"), nullptr, false);
	lineTrace->Size = unsigned(sizeof(FLineTraceData));
	lineTrace->Align = unsigned(alignof(FLineTraceData));
	PStruct* lineTarget = NewStruct(FName("FTranslatedLineTarget"), nullptr, false);
	lineTarget->Size = unsigned(sizeof(FTranslatedLineTarget));
	lineTarget->Align = unsigned(alignof(FTranslatedLineTarget));

	PStruct* cvarStruct = NewStruct(FName("CVar"), nullptr, true);
	auto* cvarPointer = static_cast<PPointer*>(NewPointer(cvarStruct));
	cvarPointer->WriteHook = &WriteCVarPointer;
	cvarPointer->ReadHook = &ReadCVarPointer;
}

int BAM(double angle)
{
	// Through a 64-bit integer: the product reaches 2^32 and beyond, and the
	// wrap to 32 bits is what a binary angle means.
	const int64_t scaled = int64_t(std::llround(angle * (4294967296.0 / 360.0)));
	return int(uint32_t(uint64_t(scaled)));
}

// ---------------------------------------------------------------------------
// Natives.

VELMOR_NATIVE_DIRECT(DObject, BAM, BAM)
{
	const double angle = paramCount > 0 ? param[0].f : 0.0;
	return NativeReturnInt(ret, returnCount, BAM(angle));
}

namespace
{
void HandleDeprecatedFlagsDirect(AActor* self, int set, int index)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	HandleDeprecatedFlags(self, set != 0, index);
}

int CheckDeprecatedFlagsDirect(AActor* self, int index)
{
	if (self == nullptr)
	{
		NullParam("\"self\"");
	}
	return CheckDeprecatedFlags(self, index);
}
}

VELMOR_NATIVE_DIRECT(DObject, HandleDeprecatedFlags, HandleDeprecatedFlagsDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	HandleDeprecatedFlags(self, paramCount > 1 && param[1].i != 0, paramCount > 2 ? param[2].i : 0);
	return 0;
}

VELMOR_NATIVE_DIRECT(DObject, CheckDeprecatedFlags, CheckDeprecatedFlagsDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, CheckDeprecatedFlags(self, paramCount > 1 ? param[1].i : 0));
}
