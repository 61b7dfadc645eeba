#include "level/gamedefs/editor_numbers.h"

#include <algorithm>
#include <strings.h>

#include "console/dispatch.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/mapinfo/map_info.h"
#include "objects/class_registry.h"
#include "level/line_specials.h"
#include "world/actor.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"

TMap<int, EditorNumberDefinition> PendingEditorNumbers;
TMap<int, MapinfoSpawnItem> PendingSpawnNumbers;
TMap<int, MapinfoSpawnItem> PendingConversationIDs;
TMap<int, EditorNumberEntry> EditorNumberMap;

namespace
{
const char* const SpecialMapThingNames[] = {
	"$Player1Start", "$Player2Start", "$Player3Start", "$Player4Start", "$Player5Start", "$Player6Start",
	"$Player7Start", "$Player8Start", "$DeathmatchStart", "$SSeqOverride", "$PolyAnchor", "$PolySpawn",
	"$PolySpawnCrush", "$PolySpawnHurt", "$SlopeFloorPointLine", "$SlopeCeilingPointLine", "$SetFloorSlope",
	"$SetCeilingSlope", "$VavoomFloor", "$VavoomCeiling", "$CopyFloorPlane", "$CopyCeilingPlane",
	"$VertexFloorZ", "$VertexCeilingZ", "$EDThing", nullptr,
};
static_assert(sizeof(SpecialMapThingNames) / sizeof(SpecialMapThingNames[0]) == SMT_Count + 1);

// The actor class of a definition's name; an unknown or non-actor class is
// listed with where it was named and counted.
PClassActor* ResolveActorClass(FName name, const FString& filename, int line, int& failures)
{
	PClass* cls = PClass::FindClass(name);
	if (cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		return cls;
	}
	Printf("\034GScript error, \"%s\" line %d:\nUnknown actor class %s\n", filename.GetChars(), line, name.GetChars());
	failures++;
	return nullptr;
}

// The head of an entry of a numbered block, "number = name", with the name
// in the scanner's token and a message for a number given twice; false at
// the block's closing brace.
bool ReadNumberedEntry(FScanner& sc, TArray<int>& seen, const char* what, int& number, bool& duplicate)
{
	if (sc.CheckString("}")) return false;
	if (!sc.CheckNumber()) sc.ScriptError("Number expected");
	number = sc.Number;
	sc.MustGetStringName("=");
	sc.MustGetString();
	duplicate = false;
	for (int earlier : seen) duplicate |= earlier == number;
	if (duplicate) sc.ScriptMessage("%s %d defined more than once", what, number);
	seen.Push(number);
	return true;
}

void ParseClassNumberBlock(FMapInfoParser& parser, TMap<int, MapinfoSpawnItem>& pending, const char* what)
{
	FScanner& sc = parser.sc;
	TArray<int> seen;
	const FString filename = sc.SourceName;
	parser.ParseOpenBrace();
	int number = 0;
	bool duplicate = false;
	while (ReadNumberedEntry(sc, seen, what, number, duplicate))
	{
		if (!duplicate && number < 0) sc.ScriptMessage("%s must be positive, got %d", what, number);
		MapinfoSpawnItem item;
		item.classname = FName(sc.TokenText);
		item.filename = filename;
		item.linenum = sc.Line;
		pending[number] = item;
	}
}

// The map's table sorted by number, for the listing commands.
template<class Value>
TArray<int> SortedKeys(const TMap<int, Value>& map)
{
	TArray<int> keys;
	for (const auto& pair : map) keys.Push(pair.Key);
	std::sort(keys.begin(), keys.end());
	return keys;
}
} // namespace

const char* SpecialMapThingName(int kind)
{
	return kind >= 1 && kind <= SMT_Count ? SpecialMapThingNames[kind - 1] : nullptr;
}

EditorNumberEntry* FindEditorNumber(int number)
{
	return EditorNumberMap.CheckKey(number);
}

void FMapInfoParser::ParseDoomEdNums()
{
	TArray<int> seen;
	const FString filename = sc.SourceName;
	ParseOpenBrace();
	int number = 0;
	bool duplicate = false;
	while (ReadNumberedEntry(sc, seen, "Editor Number", number, duplicate))
	{
		EditorNumberDefinition definition;
		if (sc.TokenText[0] == '$')
		{
			definition.special = int16_t(sc.MustMatchString(SpecialMapThingNames) + 1);
		}
		else
		{
			definition.classname = FName(sc.TokenText);
		}
		definition.filename = filename;
		definition.linenum = sc.Line;

		bool argumentsFollow = false;
		if (sc.CheckString(","))
		{
			if (sc.CheckString("noskillflags"))
			{
				definition.noskillflags = true;
				argumentsFollow = sc.CheckString(",");
			}
			else
			{
				argumentsFollow = true;
			}
		}
		if (argumentsFollow)
		{
			definition.argsdefined = 5;
			if (definition.special < 0) definition.special = 0;
			int minArgs = 0;
			int maxArgs = 5;
			FString specialName;
			bool complete = false;
			if (!sc.CheckNumber())
			{
				sc.MustGetString();
				specialName = sc.TokenText;
				definition.special = int16_t(P_FindLineSpecial(sc.TokenText, &minArgs, &maxArgs));
				if (definition.special == 0 || minArgs < 0)
				{
					sc.ScriptMessage("Invalid special %s for Editor Number %d", specialName.GetChars(), number);
					minArgs = 0;
					maxArgs = 5;
				}
				if (!sc.CheckString(","))
				{
					if (minArgs != 0)
					{
						sc.ScriptMessage("Incorrect number of args for special %s, min = %d, max = %d, found = 0",
							specialName.GetChars(), minArgs, maxArgs);
					}
					complete = true;
				}
				else
				{
					sc.MustGetNumber();
				}
			}
			if (!complete)
			{
				int count = 0;
				while (true)
				{
					definition.args[count++] = sc.Number;
					if (count == 5 || !sc.CheckString(",")) break;
					if (sc.CheckString("+"))
					{
						definition.argsdefined = uint8_t(count);
						break;
					}
					sc.MustGetNumber();
				}
				if (specialName.IsNotEmpty() && (count < minArgs || count > maxArgs))
				{
					sc.ScriptMessage("Incorrect number of args for special %s, min = %d, max = %d, found = %d",
						specialName.GetChars(), minArgs, maxArgs, count);
				}
			}
		}
		PendingEditorNumbers[number] = definition;
	}
}

void FMapInfoParser::ParseSpawnNums()
{
	ParseClassNumberBlock(*this, PendingSpawnNumbers, "Spawn number");
}

void FMapInfoParser::ParseConversationIDs()
{
	ParseClassNumberBlock(*this, PendingConversationIDs, "Conversation ID");
}

void InitActorNumsFromMapinfo()
{
	EditorNumberMap.Clear();
	int failures = 0;
	for (const auto& pair : PendingEditorNumbers)
	{
		const EditorNumberDefinition& definition = pair.Value;
		EditorNumberEntry entry;
		if (definition.classname != NAME_None)
		{
			entry.Type = ResolveActorClass(definition.classname, definition.filename, definition.linenum, failures);
		}
		entry.Special = definition.special;
		entry.ArgsDefined = definition.argsdefined;
		entry.NoSkillFlags = definition.noskillflags;
		std::copy(std::begin(definition.args), std::end(definition.args), entry.Args);
		EditorNumberMap[pair.Key] = entry;
	}
	PendingEditorNumbers.Clear();
	if (failures > 0) I_Error("%d unknown actor classes found", failures);
}

void InitClassMap(TMap<int, PClassActor*>& out, TMap<int, MapinfoSpawnItem>& pending)
{
	out.Clear();
	int failures = 0;
	for (const auto& pair : pending)
	{
		const MapinfoSpawnItem& item = pair.Value;
		if (item.classname == NAME_None)
		{
			out.Remove(pair.Key);
			continue;
		}
		out[pair.Key] = ResolveActorClass(item.classname, item.filename, item.linenum, failures);
	}
	pending.Clear();
	if (failures > 0) I_Error("%d unknown actor classes found", failures);
}

void InitSpawnablesFromMapinfo()
{
	InitClassMap(SpawnNumberMap, PendingSpawnNumbers);
	InitClassMap(ConversationIDMap, PendingConversationIDs);
}

CCMD(dumpmapthings)
{
	if (EditorNumberMap.CountUsed() == 0)
	{
		Printf("No map things registered\n");
		return;
	}
	for (int number : SortedKeys(EditorNumberMap))
	{
		const EditorNumberEntry& entry = *EditorNumberMap.CheckKey(number);
		if (entry.Type != nullptr) Printf("%6d %s\n", number, entry.Type->TypeName());
		else if (entry.Special > 0 && SpecialMapThingName(entry.Special) != nullptr)
			Printf("%6d %s\n", number, SpecialMapThingName(entry.Special));
		else Printf("%6d none\n", number);
	}
}

static void DumpClassMap(const TMap<int, PClassActor*>& map)
{
	for (int number : SortedKeys(map))
	{
		PClassActor* cls = *map.CheckKey(number);
		Printf("%d %s\n", number, cls != nullptr ? cls->TypeName() : "none");
	}
}

CCMD(dumpspawnables)
{
	DumpClassMap(SpawnNumberMap);
}

CCMD(dumpconversationids)
{
	DumpClassMap(ConversationIDMap);
}
