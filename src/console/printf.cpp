#include "printf.h"

#include <cstdio>

#include "fstring.h"
#include "utf8.h"

int DeveloperLevel = 0;

namespace
{
PrintHookSlot printHook;
}

PrintHookSlot SetPrintStringHook(PrintStringHook hook, void* context)
{
	PrintHookSlot previous = printHook;
	printHook.hook = hook;
	printHook.context = context;
	return previous;
}

int PrintString(int level, const char* text)
{
	if (text == nullptr || *text == '\0')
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
	// Without a console buffer or log file, a log-only text has nowhere to go.
	if ((level & PRINT_TYPES) == PRINT_LOG)
	{
		return 0;
	}
	fputs(utf8, stdout);
	return count;
}

int VPrintf(int level, const char* format, va_list arguments)
{
	FString text;
	text.VFormat(format, arguments);
	return PrintString(level, text.GetChars());
}

int Printf(int level, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	int count = VPrintf(level, format, arguments);
	va_end(arguments);
	return count;
}

int Printf(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	int count = VPrintf(PRINT_HIGH, format, arguments);
	va_end(arguments);
	return count;
}

int DPrintf(int level, const char* format, ...)
{
	if (DeveloperLevel < level)
	{
		return 0;
	}
	va_list arguments;
	va_start(arguments, format);
	int count = VPrintf(PRINT_HIGH, format, arguments);
	va_end(arguments);
	return count;
}
