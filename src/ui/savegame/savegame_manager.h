#pragma once
// The list of savegames the load and save menus show, kept current as games
// are saved and deleted, the picture and comment of the highlighted one, and
// the slot that quick saves write to.

#include <memory>

#include "console/cvars.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class FGameTexture;
class FSerializer;

struct FSaveGameNode
{
	FString SaveTitle;
	FString Filename;
	// "%F %T" text; compared as text to sort newest first.
	FString CreationTime;
	bool bOldVersion = false;
	bool bMissingWads = false;
	// The manager's own new-savegame line, which the list never frees.
	bool bNoDelete = false;
};

class FSavegameManagerBase
{
public:
	FSavegameManagerBase();
	virtual ~FSavegameManagerBase();
	FSavegameManagerBase(const FSavegameManagerBase&) = delete;
	FSavegameManagerBase& operator=(const FSavegameManagerBase&) = delete;

	virtual void PerformSaveGame(const char* file, const char* description) = 0;
	virtual void PerformLoadGame(const char* file, bool hideConsole) = 0;
	virtual FString ExtractSaveComment(FSerializer& arc) = 0;
	virtual FString BuildSaveName(const char* prefix, int number) = 0;
	virtual void ReadSaveStrings() = 0;

	void ClearSaveGames();
	int InsertSaveNode(FSaveGameNode* node);
	// After a successful save: the file's entry takes the title and the
	// current time (a new file gets an entry) and moves to its sorted place;
	// returns its index.
	int NotifyNewSave(const FString& file, const FString& title, bool okForQuicksave, bool forceQuicksave);
	// Deletes the file of the entry at the menu's index (the new-save line
	// counted); returns the index to highlight next.
	int RemoveSaveSlot(int index);
	void LoadSavegame(int index);
	void DoSave(int index, const char* description);
	int ExtractSaveData(int index);
	void UnloadSaveData();
	void ClearSaveStuff();
	bool DrawSavePic(int x, int y, int w, int h);
	void SetFileInfo(int index);
	unsigned SavegameCount() const { return SaveGames.Size(); }
	// Null for an index outside the list.
	FSaveGameNode* GetSavegame(int index);
	void InsertNewSaveNode();
	bool RemoveNewSaveNode();

	// The marker quickSaveSlot holds while the next save or load chosen in
	// the menus is to become the quick-save slot; it is never a list entry.
	static FSaveGameNode* PendingQuickSave();
	// The quick-save slot's entry, null while there is none or it is pending.
	FSaveGameNode* QuickSaveNode() const
	{
		return quickSaveSlot == PendingQuickSave() ? nullptr : quickSaveSlot;
	}
	const FGameTexture* SavePicture() const { return SavePic.get(); }

protected:
	TArray<FSaveGameNode*> SaveGames;
	FSaveGameNode NewSaveNode;

public:
	int LastSaved = -1;
	int LastAccessed = -1;

protected:
	std::unique_ptr<FGameTexture> SavePic;

public:
	int WindowSize = 0;
	FString SaveCommentString;
	FSaveGameNode* quickSaveSlot = nullptr;
};

class FSavegameManager : public FSavegameManagerBase
{
public:
	void PerformSaveGame(const char* file, const char* description) override;
	void PerformLoadGame(const char* file, bool hideConsole) override;
	FString ExtractSaveComment(FSerializer& arc) override;
	FString BuildSaveName(const char* prefix, int number) override;
	void ReadSaveStrings() override;

private:
	int sortOrderSeen = -1;
};

extern FSavegameManager savegameManager;

EXTERN_CVAR(Int, save_sort_order)
