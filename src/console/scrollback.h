#pragma once
// The console's scroll-back: every printed line, and the display lines they
// break into for the current font and width. The stored lines are the truth;
// the broken lines are a cache that grows with new output and is rebuilt only
// when the font or width changes or old lines are dropped.

#include "utility/fstring.h"
#include "utility/tarray.h"
#include "console/display_callbacks.h"

class FConsoleBuffer
{
public:
	// Appends one printed UTF-8 text at a print level. A text that does not
	// end with a line feed is continued by the next one; one that ends with a
	// carriage return is replaced by it.
	void AddText(int level, const char* text);
	// Brings the display lines up to date for a font and a width in pixels.
	void FormatText(FFont* font, int width);
	// Drops the oldest lines so that at most `count` remain.
	void ResizeBuffer(unsigned count);
	// Drops every line.
	void Clear();

	unsigned GetFormattedLineCount() const { return unsigned(displayLineCount); }
	const TArray<FBrokenLines>& GetLines() const { return displayLines; }
	const TArray<FString>& GetStoredLines() const { return consoleLines; }
	// How many stored lines had to be broken by the last FormatText.
	unsigned GetLinesBrokenLastFormat() const { return linesBrokenLastFormat; }

private:
	TArray<FString> consoleLines;
	TArray<TArray<FBrokenLines>> brokenPerLine;
	TArray<int> brokenStart = InitialStart();
	TArray<FBrokenLines> displayLines;
	int addMode = 0;
	int displayLineCount = 0;
	bool needsFullFormat = true;
	FFont* formatFont = nullptr;
	int formatWidth = -1;
	bool lastLineChanged = false;
	unsigned linesBrokenLastFormat = 0;

	static TArray<int> InitialStart()
	{
		TArray<int> start;
		start.Push(0);
		return start;
	}
};

// The console's buffer: created by C_InitConsole (or C_NewModeAdjust), deleted
// by C_DeinitConsole; null outside that span.
extern FConsoleBuffer* conbuffer;
