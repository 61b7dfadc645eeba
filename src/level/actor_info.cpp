// Actor class information: the block of actor data in every actor class's
// meta data, replacement lookup, damage factors and damage types, default
// instances and the calling of state actions.

#include "world/actor_info.h"

#include <cmath>
#include <cstring>
#include <new>
#include <strings.h>

#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "level/events.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/editor_numbers.h"
#include "level/mapinfo/map_info.h"
#include "level/mapinfo/skills.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "textures/textures.h"
#include "utility/allocator.h"
#include "utility/engine_errors.h"
#include "utility/scanner.h"
#include "utility/stats.h"

TArray<PClassActor*> AllActorClasses;
VELMOR_NATIVE_GLOBAL(AllActorClasses, AllActorClasses)
TArray<VMValue> ActionArgumentBuffer;

namespace
{
// Every actor class inherits the field from the root, so its offset in the
// meta data is the same for all of them.
unsigned ActorInfoOffset = 0;
bool ActorInfoAdded = false;

TMap<FName, DamageTypeDefinition>& DamageTypes()
{
	static TMap<FName, DamageTypeDefinition> types;
	return types;
}

const FName NAME_ActorInfoType("Actor");
}

// ---------------------------------------------------------------------------
// The information block and its type.

FActorInfo::FActorInfo(const FActorInfo& other)
	: DamageFactors(other.DamageFactors),
	  PainChances(other.PainChances),
	  VisibleToPlayerClass(other.VisibleToPlayerClass),
	  DropItems(other.DropItems),
	  distancecheck(other.distancecheck),
	  DisplayName(other.DisplayName),
	  DefaultStateUsage(other.DefaultStateUsage)
{
}

PActorInfo::PActorInfo() : PCompoundType(sizeof(FActorInfo), alignof(FActorInfo))
{
	DescriptionText = "Actor";
}

void PActorInfo::SetDefaultValue(void* base, unsigned offset, FSpecialInitList* special)
{
	new (static_cast<uint8_t*>(base) + offset) FActorInfo;
	if (special != nullptr)
	{
		special->Push(std::make_pair(static_cast<const PType*>(this), offset));
	}
}

void PActorInfo::InitializeValue(void* addr, const void* def) const
{
	if (def != nullptr)
	{
		new (addr) FActorInfo(*static_cast<const FActorInfo*>(def));
	}
	else
	{
		new (addr) FActorInfo;
	}
}

void PActorInfo::DestroyValue(void* addr) const
{
	// The label tree belongs to the state builder, which frees it with the
	// states; the drop-item nodes live in the parser's arena.
	static_cast<FActorInfo*>(addr)->~FActorInfo();
}

PActorInfo* GetActorInfoType()
{
	size_t bucket = 0;
	GlobalTypeTable.FindType(NAME_ActorInfoType, 0, 0, &bucket);
	for (PType* type = GlobalTypeTable.TypeHash[bucket]; type != nullptr; type = type->NextInBucket)
	{
		if (type->TypeTableKind == NAME_ActorInfoType)
		{
			return static_cast<PActorInfo*>(type);
		}
	}
	auto* type = new PActorInfo;
	GlobalTypeTable.AddType(type, NAME_ActorInfoType, 0, 0, bucket);
	return type;
}

void AddActorInfo(PClass* cls)
{
	PField* field = cls->AddField(FName("*"), GetActorInfoType(), VARF_Meta);
	if (field != nullptr)
	{
		ActorInfoOffset = unsigned(field->Offset);
		ActorInfoAdded = true;
	}
}

FActorInfo* ActorInfo(const PClassActor* cls)
{
	if (cls == nullptr || !ActorInfoAdded || cls->MetaBlock == nullptr ||
		cls->MetaBlockSize < ActorInfoOffset + sizeof(FActorInfo))
	{
		return nullptr;
	}
	return reinterpret_cast<FActorInfo*>(cls->MetaBlock + ActorInfoOffset);
}

// ---------------------------------------------------------------------------
// Default instances.

void InitializeActorDefaults(PClassActor* cls)
{
	if (cls->DefaultsBlock == nullptr)
	{
		auto* memory = static_cast<uint8_t*>(M_Malloc(cls->InstanceSize));
		memset(memory, 0, cls->InstanceSize);
		cls->NativeConstructor(memory);
		auto* object = reinterpret_cast<DObject*>(memory);
		// The class owns its default instance; the collector must never see it.
		object->Release();
		object->ObjectClass = cls;

		const PClass* parent = cls->ParentClass;
		const size_t header = sizeof(DObject);
		if (parent != nullptr && parent->DefaultsBlock != nullptr)
		{
			const size_t copied = std::min<size_t>(parent->InstanceSize, cls->InstanceSize);
			memcpy(memory + header, parent->DefaultsBlock + header, copied - header);
			memset(memory + copied, 0, cls->InstanceSize - copied);
			uint32_t parentFlags;
			memcpy(&parentFlags, parent->DefaultsBlock + DObject::FlagsOffset, sizeof(parentFlags));
			object->Flags = parentFlags & FlagTransient;
		}
		else
		{
			memset(memory + header, 0, cls->InstanceSize - header);
		}
		cls->DefaultsBlock = memory;
	}

	if (cls->MetaBlockSize > 0 && cls->MetaBlock == nullptr)
	{
		auto* meta = static_cast<uint8_t*>(M_Malloc(cls->MetaBlockSize));
		size_t copied = 0;
		const PClass* parent = cls->ParentClass;
		if (parent != nullptr && parent->MetaBlock != nullptr)
		{
			copied = std::min(parent->MetaBlockSize, cls->MetaBlockSize);
			memcpy(meta, parent->MetaBlock, copied);
		}
		memset(meta + copied, 0, cls->MetaBlockSize - copied);
		cls->MetaBlock = meta;
	}
	cls->InitializeDefaults();
}

AActor* GetDefaultByType(const PClassActor* cls)
{
	return cls != nullptr ? reinterpret_cast<AActor*>(cls->DefaultsBlock) : nullptr;
}

// ---------------------------------------------------------------------------
// Replacements.

bool SetReplacement(PClassActor* cls, FName replaceName)
{
	if (replaceName == NAME_None)
	{
		return true;
	}
	PClass* replaced = PClass::FindClass(replaceName);
	if (replaced == nullptr || !replaced->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		return false;
	}
	FActorInfo* replacedInfo = ActorInfo(replaced);
	FActorInfo* info = ActorInfo(cls);
	if (replacedInfo == nullptr || info == nullptr)
	{
		return false;
	}
	replacedInfo->Replacement = cls;
	info->Replacee = replaced;
	return true;
}

namespace
{
// The skill's class for cls in one direction, with a broken entry removed
// both ways. Null when the skill has nothing for the class.
PClassActor* SkillReplacement(PClassActor* cls, bool replacee)
{
	FSkillInfo* skill = G_CurrentSkill();
	if (skill == nullptr)
	{
		return nullptr;
	}
	const FName name = replacee ? skill->GetReplacedBy(cls->ClassName) : skill->GetReplacement(cls->ClassName);
	if (name == NAME_None)
	{
		return nullptr;
	}
	PClass* found = PClass::FindClass(name);
	if (found != nullptr)
	{
		return found;
	}
	if (replacee)
	{
		Printf("Warning: incorrect actor name in definition of skill %s: \n"
			   "non-existent class %s is replaced by class %s\n"
			   "Skill replacement will be ignored for this actor.\n",
			skill->Name.GetChars(), name.GetChars(), cls->TypeName());
		skill->SetReplacedBy(cls->ClassName, NAME_None);
		skill->SetReplacement(name, NAME_None);
	}
	else
	{
		Printf("Warning: incorrect actor name in definition of skill %s: \n"
			   "class %s is replaced by non-existent class %s\n"
			   "Skill replacement will be ignored for this actor.\n",
			skill->Name.GetChars(), cls->TypeName(), name.GetChars());
		skill->SetReplacement(cls->ClassName, NAME_None);
		skill->SetReplacedBy(name, NAME_None);
	}
	return nullptr;
}
}

PClassActor* GetReplacement(PClassActor* cls, FLevelLocals* level, bool lookSkill)
{
	FActorInfo* info = ActorInfo(cls);
	if (info == nullptr)
	{
		return cls;
	}
	PClassActor* skillClass = lookSkill ? SkillReplacement(cls, false) : nullptr;
	PClassActor* candidate = info->Replacement;
	if (level != nullptr && level->localEventManager.CheckReplacement(cls, &candidate))
	{
		return candidate != nullptr ? candidate : cls;
	}
	if (candidate == nullptr && skillClass == nullptr)
	{
		return cls;
	}
	// Clearing the link while following it ends a cycle of replacements at
	// the class where it started.
	PClassActor* saved = info->Replacement;
	info->Replacement = nullptr;
	PClassActor* next = skillClass != nullptr ? skillClass : candidate;
	PClassActor* result = GetReplacement(next, level, false);
	info->Replacement = saved;
	return result;
}

PClassActor* GetReplacee(PClassActor* cls, FLevelLocals* level, bool lookSkill)
{
	FActorInfo* info = ActorInfo(cls);
	if (info == nullptr)
	{
		return cls;
	}
	PClassActor* skillClass = lookSkill ? SkillReplacement(cls, true) : nullptr;
	PClassActor* candidate = info->Replacee;
	if (level != nullptr && level->localEventManager.CheckReplacee(&candidate, cls))
	{
		return candidate != nullptr ? candidate : cls;
	}
	if (candidate == nullptr && skillClass == nullptr)
	{
		return cls;
	}
	PClassActor* saved = info->Replacee;
	info->Replacee = nullptr;
	PClassActor* next = skillClass != nullptr ? skillClass : candidate;
	PClassActor* result = GetReplacee(next, level, false);
	info->Replacee = saved;
	return result;
}

PClassActor* FindClassTentativeChecked(const char* name, PClass* ancestor, bool optional)
{
	if (name == nullptr || *name == 0 || strcasecmp(name, "none") == 0)
	{
		return nullptr;
	}
	const bool existed = PClass::FindClass(name) != nullptr;
	PClass* cls = ancestor->FindClassTentative(FName(name));
	if (cls == nullptr)
	{
		return nullptr;
	}
	if (!cls->IsDescendantOf(ancestor))
	{
		I_Error("%s does not inherit from %s\n", name, ancestor->TypeName());
	}
	if (!existed && optional)
	{
		cls->IsOptional = true;
	}
	return cls;
}

// ---------------------------------------------------------------------------
// Damage factors and pain chances.

const double* DmgFactors::CheckFactor(FName type) const
{
	for (const auto& entry : *this)
	{
		if (entry.first == type)
		{
			return &entry.second;
		}
	}
	return nullptr;
}

int DmgFactors::Apply(FName type, int damage) const
{
	const double* factor = CheckFactor(type);
	if (factor == nullptr)
	{
		factor = CheckFactor(NAME_None);
	}
	if (factor == nullptr || *factor < 0)
	{
		return damage;
	}
	return int(damage * *factor);
}

void SetDamageFactor(PClassActor* cls, FName type, double factor)
{
	FActorInfo* info = ActorInfo(cls);
	if (info == nullptr)
	{
		return;
	}
	for (auto& entry : info->DamageFactors)
	{
		if (entry.first == type)
		{
			entry.second = factor;
			return;
		}
	}
	info->DamageFactors.Push(std::make_pair(type, factor));
}

void SetPainChance(PClassActor* cls, FName type, int chance)
{
	FActorInfo* info = ActorInfo(cls);
	if (info == nullptr)
	{
		return;
	}
	for (auto& entry : info->PainChances)
	{
		if (entry.first == type)
		{
			entry.second = chance;
			return;
		}
	}
	if (chance >= 0)
	{
		info->PainChances.Push(std::make_pair(type, std::min(chance, 256)));
	}
}

// ---------------------------------------------------------------------------
// Damage types.

void DamageTypeDefinition::Apply(FName type) const
{
	DamageTypes()[type] = *this;
}

DamageTypeDefinition* DamageTypeDefinition::Get(FName type)
{
	return DamageTypes().CheckKey(type);
}

bool DamageTypeDefinition::IgnoreArmor(FName type)
{
	DamageTypeDefinition* definition = Get(type);
	return definition != nullptr && definition->NoArmor;
}

FString DamageTypeDefinition::GetObituary(FName type)
{
	DamageTypeDefinition* definition = Get(type);
	return definition != nullptr ? definition->Obituary : FString();
}

double DamageTypeDefinition::GetMobjDamageFactor(FName type, const DmgFactors* factors)
{
	const DamageTypeDefinition* definition = Get(type);
	if (factors == nullptr)
	{
		return definition != nullptr ? definition->DefaultFactor : 1.0;
	}
	if (const double* own = factors->CheckFactor(type))
	{
		return *own;
	}
	if (type == NAME_None)
	{
		return 1.0;
	}
	const double* base = factors->CheckFactor(NAME_None);
	if (base != nullptr && definition != nullptr)
	{
		return definition->ReplaceFactor ? definition->DefaultFactor : *base * definition->DefaultFactor;
	}
	if (base != nullptr)
	{
		return *base;
	}
	return definition != nullptr ? definition->DefaultFactor : 1.0;
}

int DamageTypeDefinition::ApplyMobjDamageFactor(int damage, FName type, const DmgFactors* factors)
{
	return int(damage * GetMobjDamageFactor(type, factors));
}

void DamageTypeDefinition::Clear()
{
	DamageTypes().Clear();
}

void FMapInfoParser::ParseDamageDefinition()
{
	sc.MustGetString();
	const FName type(sc.TokenText);
	DamageTypeDefinition definition;
	ParseOpenBrace();
	for (;;)
	{
		sc.MustGetString();
		if (sc.Compare("}"))
		{
			break;
		}
		if (sc.Compare("FACTOR"))
		{
			sc.CheckString("=");
			sc.MustGetFloat();
			definition.DefaultFactor = sc.Float;
			if (sc.Float == 0)
			{
				definition.ReplaceFactor = true;
			}
		}
		else if (sc.Compare("OBITUARY"))
		{
			sc.CheckString("=");
			sc.MustGetString();
			definition.Obituary = sc.TokenText;
		}
		else if (sc.Compare("REPLACEFACTOR"))
		{
			definition.ReplaceFactor = true;
		}
		else if (sc.Compare("NOARMOR"))
		{
			definition.NoArmor = true;
		}
		else
		{
			sc.ScriptError("Unexpected data (%s) in damagetype definition.", sc.TokenText);
		}
	}
	definition.Apply(type);
}

// ---------------------------------------------------------------------------
// Class numbers and the start-up steps after loading.

void CollectActorClasses()
{
	AllActorClasses.Clear();
	PClass* root = RUNTIME_CLASS(AActor);
	for (PClass* cls : PClass::AllClasses)
	{
		if (cls->IsDescendantOf(root))
		{
			AllActorClasses.Push(cls);
		}
	}
}

int AltHudHealthIcon = -1;
int AltHudBerserkIcon = -1;

namespace
{
int FindGraphic(const char* name, ETextureType use)
{
	FTextureID texture = TexMan.CheckForTexture(name, use, TEXMAN_TryAny);
	return texture.Exists() ? texture.GetIndex() : -1;
}
}

void InitAltHudIcons()
{
	if (gameinfo.gametype & (GAME_Heretic | GAME_Hexen))
	{
		AltHudHealthIcon = FindGraphic("ARTIPTN2", ETextureType::MiscPatch);
		AltHudBerserkIcon = -1;
	}
	else if (gameinfo.gametype & GAME_Strife)
	{
		AltHudHealthIcon = FindGraphic("I_MDKT", ETextureType::MiscPatch);
		AltHudBerserkIcon = -1;
	}
	else
	{
		AltHudHealthIcon = FindGraphic("MEDIA0", ETextureType::Sprite);
		AltHudBerserkIcon = FindGraphic("PSTRA0", ETextureType::Sprite);
	}

	PClass* inventory = PClass::FindClass("Inventory");
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("ALTHUDCF", &lastLump)) != -1)
	{
		FScanner sc(lump);
		while (sc.GetString())
		{
			if (sc.Compare("Health") || sc.Compare("Berserk"))
			{
				int& icon = sc.Compare("Health") ? AltHudHealthIcon : AltHudBerserkIcon;
				sc.MustGetString();
				const int found = FindGraphic(sc.TokenText, ETextureType::MiscPatch);
				if (found >= 0)
				{
					icon = found;
				}
				continue;
			}
			const FString className = sc.TokenText;
			PClass* cls = PClass::FindClass(className.GetChars());
			const bool isItem = cls != nullptr && inventory != nullptr && cls->IsDescendantOf(inventory);
			if (cls == nullptr)
			{
				Printf("Unknown item class '%s' in ALTHUDCF\n", className.GetChars());
			}
			else if (!isItem)
			{
				Printf("Invalid item class '%s' in ALTHUDCF\n", className.GetChars());
			}
			sc.MustGetString();
			if (!isItem || cls->DefaultsBlock == nullptr)
			{
				continue;
			}
			const bool none = sc.Compare("0") || sc.Compare("NULL") || sc.Compare("");
			const int icon = none ? -1 : FindGraphic(sc.TokenText, ETextureType::MiscPatch);
			*static_cast<int*>(GetDefaultByType(cls)->ScriptVar(FName("AltHUDIcon"), nullptr)) = icon;
		}
	}
}

void StaticSetActorNums()
{
	PClass* root = RUNTIME_CLASS(AActor);
	for (PClassActor* registered : AllActorClasses)
	{
		PClass* found = PClass::FindClass(registered->ClassName);
		if (found == nullptr || !found->IsDescendantOf(root))
		{
			Printf("\034GThe actor '%s' has been hidden by a non-actor of the same name\n", registered->TypeName());
			continue;
		}
		FActorInfo* info = ActorInfo(registered);
		if (info == nullptr)
		{
			continue;
		}
		const bool hidden = found != registered;
		if (info->ConversationID != 0)
		{
			StrifeTypes[info->ConversationID] = found;
			if (hidden)
			{
				Printf("\034GConversation ID %d refers to hidden class type '%s'\n", int(info->ConversationID), registered->TypeName());
			}
		}
		if (info->GameFilter != 0 && (info->GameFilter & gameinfo.gametype) == 0)
		{
			continue;
		}
		if (info->SpawnID != 0)
		{
			SpawnableThings[info->SpawnID] = found;
			if (hidden)
			{
				Printf("\034GSpawn ID %d refers to hidden class type '%s'\n", int(info->SpawnID), registered->TypeName());
			}
		}
		if (info->DoomEdNum != -1)
		{
			EditorNumberEntry* earlier = EditorNumberMap.CheckKey(info->DoomEdNum);
			if (earlier != nullptr && earlier->Special == -2 && earlier->Type != nullptr)
			{
				Printf("\034GEditor number %d defined twice for classes '%s' and '%s'\n", int(info->DoomEdNum),
					registered->TypeName(), earlier->Type->TypeName());
			}
			EditorNumberEntry entry;
			entry.Type = found;
			entry.Special = -2;
			EditorNumberMap[info->DoomEdNum] = entry;
			if (hidden)
			{
				Printf("\034GEditor number %d refers to hidden class type '%s'\n", int(info->DoomEdNum), registered->TypeName());
			}
		}
	}
}

// ---------------------------------------------------------------------------
// State actions.

void FState::SetAction(const char* name)
{
	ActionFunc = PClass::FindFunction(FName("Actor"), FName(name));
}

bool FState::CheckCallerType(AActor* self, AActor* stateowner)
{
	VMFunction* function = ActionFunc;
	if (function == nullptr || function->ImplicitArgs == 0)
	{
		return true;
	}
	PPrototype* prototype = function->Prototype;
	auto check = [&](AActor* caller, unsigned argument) {
		if (prototype == nullptr || prototype->ArgTypes.Size() <= argument ||
			!prototype->ArgTypes[argument]->isObjectPointer())
		{
			ThrowAbortException(X_OTHER, "Bad function prototype in function call to %s", function->DisplayName);
		}
		PClass* expected = static_cast<PObjectPointer*>(prototype->ArgTypes[argument])->PointedClass();
		const char* expectedName = expected != nullptr ? expected->TypeName() : "Object";
		if (caller == nullptr)
		{
			ThrowAbortException(X_OTHER, "%s called without valid caller. %s expected", function->DisplayName, expectedName);
		}
		// A DeHackEd patch may point any class's state at any action.
		if (!GetDehacked() && expected != nullptr && !caller->IsKindOf(expected))
		{
			ThrowAbortException(X_OTHER, "Invalid class %s in function call to %s. %s expected",
				caller->GetClass()->TypeName(), function->DisplayName, expectedName);
		}
	};
	check(self, 0);
	if (function->ImplicitArgs > 1)
	{
		check(stateowner, 1);
	}
	return true;
}

namespace
{
// Puts the buffer back to the size it had when the call began, on a normal
// return and when an abort passes through alike; left grown, every later
// call would pass stale default arguments.
struct ArgumentBufferScope
{
	explicit ArgumentBufferScope(TArray<VMValue>& buffer) : buffer(buffer), size(buffer.Size()) {}
	~ArgumentBufferScope() { buffer.Resize(size); }
	ArgumentBufferScope(const ArgumentBufferScope&) = delete;
	ArgumentBufferScope& operator=(const ArgumentBufferScope&) = delete;
	TArray<VMValue>& buffer;
	unsigned size;
};

// The decision to time is kept, so that a page opened meanwhile sees no half
// pair.
struct ActionTimer
{
	ActionTimer() : timed(ActionStatisticsPage != nullptr && ActionStatisticsPage->IsActive())
	{
		if (timed) ActionCycles.Clock();
	}
	~ActionTimer()
	{
		if (timed) ActionCycles.Unclock();
	}
	const bool timed;
	ActionTimer(const ActionTimer&) = delete;
	ActionTimer& operator=(const ActionTimer&) = delete;
};
}

bool FState::CallAction(AActor* self, AActor* stateowner, FStateParamInfo* info, FState** stateret)
{
	VMFunction* function = ActionFunc;
	if (function == nullptr)
	{
		return false;
	}
	ActionTimer timer;
	try
	{
		VMReturn ret;
		VMReturn* results = nullptr;
		int resultCount = 0;
		if (stateret != nullptr)
		{
			*stateret = nullptr;
			PPrototype* prototype = function->Prototype;
			if (prototype != nullptr && prototype->ResultTypes.Size() > 0 &&
				prototype->ResultTypes[0] == BuiltinStatePointer)
			{
				ret = VMReturn(reinterpret_cast<void**>(stateret));
				results = &ret;
				resultCount = 1;
			}
		}
		CheckCallerType(self, stateowner);

		VMValue implicit[3] = { VMValue(static_cast<DObject*>(self)), VMValue(static_cast<DObject*>(stateowner)),
			VMValue(static_cast<void*>(info)) };
		const int implicitCount = function->ImplicitArgs == 0 ? 1 : std::min<int>(function->ImplicitArgs, 3);
		if (function->DefaultValues.Size() == 0)
		{
			VMCall(function, implicit, implicitCount, results, resultCount);
			return true;
		}
		ArgumentBufferScope scope(ActionArgumentBuffer);
		const unsigned start = ActionArgumentBuffer.Size();
		const unsigned count = function->DefaultValues.Size();
		ActionArgumentBuffer.Resize(start + count);
		for (unsigned i = 0; i < count; i++)
		{
			ActionArgumentBuffer[start + i] = function->DefaultValues[i].Value;
		}
		for (int i = 0; i < implicitCount && unsigned(i) < count; i++)
		{
			ActionArgumentBuffer[start + i] = implicit[i];
		}
		VMCall(function, &ActionArgumentBuffer[start], int(count), results, resultCount);
		return true;
	}
	catch (CVMAbortException& error)
	{
		VMMaybePrintMessage(error);
		if (stateowner != nullptr)
		{
			const char* prefix = "";
			if (info != nullptr && info->mStateType == STATE_Psprite)
			{
				PClass* weapon = PClass::FindClass(FName("Weapon"));
				prefix = stateowner != self && weapon != nullptr && stateowner->IsKindOf(weapon) ? "weapon " : "overlay ";
			}
			CVMAbortException::stacktrace.AppendFormat("Called from %sstate %s in %s\n", prefix,
				StaticGetStateName(this).GetChars(), stateowner->GetClass()->TypeName());
		}
		else
		{
			CVMAbortException::stacktrace.AppendFormat("Called from state %s\n", StaticGetStateName(this).GetChars());
		}
		throw;
	}
}

// ---------------------------------------------------------------------------
// Natives.

namespace
{
int IgnoreArmorDirect(int type)
{
	return DamageTypeDefinition::IgnoreArmor(NativeName(type));
}
}

VELMOR_NATIVE_DIRECT(_DamageTypeDefinition, IgnoreArmor, IgnoreArmorDirect)
{
	const FName type = paramCount > 0 ? NativeName(param[0].i) : FName(NAME_None);
	return NativeReturnInt(ret, returnCount, DamageTypeDefinition::IgnoreArmor(type));
}
