#include "utility/stats.h"

#include <strings.h>

#include "utility/printf.h"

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
