#include "textures/palette.h"

#include <cstring>
#include <new>

#include <zlib.h>

#include "filesystem/files.h"
#include "filesystem/filesystem.h"
#include "textures/bitmap.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

PaletteContainer GPalette;
FPaletteMatcher paletteMatcher;

namespace
{

// A table holds at most this many entries: the index field of an id is 16
// bits wide and its largest value is kept free.
constexpr unsigned MaxTranslationsPerTable = 65535;

uint32_t ColorsCrc(const FRemapTable& remap)
{
	return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(remap.TargetColors), sizeof(remap.TargetColors)));
}

bool SameColors(const FRemapTable& a, const FRemapTable& b)
{
	return a.EntryCount == b.EntryCount &&
		memcmp(a.TargetColors, b.TargetColors, size_t(a.EntryCount) * sizeof(PalEntry)) == 0;
}

// Luminance weights that add up to 257, so that white reaches 255.
inline int PaletteLuminance(PalEntry color, int shift)
{
	return (color.r * 77 + color.g * 143 + color.b * 37) >> shift;
}

}

int BestColor(const PalEntry* palette, int r, int g, int b, int first, int num, const uint8_t* indexmap)
{
	// Larger than any squared distance between two colours (3 × 255²).
	int bestdist = 198147;
	int best = first;
	for (int i = first; i < num; i++)
	{
		const int j = indexmap != nullptr ? indexmap[i] : i;
		const PalEntry color = palette[j];
		const int dr = r - color.r;
		const int dg = g - color.g;
		const int db = b - color.b;
		const int dist = dr * dr + dg * dg + db * db;
		if (dist < bestdist)
		{
			if (dist == 0)
			{
				return j;
			}
			bestdist = dist;
			best = j;
		}
	}
	return best;
}

int FPaletteMatcher::PickColor(int r, int g, int b) const
{
	if (Palette == nullptr)
	{
		return 1;
	}
	return BestColor(Palette, r, g, b, FirstIndex, 255, IndexMap);
}

void FRemapTable::MakeIdentity()
{
	for (int i = 0; i < EntryCount && i < 256; i++)
	{
		IndexMap[i] = uint8_t(i);
		TargetColors[i] = GPalette.GameColors[i];
	}
	for (int i = 1; i < EntryCount && i < 256; i++)
	{
		TargetColors[i].a = 255;
	}
}

bool FRemapTable::IsIdentity() const
{
	for (int i = 0; i < 256; i++)
	{
		if (IndexMap[i] != i)
		{
			return false;
		}
	}
	return true;
}

bool FRemapTable::operator==(const FRemapTable& other) const
{
	return this == &other || SameColors(*this, other);
}

PaletteContainer::PaletteContainer()
{
	for (FRemapTable* table : {&GlobalBrightmap, &GrayRampTable, &LuminanceTable, &IceTable})
	{
		table->EntryCount = 256;
	}
}

PaletteContainer::~PaletteContainer()
{
	Clear();
}

void PaletteContainer::Clear()
{
	RemapStore.FreeAllBlocks();
	StoredRemaps.Reset();
	NumberedTables.Reset();
}

void PaletteContainer::Init(int numslots, const uint8_t* indexmap)
{
	Clear();
	GlobalBrightmapPresent = false;
	FRemapTable identity;
	identity.MakeIdentity();
	identity.Disabled = true;
	NumberedTables.Resize(unsigned(numslots > 1 ? numslots : 1));
	StoreTranslation(0, &identity);
	paletteMatcher.Palette = GameColors;
	paletteMatcher.IndexMap = indexmap;
	paletteMatcher.FirstIndex = indexmap != nullptr ? 0 : 1;
}

void PaletteContainer::SetPalette(const uint8_t* colors, int transparentIndex)
{
	for (int i = 0; i < 256; i++)
	{
		const PalEntry color(255, colors[3 * i], colors[3 * i + 1], colors[3 * i + 2]);
		SourceColors[i] = GameColors[i] = color;
		IndexRemap[i] = uint8_t(i);
	}
	FRemapTable* identity = StoredRemap(0);
	if (identity != nullptr)
	{
		identity->MakeIdentity();
	}
	if (unsigned(transparentIndex) < 256)
	{
		GameColors[transparentIndex] = 0;
		if (identity != nullptr)
		{
			identity->TargetColors[transparentIndex] = 0;
		}
	}
	if (identity != nullptr)
	{
		identity->Crc = ColorsCrc(*identity);
	}
	WhiteColorIndex = uint8_t(BestColor(SourceColors, 255, 255, 255, 0, 255));
	BlackColorIndex = uint8_t(BestColor(SourceColors, 0, 0, 0, 0, 255));

	GrayRampTable.IndexMap[0] = 0;
	GrayRampTable.TargetColors[0] = 0;
	LuminanceTable.IndexMap[0] = 0;
	LuminanceTable.TargetColors[0] = 0;
	for (int i = 1; i < 256; i++)
	{
		GrayRampTable.IndexMap[i] = uint8_t(i);
		GrayRampTable.TargetColors[i] = PalEntry(255, uint8_t(i), uint8_t(i), uint8_t(i));
		const uint8_t luminance = uint8_t(PaletteLuminance(GameColors[i], 8));
		LuminanceTable.IndexMap[i] = luminance;
		LuminanceTable.TargetColors[i] = PalEntry(255, luminance, luminance, luminance);
	}
	for (int g = 0; g < 256; g++)
	{
		GrayToIndex[g] = uint8_t(paletteMatcher.PickColor(g, g, g));
	}
	uint8_t iceIndex[16];
	for (int k = 0; k < 16; k++)
	{
		iceIndex[k] = uint8_t(paletteMatcher.PickColor(IceRamp[k][0], IceRamp[k][1], IceRamp[k][2]));
	}
	IceTable.IndexMap[0] = 0;
	IceTable.TargetColors[0] = 0;
	for (int i = 1; i < 256; i++)
	{
		const int n = PaletteLuminance(GameColors[i], 12);
		IceTable.IndexMap[i] = iceIndex[n];
		IceTable.TargetColors[i] = PalEntry(255, IceRamp[n][0], IceRamp[n][1], IceRamp[n][2]);
	}
}

FRemapTable* PaletteContainer::AddRemap(FRemapTable* remap)
{
	if (remap == nullptr)
	{
		return StoredRemap(0);
	}
	remap->Crc = ColorsCrc(*remap);
	for (FRemapTable* stored : StoredRemaps)
	{
		if (stored == remap || (stored->Crc == remap->Crc && SameColors(*stored, *remap) &&
								   stored->Disabled == remap->Disabled))
		{
			return stored;
		}
	}
	FRemapTable* copy = new (RemapStore.Alloc(sizeof(FRemapTable))) FRemapTable(*remap);
	copy->StoreIndex = int32_t(StoredRemaps.Push(copy));
	return copy;
}

bool PaletteContainer::CheckTableNumber(const char* caller, int table) const
{
	if (unsigned(table) < NumberedTables.Size())
	{
		return true;
	}
	Printf("%s: translation table %d does not exist\n", caller, table);
	return false;
}

unsigned PaletteContainer::NumTranslations(int table) const
{
	return unsigned(table) < NumberedTables.Size() ? NumberedTables[unsigned(table)].Size() : 0;
}

FTranslationID PaletteContainer::StoreTranslation(int table, FRemapTable* remap)
{
	if (!CheckTableNumber("StoreTranslation", table))
	{
		return FTranslationID();
	}
	TArray<FRemapTable*>& entries = NumberedTables[unsigned(table)];
	for (unsigned i = 0; i < entries.Size(); i++)
	{
		// Positions left empty by UpdateTranslation or CopyTranslation hold
		// no table and equal nothing.
		const FRemapTable* entry = entries[i];
		if (entry != nullptr && (entry == remap || SameColors(*entry, *remap)))
		{
			return FTranslationID::Make(table, int(i));
		}
	}
	if (entries.Size() >= MaxTranslationsPerTable)
	{
		I_Error("Too many ZOVAVIVO translations");
	}
	const unsigned index = entries.Push(AddRemap(remap));
	return FTranslationID::Make(table, int(index));
}

FTranslationID PaletteContainer::AddTranslation(int table, FRemapTable* remaps, int count)
{
	if (!CheckTableNumber("AddTranslation", table))
	{
		return FTranslationID();
	}
	TArray<FRemapTable*>& entries = NumberedTables[unsigned(table)];
	unsigned last = 0;
	for (int i = 0; i < count; i++)
	{
		last = entries.Push(AddRemap(&remaps[i]));
	}
	return FTranslationID::Make(table, int(last));
}

void PaletteContainer::PlaceTranslation(FTranslationID id, FRemapTable* remap)
{
	TArray<FRemapTable*>& entries = NumberedTables[unsigned(id.GetTable())];
	const unsigned index = unsigned(id.GetEntry());
	while (entries.Size() <= index)
	{
		entries.Push(nullptr);
	}
	entries[index] = remap;
}

void PaletteContainer::UpdateTranslation(FTranslationID id, FRemapTable* remap)
{
	if (!CheckTableNumber("UpdateTranslation", id.GetTable()))
	{
		return;
	}
	PlaceTranslation(id, AddRemap(remap));
}

void PaletteContainer::CopyTranslation(FTranslationID destination, FTranslationID source)
{
	if (!CheckTableNumber("CopyTranslation", destination.GetTable()))
	{
		return;
	}
	PlaceTranslation(destination, TranslationToTable(source));
}

void PaletteContainer::ClearTranslations(int table)
{
	if (CheckTableNumber("ClearTranslations", table))
	{
		NumberedTables[unsigned(table)].Clear();
	}
}

FRemapTable* PaletteContainer::TranslationToTable(int id) const
{
	const FTranslationID translation = FTranslationID::fromInt(id);
	if (translation.isLuminosity())
	{
		return nullptr;
	}
	const unsigned table = unsigned(translation.GetTable());
	const unsigned index = unsigned(translation.GetEntry());
	if (table >= NumberedTables.Size() || index >= NumberedTables[table].Size())
	{
		return StoredRemap(0);
	}
	return NumberedTables[table][index];
}

void PaletteContainer::GenerateGlobalBrightmapFromColormap(const uint8_t* colormap, int levels)
{
	GlobalBrightmap.MakeIdentity();
	memset(GlobalBrightmap.IndexMap, WhiteColorIndex, sizeof(GlobalBrightmap.IndexMap));
	for (PalEntry& color : GlobalBrightmap.TargetColors)
	{
		color = PalEntry(255, 255, 255, 255);
	}
	for (int level = 0; level < levels; level++)
	{
		for (int j = 0; j < 256; j++)
		{
			const uint8_t brightest = colormap[j];
			const PalEntry source = SourceColors[brightest];
			// Near-black colours look the same at every light level without
			// being fullbright.
			if (colormap[level * 256 + j] != brightest || (source.r <= 9 && source.g <= 9 && source.b <= 9))
			{
				GlobalBrightmap.IndexMap[j] = BlackColorIndex;
				GlobalBrightmap.TargetColors[j] = PalEntry(255, 0, 0, 0);
			}
		}
	}
	for (int j = 0; j < 256; j++)
	{
		if (GlobalBrightmap.IndexMap[j] == WhiteColorIndex)
		{
			GlobalBrightmapPresent = true;
			DPrintf(3, "Marked color %d as fullbright\n", j);
		}
	}
}

int PaletteContainer::DetermineTranslucency(FileSys::FileReader& reader)
{
	// A map too short for the probed offsets answers like a missing one,
	// rather than with a byte that was never read.
	if (!reader.isOpen())
	{
		return 255;
	}
	uint8_t x = 0;
	if (reader.Seek(BlackColorIndex * 256 + WhiteColorIndex, SEEK_SET) != 0 || reader.Read(&x, 1) != 1)
	{
		return 255;
	}
	const int first = GameColors[IndexRemap[x]].r;
	uint8_t y = 0;
	if (reader.Seek(WhiteColorIndex * 256 + BlackColorIndex, SEEK_SET) != 0 || reader.Read(&y, 1) != 1)
	{
		return 255;
	}
	return GameColors[IndexRemap[y]].r == 255 ? -first : first;
}

FTextureID skyflatnum;

