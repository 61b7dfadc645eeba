// ExtraData: the input is the text of the lump a level's MAPINFO entry names
// with "edata", read the way a binary map's load reads it on its first
// marked element; every record read is then applied to a thing, a line and
// a sector as the loader applies them. A script error is the reader's
// answer to a malformed lump; anything else is a finding.

#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "level/mapload/map_loader.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("EDATA", data, size);
	std::vector<std::string> names = {fuzzsupport::WriteScratch("extradata.wad", wad.data(), wad.size())};
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	level_info_t info;
	info.EDataName = "EDATA";
	auto level = std::make_unique<FLevelLocals>();
	level->info = &info;
	level->sectors.Resize(1);
	level->lines.Resize(1);
	try
	{
		MapLoader loader(level.get());
		loader.InitED();
		TArray<int> numbers;
		for (const auto& record : loader.EDThings) numbers.Push(record.Key);
		for (const auto& record : loader.EDLines) numbers.Push(record.Key);
		for (const auto& record : loader.EDSectors) numbers.Push(record.Key);
		numbers.Push(-1);
		for (int number : numbers)
		{
			FMapThing thing{};
			loader.ProcessEDMapthing(&thing, number);
			loader.ProcessEDLinedef(&level->lines[0], number);
			loader.ProcessEDSector(&level->sectors[0], number);
		}
	}
	catch (const CRecoverableError&)
	{
	}
	level->info = nullptr;
	level.reset();
	fileSystem.DeleteAll();
	return 0;
}
