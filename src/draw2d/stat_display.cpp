#include "draw2d/stat_display.h"

#include "console/command_buffer.h"
#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "utility/stats.h"

void PrintStat(F2DDrawer* drawer)
{
	if (drawer == nullptr || NewConsoleFont == nullptr)
	{
		return;
	}
	const int scale = GetConScale(drawer, con_scale);
	FFont* font = NewConsoleFont;
	const int lineHeight = font->GetHeight() + 1;
	const int virtualWidth = (activeFrameBuffer != nullptr ? activeFrameBuffer->GetWidth() : drawer->GetWidth()) / scale;
	const int virtualHeight = (activeFrameBuffer != nullptr ? activeFrameBuffer->GetHeight() : drawer->GetHeight()) / scale;
	int y = drawer->GetHeight() / scale;
	const double x = double(5 / scale);

	for (FStat* stat = FStat::FirstStat; stat != nullptr; stat = stat->GetNext())
	{
		if (!stat->IsActive())
		{
			continue;
		}
		FString text = stat->GetStats();
		if (text.IsEmpty())
		{
			continue;
		}
		y -= lineHeight;
		// Every line feed but a final one starts another line above.
		for (size_t i = 0; i + 1 < text.Len(); i++)
		{
			if (text[i] == '\n')
			{
				y -= lineHeight;
			}
		}
		DrawText(drawer, font, CR_GREEN, x, y, text.GetChars(), DrawTag_VirtualWidth, virtualWidth,
			DrawTag_VirtualHeight, virtualHeight, DrawTag_PreserveAspect, true, DrawTag_End);
	}
}
