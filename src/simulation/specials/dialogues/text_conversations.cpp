// Text conversation scripts: key = value statements and named blocks, in
// three dialects chosen by the namespace. The richest one names pages, and
// replies and item checks may point at those names; the names are linked
// after each conversation block.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/line_specials.h"
#include "level/mapload/map_loader.h"
#include "level/mapload/text_map.h"
#include "objects/class_registry.h"
#include "simulation/specials/dialogues/conversations.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

namespace
{

// Dialect bits: the two richer ones share the extended keys.
enum : int
{
	DialectOrvik = 1,
	DialectStrife = 2,
	DialectVelmor = 4,
	DialectExtended = DialectOrvik | DialectVelmor,
};

class USDFParser : public UDMFParserBase
{
public:
	USDFParser(MapLoader* loader, FLevelLocals* level) : Loader(loader), Level(level) {}

	bool Parse(int lumpnum, const char* text, int length, const char* name)
	{
		sc.OpenMem(name, text, length);
		sc.SetCMode(true);
		if (!sc.GetString() || !sc.Compare("namespace"))
		{
			sc.ScriptMessage("Dialog script does not define a namespace.\n");
			return false;
		}
		sc.MustGetToken('=');
		sc.MustGetToken(TK_StringConst);
		namespaceName = FName(sc.TokenText);
		sc.MustGetToken(';');
		if (namespaceName == FName("Strife")) dialect = DialectStrife;
		else if (namespaceName == FName("Orvik")) dialect = DialectOrvik;
		else if (namespaceName == FName("Velmor")) dialect = DialectVelmor;
		else
		{
			sc.ScriptMessage("Unknown namespace %s. Ignoring dialogue lump.\n", namespaceName.GetChars());
			return false;
		}

		while (sc.GetString())
		{
			if (sc.Compare("conversation"))
			{
				sc.MustGetToken('{');
				if (!ParseConversation()) return false;
				continue;
			}
			if (sc.Compare("include"))
			{
				sc.MustGetToken('=');
				sc.MustGetToken(TK_StringConst);
				const FString included = sc.TokenText;
				sc.MustGetToken(';');
				Include(lumpnum, included.GetChars());
				continue;
			}
			Skip();
			// A skipped block leaves its closing brace.
			sc.CheckToken('}');
		}
		return true;
	}

private:
	bool Extended() const { return (dialect & DialectExtended) != 0; }

	void Include(int lumpnum, const char* name)
	{
		int included = fileSystem.CheckNumForName(name, FileSys::ns_global);
		if (included < 0) included = fileSystem.CheckNumForFullName(name);
		// Reading a lump that is already being read would never end.
		if (included >= 0 && (included == lumpnum || Loader->ConversationLumpsReading.Find(included) <
				Loader->ConversationLumpsReading.Size()))
		{
			Printf("Recursive dialogue include of %s ignored\n", name);
			return;
		}
		Loader->LoadScriptFile(name, true, 0);
	}

	// An actor value: a conversation ID in Strife's dialect, a class name in
	// the others.
	PClassActor* CheckActorType(FName key)
	{
		if (dialect == DialectStrife)
		{
			return GetStrifeType(CheckInt(key));
		}
		const char* name = CheckString(key);
		PClass* cls = PClass::FindClass(FName(name, true));
		if (cls == nullptr || !cls->IsDescendantOf(FName("Actor")))
		{
			sc.ScriptMessage("Unknown actor class '%s'", name);
			return nullptr;
		}
		return cls;
	}

	PClassActor* CheckInventoryActorType(FName key)
	{
		PClassActor* type = CheckActorType(key);
		return type != nullptr && type->IsDescendantOf(FName("Inventory")) ? type : nullptr;
	}

	bool ParseItemCheck(TArray<FStrifeDialogueItemCheck>& checks)
	{
		FStrifeDialogueItemCheck check;
		while (!sc.CheckToken('}'))
		{
			bool block = false;
			const FName key = ParseKey(true, &block);
			if (block)
			{
				SkipBlockBody();
				continue;
			}
			if (key == FName("Item")) check.Item = CheckInventoryActorType(key);
			else if (key == FName("Amount")) check.Amount = CheckInt(key);
		}
		checks.Push(check);
		return true;
	}

	// The rest of a block whose '{' was read.
	void SkipBlockBody()
	{
		int depth = 1;
		while (depth > 0)
		{
			sc.MustGetAnyToken();
			if (sc.TokenKind == '{') depth++;
			else if (sc.TokenKind == '}') depth--;
		}
	}

	bool ParseChoice(FStrifeDialogueReply** replyptr)
	{
		while (*replyptr != nullptr) replyptr = &(*replyptr)->Next;
		auto* reply = new FStrifeDialogueReply;
		*replyptr = reply;
		bool closeDialog = false;
		FString replyText, quickYes, quickNo, logString;

		while (!sc.CheckToken('}'))
		{
			bool block = false;
			const FName key = ParseKey(true, &block);
			if (block)
			{
				if (key == FName("Cost")) ParseItemCheck(reply->ItemCheck);
				else if (Extended() && key == FName("Require")) ParseItemCheck(reply->ItemCheckRequire);
				else if (Extended() && key == FName("Exclude")) ParseItemCheck(reply->ItemCheckExclude);
				else SkipBlockBody();
				continue;
			}
			if (key == FName("Text")) replyText = CheckString(key);
			else if (key == FName("Displaycost")) reply->NeedsGold = CheckBool(key);
			else if (key == FName("Yesmessage")) quickYes = CheckString(key);
			else if (key == FName("Nomessage")) quickNo = CheckString(key);
			else if (key == FName("Log"))
			{
				const char* log = CheckString(key);
				if (dialect != DialectStrife)
				{
					logString = log;
				}
				else if (strlen(log) > 3 && strncasecmp(log, "LOG", 3) == 0)
				{
					reply->LogNumber = atoi(log + 3);
				}
				else
				{
					sc.ScriptMessage("Log must be in the format of LOG# to compile, ignoring.");
				}
			}
			else if (key == FName("Giveitem")) reply->GiveType = CheckActorType(key);
			else if (key == FName("Special"))
			{
				reply->ActionSpecial = CheckInt(key);
				if (reply->ActionSpecial < 0) reply->ActionSpecial = 0;
			}
			else if (Extended() && key == FName("SpecialName"))
			{
				reply->ActionSpecial = P_FindLineSpecial(CheckString(key));
			}
			else if (key == FName("Arg0") || key == FName("Arg1") || key == FName("Arg2") || key == FName("Arg3") ||
				key == FName("Arg4"))
			{
				reply->Args[key.GetChars()[3] - '0'] = CheckInt(key);
			}
			else if (key == FName("Nextpage"))
			{
				if (dialect == DialectVelmor && sc.TokenKind != TK_IntConst) reply->NextNodeName = CheckString(key);
				else reply->NextNode = CheckInt(key);
			}
			else if (key == FName("Closedialog")) closeDialog = CheckBool(key);
		}

		if (reply->ItemCheck.Size() > 0)
		{
			reply->PrintAmount = reply->ItemCheck[0].Amount;
			if (reply->ItemCheck[0].Amount <= 0) reply->NeedsGold = false;
		}
		reply->Reply = replyText;
		reply->QuickYes = quickYes;
		reply->LogString = logString;
		if (reply->ItemCheck.Size() > 0 && reply->ItemCheck[0].Item != nullptr) reply->QuickNo = quickNo;
		if (reply->NextNode < 0)
		{
			reply->NextNode = reply->NextNode == INT32_MIN ? INT32_MAX : -reply->NextNode;
			reply->CloseDialog = !closeDialog;
		}
		else
		{
			reply->CloseDialog = closeDialog;
		}
		return true;
	}

	bool ParsePage()
	{
		auto* node = new FStrifeDialogueNode;
		node->ThisNodeNum = int(Level->StrifeDialogues.Push(node));
		node->ItemCheckNode = -1;
		FString speakerName, dialogue, goodbye;

		while (!sc.CheckToken('}'))
		{
			bool block = false;
			const FName key = ParseKey(true, &block);
			if (block)
			{
				if (key == FName("Ifitem")) ParseItemCheck(node->ItemCheck);
				else if (key == FName("Choice"))
				{
					if (!ParseChoice(&node->Children)) return false;
				}
				else SkipBlockBody();
				continue;
			}
			if (key == FName("Name")) speakerName = CheckString(key);
			else if (key == FName("Panel")) node->Backdrop = CheckString(key);
			else if (key == FName("Voice"))
			{
				const FString voice = CheckString(key);
				if (voice.IsNotEmpty() && GlobalSoundEngine != nullptr)
				{
					FSoundID sound = GlobalSoundEngine->FindSound(("svox/" + voice).GetChars());
					if (!sound.isvalid() && Extended()) sound = GlobalSoundEngine->FindSound(voice.GetChars());
					node->SpeakerVoice = sound.index();
				}
			}
			else if (key == FName("Dialog")) dialogue = CheckString(key);
			else if (key == FName("Drop")) node->DropType = CheckActorType(key);
			else if (key == FName("Link"))
			{
				if (dialect == DialectVelmor && sc.TokenKind != TK_IntConst) node->ItemCheckNodeName = CheckString(key);
				else node->ItemCheckNode = CheckInt(key);
			}
			else if (Extended() && key == FName("Goodbye")) goodbye = CheckString(key);
			else if (Extended() && key == FName("Userstring")) node->UserData = CheckString(key);
			else if (key == FName("Pagename"))
			{
				if (dialect == DialectVelmor) node->ThisNodeName = CheckString(key);
				else sc.ScriptMessage("'PageName' keyword only supported in the Velmor namespace!");
			}
		}
		node->SpeakerName = speakerName;
		node->Dialogue = dialogue;
		node->Goodbye = goodbye;
		return true;
	}

	bool ParseConversation()
	{
		int convid = -1;
		PClassActor* speaker = nullptr;
		FName menuClass = NAME_None;
		const unsigned firstNew = Level->StrifeDialogues.Size();

		while (!sc.CheckToken('}'))
		{
			bool block = false;
			const FName key = ParseKey(true, &block);
			if (block)
			{
				if (key == FName("Page"))
				{
					if (!ParsePage()) return false;
				}
				else SkipBlockBody();
				continue;
			}
			if (key == FName("Actor"))
			{
				speaker = CheckActorType(key);
				if (dialect == DialectStrife) convid = sc.Number;
			}
			else if (Extended() && key == FName("Id")) convid = CheckInt(key);
			else if (Extended() && key == FName("Class")) menuClass = FName(CheckString(key));
		}

		if (speaker == nullptr && convid == 0)
		{
			sc.ScriptMessage("No valid actor type defined in conversation.");
			return false;
		}
		Level->SetConversation(convid, speaker, int(firstNew));
		for (unsigned i = firstNew; i < Level->StrifeDialogues.Size(); i++)
		{
			Level->StrifeDialogues[i]->SpeakerType = speaker;
			Level->StrifeDialogues[i]->MenuClassName = menuClass;
		}
		if (dialect == DialectVelmor) LinkPageNames(firstNew);
		return true;
	}

	void LinkPageNames(unsigned firstNew)
	{
		TMap<FString, int> names;
		for (unsigned i = firstNew; i < Level->StrifeDialogues.Size(); i++)
		{
			FStrifeDialogueNode* node = Level->StrifeDialogues[i];
			if (node->ThisNodeName.IsEmpty()) continue;
			FString lower = node->ThisNodeName;
			lower.ToLower();
			if (names.CheckKey(lower) != nullptr)
			{
				Printf("Warning! Duplicate page name '%s'!\n", node->ThisNodeName.GetChars());
				continue;
			}
			names.Insert(lower, int(i - firstNew));
			DPrintf(3, "VLSDF linker: Assigning pagename '%s' to node %i\n", lower.GetChars(), node->ThisNodeNum);
		}
		if (names.CountUsed() == 0) return;
		for (unsigned i = firstNew; i < Level->StrifeDialogues.Size(); i++)
		{
			FStrifeDialogueNode* node = Level->StrifeDialogues[i];
			if (node->ItemCheckNodeName.IsNotEmpty())
			{
				FString lower = node->ItemCheckNodeName;
				lower.ToLower();
				if (const int* index = names.CheckKey(lower))
				{
					node->ItemCheckNode = *index + 1;
					DPrintf(3, "VLSDF linker: Item Link '%s' in node %i was index %i\n", lower.GetChars(),
						node->ThisNodeNum, *index);
				}
				else
				{
					Printf("Warning! Reference to non-existent item-linked dialogue page name '%s' in page %i!\n",
						node->ItemCheckNodeName.GetChars(), node->ThisNodeNum);
				}
			}
			for (FStrifeDialogueReply* reply = node->Children; reply != nullptr; reply = reply->Next)
			{
				if (reply->NextNodeName.IsEmpty()) continue;
				FString lower = reply->NextNodeName;
				lower.ToLower();
				if (const int* index = names.CheckKey(lower))
				{
					reply->NextNode = *index + 1;
					DPrintf(3, "VLSDF linker: Nextpage Link '%s' in node %i was index %i\n", lower.GetChars(),
						node->ThisNodeNum, *index);
				}
				else
				{
					Printf("Warning! Reference to non-existent reply-linked dialogue page name '%s' in page %i!\n",
						reply->NextNodeName.GetChars(), node->ThisNodeNum);
				}
			}
		}
	}

	MapLoader* Loader;
	FLevelLocals* Level;
	int dialect = 0;
};

}

bool MapLoader::ParseUSDF(int lumpnum, FileSys::FileReader& lump, int lumplen)
{
	if (lumplen < 0) return false;
	TArray<char> text;
	text.Resize(unsigned(lumplen) + 1);
	const int64_t read = lumplen > 0 ? lump.Read(text.Data(), lumplen) : 0;
	if (read != lumplen) return false;
	text[unsigned(lumplen)] = 0;
	const FString name = lumpnum >= 0 ? FString(fileSystem.GetFileFullName(lumpnum)) : FString("DIALOGUE");

	ConversationLumpsReading.Push(lumpnum);
	bool result = false;
	try
	{
		USDFParser parser(this, Level);
		result = parser.Parse(lumpnum, text.Data(), lumplen, name.GetChars());
	}
	catch (const CRecoverableError& error)
	{
		Printf("%s", error.GetMessage());
		result = false;
	}
	ConversationLumpsReading.Pop();
	return result;
}
