#include "draw2d/text_colors.h"

#include <algorithm>
#include <strings.h>

#include "console/colors.h"
#include "draw2d/font.h"
#include "filesystem/filesystem.h"
#include "utility/name.h"
#include "utility/scanner.h"
#include "utility/tarray.h"

namespace
{

struct ColorDefinition
{
	TArray<TextColorRangeStep> steps[2];
	PalEntry logColor = PalEntry(0xDFDFDF);
	int index = -1;
};

struct ColorName
{
	FName name;
	int definition;
};

struct ColorLookup
{
	FName name;
	int index;
};

TArray<TextColorRangeStep> colorRangeSteps[2];
TArray<ColorLookup> colorRangeLookup;
TArray<PalEntry> colorRangeLogColors;
TArray<PalEntry> luminosityRamps;

bool IsLabel(FScanner& sc, const char* label)
{
	// "Flat:" reads as one word or as the word and a colon.
	const size_t length = strlen(label);
	if (strncasecmp(sc.TokenText, label, length) != 0) return false;
	if (sc.TokenText[length] == ':' && sc.TokenText[length + 1] == 0) return true;
	if (sc.TokenText[length] != 0) return false;
	sc.MustGetStringName(":");
	return true;
}

void ParseColor(FScanner& sc, uint8_t out[3])
{
	const int color = V_GetColor(sc.TokenText);
	out[0] = uint8_t(color >> 16);
	out[1] = uint8_t(color >> 8);
	out[2] = uint8_t(color);
}

void ParseDefinition(FScanner& sc, TArray<ColorName>& names, TArray<ColorDefinition>& definitions)
{
	TArray<FName> ownNames;
	ownNames.Push(FName(sc.TokenText));
	const bool untranslated = strcasecmp(sc.TokenText, "Untranslated") == 0;
	sc.MustGetString();
	while (!sc.Compare("{"))
	{
		if (untranslated) sc.ScriptError("The \"untranslated\" color may not have any other names");
		ownNames.Push(FName(sc.TokenText));
		sc.MustGetString();
	}
	ColorDefinition definition;
	int list = 0;
	int previousEnd = -1;
	for (sc.MustGetString(); !sc.Compare("}"); sc.MustGetString())
	{
		if (IsLabel(sc, "Console"))
		{
			if (list == 1) sc.ScriptError("Each color may only have one set of console ranges");
			list = 1;
			previousEnd = -1;
			continue;
		}
		if (IsLabel(sc, "Flat"))
		{
			sc.MustGetString();
			definition.logColor = PalEntry(uint32_t(V_GetColor(sc.TokenText)));
			continue;
		}
		TextColorRangeStep step{};
		ParseColor(sc, step.startColor);
		sc.MustGetString();
		ParseColor(sc, step.endColor);
		if (sc.CheckNumber())
		{
			const int start = sc.Number;
			sc.MustGetNumber();
			const int end = sc.Number;
			if (definition.steps[list].Size() == 0 && start != 0)
				sc.ScriptError("The first color range must start at position 0");
			if (start < 0 || start > 256 || end < 0 || end > 256)
				sc.ScriptError("The color range must be within positions [0,256]");
			if (start <= previousEnd) sc.ScriptError("The color range must not start before the previous one ends");
			if (end <= start) sc.ScriptError("The color range end position must be larger than the start position");
			step.rangeStart = int16_t(start);
			step.rangeEnd = int16_t(end);
		}
		else
		{
			const int start = previousEnd + 1;
			if (start >= 256) sc.ScriptError("The color has too many ranges");
			step.rangeStart = int16_t(start);
			step.rangeEnd = 256;
		}
		previousEnd = step.rangeEnd;
		definition.steps[list].Push(step);
	}
	if (!untranslated && definition.steps[0].Size() == 0)
		sc.ScriptError("There must be at least one normal range for a color");
	if (untranslated && definition.steps[0].Size() != 0)
		sc.ScriptError("The \"untranslated\" color must be left undefined");
	if (!untranslated && definition.steps[1].Size() == 0)
		definition.steps[1].Push(TextColorRangeStep{0, 256, {0, 0, 0}, {255, 255, 255}});

	const int definitionIndex = int(definitions.Push(std::move(definition)));
	for (FName name : ownNames)
	{
		bool redefined = false;
		for (ColorName& known : names)
		{
			if (known.name == name)
			{
				known.definition = definitionIndex;
				redefined = true;
			}
		}
		if (!redefined) names.Push(ColorName{name, definitionIndex});
	}
}

} // namespace

void V_InitFontColors()
{
	for (auto& steps : colorRangeSteps) steps.Clear();
	colorRangeLookup.Clear();
	colorRangeLogColors.Clear();
	TArray<ColorName> names;
	TArray<ColorDefinition> definitions;
	int lastLump = 0;
	for (int lump; (lump = fileSystem.FindLump("TEXTCOLO", &lastLump)) >= 0;)
	{
		FScanner sc;
		sc.OpenLumpNum(lump);
		while (sc.GetString()) ParseDefinition(sc, names, definitions);
	}

	int count = 0;
	TextColorRangeStep last{};
	for (const ColorName& name : names)
	{
		ColorDefinition& definition = definitions[unsigned(name.definition)];
		if (definition.index < 0)
		{
			definition.index = count++;
			for (int list = 0; list < 2; list++)
			{
				for (const TextColorRangeStep& step : definition.steps[list])
				{
					colorRangeSteps[list].Push(step);
					last = step;
				}
			}
			colorRangeLogColors.Push(definition.logColor);
		}
		colorRangeLookup.Push(ColorLookup{name.name, definition.index});
	}
	for (auto& steps : colorRangeSteps)
	{
		TextColorRangeStep terminator = last;
		terminator.rangeStart = -1;
		steps.Push(terminator);
	}
	std::sort(colorRangeLookup.begin(), colorRangeLookup.end(),
		[](const ColorLookup& a, const ColorLookup& b) { return a.name.GetIndex() < b.name.GetIndex(); });
	numTextColors = count > 0 ? count : NUM_TEXT_COLORS;
}

bool V_LookupLoadedFontColor(FName name, int& range)
{
	if (colorRangeLookup.Size() == 0) return false;
	auto found = std::lower_bound(colorRangeLookup.begin(), colorRangeLookup.end(), name.GetIndex(),
		[](const ColorLookup& entry, int index) { return entry.name.GetIndex() < index; });
	range = found != colorRangeLookup.end() && found->name == name ? found->index : CR_UNTRANSLATED;
	return true;
}

bool V_LoadedLogColor(int range, uint32_t& color)
{
	if (colorRangeLogColors.Size() == 0) return false;
	color = range < 0 || unsigned(range) >= colorRangeLogColors.Size() ? 0xDFDFDF
																		: colorRangeLogColors[unsigned(range)].d & 0xFFFFFF;
	return true;
}

void V_BuildLuminosityRamps()
{
	luminosityRamps.Resize(unsigned(numTextColors * 2 * 256));
	for (int set = 0; set < 2; set++)
	{
		const TArray<TextColorRangeStep>& steps = colorRangeSteps[set];
		unsigned first = 0;
		for (int range = 0; range < numTextColors; range++)
		{
			PalEntry* ramp = &luminosityRamps[unsigned((2 * range + set) * 256)];
			for (int level = 0; level < 256; level++)
				ramp[level] = PalEntry(255, uint8_t(level), uint8_t(level), uint8_t(level));
			if (range == CR_UNTRANSLATED || first + 1 >= steps.Size()) continue;
			// A range's steps run while the next one starts after this one ends.
			const auto sameRange = [&](unsigned step) {
				return step + 1 < steps.Size() && steps[step + 1].rangeStart > steps[step].rangeEnd;
			};
			for (int level = 0; level < 256; level++)
			{
				unsigned step = first;
				while ((level < steps[step].rangeStart || level > steps[step].rangeEnd) && sameRange(step)) step++;
				const TextColorRangeStep& current = steps[step];
				const int span = current.rangeEnd - current.rangeStart;
				const int fraction = span == 0 ? 0 : ((level - current.rangeStart) << 8) / span;
				uint8_t channel[3];
				for (int c = 0; c < 3; c++)
				{
					const int value =
						(current.startColor[c] * 256 + (current.endColor[c] - current.startColor[c]) * fraction) >> 8;
					channel[c] = uint8_t(std::clamp(value, 0, 255));
				}
				ramp[level] = PalEntry(255, channel[0], channel[1], channel[2]);
			}
			while (sameRange(first)) first++;
			first++;
		}
	}
}

void V_ClearLuminosityRamps()
{
	luminosityRamps.Reset();
}

const PalEntry* V_GetLuminosityRamp(int rampIndex)
{
	if (rampIndex < 0 || unsigned(rampIndex) * 256 >= luminosityRamps.Size()) return nullptr;
	return &luminosityRamps[unsigned(rampIndex) * 256];
}

void V_SetLuminosityRamp(int rampIndex, const PalEntry* colors)
{
	if (rampIndex < 0 || unsigned(rampIndex + 1) * 256 > luminosityRamps.Size()) return;
	std::copy(colors, colors + 256, &luminosityRamps[unsigned(rampIndex) * 256]);
}

void V_ApplyLuminosityTranslation(const LuminosityTranslationDesc& translation, PalEntry* colors, int count)
{
	const PalEntry* ramp = V_GetLuminosityRamp(translation.colorRange);
	if (ramp == nullptr || translation.colorRange >= 2 * numTextColors || count <= 0) return;
	const int lumMin = translation.lumMin;
	const int lumMax = translation.lumMax;
	for (int index = 0; index < count; index++)
	{
		PalEntry& color = colors[index];
		const int luminosity = (color.r * 77 + color.g * 143 + color.b * 37) >> 8;
		const int slot = std::clamp((luminosity - lumMin) * 255 / (lumMax - lumMin + 1), 0, 255);
		int red = ramp[slot].r, green = ramp[slot].g, blue = ramp[slot].b;
		if (luminosity < lumMin)
		{
			red = lumMin == 0 ? 0 : red * luminosity / lumMin;
			green = lumMin == 0 ? 0 : green * luminosity / lumMin;
			blue = lumMin == 0 ? 0 : blue * luminosity / lumMin;
		}
		else if (lumMax > 0 && luminosity > lumMax)
		{
			red = std::min(255, red * luminosity / lumMax);
			green = std::min(255, green * luminosity / lumMax);
			blue = std::min(255, blue * luminosity / lumMax);
		}
		color.r = uint8_t(red);
		color.g = uint8_t(green);
		color.b = uint8_t(blue);
	}
}

void CleanseString(char* text)
{
	char* escape = strrchr(text, TEXTCOLOR_ESCAPE);
	if (escape == nullptr) return;
	if (escape[1] == 0 || (escape[1] == '[' && strchr(escape + 2, ']') == nullptr)) *escape = 0;
}
