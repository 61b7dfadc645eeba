#include "textures/player_translations.h"

#include <algorithm>

#include "textures/palette.h"

void R_BuildPlayerTranslation(int player, uint32_t color, int rangeStart, int rangeEnd,
	const FPlayerColorRange* setRanges, int setRangeCount)
{
	if (player < 0 || GPalette.NumTranslationTables() <= unsigned(TTABLE_Players))
	{
		return;
	}
	FRemapTable remap;
	remap.MakeIdentity();
	if (setRanges != nullptr && setRangeCount > 0)
	{
		for (int i = 0; i < setRangeCount; i++)
		{
			const FPlayerColorRange& range = setRanges[i];
			remap.AddIndexRange(range.RangeStart, range.RangeEnd, range.FirstColor, range.LastColor);
		}
	}
	else if (rangeStart <= rangeEnd)
	{
		const PalEntry tint(color);
		remap.AddColourisation(std::clamp(rangeStart, 0, 255), std::clamp(rangeEnd, 0, 255), tint.r, tint.g, tint.b);
	}
	GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_Players, player), &remap);
}
