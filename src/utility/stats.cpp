#include "utility/stats.h"

#include <cstring>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "utility/printf.h"
#include "draw2d/draw.h"
#include "draw2d/font.h"
#include "draw2d/video.h"

EXTERN_CVAR(Int, con_scale)

FStat* FStat::FirstStat = nullptr;

FStat::FStat(const char* name) : next(FirstStat), name(name)
{
	FirstStat = this;
}

FStat::~FStat()
{
	for (FStat** link = &FirstStat; *link != nullptr; link = &(*link)->next)
	{
		if (*link == this)
		{
			*link = next;
			break;
		}
	}
}

FStat* FStat::FindStat(const char* name)
{
	for (FStat* stat = FirstStat; stat != nullptr; stat = stat->next)
	{
		if (strcasecmp(stat->name, name) == 0)
		{
			return stat;
		}
	}
	return nullptr;
}

void FStat::ToggleStat(const char* name)
{
	FStat* stat = FindStat(name);
	if (stat == nullptr)
	{
		Printf("Unknown stat: %s\n", name);
		return;
	}
	stat->ToggleStat();
}

void FStat::EnableStat(const char* name, bool on)
{
	FStat* stat = FindStat(name);
	if (stat == nullptr)
	{
		Printf("Unknown stat: %s\n", name);
		return;
	}
	stat->active = on;
}

void FStat::DumpRegisteredStats()
{
	Printf("Available stats:\n");
	for (FStat* stat = FirstStat; stat != nullptr; stat = stat->next)
	{
		Printf(" %c%s\n", stat->active ? '*' : ' ', stat->name);
	}
}

void FStat::PrintStat(F2DDrawer* drawer)
{
	if (drawer == nullptr || NewConsoleFont == nullptr)
	{
		return;
	}
	const int scale = GetConScale(drawer, con_scale);
	FFont* font = NewConsoleFont;
	const int lineHeight = font->GetHeight() + 1;
	const int virtualWidth = (screen != nullptr ? screen->GetWidth() : drawer->GetWidth()) / scale;
	const int virtualHeight = (screen != nullptr ? screen->GetHeight() : drawer->GetHeight()) / scale;
	int y = drawer->GetHeight() / scale;
	const double x = double(5 / scale);

	for (FStat* stat = FirstStat; stat != nullptr; stat = stat->next)
	{
		if (!stat->active)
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

CCMD(stat)
{
	if (argv.argc() != 2)
	{
		Printf("Usage: stat <statistics>\n");
		FStat::DumpRegisteredStats();
		return;
	}
	FStat::ToggleStat(argv[1]);
}
