#include "level/game_serializer.h"

#include <cstring>

#include "world/actor.h"
#include "world/states.h"
#include "world/player.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "utility/engine_errors.h"
#include "level/level_locals.h"
#include "level/terrain.h"
#include "console/printf.h"
#include "world/sprites.h"
#include "objects/serializer_internal.h"

using namespace SerializerDetail;

namespace
{
FLevelLocals* LevelOf(FSerializer& arc)
{
	auto* doom = dynamic_cast<FDoomSerializer*>(&arc);
	return doom != nullptr ? doom->Level : nullptr;
}

void PrintOutOfBounds(const char* key, long long index, long long size)
{
	Printf("Trying to serialize out-of-bounds array value with key '%s', index = %lld, size = %lld\n", KeyText(key), index, size);
}

template<class T>
FSerializer& SerializeIndex(FSerializer& arc, const char* key, T*& value, T** defaultValue, T* base, long long size)
{
	if (arc.isWriting() && Elide(arc, value, defaultValue))
		return arc;
	long long index = value == nullptr ? -1 : value - base;
	if (index < -1 || index >= size)
	{
		PrintOutOfBounds(key, index, size);
		index = -1;
	}
	Serialize(arc, key, index, nullptr);
	if (index == -1)
	{
		value = nullptr;
	}
	else if (index < 0 || index >= size)
	{
		PrintOutOfBounds(key, index, size);
		value = nullptr;
	}
	else
	{
		value = base + index;
	}
	return arc;
}

template<class T>
FSerializer& SerializeLevelArray(FSerializer& arc, const char* key, T*& value, T** defaultValue, TArray<T> FLevelLocals::*array, const char* what)
{
	FLevelLocals* level = LevelOf(arc);
	if (level == nullptr)
		I_Error("Trying to serialize %s without a valid level", what);
	TArray<T>& elements = level->*array;
	if (elements.Size() == 0)
	{
		Printf("Trying to serialize a value with key '%s' from empty array\n", KeyText(key));
		return arc;
	}
	return SerializeIndex(arc, key, value, defaultValue, &elements[0], (long long)elements.Size());
}

// The specials that start, terminate or lock map scripts by a name; a
// suspended script's first argument is saved as the number it holds.
bool IsScriptSpecial(int special)
{
	return special == 80 || (special >= 82 && special <= 85) || special == 226;
}

// A negated name index that names no name stays a number: the text of a
// name that does not exist cannot be looked up.
bool IsScriptName(int argument)
{
	return argument < 0 && argument > -FName::NameData.NumNames;
}

// Saved sprite names may be shorter than four letters; the table pads its
// names with NULs, so a shorter name matches only a padded entry.
bool SpriteNameMatches(const char* table, const char* saved, size_t length)
{
	char padded[4] = {};
	memcpy(padded, saved, length < 4 ? length : 4);
	return memcmp(table, padded, 4) == 0;
}
}

FSerializer& Serialize(FSerializer& arc, const char* key, sector_t*& value, sector_t** defaultValue)
{
	return SerializeLevelArray(arc, key, value, defaultValue, &FLevelLocals::sectors, "sector");
}

FSerializer& Serialize(FSerializer& arc, const char* key, line_t*& value, line_t** defaultValue)
{
	return SerializeLevelArray(arc, key, value, defaultValue, &FLevelLocals::lines, "linedef");
}

FSerializer& Serialize(FSerializer& arc, const char* key, side_t*& value, side_t** defaultValue)
{
	return SerializeLevelArray(arc, key, value, defaultValue, &FLevelLocals::sides, "SIDEDEF");
}

FSerializer& Serialize(FSerializer& arc, const char* key, vertex_t*& value, vertex_t** defaultValue)
{
	return SerializeLevelArray(arc, key, value, defaultValue, &FLevelLocals::vertexes, "vertex");
}

FSerializer& Serialize(FSerializer& arc, const char* key, FPolyObj*& value, FPolyObj** defaultValue)
{
	return SerializeLevelArray(arc, key, value, defaultValue, &FLevelLocals::Polyobjects, "polyobject");
}

FSerializer& Serialize(FSerializer& arc, const char* key, player_t*& value, player_t** defaultValue)
{
	return SerializeIndex(arc, key, value, defaultValue, players, MAXPLAYERS);
}

FSerializer& Serialize(FSerializer& arc, const char* key, FStrifeDialogueNode*& value, FStrifeDialogueNode** defaultValue)
{
	if (arc.isWriting())
	{
		if (Elide(arc, value, defaultValue))
			return arc;
		if (value == nullptr)
			WriteNull(arc, key);
		else
			WriteInteger(arc, key, value->ThisNodeNum);
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		if (found == nullptr)
			return arc;
		FLevelLocals* level = LevelOf(arc);
		const unsigned count = level != nullptr ? level->StrifeDialogues.Size() : 0;
		if (found->IsUint())
		{
			value = found->GetUint() < count ? level->StrifeDialogues[found->GetUint()] : nullptr;
		}
		else if (found->IsNull())
		{
			value = nullptr;
		}
		else
		{
			arc.Warn("integer expected for '%s'\n", KeyText(key));
			value = nullptr;
		}
	}
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FLevelLocals*& value, FLevelLocals**)
{
	FLevelLocals* level = LevelOf(arc);
	if (arc.isWriting())
	{
		if (arc.canSkip())
		{
			// The reader restores the serializer's level for an absent key.
			if (value == nullptr)
				WriteNull(arc, key);
			return arc;
		}
		if (value == nullptr)
		{
			WriteNull(arc, key);
			return arc;
		}
		if (value != level)
			I_Error("Attempt to serialize invalid level reference");
		WriteBool(arc, key, true);
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* found = arc.r->Find(key);
		value = found != nullptr && found->IsNull() ? nullptr : level;
	}
	return arc;
}

FSerializer& SerializeActorClass(FSerializer& arc, const char* key, PClass*& value, PClass** defaultValue)
{
	bool found = false;
	Serialize(arc, key, value, defaultValue, &found);
	// A saved name that no longer names an actor class restores no class.
	if (found && value != nullptr && !value->IsDescendantOf(RUNTIME_CLASS(AActor)))
		value = nullptr;
	return arc;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FState*& state, FState** defaultValue, bool* found)
{
	if (found != nullptr)
		*found = false;
	if (arc.isWriting())
	{
		if (Elide(arc, state, defaultValue))
			return arc;
		if (found != nullptr)
			*found = true;
		if (state == nullptr)
		{
			WriteNull(arc, key);
			return arc;
		}
		PClassActor* owner = FState::StaticFindStateOwner(state);
		if (owner != nullptr)
		{
			arc.BeginArray(key);
			WriteText(arc, nullptr, owner->TypeName());
			WriteInteger(arc, nullptr, state - GetOwnedStates(owner).States);
			arc.EndArray();
		}
		else if (state->DehIndex < 0)
		{
			WriteNull(arc, key);
		}
		else
		{
			arc.BeginArray(key);
			WriteText(arc, nullptr, "@DehExtraState@");
			WriteInteger(arc, nullptr, state->DehIndex);
			arc.EndArray();
		}
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* read = arc.r->Find(key);
		if (read == nullptr)
			return arc;
		if (read->IsNull())
		{
			if (found != nullptr)
				*found = true;
			state = nullptr;
		}
		else if (read->IsArray())
		{
			if (found != nullptr)
				*found = true;
			state = nullptr;
			if (read->Size() < 2 || !(*read)[0].IsString() || !(*read)[1].IsUint())
			{
				arc.Warn("data does not represent a state for '%s'\n", KeyText(key));
				return arc;
			}
			const char* name = UnicodeToString((*read)[0].GetString());
			const unsigned index = (*read)[1].GetUint();
			const FName className(name, true);
			PClass* cls = className != NAME_None ? PClass::FindClass(className) : nullptr;
			const FStateBlock block = cls != nullptr ? GetOwnedStates(cls) : FStateBlock{};
			if (cls != nullptr && index < unsigned(block.NumOwnedStates))
			{
				state = block.States + index;
			}
			else if (strcmp(name, "@DehExtraState@") == 0)
			{
				state = FindDehExtraState(int(index));
			}
			else
			{
				Printf("\x1cIInvalid state '%s+%u' for '%s'\n", name, index, KeyText(key));
			}
		}
		else if (found == nullptr)
		{
			arc.Warn("array type expected for '%s'\n", KeyText(key));
		}
	}
	return arc;
}

FSerializer& FDoomSerializer::StatePointer(const char* key, void* state, bool* found)
{
	if (isWriting() && found != nullptr)
		*found = true;
	return ::Serialize(*this, key, *static_cast<FState**>(state), nullptr, isReading() ? found : nullptr);
}

FSerializer& FDoomSerializer::Sprite(const char* key, int& sprite, int* defaultValue)
{
	if (isWriting())
	{
		if (Elide(*this, sprite, defaultValue))
			return *this;
		if (sprite < 0 || unsigned(sprite) >= SpriteDefinitions.Size())
			I_Error("Sprite number %d out of range for '%s'", sprite, KeyText(key));
		WriteText(*this, key, SpriteDefinitions[sprite].name);
	}
	else if (isReading())
	{
		const rapidjson::Value* found = r->Find(key);
		if (found == nullptr || !found->IsString())
			return *this;
		const char* name = found->GetString();
		const size_t length = found->GetStringLength();
		for (int i = int(SpriteDefinitions.Size()) - 1; i >= 0; i--)
		{
			if (SpriteNameMatches(SpriteDefinitions[i].name, name, length))
			{
				sprite = i;
				break;
			}
		}
	}
	return *this;
}

FSerializer& SerializeTerrain(FSerializer& arc, const char* key, int& terrain, int* defaultValue)
{
	if (arc.isWriting() && defaultValue != nullptr && !serializeWithoutDefaults && terrain == *defaultValue)
		return arc;
	FName name = P_GetTerrainName(terrain);
	Serialize(arc, key, name, nullptr);
	if (arc.isReading())
		terrain = P_FindTerrain(name);
	return arc;
}

FSerializer& SerializeArgs(FSerializer& arc, const char* key, int* args, int* defaultValue, int special)
{
	constexpr int ArgCount = 5;
	if (arc.isWriting())
	{
		if (defaultValue != nullptr && !serializeWithoutDefaults && arc.canSkip() && memcmp(args, defaultValue, sizeof(int) * ArgCount) == 0)
			return arc;
		arc.BeginArray(key);
		for (int i = 0; i < ArgCount; i++)
		{
			if (i == 0 && IsScriptName(args[0]) && IsScriptSpecial(special))
			{
				const FName scriptName = FName(ENamedName(-args[0]));
				WriteText(arc, nullptr, scriptName.GetChars());
			}
			else
			{
				WriteInteger(arc, nullptr, args[i]);
			}
		}
		arc.EndArray();
	}
	else if (arc.isReading())
	{
		const rapidjson::Value* read = arc.r->Find(key);
		if (read == nullptr)
			return arc;
		if (!read->IsArray())
		{
			arc.Warn("array expected for '%s'\n", KeyText(key));
			return arc;
		}
		const unsigned count = read->Size() < unsigned(ArgCount) ? read->Size() : unsigned(ArgCount);
		for (unsigned i = 0; i < count; i++)
		{
			const rapidjson::Value& element = (*read)[i];
			if (element.IsInt())
				args[i] = element.GetInt();
			else if (i == 0 && element.IsString())
				args[0] = -FName(UnicodeToString(element.GetString())).GetIndex();
			else
				arc.Warn("Integer expected for '%s[%d]'\n", KeyText(key), int(i));
		}
	}
	return arc;
}

void FDoomSerializer::CloseReaderCustom()
{
	for (DObject* object : r->objects)
	{
		if (object == nullptr || !object->IsKindOf(RUNTIME_CLASS(DThinker)))
			continue;
		auto* thinker = static_cast<DThinker*>(object);
		if (thinker->ListNext == nullptr || thinker->ListPrev == nullptr)
			thinker->Destroy();
	}
}
