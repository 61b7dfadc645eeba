// The launcher's coloured mark-up on any text, alone and as a format with
// outside values. Reading only ever drops mark-up characters, keeps only web
// links, and never makes an empty run.

#include <cstdlib>
#include <string>
#include <vector>

#include "shared/colored_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string text(reinterpret_cast<const char*>(data), size);
	const RichText runs = ParseMarkup(text);
	if (PlainText(runs).size() > text.size())
		abort();
	for (const ColoredRun& run : runs)
	{
		if (run.text.empty() || (run.link && !IsOpenableLinkTarget(*run.link)))
			abort();
	}

	// Values are put in whole and never read; their runs follow the same
	// rules.
	const std::string value = "](x) ^[%@*";
	for (const ColoredRun& run : ParseMarkup(text, {value, value}))
	{
		if (run.text.empty() || (run.link && !IsOpenableLinkTarget(*run.link)))
			abort();
	}
	return 0;
}
