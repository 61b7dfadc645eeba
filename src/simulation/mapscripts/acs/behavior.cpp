#include "simulation/mapscripts/acs/behavior.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <strings.h>

#include "console/display_callbacks.h"
#include "filesystem/filesystem.h"
#include "filesystem/files.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "simulation/mapscripts/acs/string_pool.h"
#include "utility/cmdlib.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/printf.h"
#include "utility/string_table.h"

namespace
{

void WriteU32(uint8_t* p, uint32_t value)
{
	p[0] = uint8_t(value);
	p[1] = uint8_t(value >> 8);
	p[2] = uint8_t(value >> 16);
	p[3] = uint8_t(value >> 24);
}

} // namespace

void ACSProfileInfo::Reset()
{
	TotalInstr = 0;
	NumRuns = 0;
	MinInstrPerRun = UINT32_MAX;
	MaxInstrPerRun = 0;
}

void ACSProfileInfo::AddRun(uint32_t instructions)
{
	TotalInstr += instructions;
	NumRuns++;
	if (instructions < MinInstrPerRun) MinInstrPerRun = instructions;
	if (instructions > MaxInstrPerRun) MaxInstrPerRun = instructions;
}

FString DescribeACSScript(int number)
{
	FString text;
	// Named scripts are negated name indices; a number from a map or a
	// peer may be any int, INT_MIN among them, which has no negation.
	if (number < 0 && number > INT_MIN && -number < FName::NameData.NumNames)
	{
		text.Format("script \"%s\"", FName(ENamedName(-number)).GetChars());
	}
	else
	{
		text.Format("script %d", number);
	}
	return text;
}

FBehavior::FBehavior()
{
	memset(MapVarStore, 0, sizeof(MapVarStore));
	for (int i = 0; i < NUM_MAPVARS; i++) MapVars[i] = &MapVarStore[i];
}

FBehavior::~FBehavior() = default;

uint32_t FBehavior::ChunkSize(const uint8_t* chunk)
{
	return ACSReadU32(chunk + 4);
}

uint32_t FBehavior::ChunkId(const uint8_t* chunk)
{
	return ACSReadU32(chunk);
}

namespace
{

// The chunk with the id at or after pos inside [pos, end); a chunk whose
// size runs past the end ends the scan, so no size can make it wrap or loop.
const uint8_t* ScanChunks(const uint8_t* data, uint64_t pos, uint64_t end, uint32_t id)
{
	while (pos + 8 <= end)
	{
		const uint32_t size = ACSReadU32(data + pos + 4);
		if (size > end - pos - 8) return nullptr;
		if (ACSReadU32(data + pos) == id) return data + pos;
		pos += 8 + uint64_t(size);
	}
	return nullptr;
}

} // namespace

const uint8_t* FBehavior::FindChunk(uint32_t id) const
{
	return ScanChunks(Data.Data(), Chunks, uint64_t(DataSize), id);
}

const uint8_t* FBehavior::NextChunk(const uint8_t* chunk) const
{
	const uint64_t pos = uint64_t(chunk - Data.Data()) + 8 + ChunkSize(chunk);
	return ScanChunks(Data.Data(), pos, uint64_t(DataSize), ChunkId(chunk));
}

const char* FBehavior::TextAt(uint32_t offset, uint32_t limit) const
{
	if (limit > Data.Size()) limit = Data.Size();
	if (offset >= limit) return nullptr;
	const void* end = memchr(Data.Data() + offset, 0, limit - offset);
	return end != nullptr ? reinterpret_cast<const char*>(Data.Data() + offset) : nullptr;
}

bool FBehavior::Init(FLevelLocals* level, int lumpnum, FileSys::FileReader* reader, int length, int reallumpnum)
{
	Level = level;
	LumpNum = lumpnum;
	if (reader == nullptr)
	{
		if (lumpnum < 0 || lumpnum >= fileSystem.GetNumEntries()) return false;
		length = int(fileSystem.FileLength(lumpnum));
	}
	if (length < 32) return false;

	Data.Resize(unsigned(length));
	if (reader != nullptr)
	{
		if (reader->Read(Data.Data(), length) != length) return false;
	}
	else
	{
		fileSystem.ReadFile(lumpnum, Data.Data(), size_t(length));
	}

	if (memcmp(Data.Data(), "ACS", 3) != 0) return false;
	switch (Data[3])
	{
	case 0: Format = ACS_Old; break;
	case 'E': Format = ACS_Enhanced; break;
	case 'e': Format = ACS_LittleEnhanced; break;
	default: return false;
	}

	const uint32_t dirofs = ACSReadU32(&Data[4]);
	const uint32_t lumpSize = uint32_t(length);
	OldHeader = Data[3] == 0;
	if (OldHeader)
	{
		// A directory outside the lump cannot be read, whatever it claims.
		if (dirofs > lumpSize) return false;
		if (dirofs >= 24 && memcmp(&Data[dirofs - 4], "ACS", 3) == 0
			&& (Data[dirofs - 1] == 'E' || Data[dirofs - 1] == 'e'))
		{
			Format = Data[dirofs - 1] == 'E' ? ACS_Enhanced : ACS_LittleEnhanced;
			Chunks = ACSReadU32(&Data[dirofs - 8]);
			DataSize = int(dirofs - 8);
			if (Chunks > dirofs - 8) return false;
		}
		else
		{
			Chunks = lumpSize;
			DataSize = length;
			// The old directory: a count and 12 bytes a script, then the
			// string count.
			if (uint64_t(dirofs) + 8 > lumpSize) return false;
			const uint64_t count = ACSReadU32(&Data[dirofs]);
			if (uint64_t(dirofs) + 8 + count * 12 > lumpSize) return false;
		}
		ShouldLocalize = false;
	}
	else
	{
		if (dirofs > lumpSize) return false;
		Chunks = dirofs;
		DataSize = length;
	}

	if (reader != nullptr)
	{
		strcpy(ModuleName, "BEHAVIOR");
	}
	else
	{
		const char* name = fileSystem.GetFileShortName(lumpnum);
		strncpy(ModuleName, name != nullptr ? name : "", 8);
		ModuleName[8] = 0;
	}

	// Everything that may refuse the module runs before it joins the level's
	// list, so that a refused module leaves no trace there.
	if (!LoadScriptsDirectory()) return false;

	if (Format == ACS_Old)
	{
		StringTable = dirofs + 4 + ACSReadU32(&Data[dirofs]) * 12;
		OldStringTable = true;
		StringTableSize = lumpSize - StringTable;
		UnescapeStringTable(StringTable, lumpSize, 0, false);
		if (reallumpnum > 0 && lumpnum == -1 && Level != nullptr && (Level->flags2 & 0x00800000)
			&& gameinfo.gametype == GAME_Hexen)
		{
			const char* file = fileSystem.GetResourceFileName(fileSystem.GetFileContainer(reallumpnum));
			if (file != nullptr)
			{
				const char* slash = strrchr(file, '/');
				const char* base = slash != nullptr ? slash + 1 : file;
				ShouldLocalize = strcasecmp(base, "HEXEN.WAD") == 0 || strcasecmp(base, "HEXDD.WAD") == 0;
			}
		}
	}
	else
	{
		UnencryptStrings();
		const uint8_t* strl = FindChunk(MAKE_ID('S', 'T', 'R', 'L'));
		if (strl != nullptr)
		{
			StringTable = uint32_t(strl - Data.Data()) + 8;
			StringTableSize = ChunkSize(strl);
			UnescapeStringTable(StringTable, StringTable + StringTableSize, StringTable, true);
		}
		LoadFunctions();
		if (!LoadLocalArraysOfFunctions()) return false;
		if (const uint8_t* jump = FindChunk(MAKE_ID('J', 'U', 'M', 'P')))
		{
			const uint32_t count = ChunkSize(jump) / 4;
			for (uint32_t i = 0; i < count; i++) JumpPoints.Push(int32_t(ACSReadU32(jump + 8 + i * 4)));
		}
		if (!LoadArrays()) return false;
	}

	if (Level != nullptr)
	{
		LibraryID = Level->Behaviors.StaticModules.Push(this) << 20;
	}

	if (Format != ACS_Old)
	{
		if (LibraryID != 0) TranslateLibraryStrings();
		if (Level != nullptr) LoadLibraries();
	}

	DPrintf(3, "Loaded %d scripts, %d functions\n", NumScripts, NumFunctions);
	return true;
}

bool FBehavior::LoadScriptsDirectory()
{
	Scripts.Clear();
	NumScripts = 0;
	if (Format == ACS_Old)
	{
		const uint32_t dirofs = ACSReadU32(&Data[4]);
		const uint32_t count = ACSReadU32(&Data[dirofs]);
		Scripts.Resize(count);
		for (uint32_t i = 0; i < count; i++)
		{
			const uint8_t* entry = &Data[dirofs + 4 + i * 12];
			const uint32_t numberAndType = ACSReadU32(entry);
			ScriptPtr& script = Scripts[i];
			script.Number = int32_t(numberAndType % 1000);
			script.Type = uint8_t(numberAndType / 1000);
			script.Address = ACSReadU32(entry + 4);
			script.ArgCount = uint8_t(ACSReadU32(entry + 8));
		}
	}
	else if (const uint8_t* sptr = FindChunk(MAKE_ID('S', 'P', 'T', 'R')))
	{
		const uint32_t size = ChunkSize(sptr);
		const uint8_t* data = sptr + 8;
		const uint32_t count = OldHeader ? size / 8 : size / 12;
		Scripts.Resize(count);
		for (uint32_t i = 0; i < count; i++)
		{
			ScriptPtr& script = Scripts[i];
			if (OldHeader)
			{
				const uint8_t* entry = data + i * 8;
				script.Number = int16_t(ACSReadU16(entry));
				script.Type = entry[2];
				script.ArgCount = entry[3];
				script.Address = ACSReadU32(entry + 4);
			}
			else
			{
				const uint8_t* entry = data + i * 12;
				script.Number = int16_t(ACSReadU16(entry));
				script.Type = entry[2];
				script.Address = ACSReadU32(entry + 4);
				script.ArgCount = uint8_t(ACSReadU32(entry + 8));
			}
		}
	}
	NumScripts = int32_t(Scripts.Size());

	auto sortScripts = [this]() {
		std::stable_sort(Scripts.begin(), Scripts.end(),
			[](const ScriptPtr& a, const ScriptPtr& b) { return a.Number < b.Number; });
	};
	if (NumScripts > 1) sortScripts();

	if (Format == ACS_Old)
	{
		for (int i = 0; i + 1 < NumScripts; i++)
		{
			if (Scripts[unsigned(i)].Number != Scripts[unsigned(i) + 1].Number) continue;
			Printf("%c%c%s appears more than once.\n", TEXTCOLOR_ESCAPE, 'I',
				DescribeACSScript(Scripts[unsigned(i)].Number).GetChars());
			// A Closed copy comes first, so that starting by number finds it.
			if (Scripts[unsigned(i) + 1].Type == SCRIPT_Closed) std::swap(Scripts[unsigned(i)], Scripts[unsigned(i) + 1]);
		}
		return true;
	}

	if (const uint8_t* sflg = FindChunk(MAKE_ID('S', 'F', 'L', 'G')); sflg != nullptr && ChunkSize(sflg) >= 4)
	{
		const uint32_t count = ChunkSize(sflg) / 4;
		for (uint32_t i = 0; i < count; i++)
		{
			const uint8_t* entry = sflg + 8 + i * 4;
			const int index = FindScriptIndex(int16_t(ACSReadU16(entry)));
			if (index >= 0) Scripts[unsigned(index)].Flags = ACSReadU16(entry + 2);
		}
	}
	if (const uint8_t* svct = FindChunk(MAKE_ID('S', 'V', 'C', 'T')); svct != nullptr && ChunkSize(svct) >= 4)
	{
		const uint32_t count = ChunkSize(svct) / 4;
		for (uint32_t i = 0; i < count; i++)
		{
			const uint8_t* entry = svct + 8 + i * 4;
			const int index = FindScriptIndex(int16_t(ACSReadU16(entry)));
			if (index >= 0) Scripts[unsigned(index)].VarCount = ACSReadU16(entry + 2);
		}
	}
	for (const uint8_t* sary = FindChunk(MAKE_ID('S', 'A', 'R', 'Y')); sary != nullptr; sary = NextChunk(sary))
	{
		const uint32_t size = ChunkSize(sary);
		if (size < 6) continue;
		const int index = FindScriptIndex(int16_t(ACSReadU16(sary + 8)));
		if (index < 0) continue;
		ScriptPtr& script = Scripts[unsigned(index)];
		const uint32_t count = ((size - 2) >> 2) & 0x3FFF;
		uint64_t slot = script.VarCount;
		for (uint32_t i = 0; i < count; i++)
		{
			const uint32_t arraySize = ACSReadU32(sary + 10 + i * 4);
			// The local count is 16 bits; arrays past it would overlap.
			if (slot + arraySize > MAX_LOCAL_SLOTS) return false;
			script.LocalArrays.Info.Push({ arraySize, int32_t(slot) });
			slot += arraySize;
		}
		script.LocalArrays.Count = int32_t(script.LocalArrays.Info.Size());
		script.VarCount = uint16_t(slot);
	}

	if (const uint8_t* snam = FindChunk(MAKE_ID('S', 'N', 'A', 'M')))
	{
		const uint32_t size = ChunkSize(snam);
		const uint32_t dataStart = uint32_t(snam - Data.Data()) + 8;
		UnescapeStringTable(dataStart, dataStart + size, dataStart, false);
		const uint32_t count = size >= 4 ? ACSReadU32(snam + 8) : 0;
		for (ScriptPtr& script : Scripts)
		{
			if (script.Number >= 0) continue;
			const uint32_t nameIndex = uint32_t(-script.Number - 1);
			if (nameIndex >= count || uint64_t(nameIndex) * 4 + 8 > size) continue;
			const uint32_t offset = ACSReadU32(snam + 12 + nameIndex * 4);
			const char* name = TextAt(dataStart + offset, dataStart + size);
			if (offset < size && name != nullptr) script.Number = -FName(name).GetIndex();
		}
		if (NumScripts > 1) sortScripts();
	}
	return true;
}

void FBehavior::UnencryptStrings()
{
	for (const uint8_t* chunk = FindChunk(MAKE_ID('S', 'T', 'R', 'E')); chunk != nullptr;)
	{
		uint8_t* stre = const_cast<uint8_t*>(chunk);
		const uint32_t size = ChunkSize(stre);
		uint8_t* data = stre + 8;
		const uint32_t count = size >= 12 ? ACSReadU32(data + 4) : 0;
		for (uint32_t i = 0; i < count && uint64_t(i) * 4 + 16 <= size; i++)
		{
			const uint32_t offset = ACSReadU32(data + 12 + i * 4);
			for (uint32_t c = 0; offset + uint64_t(c) < size; c++)
			{
				const uint8_t mask = uint8_t(offset * 207 + c / 2);
				data[offset + c] ^= mask;
				if (data[offset + c] == 0) break;
			}
		}
		// The next scrambled chunk is looked for before this one changes its
		// id.
		chunk = NextChunk(stre);
		WriteU32(stre, MAKE_ID('S', 'T', 'R', 'L'));
	}
}

void FBehavior::UnescapeStringTable(uint32_t tableOffset, uint32_t limit, uint32_t base, bool enhanced)
{
	if (limit > Data.Size()) limit = Data.Size();
	const uint32_t countAt = enhanced ? tableOffset + 4 : tableOffset;
	const uint32_t offsetsAt = enhanced ? tableOffset + 12 : tableOffset + 4;
	if (uint64_t(countAt) + 4 > limit) return;
	const uint32_t count = ACSReadU32(&Data[countAt]);
	for (uint32_t i = 0; i < count && uint64_t(offsetsAt) + uint64_t(i) * 4 + 4 <= limit; i++)
	{
		const uint64_t at = uint64_t(base) + ACSReadU32(&Data[offsetsAt + i * 4]);
		if (at >= limit) continue;
		if (TextAt(uint32_t(at), limit) != nullptr) strbin(reinterpret_cast<char*>(&Data[uint32_t(at)]));
	}
}

const char* FBehavior::LookupString(uint32_t index, bool forprint) const
{
	if (StringTable == 0) return nullptr;
	const char* text = nullptr;
	if (!OldStringTable)
	{
		const uint32_t limit = StringTable + StringTableSize;
		if (StringTableSize < 12) return nullptr;
		const uint32_t count = ACSReadU32(&Data[StringTable + 4]);
		if (index >= count || uint64_t(index) * 4 + 16 > StringTableSize) return nullptr;
		const uint32_t offset = ACSReadU32(&Data[StringTable + 12 + index * 4]);
		if (offset >= StringTableSize) return nullptr;
		text = TextAt(StringTable + offset, limit);
	}
	else
	{
		const uint32_t count = ACSReadU32(&Data[StringTable]);
		if (index >= count || uint64_t(StringTable) + 8 + uint64_t(index) * 4 > Data.Size()) return nullptr;
		text = TextAt(ACSReadU32(&Data[StringTable + 4 + index * 4]), Data.Size());
	}
	if (text == nullptr || !ShouldLocalize || !forprint) return text;

	FString token = text;
	token.ToUpper();
	token.ReplaceChars(".,-+!?", ' ');
	token.StripChars(' ');
	token.Truncate(5);
	FString key;
	key.Format("TXT_ACS_%s_%d_%.5s", Level->MapName.GetChars(), int(index), token.GetChars());
	const char* localised = LocalStrings.CheckString(key.GetChars());
	return localised != nullptr ? localised : text;
}

int FBehavior::FindScriptIndex(int number) const
{
	int low = 0, high = NumScripts - 1;
	while (low <= high)
	{
		const int mid = low + (high - low) / 2;
		const int found = Scripts[unsigned(mid)].Number;
		if (found == number)
		{
			int first = mid;
			while (first > 0 && Scripts[unsigned(first) - 1].Number == number) first--;
			return first;
		}
		if (found < number) low = mid + 1;
		else high = mid - 1;
	}
	return -1;
}

const ScriptPtr* FBehavior::FindScript(int number) const
{
	const int index = FindScriptIndex(number);
	return index >= 0 ? &Scripts[unsigned(index)] : nullptr;
}

void FBehavior::LoadFunctions()
{
	const uint8_t* func = FindChunk(MAKE_ID('F', 'U', 'N', 'C'));
	if (func == nullptr) return;
	NumFunctions = int32_t(ChunkSize(func) / 8);
	Functions.Resize(unsigned(NumFunctions));
	FunctionProfileData.Resize(unsigned(NumFunctions));
	for (int i = 0; i < NumFunctions; i++)
	{
		const uint8_t* entry = func + 8 + i * 8;
		ACSFunctionRecord& function = Functions[unsigned(i)];
		function.ArgCount = entry[0];
		function.LocalCount = entry[1];
		function.HasReturnValue = entry[2];
		function.ImportNum = entry[3];
		function.Address = ACSReadU32(entry + 4);
	}
}

bool FBehavior::LoadLocalArraysOfFunctions()
{
	if (NumFunctions < 1) return true;
	for (const uint8_t* fary = FindChunk(MAKE_ID('F', 'A', 'R', 'Y')); fary != nullptr; fary = NextChunk(fary))
	{
		const uint32_t size = ChunkSize(fary);
		if (size < 6) continue;
		const uint16_t number = ACSReadU16(fary + 8);
		if (number >= NumFunctions) continue;
		ACSFunctionRecord& function = Functions[number];
		const uint32_t count = ((size - 2) >> 2) & 0x3FFF;
		function.LocalArrays.Info.Clear();
		uint64_t slot = uint64_t(function.LocalCount) + function.ArgCount;
		for (uint32_t i = 0; i < count; i++)
		{
			const uint32_t arraySize = ACSReadU32(fary + 10 + i * 4);
			if (slot + arraySize > MAX_LOCAL_SLOTS) return false;
			function.LocalArrays.Info.Push({ arraySize, int32_t(slot) });
			slot += arraySize;
		}
		function.LocalArrays.Count = int32_t(count);
		function.LocalCount = int32_t(slot) - function.ArgCount;
	}
	return true;
}

bool FBehavior::LoadArrays()
{
	memset(MapVarStore, 0, sizeof(MapVarStore));
	for (const uint8_t* mini = FindChunk(MAKE_ID('M', 'I', 'N', 'I')); mini != nullptr; mini = NextChunk(mini))
	{
		const uint32_t size = ChunkSize(mini);
		if (size < 8) continue;
		const int64_t first = int32_t(ACSReadU32(mini + 8));
		const uint32_t count = size / 4 - 1;
		for (uint32_t i = 0; i < count; i++)
		{
			const int64_t variable = first + i;
			if (variable >= 0 && variable < NUM_MAPVARS) MapVarStore[variable] = int32_t(ACSReadU32(mini + 12 + i * 4));
		}
	}
	for (int i = 0; i < NUM_MAPVARS; i++) MapVars[i] = &MapVarStore[i];

	if (const uint8_t* aray = FindChunk(MAKE_ID('A', 'R', 'A', 'Y')))
	{
		const uint32_t count = ChunkSize(aray) / 8;
		uint64_t total = 0;
		for (uint32_t i = 0; i < count; i++) total += ACSReadU32(aray + 12 + i * 8);
		// Checked before anything is allocated: the counts are the module's.
		if (total > MAX_ARRAY_ELEMENTS) return false;
		NumArrays = int32_t(count);
		OwnArrays.Resize(count);
		for (uint32_t i = 0; i < count; i++)
		{
			const uint32_t variable = ACSReadU32(aray + 8 + i * 8);
			if (variable < uint32_t(NUM_MAPVARS)) MapVarStore[variable] = int32_t(i);
			OwnArrays[i].ArraySize = ACSReadU32(aray + 12 + i * 8);
			OwnArrays[i].Elements.Resize(OwnArrays[i].ArraySize);
			for (int32_t& element : OwnArrays[i].Elements) element = 0;
		}
	}
	for (const uint8_t* aini = FindChunk(MAKE_ID('A', 'I', 'N', 'I')); aini != nullptr; aini = NextChunk(aini))
	{
		const uint32_t size = ChunkSize(aini);
		if (size < 4) continue;
		const uint32_t variable = ACSReadU32(aini + 8);
		if (variable >= uint32_t(NUM_MAPVARS)) continue;
		const uint32_t arraynum = uint32_t(MapVarStore[variable]);
		if (arraynum >= uint32_t(NumArrays)) continue;
		ACSArrayRecord& array = OwnArrays[arraynum];
		const uint32_t count = std::min((size - 4) / 4, array.ArraySize);
		for (uint32_t i = 0; i < count; i++) array.Elements[i] = int32_t(ACSReadU32(aini + 12 + i * 4));
	}

	uint32_t imported = 0;
	if (const uint8_t* aimp = FindChunk(MAKE_ID('A', 'I', 'M', 'P')); aimp != nullptr && ChunkSize(aimp) >= 4)
	{
		// Each entry takes at least 9 bytes; a count beyond what the chunk
		// holds names nothing.
		imported = std::min(ACSReadU32(aimp + 8), (ChunkSize(aimp) - 4) / 9);
	}
	NumTotalArrays = NumArrays + int32_t(imported);
	if (NumTotalArrays != 0)
	{
		ArrayStore.Resize(unsigned(NumTotalArrays));
		for (int i = 0; i < NumTotalArrays; i++) ArrayStore[unsigned(i)] = i < NumArrays ? &OwnArrays[unsigned(i)] : nullptr;
	}
	return true;
}

void FBehavior::TranslateLibraryStrings()
{
	auto toPool = [this](int32_t& value) {
		const char* text = StringTable != 0 ? LookupString(uint32_t(value)) : nullptr;
		if (text != nullptr) value = GlobalStringPool.AddString(text);
	};
	if (const uint8_t* mstr = FindChunk(MAKE_ID('M', 'S', 'T', 'R')); mstr != nullptr && ChunkSize(mstr) >= 4)
	{
		const uint32_t count = ChunkSize(mstr) / 4;
		for (uint32_t i = 0; i < count; i++)
		{
			const uint32_t variable = ACSReadU32(mstr + 8 + i * 4);
			if (variable < uint32_t(NUM_MAPVARS)) toPool(MapVarStore[variable]);
		}
	}
	if (const uint8_t* astr = FindChunk(MAKE_ID('A', 'S', 'T', 'R')); astr != nullptr && ChunkSize(astr) >= 4)
	{
		const uint32_t count = ChunkSize(astr) / 4;
		for (uint32_t i = 0; i < count; i++)
		{
			const uint32_t variable = ACSReadU32(astr + 8 + i * 4);
			if (variable >= uint32_t(NUM_MAPVARS)) continue;
			const uint32_t arraynum = uint32_t(MapVarStore[variable]);
			if (arraynum >= uint32_t(NumArrays)) continue;
			for (int32_t& element : OwnArrays[arraynum].Elements) toPool(element);
		}
	}
	for (const uint8_t* atag = FindChunk(MAKE_ID('A', 'T', 'A', 'G')); atag != nullptr; atag = NextChunk(atag))
	{
		const uint32_t size = ChunkSize(atag);
		if (size < 5 || atag[8] != 0) continue;
		const uint32_t variable = ACSReadU32(atag + 9);
		if (variable >= uint32_t(NUM_MAPVARS)) continue;
		const uint32_t arraynum = uint32_t(MapVarStore[variable]);
		if (arraynum >= uint32_t(NumArrays)) continue;
		ACSArrayRecord& array = OwnArrays[arraynum];
		const uint32_t count = std::min(array.ArraySize, size - 5);
		for (uint32_t i = 0; i < count; i++)
		{
			switch (atag[13 + i])
			{
			case 1: toPool(array.Elements[i]); break;
			case 2: array.Elements[i] |= int32_t(LibraryID); break;
			default: break;
			}
		}
	}
}
