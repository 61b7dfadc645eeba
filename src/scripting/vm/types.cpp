#include "scripting/vm/types.h"

#include <climits>

#include "console/dispatch.h"
#include "objects/class_registry.h"
#include "utility/engine_errors.h"
#include "console/printf.h"
#include "scripting/vm/vm.h"

FTypeTable GlobalTypeTable;

PErrorType* BuiltinError;
PErrorType* BuiltinAuto;
PVoidType* BuiltinVoid;
PInt* BuiltinInt8;
PInt* BuiltinUInt8;
PInt* BuiltinInt16;
PInt* BuiltinUInt16;
PInt* BuiltinInt32;
PInt* BuiltinUInt32;
PBool* BuiltinBool;
PFloat* BuiltinFloat32;
PFloat* BuiltinFloat64;
PString* BuiltinString;
PName* BuiltinName;
PSound* BuiltinSound;
PColor* BuiltinColor;
PPointer* BuiltinStatePointer;
PStateLabel* BuiltinStateLabel;
PPointer* BuiltinNullPointer;
PSpriteID* BuiltinSpriteID;
PTextureID* BuiltinTextureID;
PTranslationID* BuiltinTranslationID;
PPointer* BuiltinVoidPointer;
PPointer* BuiltinRawFunction;
PPointer* BuiltinVMFunctionPointer;
PStruct* BuiltinColorStruct;
PStruct* BuiltinStringStruct;
PStruct* BuiltinQuatStruct;
PPointer* BuiltinFontPointer;
PStruct* BuiltinVector2;
PStruct* BuiltinVector3;
PStruct* BuiltinVector4;
PStruct* BuiltinQuat;
PStruct* BuiltinFVector2;
PStruct* BuiltinFVector3;
PStruct* BuiltinFVector4;
PStruct* BuiltinFQuat;

// ---------------------------------------------------------------------------
// PType

void* PType::operator new(size_t size)
{
	return TypeArena.Alloc(size);
}

PType::PType(unsigned int size, unsigned int align) : Size(size), Align(align), DescriptionText("Type")
{
}

PType::~PType() = default;

void PType::WriteValue(FSerializer&, const char*, const void*) const
{
}

bool PType::ReadValue(FSerializer&, const char*, void*) const
{
	return false;
}

void PType::SetDefaultValue(void*, unsigned, FSpecialInitList*)
{
}

void PType::SetPointer(void*, unsigned, FObjectPointerList*)
{
}

void PType::SetPointerArray(void*, unsigned, FDynArrayPointerList*)
{
}

void PType::SetPointerMap(void*, unsigned, FMapPointerList*)
{
}

void PType::InitializeValue(void*, const void*) const
{
}

void PType::DestroyValue(void*) const
{
}

void PType::SetValue(void*, int)
{
}

void PType::SetValue(void*, double)
{
}

int PType::GetValueInt(void*) const
{
	return 0;
}

double PType::GetValueFloat(void*) const
{
	return 0.0;
}

bool PType::IsMatch(intptr_t, intptr_t) const
{
	return false;
}

void PType::GetTypeIDs(intptr_t& id1, intptr_t& id2) const
{
	id1 = 0;
	id2 = 0;
}

// ---------------------------------------------------------------------------
// FTypeTable

uint64_t FTypeTable::Hash(FName kind, intptr_t id1, intptr_t id2)
{
	constexpr uint64_t Multiplier = 961748927;
	const uint64_t index = uint64_t(int64_t(kind.GetIndex()));
	const uint64_t base = (index << 32) | (index >> 32);

	if (kind == NAME_Function)
	{
		uint64_t hash = base ^ ~uint64_t(id1);
		const auto* ids = reinterpret_cast<const FFunctionPointerIds*>(id2);
		// Function-pointer types report no ids of their own; entering one
		// without ids must not read through a null record.
		if (ids == nullptr)
		{
			return hash * Multiplier;
		}
		if (ids->ArgFlags != nullptr)
		{
			for (uint32_t flag : *ids->ArgFlags)
			{
				hash = hash * Multiplier + flag;
			}
		}
		return hash * Multiplier + uint64_t(int64_t(ids->Scope));
	}
	if (kind == NAME_Prototype)
	{
		uint64_t hash = base;
		for (intptr_t id : { id1, id2 })
		{
			if (const auto* types = reinterpret_cast<const TArray<PType*>*>(id))
			{
				for (PType* type : *types)
				{
					hash = hash * Multiplier + uint64_t(reinterpret_cast<uintptr_t>(type));
				}
			}
		}
		return hash;
	}
	return (base ^ ~uint64_t(id1)) + uint64_t(id2) * Multiplier;
}

PType* FTypeTable::FindType(FName kind, intptr_t id1, intptr_t id2, size_t* bucketnum)
{
	const size_t bucket = size_t(Hash(kind, id1, id2) % HASH_SIZE);
	if (bucketnum != nullptr)
	{
		*bucketnum = bucket;
	}
	for (PType* type = TypeHash[bucket]; type != nullptr; type = type->NextInBucket)
	{
		if (type->TypeTableKind == kind && type->IsMatch(id1, id2))
		{
			return type;
		}
	}
	return nullptr;
}

void FTypeTable::AddType(PType* type, FName kind, intptr_t, intptr_t, size_t bucket)
{
	type->TypeTableKind = kind;
	type->NextInBucket = TypeHash[bucket];
	TypeHash[bucket] = type;
}

void FTypeTable::AddType(PType* type, FName kind)
{
	intptr_t id1 = 0;
	intptr_t id2 = 0;
	type->GetTypeIDs(id1, id2);
	AddType(type, kind, id1, id2, size_t(Hash(kind, id1, id2) % HASH_SIZE));
}

void FTypeTable::Clear()
{
	for (PType*& head : TypeHash)
	{
		for (PType* type = head; type != nullptr;)
		{
			PType* next = type->NextInBucket;
			type->~PType();
			type = next;
		}
		head = nullptr;
	}
}

void DumpTypeTable()
{
	constexpr int CountedLengths = 10;
	int used = 0;
	int entries = 0;
	int minLength = INT_MAX;
	int maxLength = 0;
	int lengthCounts[CountedLengths] = {};

	for (size_t i = 0; i < FTypeTable::HASH_SIZE; ++i)
	{
		Printf("%4zu:", i);
		int length = 0;
		for (PType* type = GlobalTypeTable.TypeHash[i]; type != nullptr; type = type->NextInBucket)
		{
			Printf(" -> %s", type->DescriptiveName());
			++length;
		}
		Printf("\n");

		entries += length;
		if (length > 0)
		{
			++used;
			minLength = std::min(minLength, length);
			maxLength = std::max(maxLength, length);
		}
		if (length < CountedLengths)
		{
			lengthCounts[length]++;
		}
	}

	// An empty table (only possible before start-up) reports zeros rather
	// than dividing by zero.
	const double usedDivisor = used > 0 ? double(used) : 1.0;
	Printf("Used buckets: %d/%zu (%.2f%%) for %d entries\n", used, FTypeTable::HASH_SIZE,
		double(used) / double(FTypeTable::HASH_SIZE) * 100, entries);
	Printf("Min bucket size: %d\n", minLength);
	Printf("Max bucket size: %d\n", maxLength);
	Printf("Avg bucket size: %.2f\n", double(entries) / usedDivisor);

	int longest = 0;
	for (int j = CountedLengths - 1; j > 0; --j)
	{
		if (lengthCounts[j] != 0)
		{
			longest = j;
			break;
		}
	}
	for (int j = 0; j <= longest; ++j)
	{
		// Empty buckets are not part of the used count, so their share is
		// shown as -1.
		const double share = j == 0 ? -1.0 : lengthCounts[j] / usedDivisor * 100;
		Printf("Buckets of len %d: %d (%.2f%%)\n", j, lengthCounts[j], share);
	}
}

CCMD(typetable)
{
	DumpTypeTable();
}

// ---------------------------------------------------------------------------
// Built-in types

namespace
{

PStruct* MakeVectorStruct(FName name, PType* component, int componentCount)
{
	static constexpr ENamedName Components[] = { NAME_X, NAME_Y, NAME_Z, NAME_W };
	auto* vector = new PStruct(name, nullptr, false, 0);
	for (int i = 0; i < componentCount; ++i)
	{
		vector->AddField(Components[i], component, 0);
	}
	return vector;
}

// Aliases overlay the leading components; being transient they are never
// saved and never scanned for defaults or pointers.
void AddAlias(PStruct* vector, FName name, PStruct* aliasType)
{
	vector->MemberSymbols.AddSymbol(new PField(name, aliasType, VARF_Transient, 0, 0));
}

void FinishVectorStruct(PStruct* vector, uint8_t loadOp, uint8_t storeOp, uint8_t moveOp, uint8_t regCount, PType* localType)
{
	GlobalTypeTable.AddType(vector, NAME_Struct);
	vector->LoadOp = loadOp;
	vector->StoreOp = storeOp;
	vector->MoveOp = moveOp;
	vector->RegType = REGT_FLOAT;
	vector->RegCount = regCount;
	vector->LocalType = localType;
	vector->DescriptionText = vector->ContainerName.GetChars();
	vector->Ordered = true;
}

}

void PType::StaticInit()
{
	if (Namespaces.GlobalNamespace == nullptr)
	{
		I_Error("The built-in types need the global namespace: PClass::StaticInit has not run");
	}

	auto enter = [](auto* type, FName kind) {
		GlobalTypeTable.AddType(type, kind);
		return type;
	};

	BuiltinError = enter(new PErrorType(1), NAME_None);
	BuiltinAuto = enter(new PErrorType(2), NAME_None);
	BuiltinVoid = enter(new PVoidType, NAME_Void);
	BuiltinInt8 = enter(new PInt(1, false), NAME_Int);
	BuiltinUInt8 = enter(new PInt(1, true), NAME_Int);
	BuiltinInt16 = enter(new PInt(2, false), NAME_Int);
	BuiltinUInt16 = enter(new PInt(2, true), NAME_Int);
	BuiltinInt32 = enter(new PInt(4, false), NAME_Int);
	BuiltinUInt32 = enter(new PInt(4, true), NAME_Int);
	BuiltinBool = enter(new PBool, NAME_Bool);
	BuiltinFloat32 = enter(new PFloat(4), NAME_Float);
	BuiltinFloat64 = enter(new PFloat(8), NAME_Float);
	BuiltinString = enter(new PString, NAME_String);
	BuiltinName = enter(new PName, NAME_Name);
	BuiltinSound = enter(new PSound, NAME_Sound);
	BuiltinColor = enter(new PColor, NAME_Color);
	BuiltinStatePointer = enter(new PStatePointer, NAME_Pointer);
	BuiltinStateLabel = enter(new PStateLabel, NAME_Label);
	BuiltinNullPointer = enter(new PPointer, NAME_Pointer);
	BuiltinSpriteID = enter(new PSpriteID, NAME_SpriteID);
	BuiltinTextureID = enter(new PTextureID, NAME_TextureID);
	BuiltinTranslationID = enter(new PTranslationID, NAME_TranslationID);
	BuiltinVoidPointer = static_cast<PPointer*>(NewPointer(BuiltinVoid, false));
	BuiltinRawFunction = enter(new PPointer, NAME_None);
	BuiltinRawFunction->DescriptionText = "Raw Function Pointer";
	BuiltinVMFunctionPointer = static_cast<PPointer*>(NewPointer(NewStruct("VMFunction", nullptr, true), false));
	BuiltinColorStruct = NewStruct("@ColorStruct", nullptr, false);
	BuiltinStringStruct = NewStruct("Stringstruct", nullptr, true);
	BuiltinQuatStruct = NewStruct("QuatStruct", nullptr, true);
	BuiltinFontPointer = static_cast<PPointer*>(NewPointer(NewStruct("Font", nullptr, true), false));

	// The colour's bytes in memory order.
	BuiltinColorStruct->AddField("b", BuiltinUInt8, 0);
	BuiltinColorStruct->AddField("g", BuiltinUInt8, 0);
	BuiltinColorStruct->AddField("r", BuiltinUInt8, 0);
	BuiltinColorStruct->AddField("a", BuiltinUInt8, 0);

	BuiltinVector2 = MakeVectorStruct(NAME_Vector2, BuiltinFloat64, 2);
	FinishVectorStruct(BuiltinVector2, OP_LV2, OP_SV2, OP_MOVV2, 2, nullptr);

	BuiltinVector3 = MakeVectorStruct(NAME_Vector3, BuiltinFloat64, 3);
	AddAlias(BuiltinVector3, NAME_XY, BuiltinVector2);
	FinishVectorStruct(BuiltinVector3, OP_LV3, OP_SV3, OP_MOVV3, 3, nullptr);

	BuiltinVector4 = MakeVectorStruct(NAME_Vector4, BuiltinFloat64, 4);
	AddAlias(BuiltinVector4, NAME_XYZ, BuiltinVector3);
	AddAlias(BuiltinVector4, NAME_XY, BuiltinVector2);
	FinishVectorStruct(BuiltinVector4, OP_LV4, OP_SV4, OP_MOVV4, 4, nullptr);

	BuiltinFVector2 = MakeVectorStruct(NAME_FVector2, BuiltinFloat32, 2);
	FinishVectorStruct(BuiltinFVector2, OP_LFV2, OP_SFV2, OP_MOVV2, 2, BuiltinVector2);

	BuiltinFVector3 = MakeVectorStruct(NAME_FVector3, BuiltinFloat32, 3);
	AddAlias(BuiltinFVector3, NAME_XY, BuiltinFVector2);
	FinishVectorStruct(BuiltinFVector3, OP_LFV3, OP_SFV3, OP_MOVV3, 3, BuiltinVector3);

	BuiltinFVector4 = MakeVectorStruct(NAME_FVector4, BuiltinFloat32, 4);
	AddAlias(BuiltinFVector4, NAME_XYZ, BuiltinFVector3);
	AddAlias(BuiltinFVector4, NAME_XY, BuiltinFVector2);
	FinishVectorStruct(BuiltinFVector4, OP_LFV4, OP_SFV4, OP_MOVV4, 4, BuiltinVector4);

	BuiltinQuat = MakeVectorStruct(NAME_Quat, BuiltinFloat64, 4);
	AddAlias(BuiltinQuat, NAME_XYZ, BuiltinVector3);
	AddAlias(BuiltinQuat, NAME_XY, BuiltinVector2);
	FinishVectorStruct(BuiltinQuat, OP_LV4, OP_SV4, OP_MOVV4, 4, nullptr);

	BuiltinFQuat = MakeVectorStruct(NAME_FQuat, BuiltinFloat32, 4);
	AddAlias(BuiltinFQuat, NAME_XYZ, BuiltinFVector3);
	AddAlias(BuiltinFQuat, NAME_XY, BuiltinFVector2);
	FinishVectorStruct(BuiltinFQuat, OP_LFV4, OP_SFV4, OP_MOVV4, 4, BuiltinQuat);

	const std::pair<ENamedName, PType*> GlobalNames[] = {
		{ NAME_sByte, BuiltinInt8 },
		{ NAME_Byte, BuiltinUInt8 },
		{ NAME_Short, BuiltinInt16 },
		{ NAME_uShort, BuiltinUInt16 },
		{ NAME_Int, BuiltinInt32 },
		{ NAME_uInt, BuiltinUInt32 },
		{ NAME_Bool, BuiltinBool },
		{ NAME_Float, BuiltinFloat64 },
		{ NAME_Double, BuiltinFloat64 },
		{ NAME_Float32, BuiltinFloat32 },
		{ NAME_Float64, BuiltinFloat64 },
		{ NAME_String, BuiltinString },
		{ NAME_Name, BuiltinName },
		{ NAME_Sound, BuiltinSound },
		{ NAME_Color, BuiltinColor },
		{ NAME_State, BuiltinStatePointer },
		{ NAME_Vector2, BuiltinVector2 },
		{ NAME_Vector3, BuiltinVector3 },
		{ NAME_Vector4, BuiltinVector4 },
		{ NAME_Quat, BuiltinQuat },
		{ NAME_FVector2, BuiltinFVector2 },
		{ NAME_FVector3, BuiltinFVector3 },
		{ NAME_FVector4, BuiltinFVector4 },
		{ NAME_FQuat, BuiltinFQuat },
	};
	for (const auto& [name, type] : GlobalNames)
	{
		Namespaces.GlobalNamespace->AddSymbol(new PSymbolType(name, type));
	}
}
