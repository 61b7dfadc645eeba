#include "utility/cpu_info.h"

#include <cstring>

CPUInfo CPU;

void CheckCPUID(CPUInfo* info)
{
	memset(info, 0, sizeof(*info));
	// Every arm64 core the program runs on has lines of at least this size;
	// padding by it is enough to keep canvas lines apart.
	info->DataL1LineSize = 32;
}

FString DumpCPUInfo(const CPUInfo* info, bool verbose)
{
	return FString();
}
