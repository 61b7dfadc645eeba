// libFuzzer's set-up of every fuzz program (with VELMOR_FUZZ): the program's
// hook fills for the folders the target links, before the first input. The
// replay program calls the same from its main.

#include "support/linked_hooks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	InstallLinkedHooks();
	return 0;
}
