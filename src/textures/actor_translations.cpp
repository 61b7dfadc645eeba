// Colour tables that actor definitions create: blood tints, one per colour.

#include <algorithm>

#include "textures/palette.h"
#include "utility/engine_errors.h"
#include "utility/tarray.h"

namespace
{
// The colour of each blood translation by its index; entry 0 is the
// identity no colour uses.
TArray<PalEntry> BloodTranslationColors;
} // namespace

FTranslationID CreateBloodTranslation(PalEntry color)
{
	if (GPalette.NumTranslationTables() <= unsigned(TTABLE_Blood))
	{
		return FTranslationID();
	}
	if (BloodTranslationColors.Size() == 0 || GPalette.NumTranslations(TTABLE_Blood) == 0)
	{
		BloodTranslationColors.Clear();
		FRemapTable identity;
		identity.MakeIdentity();
		GPalette.AddTranslation(TTABLE_Blood, &identity);
		BloodTranslationColors.Push(0);
	}
	for (unsigned i = 1; i < BloodTranslationColors.Size(); i++)
	{
		const PalEntry known = BloodTranslationColors[i];
		if (known.r == color.r && known.g == color.g && known.b == color.b)
		{
			return FTranslationID::Make(TTABLE_Blood, int(i));
		}
	}
	if (BloodTranslationColors.Size() >= 65535)
	{
		I_Error("Too many blood colors");
	}
	// Blood sprites are red ramps; each entry keeps its brightness and takes
	// the colour.
	FRemapTable remap;
	remap.MakeIdentity();
	remap.IndexMap[0] = 0;
	remap.TargetColors[0] = 0;
	for (int i = 1; i < 256; i++)
	{
		const PalEntry source = GPalette.GameColors[i];
		const int bright = std::max({ source.r, source.g, source.b });
		const PalEntry tinted(255, uint8_t(color.r * bright / 255), uint8_t(color.g * bright / 255),
			uint8_t(color.b * bright / 255));
		remap.TargetColors[i] = tinted;
		remap.IndexMap[i] = uint8_t(paletteMatcher.PickColor(tinted.r, tinted.g, tinted.b));
	}
	GPalette.AddTranslation(TTABLE_Blood, &remap);
	BloodTranslationColors.Push(PalEntry(color.r, color.g, color.b));
	return FTranslationID::Make(TTABLE_Blood, int(BloodTranslationColors.Size() - 1));
}
