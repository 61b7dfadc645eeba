#include "console/hook_fills.h"

void InstallConsoleHooks()
{
	FillPrintSink();
	FillRenderStyleHooks();
}
