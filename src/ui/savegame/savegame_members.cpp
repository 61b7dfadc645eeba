#include "ui/savegame/savegame_members.h"

#include "filesystem/resource_file.h"

FString OversizedSavegameMember(const FileSys::FResourceFile& archive, uint32_t entry)
{
	FString reason;
	if (entry >= archive.EntryCount())
	{
		return reason;
	}
	const FileSys::ArchiveEntry& member = archive.Entries()[entry];
	if (member.length > MaxSavegameMemberSize)
	{
		reason.Format("its member %s holds %llu bytes, more than the %llu MiB a savegame member may hold",
			member.name != nullptr ? member.name : "", static_cast<unsigned long long>(member.length),
			static_cast<unsigned long long>(MaxSavegameMemberSize >> 20));
	}
	return reason;
}

FString OversizedSavegameMember(const FileSys::FResourceFile& archive)
{
	for (uint32_t i = 0; i < archive.EntryCount(); i++)
	{
		FString reason = OversizedSavegameMember(archive, i);
		if (reason.IsNotEmpty())
		{
			return reason;
		}
	}
	return FString();
}
