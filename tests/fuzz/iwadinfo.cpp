// IWADINFO: the input is the text of one lump, read both ways the engine
// reads it: as the engine archive's list (every IWAD block, NAMES and ORDER)
// and as a base game's own description (its first IWAD block only).

#include "fuzz/fuzz_support.h"
#include "game/configuration/iwad.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const char* text = reinterpret_cast<const char*>(data);
	try
	{
		FIWadManager manager;
		manager.ParseIWadInfo("IWADINFO", text, int(size));
	}
	catch (const CRecoverableError&)
	{
	}
	try
	{
		FIWadManager manager;
		FIWADInfo info;
		manager.ParseIWadInfo("IWADINFO", text, int(size), &info);
	}
	catch (const CRecoverableError&)
	{
	}
	return 0;
}
