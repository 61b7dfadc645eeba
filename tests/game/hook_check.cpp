// The probe's look at the start-up's wiring, over the list of the program's
// hook tables (hook_tables.h):
//   InstallProbeHooks  the program's sequence of fills (InstallProgramHooks),
//               after noting every entry of the list that is filled before
//               it: something a static initialiser fills, which the start-up
//               does not show (an owner's own defaults aside)
//   hookcheck   after the engine's own start-up, every entry of every table
//               and every single hook of the list must be filled, but for the
//               seams empty by design that the list gives with their reason.
//               It prints "hookcheck: <table> entry <n> is empty" for each
//               one that is not and "hookcheck: <table> entry <n> was filled
//               before the start-up" for each one noted at the entry, then
//               "hookcheck: <t> tables, <e> entries, <s> seams empty by
//               design, <u> unfilled, <b> filled before the start-up".

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "console/dispatch.h"
#include "main/program_hooks.h"
#include "probe_hooks.h"
#include "utility/printf.h"

// The list's headers, with every row empty.
#define HOOK_TABLE(name, header)
#define HOOK_TABLE_WITH_DEFAULTS(name, header)
#define HOOK_TABLE_UNTIL(name, header, member)
#define HOOK_POINTER(name, header)
#define HOOK_POINTER_WITH_DEFAULT(name, header)
#define HOOK_INSTALLED(name, header, installed)
#define HOOK_INSTALLED_TABLE(name, header, installed)
#define HOOK_UNCHECKED(name, header, reason)
#define HOOK_EMPTY(name, header, reason)
#define HOOK_SEAM(table, member, reason)
#include "hook_tables.h"
#undef HOOK_EMPTY
#undef HOOK_SEAM

namespace
{

// The adder is only reachable by swapping it out and back.
DataFileAdder InstalledDataFileAdder()
{
	const DataFileAdder adder = SetDataFileAdder(nullptr);
	SetDataFileAdder(adder);
	return adder;
}

struct Seam
{
	const char* table;
	size_t entry;
	const char* reason;
};

#define HOOK_EMPTY(name, header, reason) {#name, 0, reason},
#define HOOK_SEAM(table, member, reason) {#table, offsetof(decltype(table), member) / sizeof(void*), reason},

// Entries that the running program leaves empty on purpose.
const Seam SeamsByDesign[] = {
#include "hook_tables.h"
};

#undef HOOK_EMPTY
#undef HOOK_SEAM

enum class Moment
{
	// At the program's entry, before its sequence of fills.
	Entry,
	// Once the start-up has run.
	Started,
};

struct Count
{
	int tables = 0;
	int entries = 0;
	int seams = 0;
	int unfilled = 0;
};

// The entries filled before the start-up, noted at the program's entry.
std::vector<std::string>& FilledAtEntry()
{
	static std::vector<std::string> filled;
	return filled;
}

bool IsSeam(const char* table, size_t entry)
{
	for (const Seam& seam : SeamsByDesign)
	{
		if (strcmp(seam.table, table) == 0 && seam.entry == entry)
		{
			return true;
		}
	}
	return false;
}

struct Check
{
	Moment moment;
	Count count;
};

// A table is a run of pointers: each word is an entry. At the entry a
// filled one is noted unless the table's owner gives defaults; once started
// an empty one is reported unless it is a seam.
void CheckWords(Check& check, const char* table, const void* start, size_t bytes, bool defaults)
{
	check.count.tables++;
	const auto* words = static_cast<const unsigned char*>(start);
	for (size_t entry = 0; entry * sizeof(void*) < bytes; entry++)
	{
		check.count.entries++;
		void* word = nullptr;
		memcpy(&word, words + entry * sizeof(void*), sizeof(word));
		if (check.moment == Moment::Entry)
		{
			if (word != nullptr && !defaults)
			{
				FilledAtEntry().push_back(std::string(table) + " entry " + std::to_string(entry));
			}
			continue;
		}
		if (word != nullptr)
		{
			continue;
		}
		if (IsSeam(table, entry))
		{
			check.count.seams++;
			continue;
		}
		check.count.unfilled++;
		Printf("hookcheck: %s entry %zu is empty\n", table, entry);
	}
}

template <typename Table>
void CheckTable(Check& check, const char* name, const Table& table, bool defaults)
{
	// Only pointers, so that every word is an entry.
	static_assert(sizeof(Table) % sizeof(void*) == 0);
	CheckWords(check, name, &table, sizeof(Table), defaults);
}

template <typename Pointer>
void CheckPointer(Check& check, const char* name, Pointer pointer, bool defaults)
{
	static_assert(sizeof(Pointer) == sizeof(void*));
	CheckWords(check, name, &pointer, sizeof(pointer), defaults);
}

template <typename Table>
void CheckInstalledTable(Check& check, const char* name, Table* table)
{
	CheckPointer(check, name, table, false);
	if (table != nullptr)
	{
		CheckTable(check, name, *table, false);
	}
}

#undef HOOK_TABLE
#undef HOOK_TABLE_WITH_DEFAULTS
#undef HOOK_TABLE_UNTIL
#undef HOOK_POINTER
#undef HOOK_POINTER_WITH_DEFAULT
#undef HOOK_INSTALLED
#undef HOOK_INSTALLED_TABLE
#undef HOOK_UNCHECKED

#define HOOK_TABLE(name, header) CheckTable(check, #name, name, false);
#define HOOK_TABLE_WITH_DEFAULTS(name, header) CheckTable(check, #name, name, true);
#define HOOK_TABLE_UNTIL(name, header, member) CheckWords(check, #name, &name, offsetof(decltype(name), member), false);
#define HOOK_POINTER(name, header) CheckPointer(check, #name, name, false);
#define HOOK_POINTER_WITH_DEFAULT(name, header) CheckPointer(check, #name, name, true);
#define HOOK_INSTALLED(name, header, installed) CheckPointer(check, #name, installed, false);
#define HOOK_INSTALLED_TABLE(name, header, installed) CheckInstalledTable(check, #name, installed);
#define HOOK_UNCHECKED(name, header, reason)
#define HOOK_EMPTY(name, header, reason) CheckPointer(check, #name, name, false);
#define HOOK_SEAM(table, member, reason)

Count CheckList(Moment moment)
{
	Check check{moment, {}};
#include "hook_tables.h"
	return check.count;
}

}

void InstallProbeHooks()
{
	CheckList(Moment::Entry);
	InstallProgramHooks();
}

CCMD(hookcheck)
{
	const Count count = CheckList(Moment::Started);
	for (const std::string& entry : FilledAtEntry())
	{
		Printf("hookcheck: %s was filled before the start-up\n", entry.c_str());
	}
	Printf("hookcheck: %d tables, %d entries, %d seams empty by design, %d unfilled, %zu filled before the start-up\n",
		count.tables, count.entries, count.seams, count.unfilled, FilledAtEntry().size());
}
