// The DeHackEd loader: finding patches, the patch header, the line reader,
// the DEHSUPP support tables and the number lookups.

#include "scripting/frontend/dehacked.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "world/world_state.h"
#include "objects/class_registry.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor_info.h"
#include "scripting/frontend/dehacked_tables.h"
#include "world/sprites.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/label_lists.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/scanner.h"

// How ".deh" and ".bex" lumps of add-ons are applied when no patch was:
// 0 never, 1 all of them in load order, 2 and above only the last one.
CVAR(Int, dehload, 0, Archived)

DehPatchReader Deh;
bool DehExtendedNumbering = false;
bool DehIncluding = false;
bool DehIncludeNoText = false;
int DehCurrentContainer = 0;

TArray<PFunction*> ActionList;
TArray<int> OrgHeights;
TArray<int> CodePConv;
TArray<DehSpriteName> OrgSprNames;
unsigned OrgSprNamesAtLoad = 0;
TArray<DehStateRange> StateMap;
TArray<int> SoundMap;
TArray<PClassActor*> InfoNames;
TArray<DehBitName> ThingBits;
TArray<DehStyleName> RenderStyles;
TArray<PClassActor*> AmmoNames;
TArray<PClassActor*> WeaponNames;
TArray<DehAlias> Aliases;
TArray<uint32_t> SpriteNamesAtLoad;

TMap<FState*, int> PendingSpriteNumbers;
TMap<FState*, DehStateArgs> StateArgs;
TArray<PClassActor*> PickupCandidates;
TArray<DehParamState> ParamStates;
StringMap DefaultStringsCopy;
StringMap PatchStrings;
bool DehStatesChanged = false;

namespace
{
FMemArena DehStateArena;
}

// ---------------------------------------------------------------------------
// Helpers shared by the blocks

int DehSkipKeys()
{
	int result;
	while ((result = ReadDehLine()) == 1)
	{
	}
	return result;
}

void DehUnknownKey(const char* key, const char* block, int number)
{
	Printf("Unknown key %s encountered in %s %d.\n", key, block, number);
}

void DehTrim(char* text)
{
	size_t length = strlen(text);
	while (length > 0 && isspace(static_cast<unsigned char>(text[length - 1])))
	{
		text[--length] = 0;
	}
}

void DehAddPickupCandidate(PClassActor* cls)
{
	if (cls != nullptr && PickupCandidates.Find(cls) == PickupCandidates.Size())
	{
		PickupCandidates.Push(cls);
	}
}

uint32_t DehSpriteNameValue(const char* name)
{
	uint32_t value = 0;
	memcpy(&value, name, 4);
	return value;
}

int DehFindSpriteAtLoad(uint32_t name)
{
	for (unsigned i = 0; i < SpriteNamesAtLoad.Size(); i++)
	{
		if (SpriteNamesAtLoad[i] == name)
		{
			return int(i);
		}
	}
	return -1;
}

PFunction* DehFindCodePointer(FName name)
{
	PClass* weapon = PClass::FindClass(NAME_Weapon);
	if (weapon == nullptr || name == NAME_None)
	{
		return nullptr;
	}
	return dynamic_cast<PFunction*>(weapon->FindSymbol(name, true));
}

int DehAliasOfFunction(const PFunction* function)
{
	if (function == nullptr)
	{
		return -1;
	}
	for (unsigned i = 0; i < Aliases.Size(); i++)
	{
		if (Aliases[i].Name == function->Name)
		{
			return int(i);
		}
	}
	return -1;
}

void* DehScriptVar(AActor* defaults, FName name, unsigned size)
{
	if (defaults == nullptr)
	{
		return nullptr;
	}
	auto* field = dynamic_cast<PField*>(defaults->GetClass()->FindSymbol(name, true));
	if (field == nullptr || field->Type == nullptr || field->Type->Size != size || (field->Flags & VARF_Meta))
	{
		return nullptr;
	}
	return reinterpret_cast<uint8_t*>(defaults) + field->Offset;
}

// ---------------------------------------------------------------------------
// Number lookups

FState* DehStateForFrame(int frame, bool noCreate)
{
	if (frame < 1)
	{
		return nullptr;
	}
	int first = 1;
	for (auto& range : StateMap)
	{
		if (frame >= first && frame < first + range.Count)
		{
			if (range.State != nullptr)
			{
				if (range.OwnerIsPickup)
				{
					DehAddPickupCandidate(range.Owner);
				}
				return range.State + (frame - first);
			}
			break;
		}
		first += range.Count;
	}
	if (!DehExtendedNumbering)
	{
		return nullptr;
	}
	if (FState* existing = FindDehExtraState(frame))
	{
		return existing;
	}
	if (noCreate)
	{
		return nullptr;
	}
	auto* state = static_cast<FState*>(DehStateArena.Calloc(sizeof(FState)));
	new (state) FState();
	state->NextState = state;
	state->Tics = -1;
	state->UseFlags = SUF_ACTOR | SUF_OVERLAY | SUF_WEAPON | SUF_ITEM;
	state->DehIndex = frame;
	SetDehExtraState(frame, state);
	return state;
}

PClassActor* DehClassForThing(int index, bool noCreate)
{
	if (index < 0)
	{
		return nullptr;
	}
	if (unsigned(index) < InfoNames.Size())
	{
		return InfoNames[index];
	}
	if (!DehExtendedNumbering)
	{
		return nullptr;
	}
	FString name;
	name.Format("~Dsdhacked~%d", index);
	PClassActor* cls = PClass::FindClass(name.GetChars());
	PClassActor* root = RUNTIME_CLASS(AActor);
	if (cls != nullptr && !cls->IsDescendantOf(root))
	{
		return nullptr;
	}
	if (cls == nullptr)
	{
		if (noCreate)
		{
			return nullptr;
		}
		bool created = false;
		cls = root->CreateDerivedClass(FName(name.GetChars()), root->InstanceSize, &created);
		if (cls == nullptr)
		{
			return nullptr;
		}
		if (created)
		{
			InitializeActorDefaults(cls);
			AllActorClasses.Push(cls);
		}
	}
	if (AActor* defaults = GetDefaultByType(cls))
	{
		defaults->flags8 |= MF8_RETARGETAFTERSLAM;
	}
	return cls;
}

int DehSoundForNumber(int index, bool noCreate)
{
	if (index < 0)
	{
		return 0;
	}
	if (unsigned(index) < SoundMap.Size() && SoundMap[index] > 0)
	{
		return SoundMap[index];
	}
	if (DehExtendedNumbering && !noCreate)
	{
		FString name;
		name.Format("~dsdhacked/#%d", index);
		return GlobalSoundEngine->FindSoundTentative(name.GetChars(), 2).index();
	}
	return 0;
}

int FindStyle(const char* name)
{
	for (auto& style : RenderStyles)
	{
		if (strcasecmp(style.Name, name) == 0)
		{
			return style.Num;
		}
	}
	DPrintf(1, "Unknown render style %s\n", name);
	return -1;
}

// ---------------------------------------------------------------------------
// The line reader

namespace
{
// Bytes of 0x80 and above count as white space, as they always did for the
// old patch tools.
bool IsBelowBang(char c)
{
	return static_cast<signed char>(c) < '!';
}
}

int ReadDehLine()
{
	for (;;)
	{
		if (Deh.PatchPt == nullptr || *Deh.PatchPt == 0 || Deh.PatchPt >= Deh.PatchFile + Deh.PatchSize)
		{
			return 0;
		}
		char* line = Deh.PatchPt;
		// The text always ends in a zero byte, so the search stays inside it.
		char* newline = strchr(line, '\n');
		if (newline != nullptr)
		{
			*newline = 0;
			Deh.PatchPt = newline + 1;
		}
		else
		{
			Deh.PatchPt = line + strlen(line);
		}
		if (*line == '#')
		{
			continue;
		}
		while (*line != 0 && isspace(static_cast<unsigned char>(*line)))
		{
			line++;
		}
		if (*line == 0)
		{
			continue;
		}
		char* equals = strchr(line, '=');
		if (equals != nullptr)
		{
			char* keyEnd = equals - 1;
			while (keyEnd >= line && IsBelowBang(*keyEnd))
			{
				keyEnd--;
			}
			if (keyEnd < line)
			{
				return 0;
			}
			char* value = equals + 1;
			while (*value != 0 && IsBelowBang(*value))
			{
				value++;
			}
			if (*value == 0)
			{
				return 0;
			}
			keyEnd[1] = 0;
			Deh.Line1 = line;
			Deh.Line2 = value;
			return 1;
		}
		char* wordEnd = line;
		while (*wordEnd != 0 && !IsBelowBang(*wordEnd))
		{
			wordEnd++;
		}
		char* rest = wordEnd;
		if (*wordEnd != 0)
		{
			*wordEnd = 0;
			rest = wordEnd + 1;
			while (*rest != 0 && IsBelowBang(*rest))
			{
				rest++;
			}
		}
		Deh.Line1 = line;
		Deh.Line2 = rest;
		return 2;
	}
}

// ---------------------------------------------------------------------------
// Support tables

namespace
{
// After an item: true when another follows, false at the closing brace (a
// comma before it is allowed).
bool NextDehSupportItem(FScanner& sc)
{
	if (sc.CheckString(","))
	{
		return !sc.CheckString("}");
	}
	sc.MustGetStringName("}");
	return false;
}

// Reads the items of one section; each call of item reads one.
template<class ItemReader>
void ReadDehSupportSection(FScanner& sc, ItemReader&& item)
{
	sc.MustGetStringName("{");
	if (!sc.CheckString("}"))
	{
		do
		{
			item();
		} while (NextDehSupportItem(sc));
	}
	sc.MustGetStringName(";");
}

PClassActor* DehSupportActorClass(FScanner& sc, const char* message)
{
	PClass* cls = PClass::FindClass(sc.TokenText);
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		sc.ScriptError(message, sc.TokenText);
	}
	return cls;
}

// One code pointer of the ActionList, by its name without "A_".
void ReadActionListItem(FScanner& sc)
{
	sc.MustGetString();
	if (sc.Compare("NULL"))
	{
		ActionList.Push(nullptr);
		return;
	}
	FString name = sc.Compare("CPosAttack") ? FString("A_CPosAttackDehacked") : FString("A_") + sc.TokenText;
	PFunction* function = DehFindCodePointer(FName(name.GetChars()));
	if (function == nullptr || function->Variants.Size() == 0)
	{
		sc.ScriptError("Unknown code pointer '%s'", name.GetChars());
	}
	const auto& variant = function->Variants[0];
	const unsigned implicit = unsigned(function->GetImplicitArgs());
	const bool explicitRequired = variant.ArgumentFlags.Size() > implicit &&
		!(variant.ArgumentFlags[implicit] & VARF_Optional);
	if ((variant.Flags & VARF_Virtual) || explicitRequired)
	{
		sc.ScriptMessage("Incompatible code pointer '%s'", name.GetChars());
	}
	ActionList.Push(function);
}

// One range of the StateMap: a class, a state label and a count, numbered
// on from running. A map that was read before keeps its ranges; the items
// are still read and checked as far as their class.
void ReadStateMapItem(FScanner& sc, bool wasEmpty, int& running)
{
	sc.MustGetString();
	PClass* type = PClass::FindClass(sc.TokenText);
	if (type == nullptr)
	{
		sc.ScriptError("Can't find type %s", sc.TokenText);
	}
	if (!type->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		sc.ScriptError("%s is not an actor", sc.TokenText);
	}
	sc.MustGetStringName(",");
	sc.MustGetString();
	FString label = sc.TokenText;
	sc.MustGetStringName(",");
	sc.MustGetNumber();
	const int count = sc.Number;
	FState* state = FindStateByString(type, label.GetChars(), false);
	if (!wasEmpty)
	{
		return;
	}
	if (state == nullptr)
	{
		sc.ScriptError("Invalid state '%s' in '%s'", label.GetChars(), type->TypeName());
	}
	const FStateBlock block = GetOwnedStates(type);
	if (count < 1 || block.States == nullptr || !OwnsState(block, state) ||
		count > block.NumOwnedStates - int(state - block.States))
	{
		sc.ScriptError("Invalid state range in '%s'", type->TypeName());
	}
	DehStateRange range;
	range.State = state;
	range.Count = count;
	range.Owner = type;
	AActor* defaults = GetDefaultByType(type);
	range.OwnerIsPickup = defaults != nullptr && (defaults->flags & MF_SPECIAL);
	StateMap.Push(range);
	for (int i = 0; i < count; i++)
	{
		state[i].DehIndex = running;
		SetDehExtraState(running, &state[i]);
		running++;
	}
}

void ReadDehSupportTables(FScanner& sc)
{
	while (sc.GetString())
	{
		if (sc.Compare("ActionList"))
		{
			ReadDehSupportSection(sc, [&] { ReadActionListItem(sc); });
		}
		else if (sc.Compare("OrgHeights"))
		{
			ReadDehSupportSection(sc, [&] {
				sc.MustGetNumber();
				OrgHeights.Push(sc.Number);
			});
		}
		else if (sc.Compare("CodePConv"))
		{
			ReadDehSupportSection(sc, [&] {
				sc.MustGetNumber();
				CodePConv.Push(sc.Number);
			});
		}
		else if (sc.Compare("OrgSprNames"))
		{
			const bool wasEmpty = OrgSprNames.Size() == 0;
			ReadDehSupportSection(sc, [&] {
				sc.MustGetString();
				if (strlen(sc.TokenText) != 4)
				{
					sc.ScriptError("Invalid sprite name '%s' (must be 4 characters)", sc.TokenText);
				}
				if (wasEmpty)
				{
					DehSpriteName name;
					memcpy(name.c, sc.TokenText, 4);
					OrgSprNames.Push(name);
				}
			});
		}
		else if (sc.Compare("StateMap"))
		{
			const bool wasEmpty = StateMap.Size() == 0;
			int running = 0;
			ReadDehSupportSection(sc, [&] { ReadStateMapItem(sc, wasEmpty, running); });
		}
		else if (sc.Compare("SoundMap"))
		{
			ReadDehSupportSection(sc, [&] {
				sc.MustGetString();
				SoundMap.Push(GlobalSoundEngine->FindSound(sc.TokenText).index());
			});
		}
		else if (sc.Compare("InfoNames"))
		{
			ReadDehSupportSection(sc, [&] {
				sc.MustGetString();
				InfoNames.Push(DehSupportActorClass(sc, "Unknown actor type '%s'"));
			});
		}
		else if (sc.Compare("ThingBits"))
		{
			ReadDehSupportSection(sc, [&] {
				DehBitName bit;
				sc.MustGetNumber();
				if (sc.Number < 0 || sc.Number > 31)
				{
					sc.ScriptError("Invalid bit value %d", sc.Number);
				}
				bit.Bit = uint8_t(sc.Number);
				sc.MustGetStringName(",");
				sc.MustGetNumber();
				if (sc.Number < 0 || sc.Number > 2)
				{
					sc.ScriptError("Invalid flag word %d", sc.Number);
				}
				bit.WhichFlags = uint8_t(sc.Number);
				sc.MustGetStringName(",");
				sc.MustGetString();
				strncpy(bit.Name, sc.TokenText, sizeof(bit.Name) - 1);
				ThingBits.Push(bit);
			});
		}
		else if (sc.Compare("RenderStyles"))
		{
			ReadDehSupportSection(sc, [&] {
				DehStyleName style;
				sc.MustGetNumber();
				style.Num = uint8_t(sc.Number);
				sc.MustGetStringName(",");
				sc.MustGetString();
				strncpy(style.Name, sc.TokenText, sizeof(style.Name) - 1);
				RenderStyles.Push(style);
			});
		}
		else if (sc.Compare("AmmoNames"))
		{
			ReadDehSupportSection(sc, [&] {
				sc.MustGetString();
				if (sc.Compare("NULL"))
				{
					AmmoNames.Push(nullptr);
					return;
				}
				PClass* cls = PClass::FindClass(sc.TokenText);
				if (cls == nullptr || !cls->IsDescendantOf(NAME_Ammo))
				{
					sc.ScriptError("Unknown ammo type '%s'", sc.TokenText);
				}
				AmmoNames.Push(cls);
			});
		}
		else if (sc.Compare("WeaponNames"))
		{
			WeaponNames.Clear();
			ReadDehSupportSection(sc, [&] {
				sc.MustGetString();
				PClass* cls = PClass::FindClass(sc.TokenText);
				if (cls == nullptr || !cls->IsDescendantOf(NAME_Weapon))
				{
					sc.ScriptError("Unknown weapon type '%s'", sc.TokenText);
				}
				WeaponNames.Push(cls);
			});
		}
		else if (sc.Compare("Aliases"))
		{
			ReadDehSupportSection(sc, [&] {
				DehAlias alias;
				sc.MustGetString();
				alias.Alias = sc.TokenText;
				sc.MustGetStringName(",");
				sc.MustGetString();
				alias.Name = FName(sc.TokenText);
				Aliases.Push(alias);
			});
		}
		else
		{
			sc.ScriptError("Unknown section '%s'", sc.TokenText);
		}
	}
}
}

bool ReadDehSupport()
{
	if (DefaultStringsCopy.CountUsed() == 0)
	{
		if (StringMap* defaults = LocalStrings.languageTables.CheckKey(default_table))
		{
			DefaultStringsCopy = *defaults;
		}
		else
		{
			LocalStrings.languageTables.Insert(default_table, StringMap());
		}
	}
	SpriteNamesAtLoad.Clear();
	for (auto& sprite : SpriteDefinitions)
	{
		SpriteNamesAtLoad.Push(DehSpriteNameValue(sprite.name));
	}

	try
	{
		const int lump = fileSystem.CheckNumForName("DEHSUPP");
		if (lump < 0)
		{
			I_Error("No DEHSUPP lump found");
		}
		if (fileSystem.GetFileContainer(lump) != 0)
		{
			I_Error("Warning: DEHSUPP no longer supported. DEHACKED patch disabled.");
		}
		auto data = fileSystem.ReadFile(lump);
		FScanner sc;
		sc.OpenMem(fileSystem.GetFileFullName(lump), static_cast<const char*>(data.data()), int(data.size()));
		sc.SetCMode(true);
		ReadDehSupportTables(sc);
	}
	catch (const CRecoverableError& error)
	{
		Printf("%s\n", error.GetMessage());
		Printf("Could not load DEH support data\n");
		CloseDehSupport();
		return false;
	}
	OrgSprNamesAtLoad = OrgSprNames.Size();
	return true;
}

void CloseDehSupport()
{
	DehBuildParamFunctions();
	ActionList.Clear();
	OrgHeights.Clear();
	CodePConv.Clear();
	OrgSprNames.Clear();
	OrgSprNamesAtLoad = 0;
	StateMap.Clear();
	SoundMap.Clear();
	InfoNames.Clear();
	ThingBits.Clear();
	RenderStyles.Clear();
	AmmoNames.Clear();
	ParamStates.Clear();
	Aliases.Clear();
	SpriteNamesAtLoad.Clear();
}

// ---------------------------------------------------------------------------
// Patches

namespace
{
using DehBlockHandler = int (*)(int, int);

struct DehBlock
{
	const char* Name;
	DehBlockHandler Handler;
};

const DehBlock DehBlocks[] = {
	{"Thing", PatchThing},
	{"Sound", PatchSound},
	{"Frame", PatchFrame},
	{"Sprite", PatchSprite},
	{"Ammo", PatchAmmo},
	{"Weapon", PatchWeapon},
	{"Pointer", PatchPointer},
	{"Cheat", PatchCheats},
	{"Misc", PatchMisc},
	{"Text", PatchText},
	{"include", DoInclude},
	{"[STRINGS]", PatchStrings_},
	{"[PARS]", PatchPars},
	{"[CODEPTR]", PatchCodePtrs},
	{"[MUSIC]", PatchMusic},
	{"[SPRITES]", PatchSprites},
	{"[SOUNDS]", PatchSoundNames},
};

void DiscardPatch()
{
	Deh.PatchName = "";
	delete[] Deh.PatchFile;
	Deh.PatchFile = nullptr;
	Deh.PatchPt = nullptr;
}

int ApplyDehBlocks(int cont, int flags);

int RefusePatch(const char* format)
{
	Printf(PRINT_BOLD, format, Deh.PatchName.GetChars());
	DiscardPatch();
	return 0;
}
}

int ApplyDehPatchText(int flags)
{
	if (!batchrun)
	{
		Printf("Adding dehacked patch %s\n", Deh.PatchName.GetChars());
	}
	Deh.dversion = -1;
	Deh.pversion = -1;

	static const char signature[] = "Patch File for DeHackEd v";
	constexpr int signatureLength = sizeof(signature) - 1;
	int cont;
	if (Deh.PatchSize >= signatureLength && strncmp(Deh.PatchFile, signature, signatureLength) == 0)
	{
		const char major = Deh.PatchSize > signatureLength ? Deh.PatchFile[signatureLength] : 0;
		const char minor = Deh.PatchSize > signatureLength + 2 ? Deh.PatchFile[signatureLength + 2] : 0;
		if (!(major > '2' || (major == '2' && minor > '2')))
		{
			return RefusePatch("\"%s\" is an old and unsupported DeHackEd patch\n");
		}
		for (int i = 0; i < Deh.PatchSize; i++)
		{
			if (Deh.PatchFile[i] == 0)
			{
				Deh.PatchFile[i] = ' ';
			}
		}
		Deh.PatchPt = strchr(Deh.PatchFile, '\n');
		if (Deh.PatchPt == nullptr)
		{
			return RefusePatch("\"%s\" is not a DeHackEd patch file\n");
		}
		Deh.PatchPt++;
		while ((cont = ReadDehLine()) == 1)
		{
			if (strcasecmp(Deh.Line1, "Doom version") == 0)
			{
				Deh.dversion = atoi(Deh.Line2);
			}
			else if (strcasecmp(Deh.Line1, "Patch format") == 0)
			{
				Deh.pversion = atoi(Deh.Line2);
			}
		}
		if (cont == 0 || Deh.dversion == -1 || Deh.pversion == -1)
		{
			return RefusePatch("\"%s\" is not a DeHackEd patch file\n");
		}
	}
	else
	{
		DPrintf(2, "Patch does not have DeHackEd signature. Assuming .bex\n");
		Deh.dversion = 19;
		Deh.pversion = 6;
		Deh.PatchPt = Deh.PatchFile;
		while ((cont = ReadDehLine()) == 1)
		{
		}
	}

	if (Deh.pversion != 5 && Deh.pversion != 6)
	{
		Printf("DeHackEd patch version is %d.\nUnexpected results may occur.\n", Deh.pversion);
	}

	switch (Deh.dversion)
	{
	case 16: Deh.dversion = 0; break;
	case 17: Deh.dversion = 2; break;
	case 19: Deh.dversion = 3; break;
	case 20: Deh.dversion = 1; break;
	case 21: Deh.dversion = 4; break;
	case 2021:
		Deh.dversion = 4;
		DehExtendedNumbering = true;
		break;
	default:
		Printf("Patch created with unknown DOOM version.\nAssuming version 1.9.\n");
		Deh.dversion = 3;
		break;
	}

	if (StateMap.Size() == 0 && !ReadDehSupport())
	{
		DiscardPatch();
		return 0;
	}

	try
	{
		cont = ApplyDehBlocks(cont, flags);
	}
	catch (...)
	{
		// A block's error ends the start-up step, not the process: the
		// text must not outlive it.
		DiscardPatch();
		throw;
	}

	DiscardPatch();
	if (!batchrun)
	{
		Printf("Patch installed\n");
	}
	return 1;
}

namespace
{
int ApplyDehBlocks(int cont, int flags)
{
	while (cont != 0)
	{
		if (cont == 1)
		{
			Printf("Key %s encountered out of context\n", Deh.Line1);
			break;
		}
		const DehBlock* block = nullptr;
		for (const auto& candidate : DehBlocks)
		{
			if (strcasecmp(candidate.Name, Deh.Line1) == 0)
			{
				block = &candidate;
				break;
			}
		}
		if (block == nullptr)
		{
			Printf("Unknown chunk %s encountered. Skipping.\n", Deh.Line1);
			cont = DehSkipKeys();
			continue;
		}
		cont = block->Handler(atoi(Deh.Line2), flags);
	}
	return cont;
}
}

namespace
{
// Where the patch being read comes from, restored when it is done (also by
// an error out of a block).
class DehSourceScope
{
public:
	DehSourceScope(int container, int lump) : savedContainer(DehCurrentContainer), savedLump(Deh.PatchLump)
	{
		DehCurrentContainer = container;
		Deh.PatchLump = lump;
	}
	~DehSourceScope()
	{
		DehCurrentContainer = savedContainer;
		Deh.PatchLump = savedLump;
	}
	DehSourceScope(const DehSourceScope&) = delete;
	DehSourceScope& operator=(const DehSourceScope&) = delete;

private:
	int savedContainer;
	int savedLump;
};
}

int D_LoadDehLump(int lump, int flags)
{
	const int64_t length = fileSystem.FileLength(lump);
	if (length < 0 || length > 0x7FFFFFFE)
	{
		return 0;
	}
	const DehSourceScope source(fileSystem.GetFileContainer(lump), lump);
	Deh.PatchSize = int(length);
	Deh.PatchName = fileSystem.GetFileFullPath(lump).c_str();
	Deh.PatchFile = new char[size_t(length) + 1];
	fileSystem.ReadFile(lump, Deh.PatchFile, size_t(length));
	Deh.PatchFile[length] = 0;
	return ApplyDehPatchText(flags);
}

bool D_LoadDehFile(const char* path, int flags)
{
	if (FILE* file = fopen(path, "rb"))
	{
		long length = -1;
		if (fseek(file, 0, SEEK_END) == 0)
		{
			length = ftell(file);
			fseek(file, 0, SEEK_SET);
		}
		if (length < 0 || length > 0x7FFFFFFE)
		{
			fclose(file);
			Printf("Could not open DeHackEd patch \"%s\"\n", path);
			return false;
		}
		Deh.PatchFile = new char[size_t(length) + 1];
		const size_t read = fread(Deh.PatchFile, 1, size_t(length), file);
		fclose(file);
		Deh.PatchSize = int(read);
		Deh.PatchFile[read] = 0;
		Deh.PatchName = path;
		const DehSourceScope source(0, -1);
		return ApplyDehPatchText(flags) != 0;
	}

	int lump = fileSystem.CheckNumForFullName(path, true);
	if (lump < 0)
	{
		FString shortName = path;
		const long slash = shortName.LastIndexOfAny("/\\");
		if (slash >= 0)
		{
			shortName = shortName.Mid(size_t(slash) + 1);
		}
		const long dot = shortName.LastIndexOf('.');
		if (dot >= 0)
		{
			shortName.Truncate(size_t(dot));
		}
		lump = fileSystem.CheckNumForName(shortName.GetChars());
	}
	if (lump >= 0)
	{
		return D_LoadDehLump(lump, flags) != 0;
	}
	Printf("Could not open DeHackEd patch \"%s\"\n", path);
	return false;
}

int D_LoadDehLumps(DehLumpSource source, int flags)
{
	int lastLump = 0;
	int count = 0;
	int lump;
	while ((lump = fileSystem.FindLump("DEHACKED", &lastLump)) >= 0)
	{
		const bool fromBaseGame = fileSystem.GetFileContainer(lump) <= BaseGameLastFile;
		if (source == DehFromBaseGame && !fromBaseGame)
		{
			break;
		}
		if (source == DehFromAddons && fromBaseGame)
		{
			continue;
		}
		int lumpFlags = flags & ~DEH_SKIP_BEX_STRINGS_IF_LANGUAGE;
		if ((flags & DEH_SKIP_BEX_STRINGS_IF_LANGUAGE) && source == DehFromBaseGame)
		{
			// A base game carrying its own LANGUAGE keeps its patch's texts out.
			const int baseFile = BaseGameLastFile;
			int languageFrom = fileSystem.GetFirstEntry(baseFile);
			const int language = languageFrom >= 0 ? fileSystem.FindLump("LANGUAGE", &languageFrom) : -1;
			if (language >= 0 && fileSystem.GetFileContainer(language) == baseFile)
			{
				lumpFlags |= DEH_SKIP_BEX_STRINGS_IF_LANGUAGE;
			}
		}
		count += D_LoadDehLump(lump, lumpFlags);
	}

	if (source == DehFromAddons && Deh.PatchSize == 0 && dehload > 0)
	{
		int lastQualifying = -1;
		for (int i = 0; i < fileSystem.GetNumEntries(); i++)
		{
			const char* name = fileSystem.GetFileFullName(i);
			if (name == nullptr || strchr(name, '/') != nullptr)
			{
				continue;
			}
			const char* extension = strrchr(name, '.');
			if (extension == nullptr || (strcasecmp(extension, ".deh") != 0 && strcasecmp(extension, ".bex") != 0))
			{
				continue;
			}
			if (dehload == 1)
			{
				count += D_LoadDehLump(i, 0);
			}
			else
			{
				lastQualifying = i;
			}
		}
		if (lastQualifying >= 0)
		{
			count += D_LoadDehLump(lastQualifying, 0);
		}
	}
	return count;
}

void ConsiderPatches(const char* option)
{
	if (Args == nullptr)
	{
		return;
	}
	FArgs* files = Args->GatherFiles(option);
	for (int i = 0; i < files->NumArgs(); i++)
	{
		const char* file = files->GetArg(i);
		const char* extension = strrchr(file, '.');
		if (extension != nullptr && (strcasecmp(extension, ".deh") == 0 || strcasecmp(extension, ".bex") == 0))
		{
			D_LoadDehFile(file, 0);
		}
	}
	delete files;
}

void D_ClearDehacked()
{
	CloseDehSupport();
	WeaponNames.Clear();
	PendingSpriteNumbers.Clear();
	StateArgs.Clear();
	PickupCandidates.Clear();
	DefaultStringsCopy.Clear();
	PatchStrings.Clear();
	DehStatesChanged = false;
	DehExtendedNumbering = false;
	DehIncluding = false;
	DehIncludeNoText = false;
	DehCurrentContainer = 0;
	delete[] Deh.PatchFile;
	Deh = DehPatchReader();
	ClearDehExtraStates();
	DehStateArena.FreeAll();
	deh = DehInfo();
}
