#pragma once
// The list of savegames the load and save menus show, kept current as games
// are saved, and the slot that quicksaves write to.

#include "utility/fstring.h"
#include "utility/tarray.h"

struct FSaveGameNode
{
	FString SaveTitle;
	FString Filename;
};

class FSavegameManagerBase
{
public:
	// After a successful save: the entry of the file takes the new title (a
	// new file gets an entry), becomes the last one saved and, when the
	// save may serve as a quicksave, the quicksave slot if there was none
	// or forceQuicksave asks for it.
	void NotifyNewSave(const FString& file, const FString& title, bool okForQuicksave, bool forceQuicksave);
	void ClearSaveGames();

	TArray<FSaveGameNode> SaveGames;
	int LastSaved = -1;
	int LastAccessed = -1;
	// Index into SaveGames, -1 while no quicksave slot was chosen;
	// PendingQuickSave while the load menu the quickload key opened picks it.
	int QuickSaveSlot = -1;
	static constexpr int PendingQuickSave = -2;

	// The quicksave slot's entry, null while there is none.
	FSaveGameNode* QuickSaveNode()
	{
		return QuickSaveSlot >= 0 && unsigned(QuickSaveSlot) < SaveGames.Size() ? &SaveGames[unsigned(QuickSaveSlot)]
																				 : nullptr;
	}
};

extern FSavegameManagerBase savegameManager;
