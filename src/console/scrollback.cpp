#include "console/scrollback.h"

#include <cstring>

#include "console/printf.h"

FConsoleBuffer* conbuffer = nullptr;

void FConsoleBuffer::AddText(int level, const char* text)
{
	if (text == nullptr || *text == '\0')
	{
		return;
	}
	FString line("\x1c" "B");
	if (addMode == 1)
	{
		// The previous text left its line open: this one continues it, in the
		// colour the line started with.
		if (consoleLines.Size() > 0)
		{
			consoleLines.Pop(line);
		}
		level = -1;
		lastLineChanged = true;
	}
	else if (addMode == 2)
	{
		// The previous text ended in a carriage return: this one replaces it.
		consoleLines.Pop();
		lastLineChanged = true;
	}

	if (level >= 0 && level != PRINT_HIGH)
	{
		if (level == PRINT_BOLD)
		{
			line = "\x1c" "D";
		}
		else if (level >= PRINT_LOW && level <= PRINT_TEAMCHAT)
		{
			line = "";
			line += TEXTCOLOR_ESCAPE;
			line += char('A' + PrintColors[level]);
		}
	}

	size_t length = strlen(text);
	const char last = text[length - 1];
	if (last == '\n')
	{
		addMode = 0;
		length--;
	}
	else if (last == '\r')
	{
		addMode = 2;
		length--;
	}
	else
	{
		addMode = 1;
	}
	line.AppendCStrPart(text, length);
	consoleLines.Push(std::move(line));
}

void FConsoleBuffer::FormatText(FFont* font, int width)
{
	linesBrokenLastFormat = 0;
	if (font != formatFont || width != formatWidth || needsFullFormat)
	{
		if (needsFullFormat)
		{
			lastLineChanged = false;
		}
		brokenPerLine.Clear();
		brokenStart = InitialStart();
		displayLines.Clear();
		formatFont = font;
		formatWidth = width;
		needsFullFormat = false;
	}

	unsigned formatted = brokenPerLine.Size();
	if (formatted == consoleLines.Size() && lastLineChanged && formatted > 0)
	{
		formatted--;
		brokenPerLine.Resize(formatted);
	}
	displayLines.Resize(unsigned(brokenStart[formatted]));
	brokenStart.Resize(formatted);

	for (unsigned i = formatted; i < consoleLines.Size(); i++)
	{
		TArray<FBrokenLines> pieces = C_BreakLines(font, width, consoleLines[i].GetChars(), true);
		// A stored line always shows, even one with nothing but its colour.
		if (pieces.Size() == 0)
		{
			pieces.Reserve(1);
		}
		brokenStart.Push(int(displayLines.Size()));
		for (const FBrokenLines& piece : pieces)
		{
			displayLines.Push(piece);
		}
		// Nearly every line breaks into one piece; the array's first growth
		// step would otherwise reserve room for sixteen, for every line kept.
		pieces.ShrinkToFit();
		brokenPerLine.Push(std::move(pieces));
		linesBrokenLastFormat++;
	}
	displayLineCount = int(displayLines.Size());
	brokenStart.Push(displayLineCount);
	lastLineChanged = false;
}

void FConsoleBuffer::ResizeBuffer(unsigned count)
{
	if (consoleLines.Size() <= count)
	{
		return;
	}
	consoleLines.Delete(0, int(consoleLines.Size() - count));
	needsFullFormat = true;
}

void FConsoleBuffer::Clear()
{
	needsFullFormat = true;
	consoleLines.Clear();
}
