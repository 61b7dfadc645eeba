// FONTDEFS: fonts defined by a name template or by a list of glyph pictures.

#include <algorithm>
#include <vector>

#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "textures/textures.h"
#include "utility/scanner.h"

namespace
{

enum EDefinitionFormat
{
	Format_None,
	Format_Template,
	Format_GlyphList,
};

// Settings that carry over from one definition to the next within a run.
struct CarriedSettings
{
	char cursor = '_';
	bool ignoreOffsets = false;
	int minLuminosity = -1;
	int maxLuminosity = -1;
};

void ParseDefinition(FScanner& sc, int lump, CarriedSettings& carried)
{
	const FString fontName = sc.TokenText;
	sc.MustGetStringName("{");
	FGameTexture* pictures[256] = {};
	bool untranslated[256] = {};
	bool dontTranslate = false;
	int format = Format_None;
	int first = 33;
	int base = 33;
	int count = 223;
	int spaceWidth = -1;
	int kerning = 0;
	FString nameTemplate;

	const auto requireFormat = [&](int wanted) {
		if (format != Format_None && format != wanted)
			sc.ScriptError("Invalid combination of properties in font '%s', %s not allowed", fontName.GetChars(),
				sc.TokenText);
		format = wanted;
	};
	const auto readLuminosity = [&]() {
		sc.MustGetValue(true);
		return ScaledWithin(sc.Float, 1, 0, 255);
	};

	for (sc.MustGetString(); !sc.Compare("}"); sc.MustGetString())
	{
		if (sc.Compare("TEMPLATE"))
		{
			requireFormat(Format_Template);
			sc.MustGetString();
			if (!IsFontNameTemplate(sc.TokenText))
				sc.ScriptError("Font '%s': template %s must format exactly one integer", fontName.GetChars(),
					sc.TokenText);
			nameTemplate = sc.TokenText;
		}
		else if (sc.Compare("BASE"))
		{
			requireFormat(Format_Template);
			sc.MustGetNumber();
			base = sc.Number;
		}
		else if (sc.Compare("FIRST"))
		{
			requireFormat(Format_Template);
			sc.MustGetNumber();
			first = sc.Number;
		}
		else if (sc.Compare("COUNT"))
		{
			requireFormat(Format_Template);
			sc.MustGetNumber();
			count = sc.Number;
		}
		else if (sc.Compare("CURSOR"))
		{
			sc.MustGetString();
			carried.cursor = sc.TokenText[0];
		}
		else if (sc.Compare("SPACEWIDTH"))
		{
			sc.MustGetNumber();
			spaceWidth = sc.Number;
		}
		else if (sc.Compare("DONTTRANSLATE"))
		{
			dontTranslate = true;
		}
		else if (sc.Compare("NOTRANSLATION"))
		{
			requireFormat(Format_GlyphList);
			while (sc.CheckNumber())
			{
				if (sc.Crossed)
				{
					sc.UnGet();
					break;
				}
				if (sc.Number >= 0 && sc.Number < 256) untranslated[sc.Number] = true;
			}
		}
		else if (sc.Compare("KERNING"))
		{
			sc.MustGetNumber();
			kerning = sc.Number;
		}
		else if (sc.Compare("ignoreoffsets"))
		{
			carried.ignoreOffsets = true;
		}
		else if (sc.Compare("minluminosity"))
		{
			carried.minLuminosity = readLuminosity();
		}
		else if (sc.Compare("maxluminosity"))
		{
			carried.maxLuminosity = readLuminosity();
		}
		else
		{
			requireFormat(Format_GlyphList);
			// "{" and "}" would end or open a definition, so they are written
			// with a dash before them.
			int character = uint8_t(sc.TokenText[0]);
			if (sc.Compare("-") && sc.Cursor < sc.TextEnd && (*sc.Cursor == '{' || *sc.Cursor == '}'))
			{
				sc.MustGetString();
				character = uint8_t(sc.TokenText[0]);
			}
			sc.MustGetString();
			const FTextureID id = TexMan.CheckForTexture(sc.TokenText, TexUse_Graphic);
			if (id.Exists())
			{
				pictures[character] = TexMan.GetGameTexture(id);
			}
			else if (fileSystem.GetFileContainer(lump) >= fileSystem.iwadFile)
			{
				// The engine's own definitions name glyphs that only some
				// games have; their absence is no news.
				sc.ScriptMessage("%s: Unable to find texture in font definition for %s", sc.TokenText,
					fontName.GetChars());
			}
		}
	}
	if (format == Format_None)
		sc.ScriptError("Invalid combination of properties in font '%s', %s not allowed", fontName.GetChars(),
			sc.TokenText);

	FFont* font = nullptr;
	if (format == Format_Template)
	{
		font = new FFont(fontName.GetChars(), nameTemplate.GetChars(), nullptr, first, count, base, lump, spaceWidth,
			dontTranslate);
		font->SetCursor(static_cast<signed char>(carried.cursor));
		font->SetDefaultKerning(kerning);
	}
	else
	{
		int lowest = 256;
		int highest = -1;
		for (int character = 0; character < 256; character++)
		{
			if (pictures[character] == nullptr) continue;
			lowest = std::min(lowest, character);
			highest = character;
		}
		if (highest >= 0)
		{
			first = lowest;
			count = highest - lowest + 1;
		}
		if (count <= 0) return;
		std::vector<FGameTexture*> glyphs(size_t(count), nullptr);
		for (int index = 0; index < count; index++)
		{
			const int character = first + index;
			if (character >= 0 && character < 256) glyphs[size_t(index)] = pictures[character];
		}
		font = CreateSpecialFont(fontName.GetChars(), first, count, glyphs.data(), untranslated, lump, dontTranslate);
		font->SetCursor(static_cast<signed char>(carried.cursor));
		font->SetDefaultKerning(kerning);
		if (spaceWidth >= 0) font->SetSpaceWidth(spaceWidth);
		font->SetLuminosityBounds(carried.minLuminosity, carried.maxLuminosity);
	}
	if (carried.ignoreOffsets) font->ClearOffsets();
}

} // namespace

void V_InitCustomFonts()
{
	CarriedSettings carried;
	int lastLump = 0;
	for (int lump; (lump = fileSystem.FindLump("FONTDEFS", &lastLump)) >= 0;)
	{
		FScanner sc;
		sc.OpenLumpNum(lump);
		while (sc.GetString()) ParseDefinition(sc, lump, carried);
	}
}
