#include "level/setup/line_translator.h"

#include "level/level_locals.h"
#include "level/mapload/binary_records.h"

namespace
{
// A level without a translator gets no old-style translations at all.
FXlatTranslator EmptyTranslator;

// Line flag bits and activation kinds that translation produces.
enum
{
	ML_REPEAT_SPECIAL = 0x200,
	ML_SECRET = 0x20,
	ML_MONSTERSCANACTIVATE = 0x2000,
	ML_FIRSTSIDEONLY = 0x800000,
	SPAC_Cross = 1,
	SPAC_Use = 2,
	SPAC_Impact = 8,
	SPAC_PCross = 32,
	SPAC_UseThrough = 64,
};
}

void FLevelLocals::TranslateLineDef(line_t* line, const maplinedef_t* record, int lineIndexForId)
{
	const FXlatTranslator& xlat = Translator != nullptr ? *Translator : EmptyTranslator;
	const uint16_t storedFlags = record->flags;
	const int special = uint16_t(record->special);
	const int tag = record->tag;

	uint32_t flags = storedFlags;
	for (int bit = 0; bit < 16; bit++)
	{
		// The mask entries of the stored bits apply, whatever earlier masks
		// removed.
		if ((storedFlags & (1u << bit)) && xlat.FlagEntries[bit].IsMask) flags &= uint32_t(xlat.FlagEntries[bit].Value);
	}

	uint32_t newflags = 0, newflags2 = 0;
	bool passThrough = false;
	for (int bit = 0; bit < 16; bit++)
	{
		if (!(flags & (1u << bit)) || xlat.FlagEntries[bit].IsMask) continue;
		const int value = xlat.FlagEntries[bit].Value;
		if (value == XLAT_FLAG_ALPHA25) line->alpha = 0.25;
		else if (value == XLAT_FLAG_ALPHA75) line->alpha = 0.75;
		else if (value == XLAT_FLAG_PASSTHROUGH) passThrough = true;
		else if (uint32_t(value) <= 0x80000000u) newflags |= uint32_t(value);
		else newflags2 |= uint32_t(value);
	}
	line->flags2 = newflags2;

	if (lineIndexForId >= 0) tagManager.AddLineID(lineIndexForId, tag);

	if (special == 0)
	{
		line->special = 0;
		line->flags = newflags;
		line->args[0] = tag;
		line->args[1] = line->args[2] = line->args[3] = line->args[4] = 0;
		return;
	}

	if (unsigned(special) < xlat.LineEntries.Size() && xlat.LineEntries[special].Special != 0)
	{
		const FXlatLineEntry& entry = xlat.LineEntries[special];
		line->special = entry.Special;
		uint32_t lineFlags = newflags | ((entry.Bits & 0x1F) << 9) | ((entry.Bits & 0x20) << 18);
		const int activationCode = (lineFlags >> 10) & 7;
		line->activation = (activationCode == 3 || activationCode == 7) ? SPAC_Impact | SPAC_PCross : 1u << activationCode;
		lineFlags &= ~0x1C00u;
		if (passThrough && line->activation == SPAC_Use) line->activation = SPAC_UseThrough;
		for (int k = 0; k < 5; k++)
		{
			switch ((entry.Bits >> (20 + 2 * k)) & 3)
			{
			case XLAT_ARG_CONSTANT: line->args[k] = entry.Args[k]; break;
			case XLAT_ARG_TAG: line->args[k] = tag; break;
			// Argument expressions come with the translation language's
			// reader; until then no table holds one.
			default: line->args[k] = 0; break;
			}
		}
		if ((lineFlags & ML_SECRET) && (line->activation & (SPAC_Use | SPAC_UseThrough))) lineFlags &= ~uint32_t(ML_MONSTERSCANACTIVATE);
		line->flags = lineFlags;
		return;
	}

	line->special = 0;
	line->flags = newflags;
	for (int& arg : line->args) arg = 0;
}

int FLevelLocals::TranslateSectorSpecial(int special)
{
	const FXlatTranslator& xlat = Translator != nullptr ? *Translator : EmptyTranslator;
	int mask = 0;
	for (unsigned i = xlat.SectorRules.Size(); i-- > 0;)
	{
		const FXlatSectorRule& rule = xlat.SectorRules[i];
		int bits = special & rule.Mask;
		if (bits == 0) continue;
		special &= ~bits;
		if (rule.Op == 1) bits = int(uint32_t(bits) << rule.Amount);
		else if (rule.Op == -1) bits >>= rule.Amount;
		else if (rule.Op == 0 && rule.Amount == 1) bits = 0;
		mask |= bits;
	}
	if (unsigned(special) < xlat.SectorEntries.Size())
	{
		const FXlatSectorEntry& entry = xlat.SectorEntries[special];
		return (entry.KeepBits || mask == 0) ? entry.Type | mask : mask;
	}
	return special | mask;
}
