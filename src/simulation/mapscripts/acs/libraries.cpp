// Loading a level's modules and their libraries, binding imported functions,
// map variables and arrays, the level's check that everything resolved, and
// the lookups of functions, variables and arrays by name and number.

#include <cstring>
#include <strings.h>

#include "console/display_callbacks.h"
#include "filesystem/filesystem.h"
#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{

constexpr unsigned MaxImports = 255;

void DeleteModules(TArray<FBehavior*>& modules)
{
	for (unsigned i = modules.Size(); i-- > 0;) delete modules[i];
	modules.Clear();
}

} // namespace

// A level being destroyed may outlive its objects (at process exit the
// collector frees them first), so only the modules go here.
void TeardownBehaviorContainer(FBehaviorContainer& container)
{
	DeleteModules(container.StaticModules);
}

FBehavior* FBehaviorContainer::LoadModule(int lumpnum, FileSys::FileReader* reader, int length, int reallumpnum)
{
	if (lumpnum == -1 && reader == nullptr) return nullptr;
	if (lumpnum != -1)
	{
		for (FBehavior* module : StaticModules)
		{
			if (module->GetLumpNum() == lumpnum) return module;
		}
	}
	FBehavior* module = new FBehavior;
	if (module->Init(Level, lumpnum, reader, length, reallumpnum)) return module;
	delete module;
	const char* name = lumpnum >= 0 ? fileSystem.GetFileFullName(lumpnum) : nullptr;
	if (name == nullptr || *name == 0) name = lumpnum >= 0 ? fileSystem.GetFileShortName(lumpnum) : "BEHAVIOR";
	Printf("%c%c%s: invalid ACS module\n", TEXTCOLOR_ESCAPE, 'G', name);
	return nullptr;
}

void FBehaviorContainer::LoadDefaultModules()
{
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("LOADACS", &lastLump)) != -1)
	{
		FScanner sc(lump);
		while (sc.GetString())
		{
			const int library = fileSystem.CheckNumForName(sc.TokenText, FileSys::ns_acs);
			if (library < 0)
			{
				Printf("%c%cCould not find autoloaded ACS library %s\n", TEXTCOLOR_ESCAPE, 'G', sc.TokenText);
			}
			else
			{
				LoadModule(library, nullptr, 0, -1);
			}
		}
	}
}

bool FBehaviorContainer::CheckAllGood()
{
	for (FBehavior* module : StaticModules)
	{
		if (!module->IsGood()) return false;
	}
	return true;
}

void FBehaviorContainer::UnloadModules()
{
	// Running scripts point into the modules' code: they end with them.
	if (DACSThinker* controller = ACSThinkerOf(Level))
	{
		controller->RunningScripts.Clear();
		controller->Destroy();
		Level->acsthinker = nullptr;
	}
	DeleteModules(StaticModules);
}

void FBehavior::LoadLibraries()
{
	if (const uint8_t* load = FindChunk(MAKE_ID('L', 'O', 'A', 'D')))
	{
		const char* names = reinterpret_cast<const char*>(load + 8);
		const uint32_t size = ChunkSize(load);
		uint32_t at = 0;
		while (at < size)
		{
			const void* nul = memchr(names + at, 0, size - at);
			const uint32_t end = nul != nullptr ? uint32_t(static_cast<const char*>(nul) - names) : size;
			const FString name(names + at, end - at);
			at = end + 1;
			if (name.IsEmpty()) continue;
			const int lump = fileSystem.CheckNumForName(name.GetChars(), FileSys::ns_acs);
			if (lump < 0)
			{
				Printf("%c%cCould not find ACS library %s.\n", TEXTCOLOR_ESCAPE, 'G', name.GetChars());
				continue;
			}
			// A function record names its library in one byte, 0 for the
			// module's own functions.
			if (Imports.Size() == MaxImports)
			{
				Printf("%c%c%s loads more than %u ACS libraries: %s and those after it are left out.\n",
					TEXTCOLOR_ESCAPE, 'G', ModuleName, MaxImports, name.GetChars());
				break;
			}
			FBehavior* library = Level->Behaviors.LoadModule(lump, nullptr, 0, -1);
			if (library != nullptr) Imports.Push(library);
		}
	}
	for (unsigned i = 0; i < Imports.Size(); i++) BindImports(i);
}

void FBehavior::BindImports(unsigned import)
{
	FBehavior* library = Imports[import];

	for (int i = 0; i < NumFunctions; i++)
	{
		ACSFunctionRecord& function = Functions[unsigned(i)];
		if (function.Address != 0 || function.ImportNum != 0) continue;
		const char* name = GetFunctionName(i);
		if (name == nullptr) continue;
		const int found = library->FindFunctionName(name);
		if (found < 0) continue;
		if (found >= library->NumFunctions)
		{
			// Its name list is longer than its function table: the import
			// stays unbound and the module is not run.
			Printf("%c%cACS library %s names function %s but holds no function of that number.\n", TEXTCOLOR_ESCAPE,
				'G', library->ModuleName, name);
			continue;
		}
		const ACSFunctionRecord& real = library->Functions[unsigned(found)];
		if (real.Address == 0 || real.ImportNum != 0) continue;
		function.Address = uint32_t(found);
		function.ImportNum = uint8_t(import + 1);
		if (real.ArgCount != function.ArgCount)
		{
			Printf("%c%cFunction %s in %s has %d arguments. %s expects it to have %d.\n", TEXTCOLOR_ESCAPE, 'I', name,
				library->ModuleName, real.ArgCount, ModuleName, function.ArgCount);
			Format = ACS_Unknown;
		}
		function.LocalCount = real.LocalCount;
		function.HasReturnValue = real.HasReturnValue;
	}

	if (const uint8_t* mimp = FindChunk(MAKE_ID('M', 'I', 'M', 'P')))
	{
		const uint32_t size = ChunkSize(mimp);
		const uint8_t* data = mimp + 8;
		uint32_t at = 0;
		while (uint64_t(at) + 4 < size)
		{
			const uint32_t variable = ACSReadU32(data + at);
			const char* name = reinterpret_cast<const char*>(data + at + 4);
			const void* nul = memchr(name, 0, size - at - 4);
			if (nul == nullptr) break;
			at = uint32_t(static_cast<const uint8_t*>(nul) - data) + 1;
			const int exported = library->FindMapVarName(name);
			if (exported < 0 || exported >= NUM_MAPVARS) continue;
			if (variable >= uint32_t(NUM_MAPVARS)) I_Error("Out of bounds memory access in ACS VM");
			MapVars[variable] = &library->MapVarStore[exported];
		}
	}

	if (NumTotalArrays > NumArrays)
	{
		const uint8_t* aimp = FindChunk(MAKE_ID('A', 'I', 'M', 'P'));
		const uint32_t size = ChunkSize(aimp);
		const uint8_t* data = aimp + 8;
		uint32_t at = 4;
		for (int j = 0; j < NumTotalArrays - NumArrays && uint64_t(at) + 8 < size; j++)
		{
			const uint32_t variable = ACSReadU32(data + at);
			const uint32_t expected = ACSReadU32(data + at + 4);
			const char* name = reinterpret_cast<const char*>(data + at + 8);
			const void* nul = memchr(name, 0, size - at - 8);
			if (nul == nullptr) break;
			at = uint32_t(static_cast<const uint8_t*>(nul) - data) + 1;
			const int exported = library->FindMapVarName(name);
			if (exported < 0 || exported >= NUM_MAPVARS) continue;
			const int32_t arraynum = library->MapVarStore[exported];
			if (arraynum < 0 || arraynum >= library->NumArrays) continue;
			ACSArrayRecord* array = &library->OwnArrays[unsigned(arraynum)];
			ArrayStore[unsigned(NumArrays + j)] = array;
			if (variable < uint32_t(NUM_MAPVARS)) MapVarStore[variable] = NumArrays + j;
			if (array->ArraySize != expected)
			{
				Printf("%c%cThe array %s in %s has %u elements, but %s expects it to only have %u.\n", TEXTCOLOR_ESCAPE,
					'I', name, library->ModuleName, array->ArraySize, ModuleName, expected);
				Format = ACS_Unknown;
			}
		}
	}
}

bool FBehavior::IsGood()
{
	if (Format == ACS_Unknown) return false;
	bool good = true;
	for (int i = 0; i < NumFunctions; i++)
	{
		const ACSFunctionRecord& function = Functions[unsigned(i)];
		if (function.Address != 0 || function.ImportNum != 0) continue;
		const char* name = GetFunctionName(i);
		Printf("%c%cCould not find ACS function %s for use in %s.\n", TEXTCOLOR_ESCAPE, 'G', name != nullptr ? name : "",
			ModuleName);
		good = false;
	}
	for (unsigned i = Imports.Size(); i-- > 0;)
	{
		if (Imports[i] == nullptr)
		{
			Printf("%c%cNot all the libraries used by %s could be found.\n", TEXTCOLOR_ESCAPE, 'G', ModuleName);
			return false;
		}
	}
	return good;
}

int FBehavior::FindStringInChunk(const uint8_t* chunk, const char* varname) const
{
	if (chunk == nullptr) return -1;
	const uint32_t size = ChunkSize(chunk);
	if (size < 4) return -1;
	const uint32_t dataStart = uint32_t(chunk - Data.Data()) + 8;
	const uint32_t count = ACSReadU32(chunk + 8);
	for (uint32_t i = 0; i < count && uint64_t(i) * 4 + 8 <= size; i++)
	{
		const uint32_t offset = ACSReadU32(chunk + 12 + i * 4);
		if (offset >= size) continue;
		const char* name = TextAt(dataStart + offset, dataStart + size);
		if (name != nullptr && strcasecmp(name, varname) == 0) return int(i);
	}
	return -1;
}

const char* FBehavior::GetFunctionName(int funcnum) const
{
	const uint8_t* fnam = FindChunk(MAKE_ID('F', 'N', 'A', 'M'));
	if (fnam == nullptr || funcnum < 0) return nullptr;
	const uint32_t size = ChunkSize(fnam);
	if (size < 4 || uint32_t(funcnum) >= ACSReadU32(fnam + 8) || uint64_t(funcnum) * 4 + 8 > size) return nullptr;
	const uint32_t offset = ACSReadU32(fnam + 12 + uint32_t(funcnum) * 4);
	if (offset >= size) return nullptr;
	const uint32_t dataStart = uint32_t(fnam - Data.Data()) + 8;
	return TextAt(dataStart + offset, dataStart + size);
}

int FBehavior::FindFunctionName(const char* funcname) const
{
	return FindStringInChunk(FindChunk(MAKE_ID('F', 'N', 'A', 'M')), funcname);
}

int FBehavior::FindMapVarName(const char* varname) const
{
	return FindStringInChunk(FindChunk(MAKE_ID('M', 'E', 'X', 'P')), varname);
}

int FBehavior::FindMapArray(const char* arrayname) const
{
	const int variable = FindMapVarName(arrayname);
	if (variable < 0 || variable >= NUM_MAPVARS) return -1;
	return MapVarStore[variable];
}

ACSFunctionRecord* FBehavior::GetFunction(int funcnum, FBehavior*& module)
{
	FBehavior* current = this;
	// An import chain is as long as the modules that hold it at most; a
	// cycle of libraries that import each other's functions ends there.
	for (unsigned steps = 0; current != nullptr && steps <= 4096; steps++)
	{
		if (unsigned(funcnum) >= unsigned(current->NumFunctions)) return nullptr;
		ACSFunctionRecord* function = &current->Functions[unsigned(funcnum)];
		if (function->ImportNum == 0)
		{
			module = current;
			return function;
		}
		const unsigned import = function->ImportNum - 1u;
		if (import >= current->Imports.Size()) return nullptr;
		funcnum = int(function->Address);
		current = current->Imports[import];
	}
	return nullptr;
}

int32_t FBehavior::GetArrayVal(int arraynum, int index) const
{
	if (unsigned(arraynum) >= unsigned(NumTotalArrays)) return 0;
	const ACSArrayRecord* array = ArrayStore[unsigned(arraynum)];
	if (array == nullptr || unsigned(index) >= array->ArraySize) return 0;
	return array->Elements[unsigned(index)];
}

void FBehavior::SetArrayVal(int arraynum, int index, int32_t value)
{
	if (unsigned(arraynum) >= unsigned(NumTotalArrays)) return;
	ACSArrayRecord* array = ArrayStore[unsigned(arraynum)];
	if (array == nullptr || unsigned(index) >= array->ArraySize) return;
	array->Elements[unsigned(index)] = value;
}

bool FBehavior::CopyStringToArray(int arraynum, int start, int count, const char* text)
{
	if (start < 0 || unsigned(arraynum) >= unsigned(NumTotalArrays)) return false;
	ACSArrayRecord* array = ArrayStore[unsigned(arraynum)];
	if (array == nullptr) return false;
	const int64_t room = int64_t(array->ArraySize) - start;
	const int64_t n = room < count ? room : count;
	for (int64_t i = 0; i < n; i++)
	{
		array->Elements[unsigned(start + i)] = uint8_t(text[i]);
		if (text[i] == 0) return true;
	}
	return text[n > 0 ? n : 0] == 0;
}
