// Line translation lumps: the input is the text of one lump (named XLATFUZZ,
// so that it can include itself), parsed into a translator the way a map
// load's first use parses it; the translator then translates a spread of
// line types, flag words and sector types, running any argument expressions.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/level_locals.h"
#include "level/mapload/binary_records.h"
#include "level/setup/translation_language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("XLATFUZZ", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("xlat.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;

	FXlatTranslator xlat;
	P_ParseTranslator("XLATFUZZ", &xlat);

	FLevelLocals level;
	level.Translator = &xlat;
	const unsigned tableSize = xlat.LineEntries.Size();
	for (unsigned type = 0; type < tableSize + 8 && type < 0x10000; type += 1 + type / 64)
	{
		line_t line;
		maplinedef_t record{ 0, 1, uint16_t(type * 0x9e37u), int16_t(type), int16_t(type ^ 0x55), { 0, 0xFFFF } };
		level.TranslateLineDef(&line, &record, -1);
	}
	for (int r = 0; r < xlat.RangeCount; r++)
	{
		for (unsigned type = xlat.Ranges[r].First; type <= xlat.Ranges[r].Last && type < 0x10000; type += 7)
		{
			line_t line;
			maplinedef_t record{ 0, 1, 0xFFFF, int16_t(type), 3, { 0, 0xFFFF } };
			level.TranslateLineDef(&line, &record, -1);
		}
	}
	for (int type : { -5, 0, 1, 9, 0x65, 0xFFF, 0x7FFFFFFF, int(0x80000000u) }) level.TranslateSectorSpecial(type);
	fileSystem.DeleteAll();
	return 0;
}
