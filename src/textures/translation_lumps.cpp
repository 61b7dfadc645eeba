// TRNSLATE lumps: named translations, each from identity, a standard remap
// or an earlier named translation, changed by palette lumps and range texts.

#include <algorithm>
#include <cstring>

#include "filesystem/filesystem.h"
#include "textures/game_translations.h"
#include "textures/palette_utilities.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"

namespace
{
// The standard remaps a TRNSLATE entry may start from (ice, 7, is not one).
constexpr int LastStandardBase = 6;

void AddPalette(FRemapTable& remap, int lump, int start)
{
	uint8_t colors[768];
	const int count = ReadPalette(lump, colors);
	// The colours run from the start index to the end of the palette.
	const int usable = std::min(count, 256 - start);
	if (usable > 0)
	{
		remap.AddColors(start, usable, colors);
	}
}

void ParseEntry(FScanner& sc)
{
	sc.MustGetToken(TK_Identifier);
	const FString name = sc.TokenText;
	FRemapTable remap;
	remap.MakeIdentity();
	if (sc.CheckToken(':'))
	{
		if (sc.CheckToken(TK_IntConst))
		{
			if (sc.Number < 0 || sc.Number > LastStandardBase)
			{
				sc.ScriptError("Translation must be in the range [0,%d]", LastStandardBase);
			}
			if (const FRemapTable* base = GPalette.TranslationToTable(FTranslationID::Make(TTABLE_Standard, sc.Number)))
			{
				remap = *base;
			}
		}
		else
		{
			sc.MustGetToken(TK_Identifier);
			const int base = R_FindCustomTranslation(FName(sc.TokenText));
			if (base < 0)
			{
				sc.ScriptError("Base translation '%s' not found in '%s'", sc.TokenText, name.GetChars());
			}
			if (const FRemapTable* table = GPalette.TranslationToTable(base))
			{
				remap = *table;
			}
		}
		remap.StoreIndex = -1;
	}
	sc.MustGetToken('=');
	for (;;)
	{
		sc.MustGetToken(TK_StringConst);
		const FString text = sc.TokenText;
		const int lump = fileSystem.CheckNumForFullName(text.GetChars(), true, 0, false);
		bool needComma = true;
		if (lump >= 0)
		{
			int start = 0;
			if (sc.CheckToken(','))
			{
				if (sc.CheckToken(TK_IntConst))
				{
					start = std::clamp(sc.Number, 0, 255);
				}
				else
				{
					// The comma was the list's own.
					needComma = false;
				}
			}
			AddPalette(remap, lump, start);
		}
		else
		{
			try
			{
				remap.AddToTranslation(text.GetChars());
			}
			catch (const CRecoverableError& error)
			{
				sc.ScriptMessage("Error in translation '%s':\n\x1cK%s\n", text.GetChars(), error.GetMessage());
			}
		}
		if (needComma && !sc.CheckToken(','))
		{
			break;
		}
	}
	const FTranslationID id = GPalette.StoreTranslation(TTABLE_TrnslateLump, &remap);
	customTranslationMap[FName(name)] = id.index();
}
} // namespace

void R_ParseTrnslate()
{
	customTranslationMap.Clear();
	GPalette.ClearTranslations(TTABLE_TrnslateLump);
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("TRNSLATE", &lastLump)) != -1)
	{
		FScanner sc(lump);
		while (sc.GetToken())
		{
			sc.UnGet();
			ParseEntry(sc);
		}
	}
}
