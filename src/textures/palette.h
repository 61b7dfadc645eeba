#pragma once
// The game palette with its derived tables, and the colour translations:
// remap tables stored once each and found through translation ids.

#include <cstdint>

#include "utility/memory_arena.h"
#include "utility/palette_entry.h"
#include "utility/tarray.h"

namespace FileSys { class FileReader; }

// The nearest of palette positions first..num − 1 (through indexmap when
// given) to the colour, by squared distance; ties go to the earlier entry.
int BestColor(const PalEntry* palette, int r, int g, int b, int first = 1, int num = 255,
	const uint8_t* indexmap = nullptr);

// The numbered translation tables.
enum TranslationTable
{
	TTABLE_Fonts = 0,
	TTABLE_Players = 1,
	TTABLE_PlayersExtra = 2,
	TTABLE_Standard = 3,
	TTABLE_Builtin = TTABLE_Standard,
	// Made by map scripts; saved with the level.
	TTABLE_LevelScript = 4,
	TTABLE_PlayerCorpses = 6,
	TTABLE_ActorDefinitions = 7,
	TTABLE_Blood = 8,
	TTABLE_RainPillar = 9,
	TTABLE_TrnslateLump = 10,
	TTABLE_ScriptAdded = 11,
	TTABLE_Count = 12,
};

// Bits 16-23: the table number, bits 0-15: the index in it. 0 is the
// identity. A value with bit 30 set and bit 31 clear is a luminosity
// translation made by the font code, which names no table.
class FTranslationID
{
public:
	constexpr FTranslationID() = default;
	static constexpr FTranslationID fromInt(int value) { return FTranslationID(value); }
	static constexpr FTranslationID Make(int table, int index) { return FTranslationID(((table & 0xff) << 16) | (index & 0xffff)); }

	constexpr int index() const { return ID; }
	constexpr int GetTable() const { return (ID >> 16) & 0xff; }
	constexpr int GetEntry() const { return ID & 0xffff; }
	constexpr bool isLuminosity() const { return (uint32_t(ID) & 0xC0000000u) == 0x40000000u; }
	constexpr bool operator==(const FTranslationID& other) const { return ID == other.ID; }
	constexpr bool operator!=(const FTranslationID& other) const { return ID != other.ID; }

private:
	constexpr explicit FTranslationID(int value) : ID(value) {}
	int ID = 0;
};

// One translation: for each palette index the index it turns into and the
// true colour it turns into (alpha 0 marks a transparent entry). Plain data,
// copied by value and stored byte for byte.
struct FRemapTable
{
	uint8_t IndexMap[256] = {};
	PalEntry TargetColors[256] = {};
	uint32_t Crc = 0;
	int32_t StoreIndex = -1;
	int32_t EntryCount = 256;
	// The table stands for no translation at all.
	bool Disabled = false;
	bool Reserved[3] = {};

	void MakeIdentity();
	bool IsIdentity() const;
	// Same object, or equal colours; the index maps are not compared.
	bool operator==(const FRemapTable& other) const;

	// The range operations; false (after one printed message per bad index)
	// when a palette index is outside 0-255, and then nothing is changed.
	bool AddIndexRange(int start, int end, int pal1, int pal2);
	bool AddColorRange(int start, int end, int r1, int g1, int b1, int r2, int g2, int b2);
	bool AddDesaturation(int start, int end, double r1, double g1, double b1, double r2, double g2, double b2);
	bool AddColourisation(int start, int end, int r, int g, int b);
	bool AddTint(int start, int end, int r, int g, int b, int amount);
	bool AddColors(int start, int count, const uint8_t* colors, int transparentIndex = -1);
	// One range definition such as "112:127=96:111"; syntax errors raise the
	// scanner's script error.
	bool AddToTranslation(const char* range);
};
static_assert(sizeof(FRemapTable) == 1296, "stored tables are 1296 bytes");

// The nearest-colour matcher every palette conversion uses.
struct FPaletteMatcher
{
	const PalEntry* Palette = nullptr;
	const uint8_t* IndexMap = nullptr;
	int FirstIndex = 1;

	// Positions FirstIndex..254, so entry 255 is never picked; 1 without a
	// palette.
	int PickColor(int r, int g, int b) const;
	int PickColor(PalEntry color) const { return PickColor(color.r, color.g, color.b); }
};
extern FPaletteMatcher paletteMatcher;

class PaletteContainer
{
public:
	PaletteContainer();
	~PaletteContainer();
	PaletteContainer(const PaletteContainer&) = delete;
	PaletteContainer& operator=(const PaletteContainer&) = delete;

	PalEntry GameColors[256] = {};
	PalEntry SourceColors[256] = {};
	uint8_t IndexRemap[256] = {};
	uint8_t WhiteColorIndex = 0;
	uint8_t BlackColorIndex = 0;
	bool GlobalBrightmapPresent = false;
	FRemapTable GlobalBrightmap;
	FRemapTable GrayRampTable;
	FRemapTable LuminanceTable;
	FRemapTable IceTable;
	uint8_t GrayToIndex[256] = {};

	void Init(int numslots, const uint8_t* indexmap);
	void Clear();
	// 768 bytes of red, green, blue; a transparent index outside 0-255 means
	// none.
	void SetPalette(const uint8_t* colors, int transparentIndex);
	FRemapTable* AddRemap(FRemapTable* remap);
	FTranslationID StoreTranslation(int table, FRemapTable* remap);
	FTranslationID AddTranslation(int table, FRemapTable* remaps, int count = 1);
	void UpdateTranslation(FTranslationID id, FRemapTable* remap);
	void CopyTranslation(FTranslationID destination, FTranslationID source);
	FRemapTable* TranslationToTable(int id) const;
	// Empties one numbered table (TRNSLATE reads refill theirs).
	void ClearTranslations(int table);
	FRemapTable* TranslationToTable(FTranslationID id) const { return TranslationToTable(id.index()); }
	void GenerateGlobalBrightmapFromColormap(const uint8_t* colormap, int levels);
	int DetermineTranslucency(FileSys::FileReader& reader);

	unsigned NumTranslationTables() const { return NumberedTables.Size(); }
	unsigned NumTranslations(int table) const;
	unsigned NumStoredRemaps() const { return StoredRemaps.Size(); }
	FRemapTable* StoredRemap(unsigned index) const { return index < StoredRemaps.Size() ? StoredRemaps[index] : nullptr; }

private:
	// Table numbers arrive from savegames and scripts; false (with a
	// message naming the caller) for one that names no table.
	bool CheckTableNumber(const char* caller, int table) const;
	void PlaceTranslation(FTranslationID id, FRemapTable* remap);

	TArray<FRemapTable*> StoredRemaps;
	FMemArena RemapStore{10240};
	TArray<TArray<FRemapTable*>> NumberedTables;
};

extern PaletteContainer GPalette;

// The translation that tints an actor's blood sprites toward the colour,
// stored once per colour; the identity (0) before the tables exist.
FTranslationID CreateBloodTranslation(PalEntry color);

// Reads PLAYPAL (and COLORMAP when present) from the game data and sets up
// the palette, the fullbright colours and the colour lookup tables.
void InitPalette();

// The ceiling texture that counts as open sky.
class FTextureID;
extern FTextureID skyflatnum;

// The colormap of a sector by its 8-character name: 0 for "COLORMAP" and
// unknown names, the list position of a colormap lump (between C_START and
// C_END), or for "WATERMAP" without such a lump 0x80004FA5, the fog colour
// underwater sectors were drawn with.
int R_ColormapNumForName(const char* name);
