#include "level/behavior_container.h"

#include <cstring>

#include "filesystem/filesystem.h"
#include "filesystem/files.h"

void FBehaviorContainer::LoadDefaultModules()
{
}

FBehavior* FBehaviorContainer::LoadModule(int lumpnum, FileSys::FileReader* reader, int size, int reallumpnum)
{
	// A library named by its lump is read whole from the lump itself.
	FileSys::FileReader lumpReader;
	if (reader == nullptr && lumpnum >= 0 && lumpnum < fileSystem.GetNumEntries())
	{
		lumpReader = fileSystem.OpenFileReader(lumpnum, FileSys::READERKIND_MEMORY, 0);
		reader = &lumpReader;
		size = int(lumpReader.GetLength());
	}
	if (reader == nullptr || size <= 0) return nullptr;
	auto* module = new FBehavior;
	module->LumpNum = lumpnum;
	module->RealLumpNum = reallumpnum;
	module->Data.Resize(unsigned(size));
	const int64_t got = reader->Read(module->Data.Data(), size);
	// "ACS\0" is the original format, "ACSE" and "ACSe" the enhanced ones.
	module->Valid = got == size && size >= 4 && memcmp(module->Data.Data(), "ACS", 3) == 0
		&& (module->Data[3] == 0 || module->Data[3] == 'E' || module->Data[3] == 'e');
	Modules.Push(module);
	return module;
}

bool FBehaviorContainer::CheckAllGood() const
{
	for (const FBehavior* module : Modules)
	{
		if (!module->Valid) return false;
	}
	return true;
}

void FBehaviorContainer::UnloadModules()
{
	for (FBehavior* module : Modules) delete module;
	Modules.Clear();
	TypedStarts.Clear();
}

void FBehaviorContainer::StartTypedScripts(uint16_t type, AActor* activator, bool always, int arg, bool runNow)
{
	// Without modules there is nothing a start could reach.
	if (Modules.Size() == 0) return;
	TypedStarts.Push({ type, activator, always, arg, runNow });
}

void FBehaviorContainer::StopMyScripts(AActor* actor)
{
	for (unsigned i = TypedStarts.Size(); i-- > 0;)
	{
		if (TypedStarts[i].activator == actor) TypedStarts.Delete(i);
	}
}

const char* FBehaviorContainer::LookupString(uint32_t index) const
{
	return index < Strings.Size() ? Strings[index].GetChars() : nullptr;
}

uint32_t FBehaviorContainer::AddString(const char* text)
{
	return Strings.Push(FString(text != nullptr ? text : ""));
}
