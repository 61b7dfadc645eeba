// The savegame reader over a text record (the JSON a savegame holds for each
// part) and the text form of a dictionary.

#include "fuzz/fuzz_support.h"
#include "fuzz/savegame_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::StartObjects();
	try
	{
		FSerializer arc;
		if (arc.OpenReader(reinterpret_cast<const char*>(data), size))
		{
			fuzzsupport::ReadSaveRecord(arc);
			arc.Close();
		}
	}
	catch (const CRecoverableError&)
	{
	}
	try
	{
		DictionaryFromString(FString(reinterpret_cast<const char*>(data), size));
	}
	catch (const CRecoverableError&)
	{
	}
	fuzzsupport::FreeObjects();
	return 0;
}
