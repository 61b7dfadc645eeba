#include "virtualindex.h"

#include "dobjtype.h"
#include "vm.h"

int GetVirtualIndex(PClass* cls, const char* name)
{
	if (cls == nullptr)
	{
		return -1;
	}
	// Without creating the name: a name nobody entered names no function.
	const FName wanted(name, true);
	if (wanted == NAME_None)
	{
		return -1;
	}
	for (unsigned i = 0; i < cls->Virtuals.Size(); i++)
	{
		VMFunction* function = cls->Virtuals[i];
		if (function != nullptr && function->Name == wanted)
		{
			return int(i);
		}
	}
	return -1;
}
