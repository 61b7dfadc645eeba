#include "ui/save_names.h"

#include <cstring>

FString G_BuildSaveName(const char* name)
{
	FString path = name;
	const char* slash = strrchr(name, '/');
	const char* base = slash != nullptr ? slash + 1 : name;
	if (strchr(base, '.') == nullptr)
	{
		path += ".qvs";
	}
	return path;
}
