#include "console/tab_completion.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <strings.h>

#include "console/command_buffer.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "utility/name.h"
#include "console/printf.h"
#include "utility/tarray.h"
#include "console/cvar_definitions.h"

namespace
{
struct TabData
{
	int useCount;
	FName name;
};

// Filled by static initialisers of other files and emptied by their static
// destructors, so it must exist before the first and outlive the last: it is
// made on first use and never destroyed.
TArray<TabData>& TabNames()
{
	static TArray<TabData>* names = new TArray<TabData>;
	return *names;
}

int completionIndex;
int wordStart;
int prefixLength;
bool cycleActive;
bool listShown;

// Leading characters equal without regard to case.
int CommonLength(const char* a, const char* b)
{
	int length = 0;
	while (a[length] != '\0' && tolower(static_cast<unsigned char>(a[length])) == tolower(static_cast<unsigned char>(b[length])))
	{
		length++;
	}
	return length;
}

// The first characters of a line, never more than it has.
FString LineHead(const FString& line, int length)
{
	return FString(line.GetChars(), std::min(size_t(std::max(length, 0)), line.Len()));
}

const char* ColourOf(const char* name)
{
	if (FindCVar(name, nullptr) != nullptr)
	{
		return "\x1c" "D";
	}
	FConsoleCommand* command = FConsoleCommand::FindByName(name);
	if (command == nullptr)
	{
		return "";
	}
	return command->IsAlias() ? "\x1c" "G" : "\x1c" "N";
}
}

void C_AddTabCommand(const char* name)
{
	if (name == nullptr)
	{
		return;
	}
	const FName key(name);
	// The list is in case-blind order: a binary search finds the name or
	// its place (every console variable and command is added at start-up,
	// and a walk from the front was a fiftieth of the start).
	unsigned low = 0;
	unsigned high = TabNames().Size();
	while (low < high)
	{
		const unsigned middle = low + (high - low) / 2;
		if (strcasecmp(TabNames()[middle].name.GetChars(), name) < 0)
		{
			low = middle + 1;
		}
		else
		{
			high = middle;
		}
	}
	if (low < TabNames().Size() &&
		(TabNames()[low].name == key || strcasecmp(TabNames()[low].name.GetChars(), name) == 0))
	{
		TabNames()[low].useCount++;
		return;
	}
	TabNames().Insert(low, TabData{ 1, key });
}

void C_RemoveTabCommand(const char* name)
{
	if (name == nullptr || TabNames().IsEmpty())
	{
		return;
	}
	// Without creating a name: this also runs during exit, when the name table
	// may be gone already.
	const FName key(name, true);
	if (key == NAME_None && strcasecmp(name, "None") != 0)
	{
		return;
	}
	for (unsigned position = 0; position < TabNames().Size(); position++)
	{
		if (TabNames()[position].name == key)
		{
			if (--TabNames()[position].useCount <= 0)
			{
				TabNames().Delete(position);
			}
			return;
		}
	}
}

void C_ClearTabCommands()
{
	TabNames().Clear();
}

void C_ResetTabCompletion()
{
	cycleActive = false;
	listShown = false;
}

bool C_TabCompleteList()
{
	const FString line = ConsoleInput.GetText();
	if (wordStart > int(line.Len()))
	{
		return true;
	}
	const char* typed = line.GetChars() + wordStart;

	int matches = 0;
	int longestName = 0;
	int commonPrefix = INT_MAX;
	for (unsigned i = unsigned(completionIndex); i < TabNames().Size(); i++)
	{
		const char* name = TabNames()[i].name.GetChars();
		if (CommonLength(name, typed) < prefixLength)
		{
			break;
		}
		matches++;
		longestName = std::max(longestName, int(strlen(name)));
		if (i > unsigned(completionIndex))
		{
			commonPrefix = std::min(commonPrefix, CommonLength(name, TabNames()[i - 1].name.GetChars()));
		}
	}
	if (matches < 2)
	{
		return true;
	}

	Printf("\x1c" "HCompletions for %s:\n", line.GetChars());
	const int columnWidth = longestName + 3;
	const int lineLimit = ConsoleInput.columns / ConsoleTextScale() - columnWidth;
	int lineWidth = 0;
	for (int i = completionIndex; i < completionIndex + matches; i++)
	{
		const char* name = TabNames()[i].name.GetChars();
		Printf("%s%-*s", ColourOf(name), columnWidth, name);
		lineWidth += columnWidth;
		if (lineWidth > lineLimit)
		{
			Printf("\n");
			lineWidth = 0;
		}
	}
	if (lineWidth != 0)
	{
		Printf("\n");
	}

	if (commonPrefix > prefixLength)
	{
		prefixLength = commonPrefix;
		ConsoleInput.SetString(LineHead(line, wordStart)
			+ FString(TabNames()[completionIndex].name.GetChars(), size_t(prefixLength)));
	}
	return false;
}

void C_TabComplete(bool goForward)
{
	// Read once: the list may rewrite the input line during this press.
	const FString line = ConsoleInput.GetText();
	const int lineLength = int(line.Len());

	if (!cycleActive)
	{
		int first = 0;
		while (first < lineLength && line[first] == ' ')
		{
			first++;
		}
		if (first == lineLength)
		{
			return;
		}
		wordStart = first;
		prefixLength = lineLength - first;
		if (TabNames().IsEmpty())
		{
			completionIndex = 0;
			return;
		}

		const char* typed = line.GetChars() + wordStart;
		const int count = int(TabNames().Size());
		completionIndex = 0;
		while (completionIndex < count
			&& strncasecmp(TabNames()[completionIndex].name.GetChars(), typed, size_t(prefixLength)) < 0)
		{
			completionIndex++;
		}
		if (completionIndex == count
			|| strncasecmp(TabNames()[completionIndex].name.GetChars(), typed, size_t(prefixLength)) != 0)
		{
			return;
		}

		bool completeNow = true;
		if (!listShown && !con_notablist)
		{
			completeNow = C_TabCompleteList();
			listShown = true;
		}
		if (goForward)
		{
			completionIndex--;
		}
		else
		{
			do
			{
				completionIndex++;
			} while (completionIndex < count
				&& CommonLength(TabNames()[completionIndex].name.GetChars(), typed) >= prefixLength);
		}
		cycleActive = true;
		if (!completeNow)
		{
			return;
		}
	}

	bool endCycle = false;
	if (goForward)
	{
		completionIndex++;
		endCycle = completionIndex >= int(TabNames().Size());
	}
	else
	{
		endCycle = completionIndex <= 0;
		completionIndex--;
		// Names may have gone since the last press.
		endCycle = endCycle || completionIndex >= int(TabNames().Size());
	}

	FString newText;
	if (!endCycle)
	{
		const char* name = TabNames()[completionIndex].name.GetChars();
		const char* typed = wordStart <= lineLength ? line.GetChars() + wordStart : "";
		if (CommonLength(name, typed) < prefixLength)
		{
			endCycle = true;
		}
		else
		{
			newText = LineHead(line, wordStart) + name + " ";
		}
	}
	if (endCycle)
	{
		cycleActive = false;
		newText = LineHead(line, wordStart + prefixLength);
	}
	ConsoleInput.SetString(newText);
	ConsoleInput.MakeStartPosGood();
}
