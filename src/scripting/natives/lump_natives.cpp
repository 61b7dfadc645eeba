// The lump directory as scripts see it ("Wads"). Lump and container numbers
// come from scripts unchecked; the directory answers its fall-back value for
// a number it does not know, and the natives that would read past it check
// first.

#include <string>

#include "filesystem/lump_text.h"
#include "filesystem/filesystem.h"
#include "utility/fstring.h"
#include "scripting/vm/vm.h"
#include "scripting/vm/natives.h"

namespace
{
bool LumpInDirectory(int lump)
{
	return lump >= 0 && lump < fileSystem.GetNumEntries();
}
}

VELMOR_NATIVE(_Wads, GetNumLumps)
{
	return NativeReturnInt(ret, returnCount, fileSystem.GetNumEntries());
}

VELMOR_NATIVE(_Wads, CheckNumForName)
{
	const int lump = fileSystem.CheckNumForName(NativeStringParam(param, 0).GetChars(), param[1].i, param[2].i, param[3].i != 0);
	return NativeReturnInt(ret, returnCount, lump);
}

VELMOR_NATIVE(_Wads, CheckNumForFullName)
{
	return NativeReturnInt(ret, returnCount, fileSystem.CheckNumForFullName(NativeStringParam(param, 0).GetChars(), false, 0, false));
}

VELMOR_NATIVE(_Wads, FindLump)
{
	int start = param[1].i;
	if (!LumpInDirectory(start))
	{
		return NativeReturnInt(ret, returnCount, -1);
	}
	return NativeReturnInt(ret, returnCount, fileSystem.FindLump(NativeStringParam(param, 0).GetChars(), &start, param[2].i != 0));
}

VELMOR_NATIVE(_Wads, FindLumpFullName)
{
	int start = param[1].i;
	if (!LumpInDirectory(start))
	{
		return NativeReturnInt(ret, returnCount, -1);
	}
	return NativeReturnInt(ret, returnCount,
		fileSystem.FindLumpFullName(NativeStringParam(param, 0).GetChars(), &start, param[2].i != 0));
}

VELMOR_NATIVE(_Wads, GetLumpName)
{
	return NativeReturnString(ret, returnCount, fileSystem.GetFileShortName(param[0].i));
}

VELMOR_NATIVE(_Wads, GetLumpFullName)
{
	return NativeReturnString(ret, returnCount, fileSystem.GetFileFullName(param[0].i, true));
}

VELMOR_NATIVE(_Wads, GetLumpContainer)
{
	return NativeReturnInt(ret, returnCount, fileSystem.GetFileContainer(param[0].i));
}

VELMOR_NATIVE(_Wads, GetContainerName)
{
	return NativeReturnString(ret, returnCount, fileSystem.GetResourceFileName(param[0].i));
}

VELMOR_NATIVE(_Wads, GetLumpFullPath)
{
	const std::string path = fileSystem.GetFileFullPath(param[0].i);
	return NativeReturnString(ret, returnCount, path.c_str());
}

VELMOR_NATIVE(_Wads, GetLumpNamespace)
{
	return NativeReturnInt(ret, returnCount, fileSystem.GetFileNamespace(param[0].i));
}

VELMOR_NATIVE(_Wads, ReadLump)
{
	const int lump = param[0].i;
	// Binary lumps are read whole: a script may parse data past a zero byte.
	const FString data = LumpInDirectory(lump) ? GetStringFromLump(lump, false) : FString();
	return NativeReturnString(ret, returnCount, data);
}

VELMOR_NATIVE(_Wads, GetLumpLength)
{
	return NativeReturnInt(ret, returnCount, int(fileSystem.FileLength(param[0].i)));
}
