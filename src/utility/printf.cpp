#include "utility/printf.h"

#include "utility/fstring.h"
#include "utility/utf8.h"

int DeveloperLevel = 0;

namespace
{

PrintSink installedSink = nullptr;
DeveloperLevelQuery developerLevelQuery = nullptr;
PrintHookSlot printHook;

}

void SetPrintSink(PrintSink sink, DeveloperLevelQuery developerLevel)
{
	installedSink = sink;
	developerLevelQuery = developerLevel;
}

PrintHookSlot SetPrintStringHook(PrintStringHook hook, void* context)
{
	PrintHookSlot previous = printHook;
	printHook.hook = hook;
	printHook.context = context;
	return previous;
}

const PrintHookSlot& CurrentPrintStringHook()
{
	return printHook;
}

int PrintString(int level, const char* text)
{
	if (installedSink != nullptr)
	{
		return installedSink(level, text);
	}
	// No console: a hook still sees the text, so tools and tests of the lower
	// layers can read what they print.
	if (printHook.hook == nullptr || text == nullptr || *text == '\0')
	{
		return 0;
	}
	int count = 0;
	const char* utf8 = MakeUTF8(text, &count);
	printHook.hook(printHook.context, level, utf8);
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
	const int developerLevel = developerLevelQuery != nullptr ? developerLevelQuery() : DeveloperLevel;
	if (developerLevel < level)
	{
		return 0;
	}
	va_list arguments;
	va_start(arguments, format);
	int count = VPrintf(PRINT_HIGH, format, arguments);
	va_end(arguments);
	return count;
}
