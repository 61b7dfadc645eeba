// Translation text: each line of the input is one range definition applied
// to the same remap table, as a TRNSLATE entry applies its ranges in turn.

#include <string>

#include "textures/palette.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::UseFuzzPalette();

	const std::string text(reinterpret_cast<const char*>(data), size);
	FRemapTable table;
	table.MakeIdentity();
	size_t start = 0;
	while (start <= text.size())
	{
		size_t end = text.find('\n', start);
		if (end == std::string::npos) end = text.size();
		// A zero byte ends the definition as it would in a C string.
		const std::string line = text.substr(start, end - start);
		try
		{
			table.AddToTranslation(line.c_str());
		}
		catch (const CRecoverableError&)
		{
		}
		start = end + 1;
	}
	return 0;
}
