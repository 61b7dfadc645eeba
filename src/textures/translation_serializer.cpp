#include "textures/translation_serializer.h"

#include <zlib.h>

#include "objects/serializer.h"
#include "textures/palette.h"
#include "utility/tarray.h"

namespace
{

// Colour CRC -> the first position written with those colours.
TMap<uint32_t, int> WrittenTranslations;

uint32_t ColorCrc(const FRemapTable& table)
{
	return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(table.TargetColors), sizeof(table.TargetColors)));
}

void WriteTable(FSerializer& arc, int index, FRemapTable& table)
{
	const uint32_t crc = ColorCrc(table);
	arc.BeginObject(nullptr);
	Serialize(arc, "index", index, (int*)nullptr);
	if (int* first = WrittenTranslations.CheckKey(crc))
	{
		const FRemapTable* earlier = GPalette.TranslationToTable(FTranslationID::Make(TTABLE_ScriptAdded, *first));
		if (earlier != nullptr && *earlier == table)
		{
			Serialize(arc, "copyof", *first, (int*)nullptr);
			arc.EndObject();
			return;
		}
	}
	WrittenTranslations[crc] = index;
	arc.BeginArray("colors");
	for (PalEntry& color : table.TargetColors)
	{
		uint32_t value = color.d;
		Serialize(arc, nullptr, value, (uint32_t*)nullptr);
	}
	arc.EndArray();
	arc.BeginArray("indices");
	for (uint8_t& value : table.IndexMap)
	{
		Serialize(arc, nullptr, value, (uint8_t*)nullptr);
	}
	arc.EndArray();
	arc.EndObject();
}

void ReadTable(FSerializer& arc)
{
	if (!arc.BeginObject(nullptr))
		return;
	int index = -1;
	int copyOf = -1;
	Serialize(arc, "index", index, (int*)nullptr);
	Serialize(arc, "copyof", copyOf, (int*)nullptr);
	// The id keeps 16 bits of the position; more would name another table.
	if (index < 0 || index > 0xFFFF)
	{
		arc.Warn("translation index %d out of range\n", index);
		arc.EndObject();
		return;
	}
	const FTranslationID id = FTranslationID::Make(TTABLE_ScriptAdded, index);
	if (copyOf >= 0 && copyOf <= 0xFFFF)
	{
		GPalette.CopyTranslation(id, FTranslationID::Make(TTABLE_ScriptAdded, copyOf));
		arc.EndObject();
		return;
	}
	FRemapTable table;
	table.MakeIdentity();
	if (arc.BeginArray("colors"))
	{
		const unsigned count = arc.ArraySize() < 256 ? arc.ArraySize() : 256;
		for (unsigned i = 0; i < count; i++)
		{
			uint32_t value = table.TargetColors[i].d;
			Serialize(arc, nullptr, value, (uint32_t*)nullptr);
			table.TargetColors[i].d = value;
		}
		arc.EndArray();
	}
	if (arc.BeginArray("indices"))
	{
		const unsigned count = arc.ArraySize() < 256 ? arc.ArraySize() : 256;
		for (unsigned i = 0; i < count; i++)
			Serialize(arc, nullptr, table.IndexMap[i], (uint8_t*)nullptr);
		arc.EndArray();
	}
	table.Crc = ColorCrc(table);
	GPalette.UpdateTranslation(id, &table);
	arc.EndObject();
}

}

void StaticSerializeTranslations(FSerializer& arc)
{
	if (arc.isWriting())
	{
		const unsigned count = GPalette.NumTranslations(TTABLE_ScriptAdded);
		bool opened = false;
		for (unsigned i = 0; i < count; i++)
		{
			FRemapTable* table = GPalette.TranslationToTable(FTranslationID::Make(TTABLE_ScriptAdded, int(i)));
			if (table == nullptr || table == GPalette.StoredRemap(0))
				continue;
			if (!opened)
				opened = arc.BeginArray("translations");
			WriteTable(arc, int(i), *table);
		}
		if (opened)
			arc.EndArray();
	}
	else if (arc.isReading() && arc.BeginArray("translations"))
	{
		const unsigned count = arc.ArraySize();
		for (unsigned i = 0; i < count; i++)
			ReadTable(arc);
		arc.EndArray();
	}
}

void StaticClearSerializeTranslationsData()
{
	WrittenTranslations.Clear();
}
