// The console as scripts see it ("Console"), and the command runner of the
// option menus' command items.

#include <string>

#include "ui/console_pane.h"
#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "utility/fstring.h"
#include "ui/menu/menu.h"
#include "console/printf.h"
#include "scripting/vm/string_format.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{
// Whether the script function that called the native was compiled from the
// engine's own archive, the file start-up marked as such; with none loaded
// no script is trusted. A script function names its lump as the scanner did,
// "<archive file>:<lump path>", which a mod's archive of the same file name
// may imitate, so the lump must be one of the engine archive's own. The
// engine calling the native without any script in between is trusted too.
bool CalledFromEngineScript()
{
	VMFrame* frame = GlobalVMStack.TopFrame();
	if (frame == nullptr || frame->Func == nullptr)
	{
		return true;
	}
	const FString& source = frame->Func->SourceFile;
	const int engineArchive = fileSystem.GetEngineArchive();
	if (engineArchive < 0 || source.IsEmpty())
	{
		return false;
	}
	for (int lump = fileSystem.GetFirstEntry(engineArchive), last = fileSystem.GetLastEntry(engineArchive); lump <= last;
		 lump++)
	{
		if (fileSystem.GetFileFullPath(lump) == source.GetChars())
		{
			return true;
		}
	}
	return false;
}
}

VELMOR_NATIVE(DOptionMenuItemCommand, DoCommand)
{
	const FString& command = NativeStringParam(param, 0);
	if (DMenu::InMenu == 0)
	{
		ThrowAbortException(X_OTHER, "Attempt to execute CCMD '%s' outside of menu code", command.GetChars());
	}
	// The caller may ask for the unsafe context but never leave it: a mod's
	// menu always runs its commands as untrusted text.
	const bool unsafe = UnsafeContext || param[1].i != 0 || !CalledFromEngineScript();
	UnsafeContextScope scope(unsafe);
	AddCommandString(command.GetChars(), 0);
	return 0;
}

VELMOR_NATIVE(_Console, HideConsole)
{
	C_HideConsole();
	return 0;
}

VELMOR_NATIVE(_Console, Printf)
{
	const FString text = FStringFormat(param, paramCount, 0);
	Printf("%s\n", text.GetChars());
	return 0;
}

VELMOR_NATIVE(_Console, PrintfEx)
{
	const int level = param[0].i;
	const FString text = FStringFormat(param, paramCount, 1);
	Printf(level, "%s\n", text.GetChars());
	return 0;
}

VELMOR_NATIVE(_Console, DebugPrintf)
{
	const int level = param[0].i;
	const FString text = FStringFormat(param, paramCount, 1);
	DPrintf(level, "%s\n", text.GetChars());
	return 0;
}
