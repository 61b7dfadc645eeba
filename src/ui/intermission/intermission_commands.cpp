// A check for translators: which finale texts outgrow the text page.

#include "console/dispatch.h"
#include "draw2d/font.h"
#include "utility/printf.h"
#include "utility/string_table.h"

namespace
{

// The text page shows about 360 units of SmallFont across and 20 lines down.
constexpr int MeasuredWidthLimit = 360;
constexpr int MeasuredLineLimit = 20;

constexpr const char* MeasuredLanguages[] = {"", "cz", "de", "eng", "es", "esm", "fr", "hu", "it", "pl", "pt", "ro",
	"ru", "sr"};

constexpr const char* MeasuredTexts[] = {"E1TEXT", "E2TEXT", "E3TEXT", "E4TEXT", "C1TEXT", "C2TEXT", "C3TEXT",
	"C4TEXT", "C5TEXT", "P1TEXT", "P2TEXT", "P3TEXT", "P4TEXT", "P5TEXT", "T1TEXT", "T2TEXT", "T3TEXT", "T4TEXT",
	"T5TEXT", "NERVETEXT", "HE1TEXT", "HE2TEXT", "HE3TEXT", "HE4TEXT", "HE5TEXT", "TXT_HEXEN_CLUS1MSG",
	"TXT_HEXEN_CLUS2MSG", "TXT_HEXEN_CLUS3MSG", "TXT_HEXEN_CLUS4MSG", "TXT_HEXEN_WIN1MSG", "TXT_HEXEN_WIN2MSG",
	"TXT_HEXEN_WIN3MSG", "TXT_HEXDD_CLUS1MSG", "TXT_HEXDD_CLUS2MSG", "TXT_HEXDD_WIN1MSG", "TXT_HEXDD_WIN2MSG",
	"TXT_HEXDD_WIN3MSG"};

uint32_t MeasuredLanguageId(const char* code)
{
	if (*code == '\0')
	{
		return default_table;
	}
	return MakeLanguageId(code[0], code[1], code[2]);
}

} // namespace

CCMD(measureintermissions)
{
	if (SmallFont == nullptr)
	{
		return;
	}
	for (const char* language : MeasuredLanguages)
	{
		const uint32_t id = MeasuredLanguageId(language);
		for (const char* label : MeasuredTexts)
		{
			const char* text = LocalStrings.GetLanguageString(label, id);
			if (text == nullptr)
			{
				continue;
			}
			const int width = SmallFont->StringWidth(text);
			int lines = 1;
			for (const char* c = text; *c != '\0'; c++)
			{
				lines += *c == '\n';
			}
			if (width > MeasuredWidthLimit || lines > MeasuredLineLimit)
			{
				Printf("%s, %s: %d x %d\n", label, language, width, lines);
			}
		}
	}
}
