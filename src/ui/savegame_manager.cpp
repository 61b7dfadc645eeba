#include "ui/savegame_manager.h"

FSavegameManagerBase savegameManager;

void FSavegameManagerBase::NotifyNewSave(const FString& file, const FString& title, bool okForQuicksave,
	bool forceQuicksave)
{
	int index = -1;
	for (unsigned i = 0; i < SaveGames.Size(); i++)
	{
		// Names come from the same folder, where case does not tell files
		// apart on the device's file system.
		if (SaveGames[i].Filename.CompareNoCase(file) == 0)
		{
			index = int(i);
			break;
		}
	}
	if (index < 0)
	{
		FSaveGameNode node;
		node.Filename = file;
		index = int(SaveGames.Push(node));
	}
	SaveGames[unsigned(index)].SaveTitle = title;
	LastSaved = LastAccessed = index;
	if (okForQuicksave && (QuickSaveSlot < 0 || forceQuicksave))
	{
		QuickSaveSlot = index;
	}
}

void FSavegameManagerBase::ClearSaveGames()
{
	SaveGames.Clear();
	LastSaved = LastAccessed = QuickSaveSlot = -1;
}
