// Translations: the names they are known by, the range operations that
// fill a remap table and the translation text that drives them.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/printf.h"
#include "utility/scanner.h"

TMap<FName, int> customTranslationMap;

namespace
{

// Entry 7 of the standard tables is the ice translation.
constexpr int StandardIce = 7;
constexpr int NumberedCount = 8;

struct BuiltinNames
{
	FName Ice;
	FName RainPillar[NumberedCount];
	FName Player[NumberedCount];

	BuiltinNames() : Ice("Ice")
	{
		FString text;
		for (int i = 0; i < NumberedCount; i++)
		{
			text.Format("RainPillar%d", i + 1);
			RainPillar[i] = FName(text);
			text.Format("Player%d", i + 1);
			Player[i] = FName(text);
		}
	}
};

}

// Compared as names, never as text: a script may hand in any integer as a
// name, and one beyond the name table must not be read.
int R_FindCustomTranslation(FName name)
{
	if (name == NAME_None)
	{
		return 0;
	}
	static const BuiltinNames builtins;
	if (name == builtins.Ice)
	{
		return TRANSLATION(TTABLE_Standard, StandardIce);
	}
	for (int i = 0; i < NumberedCount; i++)
	{
		if (name == builtins.RainPillar[i])
		{
			return TRANSLATION(TTABLE_RainPillar, i);
		}
		if (name == builtins.Player[i])
		{
			return TRANSLATION(TTABLE_Players, i);
		}
	}
	const int* found = customTranslationMap.CheckKey(name);
	return found != nullptr ? *found : -1;
}

namespace
{

// Each bad index gets its own message, so that all of them show at once.
bool CheckPaletteIndices(std::initializer_list<int> indices)
{
	bool good = true;
	for (int index : indices)
	{
		if (unsigned(index) >= 256)
		{
			Printf("\x1cIPalette index %i is out of range [0..255]\n", index);
			good = false;
		}
	}
	return good;
}

// Position 0 is the transparent entry of every translation.
inline PalEntry RangeColor(int position, int r, int g, int b)
{
	return PalEntry(position == 0 ? 0 : 255, uint8_t(r), uint8_t(g), uint8_t(b));
}

}

bool FRemapTable::AddIndexRange(int start, int end, int pal1, int pal2)
{
	if (!CheckPaletteIndices({start, end, pal1, pal2}))
	{
		return false;
	}
	if (start > end)
	{
		std::swap(start, end);
		std::swap(pal1, pal2);
	}
	const PaletteContainer& palette = GPalette;
	if (start == end)
	{
		const int p = palette.IndexRemap[start];
		const int q = palette.IndexRemap[pal1];
		const PalEntry color = palette.GameColors[q];
		IndexMap[p] = uint8_t(q);
		TargetColors[p] = RangeColor(p, color.r, color.g, color.b);
		return true;
	}
	const double step = double(pal2 - pal1) / double(end - start);
	double value = pal1;
	for (int i = start; i <= end; i++, value += step)
	{
		const int p = palette.IndexRemap[i];
		const int q = palette.IndexRemap[int(std::round(value)) & 255];
		const PalEntry color = palette.GameColors[q];
		IndexMap[p] = uint8_t(q);
		TargetColors[p] = RangeColor(p, color.r, color.g, color.b);
	}
	return true;
}

bool FRemapTable::AddColorRange(int start, int end, int r1, int g1, int b1, int r2, int g2, int b2)
{
	if (!CheckPaletteIndices({start, end}))
	{
		return false;
	}
	if (start > end)
	{
		std::swap(start, end);
		std::swap(r1, r2);
		std::swap(g1, g2);
		std::swap(b1, b2);
	}
	double r = r1;
	double g = g1;
	double b = b1;
	double rs = 0;
	double gs = 0;
	double bs = 0;
	if (end > start)
	{
		const double length = end - start;
		rs = (r2 - r1) / length;
		gs = (g2 - g1) / length;
		bs = (b2 - b1) / length;
	}
	for (int i = start; i <= end; i++, r += rs, g += gs, b += bs)
	{
		const int p = GPalette.IndexRemap[i];
		const PalEntry color = RangeColor(p, int(r) & 255, int(g) & 255, int(b) & 255);
		IndexMap[p] = uint8_t(paletteMatcher.PickColor(color));
		TargetColors[p] = color;
	}
	return true;
}

bool FRemapTable::AddDesaturation(int start, int end, double r1, double g1, double b1, double r2, double g2, double b2)
{
	if (!CheckPaletteIndices({start, end}))
	{
		return false;
	}
	r1 = std::clamp(r1, 0.0, 2.0);
	g1 = std::clamp(g1, 0.0, 2.0);
	b1 = std::clamp(b1, 0.0, 2.0);
	r2 = std::clamp(r2, 0.0, 2.0);
	g2 = std::clamp(g2, 0.0, 2.0);
	b2 = std::clamp(b2, 0.0, 2.0);
	if (start > end)
	{
		std::swap(start, end);
		std::swap(r1, r2);
		std::swap(g1, g2);
		std::swap(b1, b2);
	}
	// The gray level of a white entry lies a little above 255, so a
	// descending factor pair would dip below zero there; it stays black.
	auto channel = [](double first, double last, double gray) {
		return std::clamp(int(first * 255 + (last - first) * gray), 0, 255);
	};
	for (int i = start; i <= end; i++)
	{
		const PalEntry source = GPalette.GameColors[i];
		const double gray = (source.r * 77 + source.g * 143 + source.b * 37) / 256.0;
		const int p = GPalette.IndexRemap[i];
		const PalEntry color = RangeColor(p, channel(r1, r2, gray), channel(g1, g2, gray), channel(b1, b2, gray));
		IndexMap[p] = uint8_t(paletteMatcher.PickColor(color));
		TargetColors[p] = color;
	}
	return true;
}

bool FRemapTable::AddColourisation(int start, int end, int r, int g, int b)
{
	if (!CheckPaletteIndices({start, end}))
	{
		return false;
	}
	for (int i = start; i < end; i++)
	{
		const PalEntry source = GPalette.GameColors[i];
		double y = (source.r * 0.299 + source.g * 0.587 + source.b * 0.114) / 255.0;
		y = std::min(y, 1.0);
		const int p = GPalette.IndexRemap[i];
		const PalEntry color = RangeColor(p, int(y * r) & 255, int(y * g) & 255, int(y * b) & 255);
		IndexMap[p] = uint8_t(paletteMatcher.PickColor(color));
		TargetColors[p] = color;
	}
	return true;
}

bool FRemapTable::AddTint(int start, int end, int r, int g, int b, int amount)
{
	if (!CheckPaletteIndices({start, end}))
	{
		return false;
	}
	const float x = float(amount) * 0.01f;
	const float rest = 1.0f - x;
	for (int i = start; i < end; i++)
	{
		const PalEntry source = GPalette.GameColors[i];
		const int p = GPalette.IndexRemap[i];
		const PalEntry color = RangeColor(p, int(x * float(r) + rest * float(source.r)) & 255,
			int(x * float(g) + rest * float(source.g)) & 255, int(x * float(b) + rest * float(source.b)) & 255);
		IndexMap[p] = uint8_t(paletteMatcher.PickColor(color));
		TargetColors[p] = color;
	}
	return true;
}

bool FRemapTable::AddColors(int start, int count, const uint8_t* colors, int transparentIndex)
{
	const bool good = count > 0 ? CheckPaletteIndices({start, start + count - 1}) : CheckPaletteIndices({start});
	if (!good)
	{
		return false;
	}
	for (int k = 0; k < count; k++)
	{
		const int p = GPalette.IndexRemap[start + k];
		const PalEntry color(p == transparentIndex ? 0 : 255, colors[3 * k], colors[3 * k + 1], colors[3 * k + 2]);
		IndexMap[p] = uint8_t(paletteMatcher.PickColor(color));
		TargetColors[p] = color;
	}
	return true;
}

namespace
{

void ReadColorTriple(FScanner& sc, int (&rgb)[3])
{
	sc.MustGetToken('[');
	for (int i = 0; i < 3; i++)
	{
		if (i > 0) sc.MustGetToken(',');
		sc.MustGetToken(TK_IntConst);
		rgb[i] = sc.Number;
	}
	sc.MustGetToken(']');
}

void ReadFactorTriple(FScanner& sc, double (&factors)[3])
{
	sc.MustGetToken('[');
	for (int i = 0; i < 3; i++)
	{
		if (i > 0) sc.MustGetToken(',');
		sc.MustGetAnyToken();
		if (sc.TokenKind == TK_IntConst) factors[i] = sc.Number;
		else if (sc.TokenKind == TK_FloatConst) factors[i] = sc.Float;
		else sc.TokenMustBe(TK_FloatConst);
	}
	sc.MustGetToken(']');
}

}

bool FRemapTable::AddToTranslation(const char* range)
{
	FScanner sc;
	sc.OpenMem("translation", range, int(strlen(range)));
	sc.SetCMode(true);

	sc.MustGetToken(TK_IntConst);
	const int start = sc.Number;
	sc.MustGetToken(':');
	sc.MustGetToken(TK_IntConst);
	const int end = sc.Number;
	sc.MustGetToken('=');
	if (unsigned(start) > 255 || unsigned(end) > 255)
	{
		sc.ScriptError("Palette index out of range");
	}

	sc.MustGetAnyToken();
	if (sc.TokenKind == TK_IntConst)
	{
		const int pal1 = sc.Number;
		sc.MustGetToken(':');
		sc.MustGetToken(TK_IntConst);
		return AddIndexRange(start, end, pal1, sc.Number);
	}
	if (sc.TokenKind == '[')
	{
		sc.UnGet();
		int first[3];
		int last[3];
		ReadColorTriple(sc, first);
		sc.MustGetToken(':');
		ReadColorTriple(sc, last);
		return AddColorRange(start, end, first[0], first[1], first[2], last[0], last[1], last[2]);
	}
	if (sc.TokenKind == '%')
	{
		double first[3];
		double last[3];
		ReadFactorTriple(sc, first);
		sc.MustGetToken(':');
		ReadFactorTriple(sc, last);
		return AddDesaturation(start, end, first[0], first[1], first[2], last[0], last[1], last[2]);
	}
	if (sc.TokenKind == '#')
	{
		int color[3];
		ReadColorTriple(sc, color);
		return AddColourisation(start, end, color[0], color[1], color[2]);
	}
	if (sc.TokenKind == '@')
	{
		sc.MustGetToken(TK_IntConst);
		const int amount = sc.Number;
		int color[3];
		ReadColorTriple(sc, color);
		return AddTint(start, end, color[0], color[1], color[2], amount);
	}
	sc.TokenMustBe(TK_IntConst);
	return false;
}
