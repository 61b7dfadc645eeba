#pragma once
// On-screen statistics: named text producers that subsystems define as
// process-wide objects. The console command "stat" switches them on and
// off; every frame the active ones are drawn at the bottom left
// (draw2d/stat_display.h).

#include "utility/fstring.h"

class FStat
{
public:
	// Registers the statistic, inactive. The name is kept, not copied.
	explicit FStat(const char* name);
	virtual ~FStat();
	FStat(const FStat&) = delete;
	FStat& operator=(const FStat&) = delete;

	// The text to show; several lines are separated by line feeds.
	virtual FString GetStats() = 0;

	const char* GetName() const { return name; }
	bool IsActive() const { return active; }
	// The next older statistic of the registry; null after the oldest.
	FStat* GetNext() const { return next; }
	void ToggleStat() { active = !active; }

	// Case-insensitive; null when no statistic has the name.
	static FStat* FindStat(const char* name);
	static void ToggleStat(const char* name);
	static void EnableStat(const char* name, bool on);
	static void DumpRegisteredStats();

	// The registry: the newest statistic first.
	static FStat* FirstStat;

private:
	FStat* next;
	const char* name;
	bool active = false;
};
