#include "ui/savegame/savegame_manager.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "filesystem/find_file.h"
#include "filesystem/resource_file.h"
#include "objects/serializer.h"
#include "textures/png_file.h"
#include "textures/png_image.h"
#include "textures/textures.h"
#include "ui/menu/menu.h"
#include "ui/savegame/save_names.h"
#include "ui/savegame/savegame_members.h"
#include "ui/savegame/savegame_wads.h"
#include "utility/cmdlib.h"
#include "utility/string_table.h"
#include "world/save_requests.h"

CVAR(Int, save_sort_order, 0, Archived | GlobalSection)

FSavegameManager savegameManager;

namespace
{

// The engine name and the save versions the list accepts; older archives
// are shown (so they can be deleted) but cannot be loaded.
constexpr const char* ListedEngineName = "VELMOR";
constexpr int NewestListedVersion = 4560;
constexpr int OldestLoadableVersion = 4556;

FSaveGameNode pendingQuickSaveMarker;

// The "info.json" document of an opened savegame; false when the archive
// has none or it does not parse.
bool OpenSaveInfo(FileSys::FResourceFile& archive, FSerializer& arc)
{
	const int entry = archive.FindEntry("info.json");
	if (entry < 0 || OversizedSavegameMember(archive, uint32_t(entry)).IsNotEmpty())
	{
		return false;
	}
	try
	{
		// Read straight into the serializer's own block, parsed where it lies.
		FileSys::FileReader info = archive.GetEntryReader(uint32_t(entry), FileSys::READERKIND_WINDOW, 0);
		return arc.OpenReader(info) && arc.GetError()[0] == '\0';
	}
	catch (const FileSys::FileSystemException&)
	{
		return false;
	}
}

FString InfoString(FSerializer& arc, const char* key)
{
	const char* text = arc.GetString(key);
	return text != nullptr ? FString(text) : FString();
}

FString BaseGameFileName()
{
	const char* name = fileSystem.GetResourceFileName(fileSystem.iwadFile);
	return name != nullptr ? FString(name) : FString();
}

} // namespace

FSavegameManagerBase::FSavegameManagerBase() = default;

FSavegameManagerBase::~FSavegameManagerBase()
{
	ClearSaveGames();
}

FSaveGameNode* FSavegameManagerBase::PendingQuickSave()
{
	return &pendingQuickSaveMarker;
}

void FSavegameManagerBase::ClearSaveGames()
{
	for (FSaveGameNode* node : SaveGames)
	{
		if (!node->bNoDelete)
		{
			if (quickSaveSlot == node)
			{
				quickSaveSlot = nullptr;
			}
			delete node;
		}
	}
	SaveGames.Clear();
}

int FSavegameManagerBase::InsertSaveNode(FSaveGameNode* node)
{
	if (SaveGames.Size() == 0 || node->bOldVersion)
	{
		return int(SaveGames.Push(node));
	}
	const bool newestFirst = save_sort_order == 1;
	unsigned i = 0;
	for (; i < SaveGames.Size(); i++)
	{
		const FSaveGameNode* entry = SaveGames[i];
		if (entry->bOldVersion)
		{
			break;
		}
		if (newestFirst ? entry->CreationTime.CompareNoCase(node->CreationTime) < 0
						: entry->SaveTitle.CompareNoCase(node->SaveTitle) >= 0)
		{
			break;
		}
	}
	SaveGames.Insert(i, node);
	return int(i);
}

int FSavegameManagerBase::NotifyNewSave(const FString& file, const FString& title, bool okForQuicksave,
	bool forceQuicksave)
{
	if (file.IsEmpty())
	{
		return -1;
	}
	ReadSaveStrings();

	FSaveGameNode* node = nullptr;
	for (unsigned i = 0; i < SaveGames.Size(); i++)
	{
		// Names come from one folder, where case does not tell files apart
		// on the device's file system.
		if (SaveGames[i]->Filename.CompareNoCase(file) == 0)
		{
			node = SaveGames[i];
			SaveGames.Delete(i);
			break;
		}
	}
	const bool existed = node != nullptr;
	if (node == nullptr)
	{
		node = new FSaveGameNode;
		node->Filename = file;
	}
	node->SaveTitle = title;
	node->CreationTime = myasctime();
	node->bOldVersion = false;
	node->bMissingWads = false;
	const int index = InsertSaveNode(node);

	if (okForQuicksave)
	{
		if (quickSaveSlot == nullptr || quickSaveSlot == PendingQuickSave() || forceQuicksave)
		{
			quickSaveSlot = node;
		}
		LastSaved = LastAccessed = index;
	}
	else if (!existed)
	{
		LastSaved = LastAccessed = LastSaved + 1;
	}
	return index;
}

int FSavegameManagerBase::RemoveSaveSlot(int index)
{
	// The menu's index counts the new-save line; the last saved and last
	// accessed indices do not.
	const bool newSaveLine = SaveGames.Size() > 0 && SaveGames[0]->bNoDelete;
	const int listIndex = newSaveLine ? index - 1 : index;
	// Only a file the list holds is ever deleted: an index from anywhere
	// else names no file.
	if (listIndex < 0 || unsigned(index) >= SaveGames.Size())
	{
		return index;
	}
	FSaveGameNode* node = SaveGames[unsigned(index)];
	if (node->bNoDelete)
	{
		return index;
	}
	if (node->Filename.IsNotEmpty())
	{
		remove(node->Filename.GetChars());
	}
	UnloadSaveData();
	if (quickSaveSlot == node)
	{
		quickSaveSlot = nullptr;
	}
	delete node;

	for (int* remembered : {&LastSaved, &LastAccessed})
	{
		if (*remembered == listIndex)
		{
			*remembered = -1;
		}
		else if (*remembered > listIndex)
		{
			(*remembered)--;
		}
	}

	SaveGames.Delete(unsigned(index));
	if (unsigned(index) >= SaveGames.Size())
	{
		index--;
	}
	ExtractSaveData(index);
	return index;
}

void FSavegameManagerBase::LoadSavegame(int index)
{
	FSaveGameNode* node = GetSavegame(index);
	if (node == nullptr || node->bNoDelete)
	{
		return;
	}
	PerformLoadGame(node->Filename.GetChars(), true);
	if (quickSaveSlot == PendingQuickSave())
	{
		quickSaveSlot = node;
	}
	M_ClearMenus();
	LastAccessed = index;
}

void FSavegameManagerBase::DoSave(int index, const char* description)
{
	if (index != 0)
	{
		FSaveGameNode* node = GetSavegame(index);
		if (node == nullptr || node->bNoDelete)
		{
			return;
		}
		PerformSaveGame(node->Filename.GetChars(), description);
	}
	else
	{
		FString name;
		for (int number = 0;; number++)
		{
			name = BuildSaveName("save", number);
			if (!FileExists(name.GetChars()))
			{
				break;
			}
		}
		PerformSaveGame(name.GetChars(), description);
	}
	M_ClearMenus();
}

int FSavegameManagerBase::ExtractSaveData(int index)
{
	if (index == -1)
	{
		if (SaveGames.Size() > 0 && SaveGames[0]->bNoDelete)
		{
			index = LastSaved + 1;
		}
		else
		{
			index = LastAccessed < 0 ? 0 : LastAccessed;
		}
	}
	UnloadSaveData();

	FSaveGameNode* node = GetSavegame(index);
	if (node == nullptr || node->Filename.IsEmpty() || node->bOldVersion)
	{
		return index;
	}
	std::unique_ptr<FileSys::FResourceFile> archive(
		FileSys::FResourceFile::OpenResourceFile(node->Filename.GetChars(), true));
	if (archive == nullptr)
	{
		return index;
	}
	FSerializer arc;
	if (OpenSaveInfo(*archive, arc))
	{
		SaveCommentString = ExtractSaveComment(arc);
	}
	const int pictureEntry = archive->FindEntry("savepic.png");
	if (pictureEntry >= 0)
	{
		// Read into memory: the picture must not keep the archive open. A
		// picture that does not unpack leaves the entry without one, as a
		// damaged information document leaves it without its comment.
		FileSys::FileReader reader;
		try
		{
			reader = archive->GetEntryReader(uint32_t(pictureEntry), FileSys::READERKIND_MEMORY, 0);
		}
		catch (const FileSys::FileSystemException&)
		{
			return index;
		}
		if (PNGHandle* png = M_VerifyPNG(reader))
		{
			SavePic.reset(PNGTexture_CreateFromFile(png, node->Filename));
			M_FreePNG(png);
			// The writer stores a 1 x 1 placeholder when it had no picture.
			if (SavePic != nullptr && SavePic->GetTexelWidth() == 1 && SavePic->GetTexelHeight() == 1)
			{
				SavePic.reset();
			}
		}
	}
	return index;
}

void FSavegameManagerBase::UnloadSaveData()
{
	SavePic.reset();
	SaveCommentString = "";
}

void FSavegameManagerBase::ClearSaveStuff()
{
	UnloadSaveData();
	if (quickSaveSlot == PendingQuickSave())
	{
		quickSaveSlot = nullptr;
	}
}

bool FSavegameManagerBase::DrawSavePic(int x, int y, int w, int h)
{
	if (SavePic == nullptr)
	{
		return false;
	}
	DrawTexture(drawer2D, SavePic.get(), x, y, DrawTag_TargetWidth, w, DrawTag_TargetHeight, h, DrawTag_Masked,
		false);
	return true;
}

void FSavegameManagerBase::SetFileInfo(int index)
{
	const FSaveGameNode* node = GetSavegame(index);
	if (node != nullptr && node->Filename.IsNotEmpty())
	{
		SaveCommentString.Format("File on disk:\n%s", node->Filename.GetChars());
	}
}

FSaveGameNode* FSavegameManagerBase::GetSavegame(int index)
{
	return index >= 0 && unsigned(index) < SaveGames.Size() ? SaveGames[unsigned(index)] : nullptr;
}

void FSavegameManagerBase::InsertNewSaveNode()
{
	NewSaveNode.SaveTitle = LocalStrings.GetString("NEWSAVE");
	NewSaveNode.bNoDelete = true;
	SaveGames.Insert(0, &NewSaveNode);
}

bool FSavegameManagerBase::RemoveNewSaveNode()
{
	if (SaveGames.Size() > 0 && SaveGames[0] == &NewSaveNode)
	{
		SaveGames.Delete(0);
		return true;
	}
	return false;
}

void FSavegameManager::PerformSaveGame(const char* file, const char* description)
{
	G_SaveGame(file, description);
}

void FSavegameManager::PerformLoadGame(const char* file, bool hideConsole)
{
	G_LoadGame(file, hideConsole);
}

FString FSavegameManager::ExtractSaveComment(FSerializer& arc)
{
	FString comment = InfoString(arc, "Creation Time");
	if (comment.IsNotEmpty())
	{
		comment += '\n';
	}
	comment += InfoString(arc, "Comment");
	return comment;
}

FString FSavegameManager::BuildSaveName(const char* prefix, int number)
{
	FString name;
	name.Format("%s%02d", prefix, number);
	return G_BuildSaveName(name.GetChars());
}

void FSavegameManager::ReadSaveStrings()
{
	if (save_sort_order != sortOrderSeen)
	{
		ClearSaveGames();
		sortOrderSeen = save_sort_order;
	}
	if (SaveGames.Size() > 0)
	{
		return;
	}
	LastSaved = LastAccessed = -1;
	quickSaveSlot = nullptr;

	const FString folder = G_GetSavegamesFolder();
	const FString baseGame = BaseGameFileName();
	std::vector<FileSys::FileListEntry> files;
	FileSys::ScanDirectory(files, folder.IsEmpty() ? "." : folder.GetChars(), "*.qvs", true);
	for (const FileSys::FileListEntry& file : files)
	{
		if (file.folder)
		{
			continue;
		}
		std::unique_ptr<FileSys::FResourceFile> archive(
			FileSys::FResourceFile::OpenResourceFile(file.filePath.c_str(), true));
		if (archive == nullptr)
		{
			continue;
		}
		FSerializer arc;
		if (!OpenSaveInfo(*archive, arc))
		{
			continue;
		}
		int version = 0;
		arc("Save Version", version);
		// Exactly this engine's name: the list is no place to guess which
		// archives of look-alike names would load.
		if (InfoString(arc, "Engine").Compare(ListedEngineName) != 0 || version > NewestListedVersion)
		{
			continue;
		}
		auto node = std::make_unique<FSaveGameNode>();
		if (version < OldestLoadableVersion)
		{
			node->bOldVersion = true;
		}
		else
		{
			if (InfoString(arc, "Game WAD").CompareNoCase(baseGame) != 0)
			{
				continue;
			}
			node->bMissingWads = !G_CheckSaveGameWads(arc);
		}
		// The folder as save names are built in it, so that a later save
		// of the same file finds this entry.
		node->Filename = folder + file.fileName.c_str();
		node->SaveTitle = InfoString(arc, "Title");
		node->CreationTime = InfoString(arc, "Creation Time");
		InsertSaveNode(node.release());
	}
}
