#include "console/working_folder.h"

#include <cstdlib>
#include <unistd.h>

FString I_GetCWD()
{
	// getcwd with a null buffer allocates one as large as the path needs.
	char* path = getcwd(nullptr, 0);
	if (path == nullptr)
	{
		return ".";
	}
	FString result = path;
	free(path);
	return result;
}

bool I_ChDir(const char* path)
{
	return path != nullptr && chdir(path) == 0;
}
