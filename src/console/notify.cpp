#include "console/notify.h"

#include "console/display_callbacks.h"

namespace
{
FNotifyBufferBase* installedBuffer = nullptr;
}

void FNotifyBufferBase::Shift(int maximum)
{
	if (maximum >= 0 && lines.Size() > unsigned(maximum))
	{
		lines.Delete(0, lines.Size() - unsigned(maximum));
	}
}

void FNotifyBufferBase::Clear()
{
	lines.Clear();
}

void FNotifyBufferBase::AddString(int level, FFont* font, const FString& text, int width, float keepTime, int maximum)
{
	if (font == nullptr)
	{
		return;
	}
	lineHeight = C_FontHeight(font);

	TArray<FBrokenLines> pieces;
	if (addMode == 1 && lines.Size() > 0 && lines.Last().printLevel == level)
	{
		FString joined = lines.Last().text + text;
		pieces = C_BreakLines(font, width, joined.GetChars(), false);
	}
	else
	{
		pieces = C_BreakLines(font, width, text.GetChars(), false);
		if (addMode == 1)
		{
			addMode = 0;
		}
	}

	for (unsigned i = 0; i < pieces.Size(); i++)
	{
		FNotifyLine line{int(C_TicRate() * keepTime), 0, level, pieces[i].Text};
		if (addMode != 0 && lines.Size() > 0)
		{
			lines.Last() = line;
		}
		else
		{
			if (maximum > 0)
			{
				Shift(maximum - 1);
			}
			lines.Push(line);
		}
		addMode = 0;
	}

	if (pieces.Size() > 0)
	{
		const char lastByte = text.IsEmpty() ? '\n' : text[text.Len() - 1];
		addMode = lastByte == '\n' ? 0 : lastByte == '\r' ? 2 : 1;
		topGoal = 0;
	}
}

void FNotifyBufferBase::Tick()
{
	if (top < topGoal)
	{
		top++;
	}
	else if (top > topGoal)
	{
		top--;
	}
	for (FNotifyLine& line : lines)
	{
		line.ticker++;
	}
	unsigned firstAlive = 0;
	while (firstAlive < lines.Size() &&
		(lines[firstAlive].timeOut == 0 || lines[firstAlive].timeOut <= lines[firstAlive].ticker))
	{
		firstAlive++;
	}
	if (firstAlive > 0)
	{
		lines.Delete(0, firstAlive);
		top += lineHeight;
	}
}

void C_SetNotifyBuffer(FNotifyBufferBase* buffer)
{
	installedBuffer = buffer;
}

FNotifyBufferBase* C_GetNotifyBuffer()
{
	return installedBuffer;
}

void C_FlushDisplay()
{
	if (installedBuffer != nullptr)
	{
		installedBuffer->Clear();
	}
}
