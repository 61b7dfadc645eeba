#include "platform/os_detection.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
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

FString DescribeOS(const char* osReleasePath)
{
	FString description;
	// The first release file that exists names the system, even when it has
	// no name line: a later one would describe some other installation.
	const char* const defaults[] = {"/etc/os-release", "/usr/lib/os-release"};
	for (const char* path : defaults)
	{
		const char* candidate = osReleasePath != nullptr ? osReleasePath : path;
		struct stat info;
		if (stat(candidate, &info) == 0)
		{
			description = ReadOSPrettyName(candidate);
			break;
		}
		if (osReleasePath != nullptr)
			break;
	}
	utsname system;
	if (uname(&system) == 0)
		description.AppendFormat("%s%s %s on %s", description.IsEmpty() ? "" : ", ", system.sysname, system.release,
			system.machine);
	return description;
}

void I_DetectOS(const char* osReleasePath)
{
	const FString description = DescribeOS(osReleasePath);
	if (!description.IsEmpty())
		Printf("OS: %s\n", description.GetChars());
}
