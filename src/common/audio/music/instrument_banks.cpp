#include "common/audio/music/instrument_banks.h"

#include <tonary.h>

TArray<FString> GetADLBankNames()
{
	TArray<FString> names;
	const char* const* list = nullptr;
	const int count = Tonary_GetADLBanks(&list);
	for (int i = 0; list != nullptr && i < count; i++)
	{
		names.Push(list[i] != nullptr ? list[i] : "");
	}
	return names;
}
