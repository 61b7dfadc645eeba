#include "console/printf.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "console/command_line.h"
#include "console/display_callbacks.h"
#include "console/hook_fills.h"
#include "console/scrollback.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/notify.h"
#include "console/tab_completion.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/fstring.h"
#include "console/terminal.h"
#include "utility/utf8.h"

int PrintColors[7] = {11, 5, 2, 3, 3, 11, 0};
bool VideoActive = false;
int ConsoleTextWidth = 0;

namespace
{

// Newest first.
struct AtExitCommand
{
	AtExitCommand* next;
	FString command;
};
AtExitCommand* atExitCommands = nullptr;

// Texts printed on other threads, waiting for the console's thread.
struct QueuedPrint
{
	int level;
	FString text;
};
std::atomic<std::thread::id> consoleThread{std::thread::id()};
// Between C_InitConsole and C_DeinitConsole; read by the other threads.
std::atomic<bool> sinkOpen{false};
std::atomic<bool> printsQueued{false};
std::mutex queueLock;
std::vector<QueuedPrint> queuedPrints;

void StoreColor(int entry, int value)
{
	PrintColors[entry] = (value < 0 || value > 25) ? 0 : value;
}

// Counts the characters the sink would convert, without the shared
// conversion buffer, which belongs to the console's thread.
int CountCharacters(const char* text)
{
	int count = 0;
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text);
	while (*cursor != 0)
	{
		GetCharFromString(cursor);
		count++;
	}
	return count;
}

int QueueForConsoleThread(int level, const char* text)
{
	if (text == nullptr || *text == '\0' || !sinkOpen.load(std::memory_order_acquire))
	{
		return 0;
	}
	const int count = CountCharacters(text);
	{
		std::lock_guard<std::mutex> guard(queueLock);
		queuedPrints.push_back(QueuedPrint{level, FString(text)});
	}
	printsQueued.store(true, std::memory_order_release);
	return count;
}

bool OnConsoleThread()
{
	const std::thread::id owner = consoleThread.load(std::memory_order_relaxed);
	return owner == std::thread::id() || owner == std::this_thread::get_id();
}

int PrintOnConsoleThread(int level, const char* text)
{
	const PrintHookSlot& printHook = CurrentPrintStringHook();
	if (printHook.hook == nullptr && (ConsoleOutputClosed || conbuffer == nullptr))
	{
		return 0;
	}
	if (text == nullptr || *text == '\0')
	{
		return 0;
	}
	const int type = level & PRINT_TYPES;
	if (printHook.hook == nullptr && type == PRINT_LOG && Logfile == nullptr)
	{
		return 0;
	}

	int count = 0;
	const char* utf8 = MakeUTF8(text, &count);
	if (printHook.hook != nullptr)
	{
		printHook.hook(printHook.context, level, utf8);
		return count;
	}

	FString keptCopy;
	if (type != PRINT_LOG)
	{
		I_PrintStr(utf8);
		conbuffer->AddText(type, utf8);
		FNotifyBufferBase* notify = C_GetNotifyBuffer();
		const bool screenUp = ConsoleDisplay.hasScreen != nullptr && ConsoleDisplay.hasScreen();
		if (VideoActive && screenUp && !(level & PRINT_NONOTIFY) && notify != nullptr && type >= *msg)
		{
			// A status-bar script may print while it takes the message, which
			// overwrites the shared conversion buffer; the log needs the text
			// afterwards.
			keptCopy = utf8;
			utf8 = keptCopy.GetChars();
			notify->AddString(level, keptCopy);
		}
	}
	if (!(level & PRINT_NOLOG) && Logfile != nullptr)
	{
		WriteLineToLog(Logfile, utf8);
	}
	return count;
}

}

CUSTOM_CVAR(Int, developer, 0, Archived | GlobalSection)
{
	DeveloperLevel = self;
}
CVARD(Int, msg, 0, Archived, "Filters HUD message by importance")
CUSTOM_CVAR(Int, msg0color, 11, Archived)
{
	StoreColor(0, self);
}
CUSTOM_CVAR(Int, msg1color, 5, Archived)
{
	StoreColor(1, self);
}
CUSTOM_CVAR(Int, msg2color, 2, Archived)
{
	StoreColor(2, self);
}
CUSTOM_CVAR(Int, msg3color, 3, Archived)
{
	StoreColor(3, self);
}
CUSTOM_CVAR(Int, msg4color, 3, Archived)
{
	StoreColor(4, self);
}
CUSTOM_CVAR(Int, msgmidcolor, 11, Archived)
{
	StoreColor(5, self);
}
CUSTOM_CVAR(Int, msgmidcolor2, 4, Archived)
{
	StoreColor(6, self);
}

void C_DeliverQueuedPrints()
{
	if (!printsQueued.load(std::memory_order_acquire) || !OnConsoleThread())
	{
		return;
	}
	std::vector<QueuedPrint> delivery;
	{
		std::lock_guard<std::mutex> guard(queueLock);
		delivery.swap(queuedPrints);
		printsQueued.store(false, std::memory_order_relaxed);
	}
	for (const QueuedPrint& queued : delivery)
	{
		PrintOnConsoleThread(queued.level, queued.text.GetChars());
	}
}

static int ConsolePrintString(int level, const char* text)
{
	if (!OnConsoleThread())
	{
		return QueueForConsoleThread(level, text);
	}
	C_DeliverQueuedPrints();
	return PrintOnConsoleThread(level, text);
}

namespace
{

int DeveloperVariable()
{
	return *developer;
}

}

void FillPrintSink()
{
	SetPrintSink(ConsolePrintString, DeveloperVariable);
}

void AddToConsole(int level, const char* text)
{
	conbuffer->AddText(level, MakeUTF8(text));
}

void WriteLineToLog(FILE* file, const char* text)
{
	const size_t length = strlen(text);
	std::vector<char> stripped(length + 1);
	size_t out = 0;
	for (const char* cursor = text; *cursor != '\0';)
	{
		if (*cursor != '\x1c')
		{
			stripped[out++] = *cursor++;
			continue;
		}
		++cursor;
		if (*cursor == '[')
		{
			const char* close = strchr(cursor, ']');
			cursor = close != nullptr ? close + 1 : cursor + strlen(cursor);
		}
		else if (*cursor != '\0')
		{
			++cursor;
		}
	}
	stripped[out] = '\0';
	fputs(stripped.data(), file);
	fflush(file);
}

void C_InitConsole(int width, int, bool ingame)
{
	consoleThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
	VideoActive = ingame;
	ConsoleTextWidth = width - 16;
	if (ConsoleDisplay.textWidthChanged != nullptr)
	{
		ConsoleDisplay.textWidthChanged(ConsoleTextWidth);
	}
	if (conbuffer == nullptr)
	{
		conbuffer = new FConsoleBuffer;
	}
	sinkOpen.store(true, std::memory_order_release);
}

void C_DeinitConsole()
{
	while (atExitCommands != nullptr)
	{
		AtExitCommand* command = atExitCommands;
		atExitCommands = command->next;
		AddCommandString(command->command.GetChars(), 0);
		delete command;
	}

	if (ConsoleDisplay.closing != nullptr)
	{
		ConsoleDisplay.closing();
	}

	for (FConsoleCommand*& chain : CommandHash)
	{
		FConsoleCommand** link = &chain;
		while (*link != nullptr)
		{
			FConsoleCommand* command = *link;
			if (command->IsAlias())
			{
				// The destructor unlinks the command from its chain.
				delete command;
			}
			else
			{
				link = &command->next;
			}
		}
	}

	C_ClearTabCommands();
	C_ClearDynCCmds();

	sinkOpen.store(false, std::memory_order_release);
	delete conbuffer;
	conbuffer = nullptr;
	// Whatever other threads still queued has nowhere to go now.
	std::lock_guard<std::mutex> guard(queueLock);
	queuedPrints.clear();
	printsQueued.store(false, std::memory_order_relaxed);
}

CCMD(echo)
{
	const int last = argv.argc() - 1;
	for (int i = 1; i <= last; ++i)
	{
		FString text = strbin1(argv[i]);
		Printf("%s%s", text.GetChars(), i == last ? "\n" : " ");
	}
}

UNSAFE_CCMD(atexit)
{
	if (argv.argc() == 1)
	{
		Printf("Registered atexit commands:\n");
		for (AtExitCommand* command = atExitCommands; command != nullptr; command = command->next)
		{
			Printf("%s\n", command->command.GetChars());
		}
		return;
	}
	for (int i = 1; i < argv.argc(); ++i)
	{
		atExitCommands = new AtExitCommand{atExitCommands, FString(argv[i])};
	}
}
