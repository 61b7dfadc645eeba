// The probe's look at the start-up's wiring, over the list of the program's
// hook tables (hook_tables.h):
//   InstallProbeHooks  the program's sequence of fills for the folders the
//               probe links (InstallLinkedHooks: InstallProgramHooks but for
//               the launcher's drawing, which the probe leaves out), after
//               noting every entry of the list that is filled before it
//               (something a static initialiser fills, which the start-up
//               does not show; an owner's own defaults aside), and then
//               every entry still empty right after it, with what each
//               entry holds then: the sequence alone fills the whole list
//               but for the rows that wait, with their reason, for a later
//               step of the start-up, so that the program's wiring is read
//               in one file
//   hookcheck   after the engine's own start-up, every entry of every table
//               and every single hook of the list must be filled, but for the
//               seams empty by design that the list gives with their reason,
//               and must hold what the sequence put there. It prints
//               "hookcheck: <table> entry <n> is empty" for each one that is
//               not filled, "hookcheck: <table> entry <n> was filled before
//               the start-up" for each one noted at the entry, "hookcheck:
//               <table> entry <n> was empty after the sequence of fills" and
//               "hookcheck: <table> entry <n> changed after the sequence of
//               fills" for each one the start-up filled or replaced later,
//               then "hookcheck: <t> tables, <e> entries, <s> seams empty by
//               design, <u> unfilled, <b> filled before the start-up, <a>
//               empty after the sequence of fills, <c> changed after it".

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/dispatch.h"
#include "probe_hooks.h"
#include "support/linked_hooks.h"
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
#define HOOK_WAITS(name, reason)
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
#undef HOOK_WAITS
#define HOOK_EMPTY(name, header, reason)
#define HOOK_SEAM(table, member, reason)
#define HOOK_WAITS(name, reason) #name,

// Rows that the start-up fills after the sequence of fills, for the reason
// the list gives; the last null lets the list have none.
const char* const RowsThatWait[] = {
#include "hook_tables.h"
	nullptr,
};

#undef HOOK_EMPTY
#undef HOOK_SEAM
#undef HOOK_WAITS

enum class Moment
{
	// At the program's entry, before its sequence of fills.
	Entry,
	// Right after the sequence, before any other start-up code.
	Installed,
	// Once the start-up has run.
	Started,
};

struct Count
{
	int tables = 0;
	int entries = 0;
	int seams = 0;
	int unfilled = 0;
	int changed = 0;
};

// The entries filled before the start-up, noted at the program's entry.
std::vector<std::string>& FilledAtEntry()
{
	static std::vector<std::string> filled;
	return filled;
}

// The entries still empty right after the sequence of fills.
std::vector<std::string>& EmptyAfterInstall()
{
	static std::vector<std::string> empty;
	return empty;
}

// What every entry held right after the sequence of fills.
std::map<std::string, void*>& InstalledWords()
{
	static std::map<std::string, void*> words;
	return words;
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

// A row that waits, or the entries of its table.
bool Waits(const char* table)
{
	for (const char* row : RowsThatWait)
	{
		if (row == nullptr)
		{
			continue;
		}
		const size_t length = strlen(row);
		if (strncmp(table, row, length) == 0 && (table[length] == '\0' || strcmp(table + length, "'s table") == 0))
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
// filled one is noted unless the table's owner gives defaults; right after
// the sequence of fills an empty one is noted unless it is a seam or its row
// waits, and what each holds is kept; once started an empty one is reported unless it is a
// seam, and one that holds something else than after the sequence is
// reported as changed.
void CheckWords(Check& check, const char* table, const void* start, size_t bytes, bool defaults)
{
	check.count.tables++;
	const auto* words = static_cast<const unsigned char*>(start);
	for (size_t entry = 0; entry * sizeof(void*) < bytes; entry++)
	{
		check.count.entries++;
		void* word = nullptr;
		memcpy(&word, words + entry * sizeof(void*), sizeof(word));
		const std::string name = std::string(table) + " entry " + std::to_string(entry);
		const bool seam = IsSeam(table, entry);
		switch (check.moment)
		{
		case Moment::Entry:
			if (word != nullptr && !defaults)
			{
				FilledAtEntry().push_back(name);
			}
			continue;
		case Moment::Installed:
			InstalledWords()[name] = word;
			if (word == nullptr && !seam && !Waits(table))
			{
				EmptyAfterInstall().push_back(name);
			}
			continue;
		case Moment::Started:
			break;
		}
		if (word == nullptr && seam)
		{
			check.count.seams++;
			continue;
		}
		if (word == nullptr)
		{
			check.count.unfilled++;
			Printf("hookcheck: %s is empty\n", name.c_str());
		}
		// A seam is free to take an observer later; an entry the sequence
		// left empty is reported once, as empty after it.
		const auto installed = InstalledWords().find(name);
		if (!seam && installed != InstalledWords().end() && installed->second != nullptr && installed->second != word)
		{
			check.count.changed++;
			Printf("hookcheck: %s changed after the sequence of fills\n", name.c_str());
		}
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

// The table's entries go by a name of their own, apart from the pointer's.
template <typename Table>
void CheckInstalledTable(Check& check, const char* name, const char* entriesName, Table* table)
{
	CheckPointer(check, name, table, false);
	if (table != nullptr)
	{
		CheckTable(check, entriesName, *table, false);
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
#define HOOK_INSTALLED_TABLE(name, header, installed) CheckInstalledTable(check, #name, #name "'s table", installed);
#define HOOK_UNCHECKED(name, header, reason)
#define HOOK_EMPTY(name, header, reason) CheckPointer(check, #name, name, false);
#define HOOK_SEAM(table, member, reason)
#define HOOK_WAITS(name, reason)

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
	InstallLinkedHooks();
	CheckList(Moment::Installed);
}

CCMD(hookcheck)
{
	const Count count = CheckList(Moment::Started);
	for (const std::string& entry : FilledAtEntry())
	{
		Printf("hookcheck: %s was filled before the start-up\n", entry.c_str());
	}
	for (const std::string& entry : EmptyAfterInstall())
	{
		Printf("hookcheck: %s was empty after the sequence of fills\n", entry.c_str());
	}
	Printf("hookcheck: %d tables, %d entries, %d seams empty by design, %d unfilled, %zu filled before the start-up, "
		"%zu empty after the sequence of fills, %d changed after it\n",
		count.tables, count.entries, count.seams, count.unfilled, FilledAtEntry().size(), EmptyAfterInstall().size(),
		count.changed);
}
