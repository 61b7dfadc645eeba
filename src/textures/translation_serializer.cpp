#include "textures/translation_serializer.h"

#include <algorithm>

#include "objects/serializer.h"
#include "textures/palette.h"
#include "utility/printf.h"
#include "utility/tarray.h"

namespace
{
// Tables read from "usertranslations", under the ids they had when saved,
// until RemapUserTranslation gives them new ones.
struct PendingTranslation
{
	int OldId;
	FRemapTable Table;
};
TArray<PendingTranslation*> PendingUserTranslations;

constexpr unsigned MaxTableIndex = 65535;

void WriteTables(FSerializer& arc, const char* key, int table)
{
	const unsigned count = GPalette.NumTranslations(table);
	bool opened = false;
	for (unsigned i = 0; i < count; i++)
	{
		FRemapTable* remap = GPalette.TranslationToTable(FTranslationID::Make(table, int(i)));
		if (remap == nullptr || remap->IsIdentity())
			continue;
		if (!opened)
			opened = arc.BeginArray(key);
		arc.BeginObject(nullptr);
		unsigned index = i;
		Serialize(arc, "index", index, (unsigned*)nullptr);
		int entries = remap->EntryCount;
		Serialize(arc, "numentries", entries, (int*)nullptr);
		arc.BeginArray("remap");
		for (int k = 0; k < 256 && k < entries; k++)
			Serialize(arc, nullptr, remap->IndexMap[k], (uint8_t*)nullptr);
		arc.EndArray();
		arc.BeginArray("palette");
		for (int k = 0; k < 256 && k < entries; k++)
		{
			uint32_t color = remap->TargetColors[k].d;
			Serialize(arc, nullptr, color, (uint32_t*)nullptr);
		}
		arc.EndArray();
		arc.EndObject();
	}
	if (opened)
		arc.EndArray();
}

// One stored table; false when its index is out of range (it is skipped).
bool ReadTable(FSerializer& arc, unsigned& index, FRemapTable& table)
{
	index = 0;
	Serialize(arc, "index", index, (unsigned*)nullptr);
	if (index >= MaxTableIndex)
	{
		Printf("Savegame translation index %u is out of range and is skipped\n", index);
		return false;
	}
	table.MakeIdentity();
	int entries = 256;
	Serialize(arc, "numentries", entries, (int*)nullptr);
	entries = std::clamp(entries, 0, 256);
	table.EntryCount = entries;
	if (arc.BeginArray("remap"))
	{
		const unsigned count = std::min(arc.ArraySize(), unsigned(entries));
		for (unsigned k = 0; k < count; k++)
			Serialize(arc, nullptr, table.IndexMap[k], (uint8_t*)nullptr);
		arc.EndArray();
	}
	if (arc.BeginArray("palette"))
	{
		const unsigned count = std::min(arc.ArraySize(), unsigned(entries));
		for (unsigned k = 0; k < count; k++)
		{
			uint32_t color = table.TargetColors[k].d;
			Serialize(arc, nullptr, color, (uint32_t*)nullptr);
			table.TargetColors[k].d = color;
		}
		arc.EndArray();
	}
	return true;
}
} // namespace

void StaticClearSerializeTranslationsData()
{
	for (PendingTranslation* pending : PendingUserTranslations)
		delete pending;
	PendingUserTranslations.Clear();
}

void StaticSerializeTranslations(FSerializer& arc)
{
	StaticClearSerializeTranslationsData();
	if (arc.isWriting())
	{
		WriteTables(arc, "translations", TTABLE_LevelScript);
		WriteTables(arc, "usertranslations", TTABLE_ScriptAdded);
		return;
	}
	if (!arc.isReading())
		return;
	if (arc.BeginArray("translations"))
	{
		const unsigned count = arc.ArraySize();
		for (unsigned i = 0; i < count; i++)
		{
			if (!arc.BeginObject(nullptr))
				continue;
			unsigned index;
			FRemapTable table;
			if (ReadTable(arc, index, table))
				GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_LevelScript, int(index)), &table);
			arc.EndObject();
		}
		arc.EndArray();
	}
	if (arc.BeginArray("usertranslations"))
	{
		const unsigned count = arc.ArraySize();
		for (unsigned i = 0; i < count; i++)
		{
			if (!arc.BeginObject(nullptr))
				continue;
			unsigned index;
			auto* pending = new PendingTranslation;
			if (ReadTable(arc, index, pending->Table))
			{
				pending->OldId = FTranslationID::Make(TTABLE_ScriptAdded, int(index)).index();
				PendingUserTranslations.Push(pending);
			}
			else
			{
				delete pending;
			}
			arc.EndObject();
		}
		arc.EndArray();
	}
}

int RemapUserTranslation(int id)
{
	if (FTranslationID::fromInt(id).GetTable() != TTABLE_ScriptAdded)
		return id;
	for (PendingTranslation* pending : PendingUserTranslations)
	{
		if (pending->OldId == id)
			return GPalette.StoreTranslation(TTABLE_ScriptAdded, &pending->Table).index();
	}
	return id;
}
