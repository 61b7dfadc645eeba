#include "console/display_callbacks.h"

#include <cstring>

ConsoleDisplayCallbacks ConsoleDisplay;

TArray<FBrokenLines> C_BreakLines(FFont* font, int maxWidth, const char* text, bool preserveColor)
{
	if (ConsoleDisplay.breakLines != nullptr)
	{
		return ConsoleDisplay.breakLines(font, maxWidth, text, preserveColor);
	}
	// Without fonts there are no widths: only line feeds break.
	TArray<FBrokenLines> lines;
	const char* start = text;
	while (start != nullptr && *start != '\0')
	{
		const char* end = strchr(start, '\n');
		const size_t length = end != nullptr ? size_t(end - start) : strlen(start);
		FBrokenLines& line = lines[lines.Reserve(1)];
		line.Text = FString(start, length);
		start = end != nullptr ? end + 1 : nullptr;
	}
	return lines;
}

int C_FontHeight(FFont* font)
{
	return ConsoleDisplay.fontHeight != nullptr && font != nullptr ? ConsoleDisplay.fontHeight(font) : 0;
}

int C_TicRate()
{
	return ConsoleDisplay.ticRate != nullptr ? ConsoleDisplay.ticRate() : 35;
}

void C_AdjustToScreen()
{
	if (ConsoleDisplay.newModeAdjust != nullptr)
	{
		ConsoleDisplay.newModeAdjust();
	}
}
