#pragma once
// Text maps (the TEXTMAP lump): the key = value reader shared with other
// block-structured lumps, and the reader that turns a text map's blocks into
// the level's vertices, sectors, lines, sides and the loader's things.

#include <cstdint>
#include <strings.h>

#include "level/mapload/map_loader.h"
#include "level/mapload/map_records.h"
#include "level/mapload/udmf_keys.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/scanner.h"
#include "utility/tarray.h"

// Keys compare without regard to case.
inline bool IsKey(FName key, const char* name)
{
	return strcasecmp(key.GetChars(), name) == 0;
}

class UDMFParserBase
{
public:
	FScanner sc;
	FName namespaceName = NAME_None;
	int namespaceMask = 0;
	FString lastString;
	bool coordinatesOutOfRange = false;

	virtual ~UDMFParserBase() = default;

	// Reads "key = value;" and leaves the value as the current token, with
	// its own kind, for the checking reads below. With checkblock, a key
	// followed by '{' is returned with the brace consumed and *isblock set.
	FName ParseKey(bool checkblock = false, bool* isblock = nullptr);
	// Skips the current unknown key's value or block; a skipped block leaves
	// its closing '}' for the caller.
	void Skip();

	// Each reports a value of the wrong kind and returns what the scanner
	// holds, so one bad value never stops a map from loading.
	int CheckInt(FName key);
	double CheckFloat(FName key);
	double CheckCoordinate(FName key);
	double CheckAngle(FName key);
	bool CheckBool(FName key);
	const char* CheckString(FName key);
	int MatchString(FName key, const char* const* strings, int defaultValue);

	// The current value as a user key.
	FUDMFKeyValue ReadUserValue();
	// The current value stored as a user key of the element; the last
	// assignment of a key wins.
	void StoreUserKey(FLevelLocals* level, int kind, int element, FName key);
};

// Normalises degrees to [0, 360) through a 32-bit binary angle, so every
// platform rounds an angle the same way.
double NormalizeUDMFAngle(double degrees);

// Bits of UDMFParserBase::namespaceMask.
enum
{
	NSMASK_Doom = 0x01,
	NSMASK_Heretic = 0x02,
	NSMASK_Hexen = 0x04,
	NSMASK_Strife = 0x08,
	NSMASK_Orvik = 0x10,
	NSMASK_OrvikTranslated = 0x20,
	NSMASK_Vavoom = 0x40,
	NSMASK_Extended = 0x70,
	NSMASK_Native = 0x30,
};

struct TextMapScroll
{
	int where = 0;
	int element = 0;
	double x = 0, y = 0;
	int scrolltype = 0;
};

struct TextMapThrust
{
	int location = 0;
	int sector = 0;
	double x = 0, y = 0;
	int group = 0;
};

class TextMapReader : public UDMFParserBase
{
public:
	TextMapReader(MapLoader* loader, FMissingTextureTracker& tally);

	bool translateSpecials = true;
	bool extendedSides = false;
	bool floorDropSectors = false;
	MapLoader* loader;
	FLevelLocals* level;
	TArray<line_t> readLines;
	TArray<side_t> readSides;
	TArray<intmapsidedef_t> readSideTextures;
	TArray<sector_t> readSectors;
	TArray<vertex_t> readVertices;
	TArray<TextMapScroll> sectorScrolls;
	TArray<TextMapScroll> wallScrolls;
	TArray<TextMapThrust> thrusts;
	FMissingTextureTracker& tally;
	// Ids and user keys of each line read, by text number: registered once
	// zero-length lines are gone, under the line's final number.
	TArray<TArray<int>> lineIds;
	TArray<TArray<FUDMFKeyValue>> lineUserKeys;
	// Per sidedef read, the sides made from it.
	TArray<TArray<int>> sideReferences;

	void ParseTextMap(MapData* map);
	// The same on a text already in memory, under the given script name.
	void ParseText(const char* name, const char* text, int size);

	void ParseNamespace();
	void ParseThing(FMapThing* thing);
	void ParseVertex(vertex_t* vertex, TextMapVertexHeights* heights);
	void ParseLinedef(line_t* line, int index);
	void ParseSidedef(side_t* side, intmapsidedef_t* names, int index);
	void ParseSector(sector_t* sector, int index);
	void ProcessLineDefs();
	void AssembleLevel();

private:
	bool Allows(int mask) const { return (namespaceMask & mask) != 0; }
	bool IsNative() const { return Allows(NSMASK_Native); }
	bool IsExtended() const { return Allows(NSMASK_Extended); }
	// Unknown keys are only named in the namespaces that define extensions.
	void UnknownKey(const char* message, FName key, bool extendedOnly = true);
	void ReadMoreIds(const FString& text, bool sectors, int element);
};
