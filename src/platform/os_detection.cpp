#include "platform/os_detection.h"

#include <cstdio>
#include <cstring>
#include <sys/utsname.h>

#include "utility/printf.h"

FString ReadOSPrettyName(const char* osReleasePath)
{
	FILE* file = fopen(osReleasePath, "r");
	if (file == nullptr)
		return FString();
	static constexpr char key[] = "PRETTY_NAME=";
	FString result;
	char line[1024];
	while (fgets(line, sizeof(line), file) != nullptr)
	{
		if (strncmp(line, key, sizeof(key) - 1) != 0)
			continue;
		size_t length = strcspn(line, "\r\n");
		const char* value = line + sizeof(key) - 1;
		length -= sizeof(key) - 1;
		if (length >= 2 && (value[0] == '"' || value[0] == '\'') && value[length - 1] == value[0])
		{
			value++;
			length -= 2;
		}
		result = FString(value, length);
		break;
	}
	fclose(file);
	return result;
}

void I_DetectOS(const char* osReleasePath)
{
	FString name = ReadOSPrettyName(osReleasePath);
	if (name.IsEmpty())
		name = "Unknown";
	utsname system;
	if (uname(&system) != 0)
	{
		Printf("OS: %s\n", name.GetChars());
		return;
	}
	Printf("OS: %s, %s %s (%s)\n", name.GetChars(), system.sysname, system.release, system.machine);
}
