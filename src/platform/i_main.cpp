#include "i_main.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "velmor_buildinfo.h"

namespace
{

const char* FindOptionValue(int argc, char** argv, const char* option)
{
	for (int i = 1; i + 1 < argc; i++)
	{
		if (strcasecmp(argv[i], option) == 0) return argv[i + 1];
	}
	return nullptr;
}

bool IsRegularFile(const char* path)
{
	struct stat info;
	return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}

int I_Main(int argc, char** argv)
{
	printf("%s version %s\n", VELMOR_ENGINE_NAME, VELMOR_VERSION_STRING);

	const char* iwad = FindOptionValue(argc, argv, "-iwad");
	if (iwad == nullptr)
	{
		printf("No base game given: use -iwad <file>.\n");
		return 0;
	}
	if (!IsRegularFile(iwad))
	{
		fprintf(stderr, "Base game file \"%s\" not found.\n", iwad);
		return 1;
	}
	printf("Base game: %s\n", iwad);
	return 0;
}
