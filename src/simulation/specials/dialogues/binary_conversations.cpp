// Finding a map's conversation script and reading the binary form: fixed
// page records without a header, in the retail layout or the teaser's.

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "objects/class_registry.h"
#include "simulation/specials/dialogues/conversations.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "world/player.h"

namespace
{

// Record sizes of the two layouts; both hold five replies of 228 bytes.
constexpr int RetailPageSize = 1516;
constexpr int TeaserPageSize = 1488;
constexpr int ReplySize = 228;

int32_t ReadInt32(const uint8_t* bytes)
{
	return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

// A text field: up to the first zero byte or the end of the field.
FString ReadText(const uint8_t* bytes, size_t size)
{
	size_t length = 0;
	while (length < size && bytes[length] != 0) length++;
	return FString(reinterpret_cast<const char*>(bytes), length);
}

PClassActor* InventoryTypeOf(int convid)
{
	PClassActor* type = GetStrifeType(convid);
	return type != nullptr && type->IsDescendantOf(FName("Inventory")) ? type : nullptr;
}

// The key a text is filed under in the string table: upper case, without
// punctuation and blanks, its first five characters.
FString ShortKey(const FString& text)
{
	FString key = text;
	key.ToUpper();
	key.ReplaceChars(".,-+!?'", ' ');
	key.StripChars(' ');
	key.Truncate(5);
	return key;
}

// The key when the string table has it, else the text as written.
FString Localised(const FString& key, const FString& text)
{
	return LocalStrings.CheckString(key.GetChars() + 1) != nullptr ? key : text;
}

const char* LumpNameForMessages(int lumpnum)
{
	return lumpnum >= 0 ? fileSystem.GetFileFullName(lumpnum) : "DIALOGUE";
}

int FindSoundIndex(const char* name)
{
	return GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound(name).index() : 0;
}

}

PClassActor* GetStrifeType(int typenum)
{
	PClassActor** found = StrifeTypes.CheckKey(typenum);
	return found != nullptr ? *found : nullptr;
}

void MapLoader::LoadStrifeConversations(MapData* map, const char* mapname)
{
	if (map != nullptr && map->Size(ML_CONVERSATION) > 0)
	{
		FileSys::FileReader& lump = map->Reader(ML_CONVERSATION);
		LoadScriptFile(nullptr, -1, lump, int(map->Size(ML_CONVERSATION)), false, 0);
		return;
	}

	bool addedDialogues = false;
	for (const FString& name : gameinfo.adddialogues)
	{
		if (LoadScriptFile(name.GetChars(), true, 0)) addedDialogues = true;
	}

	if (mapname != nullptr && strncasecmp(mapname, "MAP", 3) == 0)
	{
		// The map's number as the last two characters of the script's name.
		char number[3] = {};
		for (int i = 0; i < 2 && mapname[3 + i] != 0; i++) number[i] = mapname[3 + i];
		FString textName = FString("DIALOG") + number;
		FString binaryName = FString("SCRIPT") + number;
		if (LoadScriptFile(textName.GetChars(), false, 2) || LoadScriptFile(binaryName.GetChars(), false, 1)) return;
	}

	if (gameinfo.dialogue.IsNotEmpty() && LoadScriptFile(gameinfo.dialogue.GetChars(), false, 0))
	{
		if (addedDialogues)
		{
			Printf("\034GWarning! Dialogue was mixed with AddDialogues! Previous AddDialogues have been overwritten\n");
		}
		return;
	}
	LoadScriptFile("SCRIPT00", false, 1);
}

bool MapLoader::LoadScriptFile(const char* name, bool include, int type)
{
	int lumpnum = fileSystem.CheckNumForName(name, FileSys::ns_global);
	if (lumpnum < 0) lumpnum = fileSystem.CheckNumForFullName(name);
	if (lumpnum < 0)
	{
		if (type == 0) Printf("\034GCould not find dialog file %s\n", name);
		return false;
	}
	// Only the games' own scripts have their texts in the string table.
	const char* archive = fileSystem.GetResourceFileName(fileSystem.GetFileContainer(lumpnum));
	FileSys::FileReader lump = fileSystem.OpenFileReader(lumpnum, FileSys::READERKIND_MEMORY, 0);
	return LoadScriptFile(IsStrifeLogArchive(archive) ? name : nullptr, lumpnum, lump,
		int(fileSystem.FileLength(lumpnum)), include, type);
}

bool MapLoader::LoadScriptFile(const char* name, int lumpnum, FileSys::FileReader& lump, int numnodes, bool include,
	int type)
{
	// A lump too short to hold four bytes is no text: it is binary of the
	// wrong length.
	uint8_t head[4] = {};
	const bool text = numnodes >= 4 && lump.Read(head, 4) == 4 && head[0] != 0 && head[1] != 0 && head[2] != 0 &&
		head[3] != 0;
	lump.Seek(0, SEEK_SET);

	if ((type == 1 && text) || (type == 2 && !text))
	{
		Printf(PRINT_MEDIUM, "Incorrect data format for conversation script in %s.\n", LumpNameForMessages(lumpnum));
		return false;
	}
	if (text)
	{
		ParseUSDF(lumpnum, lump, numnodes);
		return true;
	}

	// The shared pages come first, so the map's own follow them.
	if (!include) LoadScriptFile("SCRIPT00", true, 1);
	const bool teaser = (gameinfo.flags & GI_SHAREWARE) != 0;
	const int recordSize = teaser ? TeaserPageSize : RetailPageSize;
	if (numnodes < 0 || numnodes % recordSize != 0)
	{
		Printf(PRINT_MEDIUM, "Incorrect data format for conversation script in %s.\n", LumpNameForMessages(lumpnum));
		return false;
	}
	TArray<uint8_t> bytes;
	bytes.Resize(unsigned(numnodes));
	if (numnodes > 0 && lump.Read(bytes.Data(), numnodes) != numnodes)
	{
		Printf(PRINT_MEDIUM, "Incorrect data format for conversation script in %s.\n", LumpNameForMessages(lumpnum));
		return false;
	}
	uint32_t prevSpeakerType = 0;
	for (int position = 0; position < numnodes; position += recordSize)
	{
		const uint8_t* record = bytes.Data() + position;
		FStrifeDialogueNode* node = teaser ? ReadTeaserNode(name, record, position, prevSpeakerType)
										   : ReadRetailNode(name, record, position, prevSpeakerType);
		node->ThisNodeNum = int(Level->StrifeDialogues.Push(node));
	}
	return true;
}

// Registers the page as the start of its speaker's conversation when the
// speaker differs from the previous record's.
static void StartSpeakerRun(FLevelLocals* level, FStrifeDialogueNode* node, int32_t speakerType,
	uint32_t& prevSpeakerType)
{
	node->SpeakerType = GetStrifeType(speakerType);
	if (speakerType >= 0 && uint32_t(speakerType) != prevSpeakerType)
	{
		level->SetConversation(speakerType, node->SpeakerType, int(level->StrifeDialogues.Size()));
		prevSpeakerType = uint32_t(speakerType);
	}
}

static FString PageText(const char* name, int position, const FString& text)
{
	if (name == nullptr || strncmp(text.GetChars(), "RANDOM_", 7) == 0) return text;
	FString key;
	key.Format("$TXT_DLG_%s_d%d_%s", name, position, ShortKey(text).GetChars());
	return Localised(key, text);
}

static FString SpeakerNameOf(const char* name, const FString& speaker)
{
	if (name == nullptr || speaker.IsEmpty()) return speaker;
	FString key = "$TXT_SPEAKER_" + speaker;
	key.ReplaceChars(" '", '_');
	return Localised(key, speaker);
}

FStrifeDialogueNode* MapLoader::ReadRetailNode(const char* name, const uint8_t* record, int position,
	uint32_t& prevSpeakerType)
{
	auto* node = new FStrifeDialogueNode;
	StartSpeakerRun(Level, node, ReadInt32(record), prevSpeakerType);
	node->Dialogue = PageText(name, position, ReadText(record + 56, 320));
	node->Backdrop = ReadText(record + 48, 8);
	const FString voice = ReadText(record + 40, 8);
	node->SpeakerVoice = voice.IsNotEmpty() ? FindSoundIndex(("svox/" + voice).GetChars()) : 0;
	node->SpeakerName = SpeakerNameOf(name, ReadText(record + 24, 16));
	node->DropType = GetStrifeType(ReadInt32(record + 4));
	for (int i = 0; i < 3; i++) node->ItemCheck.Push({ InventoryTypeOf(ReadInt32(record + 8 + 4 * i)), -1 });
	node->ItemCheckNode = ReadInt32(record + 20);
	ParseReplies(name, position, &node->Children, record + 376);
	return node;
}

FStrifeDialogueNode* MapLoader::ReadTeaserNode(const char* name, const uint8_t* record, int position,
	uint32_t& prevSpeakerType)
{
	// Keys go by the retail script's record positions.
	position = int(int64_t(position) * RetailPageSize / TeaserPageSize);
	auto* node = new FStrifeDialogueNode;
	StartSpeakerRun(Level, node, ReadInt32(record), prevSpeakerType);
	node->Dialogue = PageText(name, position, ReadText(record + 28, 320));
	const int32_t voice = ReadInt32(record + 8);
	if (voice != 0)
	{
		FString sound;
		sound.Format("svox/voc%d", voice);
		node->SpeakerVoice = FindSoundIndex(sound.GetChars());
	}
	node->SpeakerName = SpeakerNameOf(name, ReadText(record + 12, 16));
	node->DropType = GetStrifeType(ReadInt32(record + 4));
	for (int i = 0; i < 3; i++) node->ItemCheck.Push({ nullptr, -1 });
	node->ItemCheckNode = 0;
	ParseReplies(name, position, &node->Children, record + 348);
	return node;
}

void MapLoader::ParseReplies(const char* name, int position, FStrifeDialogueReply** replyptr, const uint8_t* replies)
{
	while (*replyptr != nullptr) replyptr = &(*replyptr)->Next;
	for (int i = 0; i < 5; i++)
	{
		const uint8_t* record = replies + i * ReplySize;
		const FString replyText = ReadText(record + 28, 32);
		const int32_t link = ReadInt32(record + 140);
		// An empty slot still counts for the numbers in later replies' keys.
		if (replyText.IsEmpty() && link == 0) continue;

		auto* reply = new FStrifeDialogueReply;
		if (link < 0)
		{
			reply->NextNode = link == INT32_MIN ? INT32_MAX : -link;
			reply->CloseDialog = false;
		}
		else
		{
			reply->NextNode = link;
		}
		reply->LogNumber = ReadInt32(record + 144);
		reply->GiveType = GetStrifeType(ReadInt32(record));
		for (int k = 0; k < 3; k++)
		{
			reply->ItemCheck.Push({ InventoryTypeOf(ReadInt32(record + 4 + 4 * k)), ReadInt32(record + 16 + 4 * k) });
		}
		reply->PrintAmount = reply->ItemCheck[0].Amount;
		reply->NeedsGold = reply->ItemCheck[0].Amount > 0;

		FString key;
		if (name != nullptr)
		{
			key.Format("$TXT_RPLY%d_%s_d%d_%s", i, name, position, ShortKey(replyText).GetChars());
			reply->Reply = Localised(key, replyText);
		}
		else
		{
			reply->Reply = replyText;
		}

		const FString yes = ReadText(record + 60, 80);
		if (yes.IsNotEmpty() && yes != "." && yes != "_")
		{
			if (name != nullptr)
			{
				key.Format("$TXT_RYES%d_%s_d%d_%s", i, name, position, ShortKey(yes).GetChars());
				reply->QuickYes = Localised(key, yes);
			}
			else
			{
				reply->QuickYes = yes;
			}
		}

		if (reply->ItemCheck[0].Item != nullptr)
		{
			const FString no = ReadText(record + 148, 80);
			if (name != nullptr)
			{
				key.Format("$TXT_RNO%d_%s_d%d_%s", i, name, position, ShortKey(no).GetChars());
				reply->QuickNo = Localised(key, no);
			}
			else
			{
				reply->QuickNo = no;
			}
		}
		*replyptr = reply;
		replyptr = &reply->Next;
	}
}
