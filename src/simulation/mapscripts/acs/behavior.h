#pragma once
// One ACS module in memory: a map's BEHAVIOR lump or a library from the "acs"
// namespace, with its script and function records, map variables and arrays,
// string table and the libraries it imports from.

#include <cstddef>
#include <cstdint>

#include "level/behavior_container.h"
#include "utility/tarray.h"

namespace FileSys { class FileReader; }
struct FLevelLocals;
class FSerializer;

// Module bytes are little-endian and unaligned.
inline uint32_t ACSReadU32(const uint8_t* p)
{
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint16_t ACSReadU16(const uint8_t* p)
{
	return uint16_t(p[0] | (p[1] << 8));
}

// The four-letter chunk ids, compared as one little-endian word.
constexpr uint32_t MAKE_ID(char a, char b, char c, char d)
{
	return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (uint32_t(uint8_t(d)) << 24);
}

enum EACSFormat : int32_t
{
	ACS_Old = 0,
	ACS_Enhanced = 1,
	// P-codes in one byte below 240, two bytes otherwise.
	ACS_LittleEnhanced = 2,
	// Not loaded, or failed to link.
	ACS_Unknown = 3,
};

// Instruction counts of one script or function over its runs.
struct ACSProfileInfo
{
	uint64_t TotalInstr;
	uint32_t NumRuns;
	uint32_t MinInstrPerRun;
	uint32_t MaxInstrPerRun;

	ACSProfileInfo() { Reset(); }
	void Reset();
	void AddRun(uint32_t instructions);
};

struct ACSLocalArrayInfo
{
	uint32_t Size = 0;
	// The local slot of the first element.
	int32_t Offset = 0;
};

struct ACSLocalArrays
{
	int32_t Count = 0;
	TArray<ACSLocalArrayInfo> Info;

	// An element outside its array reads 0 and ignores writes; the slot is
	// checked against the locals by the caller. -1 when out of range.
	int32_t Slot(uint32_t arraynum, uint32_t index) const
	{
		if (arraynum >= uint32_t(Count) || index >= Info[arraynum].Size) return -1;
		return Info[arraynum].Offset + int32_t(index);
	}
};

// Bit 0 of a script's flags: a client may start it over the network.
constexpr uint16_t SCRIPTF_Net = 0x0001;

struct ScriptPtr
{
	// Named scripts carry the negative of their name's index.
	int32_t Number = 0;
	uint32_t Address = 0;
	uint8_t Type = 0;
	uint8_t ArgCount = 0;
	uint16_t VarCount = 20;
	uint16_t Flags = 0;
	ACSLocalArrays LocalArrays;
	ACSProfileInfo ProfileData;
};

struct ACSFunctionRecord
{
	uint8_t ArgCount = 0;
	uint8_t HasReturnValue = 0;
	// 0 for an own function, n for the n-th import.
	uint8_t ImportNum = 0;
	int32_t LocalCount = 0;
	// Code offset of an own function; once linked, the function's number in
	// the library; 0 for an import not resolved.
	uint32_t Address = 0;
	ACSLocalArrays LocalArrays;
};

struct ACSArrayRecord
{
	uint32_t ArraySize = 0;
	TArray<int32_t> Elements;
};

class FBehavior
{
public:
	static constexpr int NUM_MAPVARS = 128;
	// More would be an allocation a hostile module chose; no real module
	// comes near.
	static constexpr uint32_t MAX_ARRAY_ELEMENTS = 1u << 24;
	static constexpr uint32_t MAX_LOCAL_SLOTS = 65535;

	FBehavior();
	~FBehavior();
	FBehavior(const FBehavior&) = delete;
	FBehavior& operator=(const FBehavior&) = delete;

	// Loads the module from the reader's length bytes, or the whole lump when
	// the reader is null; reallumpnum is the lump the reader's bytes came
	// from. False for bytes that are no module; the module is then not in the
	// level's list.
	bool Init(FLevelLocals* level, int lumpnum, FileSys::FileReader* reader = nullptr, int length = 0, int reallumpnum = -1);

	const uint8_t* FindChunk(uint32_t id) const;
	const uint8_t* NextChunk(const uint8_t* chunk) const;
	// The data size of a chunk that FindChunk or NextChunk returned.
	static uint32_t ChunkSize(const uint8_t* chunk);
	static uint32_t ChunkId(const uint8_t* chunk);

	const char* LookupString(uint32_t index, bool forprint = false) const;
	const ScriptPtr* FindScript(int number) const;
	int FindScriptIndex(int number) const;
	void StartTypedScripts(uint16_t type, class AActor* activator, bool always, int arg, bool runNow);

	bool IsGood();
	int FindFunctionName(const char* funcname) const;
	int FindMapVarName(const char* varname) const;
	int FindMapArray(const char* arrayname) const;
	int FindStringInChunk(const uint8_t* chunk, const char* varname) const;
	ACSFunctionRecord* GetFunction(int funcnum, FBehavior*& module);
	int32_t GetArrayVal(int arraynum, int index) const;
	void SetArrayVal(int arraynum, int index, int32_t value);
	// Stores the text's bytes (0 to 255) from start on, at most count of
	// them and the terminator when it fits; true when every character was
	// stored (the terminator need not be).
	bool CopyStringToArray(int arraynum, int start, int count, const char* text);
	// The name of function i from "FNAM", null when there is none.
	const char* GetFunctionName(int funcnum) const;

	void MarkMapVarStrings() const;
	void LockMapVarStrings(int levelnum) const;
	void SerializeVars(FSerializer& arc);

	int GetFormat() const { return Format; }
	int GetLumpNum() const { return LumpNum; }
	int GetDataSize() const { return DataSize; }
	const char* GetModuleName() const { return ModuleName; }
	uint32_t GetLibraryID() const { return LibraryID; }
	const uint8_t* GetData() const { return Data.Data(); }
	int GetScriptCount() const { return NumScripts; }
	int GetFunctionCount() const { return NumFunctions; }
	int GetTotalArrays() const { return NumTotalArrays; }
	ScriptPtr* GetScripts() { return Scripts.Data(); }
	const ScriptPtr* GetScripts() const { return Scripts.Data(); }
	ACSFunctionRecord* GetFunctions() { return Functions.Data(); }
	ACSProfileInfo* GetFunctionProfileData(int index) { return index >= 0 && index < NumFunctions ? &FunctionProfileData[unsigned(index)] : nullptr; }
	ACSProfileInfo* GetFunctionProfileData(const ACSFunctionRecord* function)
	{
		return GetFunctionProfileData(int(function - Functions.Data()));
	}
	const TArray<int32_t>& GetJumpPoints() const { return JumpPoints; }
	const TArray<FBehavior*>& GetImports() const { return Imports; }
	FLevelLocals* GetLevel() const { return Level; }

	// Map variable slot k: the module's own store entry or a library's.
	int32_t* MapVars[NUM_MAPVARS];
	int32_t MapVarStore[NUM_MAPVARS];
	// Own arrays first, then the imported ones; null for an import that no
	// library resolved.
	TArray<ACSArrayRecord*> ArrayStore;

private:
	bool LoadScriptsDirectory();
	void UnencryptStrings();
	// Escape processing of every string of the table at tableOffset (whose
	// strings lie before limit); its offsets count from base.
	void UnescapeStringTable(uint32_t tableOffset, uint32_t limit, uint32_t base, bool enhanced);
	bool LoadArrays();
	void LoadFunctions();
	bool LoadLocalArraysOfFunctions();
	void TranslateLibraryStrings();
	void LoadLibraries();
	void BindImports(unsigned import);
	void SerializeVarSet(FSerializer& arc, int32_t* vars, int count);
	// The text at offset within [0, limit) of the bytes, when a NUL ends it
	// inside; else null.
	const char* TextAt(uint32_t offset, uint32_t limit) const;
	bool ValidString(uint32_t index) const { return LookupString(index) != nullptr; }

	FLevelLocals* Level = nullptr;
	TArray<uint8_t> Data;
	// The chunk region [Chunks, DataSize).
	uint32_t Chunks = 0;
	TArray<ScriptPtr> Scripts;
	TArray<ACSFunctionRecord> Functions;
	TArray<ACSProfileInfo> FunctionProfileData;
	TArray<ACSArrayRecord> OwnArrays;
	int32_t Format = ACS_Unknown;
	int32_t LumpNum = -1;
	int32_t DataSize = 0;
	int32_t NumScripts = 0;
	int32_t NumFunctions = 0;
	int32_t NumArrays = 0;
	int32_t NumTotalArrays = 0;
	uint32_t StringTable = 0;
	uint32_t StringTableSize = 0;
	// "ACS" + 0: 8-byte "SPTR" entries and, without the marker, the old
	// directory and string table.
	bool OldHeader = false;
	// The table of the old directory: a count, offsets from the lump start.
	bool OldStringTable = false;
	uint32_t LibraryID = 0;
	bool ShouldLocalize = false;
	TArray<FBehavior*> Imports;
	char ModuleName[9] = {};
	TArray<int32_t> JumpPoints;

	friend class FBehaviorContainer;
};

// "script 12", or "script \"Name\"" for a named script.
class FString;
FString DescribeACSScript(int number);

// Deletes the modules of a container being destroyed
// (BehaviorContainerTeardown).
class FBehaviorContainer;
void TeardownBehaviorContainer(FBehaviorContainer& container);
