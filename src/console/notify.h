#pragma once
// Notify lines: recent messages shown for a few seconds at the top of the
// screen while the console is closed during play. The print sink feeds the
// installed buffer, the console ticks it every game tic and draws it. The
// game's own buffer, which draws, is the user interface's (ui/notify_lines.h).

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

class FFont;

struct FNotifyLine
{
	int timeOut;    // lifetime in tics; 0 marks an expired line
	int ticker;     // tics lived so far
	int printLevel; // 0..1023
	FString text;   // one display line, already broken to the screen width
};

// Stores, times and trims the lines; what qualifies and how it is drawn is
// the subclass's business.
class FNotifyBufferBase
{
public:
	virtual ~FNotifyBufferBase() = default;
	// The entry of the print sink, with the whole print-level word.
	virtual void AddString(int level, FString text) = 0;
	// Keeps at most `maximum` lines (a negative maximum keeps all).
	virtual void Shift(int maximum);
	virtual void Clear();
	virtual void Tick();
	virtual void Draw() = 0;
	// The screen row just below the lines drawn now, in real pixels; 0 while
	// none shows. What else the top of the screen holds starts there.
	virtual int ShownBottom() const { return 0; }

	// Breaks `text` to `width` pixels of `font` and adds the pieces; a text
	// not ending in a line feed leaves its line open for the next text of
	// the same level, one ending in a carriage return is replaced by it.
	void AddString(int level, FFont* font, const FString& text, int width, float keepTime, int maximum);

	TArray<FNotifyLine> lines;
	int top = 0;
	int topGoal = 0;
	int lineHeight = 0;
	int addMode = 0; // 0 new line, 1 append to the last line, 2 replace it
};

// Installs the buffer that the print sink feeds and the console ticks and
// draws; null until then.
void C_SetNotifyBuffer(FNotifyBufferBase* buffer);
FNotifyBufferBase* C_GetNotifyBuffer();
// Clears the installed buffer (a level is loaded).
void C_FlushDisplay();
