// The actor properties that need engine code, and the reading of their
// parameters from definition lines.

#include "scripting/frontend/actor_properties.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/colors.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/teams.h"
#include "objects/class_registry.h"
#include "objects/registration_sections.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/zovavivo_parsing.h"
#include "world/sprites.h"
#include "scripting/vm/dynamic_arrays.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "simulation/actors/player_classes.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"
#include "textures/textures.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/memory_arena.h"


namespace
{
TArray<FPropertyInfo*> Properties;

// Drop-item nodes live until the definitions are unloaded with the classes.
FMemArena DropItemArena;

// Values that old definitions write as names joined with '|'.
struct FlagName
{
	const char* Name;
	int Value;
};

const FlagName MorphStyleNames[] = {
	{ "MRF_ADDSTAMINA", 1 },
	{ "MRF_FULLHEALTH", 2 },
	{ "MRF_UNDOBYTOMEOFPOWER", 4 },
	{ "MRF_UNDOBYCHAOSDEVICE", 8 },
	{ "MRF_FAILNOTELEFRAG", 16 },
	{ "MRF_FAILNOLAUGH", 32 },
	{ "MRF_WHENINVULNERABLE", 64 },
	{ "MRF_LOSEACTUALWEAPON", 128 },
	{ "MRF_NEWTIDBEHAVIOUR", 256 },
	{ "MRF_UNDOBYDEATH", 512 },
	{ "MRF_UNDOBYDEATHFORCED", 1024 },
	{ "MRF_UNDOBYDEATHSAVES", 2048 },
	{ "MRF_UNDOALWAYS", 8192 },
	{ "MRF_TRANSFERTRANSLATION", 16384 },
	{ nullptr, 0 },
};

const FlagName ActivationNames[] = {
	{ "THINGSPEC_Default", 0 },
	{ "THINGSPEC_ThingActs", 1 },
	{ "THINGSPEC_ThingTargets", 2 },
	{ "THINGSPEC_TriggerTargets", 4 },
	{ "THINGSPEC_MonsterTrigger", 8 },
	{ "THINGSPEC_MissileTrigger", 16 },
	{ "THINGSPEC_ClearSpecial", 32 },
	{ "THINGSPEC_NoDeathSpecial", 64 },
	{ "THINGSPEC_TriggerActs", 128 },
	{ "THINGSPEC_Activate", 256 },
	{ "THINGSPEC_Deactivate", 512 },
	{ "THINGSPEC_Switch", 1024 },
	{ nullptr, 0 },
};

int ParseFlagExpression(FScanner& sc, const FlagName* names)
{
	if (sc.CheckNumber())
	{
		return sc.Number;
	}
	const bool parenthesised = sc.CheckString("(");
	int value = 0;
	do
	{
		sc.MustGetString();
		value |= names[sc.MustMatchString(&names[0].Name, sizeof(FlagName))].Value;
	} while (sc.CheckString("|"));
	if (parenthesised)
	{
		sc.MustGetStringName(")");
	}
	return value;
}

int ParamCount(const FPropParam* params)
{
	return params[0].i;
}

FName DamageTypeName(const char* text)
{
	return strcasecmp(text, "Normal") == 0 ? FName(NAME_None) : FName(text);
}

// Negative durations are seconds.
int DurationTics(int value)
{
	return value < 0 ? value * -35 : value;
}

// Colour parameter at cell index (a marker, then the value).
PalEntry ColorParam(const FPropParam* params, int index, Baggage& bag)
{
	if (params[index].i == 0)
	{
		return PalEntry(uint32_t(params[index + 1].i));
	}
	return PalEntry(uint32_t(V_GetColor(params[index + 1].s, &bag.ScriptPosition)));
}

// Script variables of the default object, reached by name.
PField* ScriptField(AActor* defaults, const char* name)
{
	PSymbol* symbol = defaults->GetClass()->FindSymbol(FName(name), true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		I_Error("Variable %s not found in %s\n", name, defaults->GetClass()->TypeName());
	}
	return static_cast<PField*>(symbol);
}

void* VarAddress(AActor* defaults, const char* name)
{
	return defaults->ScriptVar(FName(name), nullptr);
}

void SetVarInt(AActor* defaults, const char* name, int value)
{
	PField* field = ScriptField(defaults, name);
	field->Type->SetValue(VarAddress(defaults, name), value);
}

void SetVarFloat(AActor* defaults, const char* name, double value)
{
	PField* field = ScriptField(defaults, name);
	field->Type->SetValue(VarAddress(defaults, name), value);
}

void SetVarName(AActor* defaults, const char* name, FName value)
{
	SetVarInt(defaults, name, value.GetIndex());
}

void SetVarPointer(AActor* defaults, const char* name, void* value)
{
	*static_cast<void**>(VarAddress(defaults, name)) = value;
}

// Element i of a fixed array variable.
void SetArrayElement(AActor* defaults, const char* name, unsigned index, double value, bool asName = false, FName nameValue = NAME_None)
{
	PField* field = ScriptField(defaults, name);
	auto* array = static_cast<PArray*>(field->Type);
	if (!field->Type->isArray() || index >= array->Count)
	{
		I_Error("Variable %s of %s has no element %u\n", name, defaults->GetClass()->TypeName(), index);
	}
	void* element = static_cast<uint8_t*>(VarAddress(defaults, name)) + size_t(index) * array->Stride;
	if (asName)
	{
		array->Element->SetValue(element, nameValue.GetIndex());
	}
	else
	{
		array->Element->SetValue(element, value);
	}
}

bool IsPowerupClass(const PClassActor* info)
{
	return info->IsDescendantOf(FName("Powerup")) || info->IsDescendantOf(FName("PowerupGiver"));
}

int IconTexture(const char* text, PClassActor* info, Baggage& bag)
{
	if (*text == 0)
	{
		return 0;
	}
	FTextureID icon = TexMan.CheckForTexture(text, ETextureType::MiscPatch, TEXMAN_TryAny);
	if (icon.Exists())
	{
		return icon.GetIndex();
	}
	FActorInfo* actorInfo = ActorInfo(info);
	const bool otherGame = actorInfo != nullptr && actorInfo->GameFilter != 0 && !(actorInfo->GameFilter & gameinfo.gametype);
	// The engine's own archive defines items of every game.
	const bool ownArchive = bag.Lumpnum >= 0 && fileSystem.GetFileContainer(bag.Lumpnum) == 0;
	if (!otherGame && !ownArchive)
	{
		bag.ScriptPosition.Message(SevWarning, "Icon '%s' for '%s' not found\n", text, info->TypeName());
	}
	return 0;
}

void SetClassList(AActor* defaults, const char* name, const FPropParam* params, Baggage& bag)
{
	auto* list = static_cast<TArray<PClass*>*>(VarAddress(defaults, name));
	list->Clear();
	for (int i = 1; i <= ParamCount(params); i++)
	{
		const char* text = params[i].s;
		if (*text != 0)
		{
			list->Push(FindClassTentativeChecked(text, RUNTIME_CLASS(AActor), bag.fromZovavivo));
		}
	}
}

void SetMorphClass(AActor* defaults, const char* variable, const char* text, Baggage& bag)
{
	SetVarPointer(defaults, variable, FindClassTentativeChecked(text, RUNTIME_CLASS(AActor), bag.fromZovavivo));
}

void PushDropItem(Baggage& bag, const char* name, int probability, int amount)
{
	if (!bag.DropItemSet)
	{
		bag.DropItemList = nullptr;
		bag.DropItemSet = true;
	}
	auto* item = static_cast<FDropItem*>(DropItemArena.Alloc(sizeof(FDropItem)));
	item->Next = bag.DropItemList;
	item->Name = FName(name);
	item->Probability = probability;
	item->Amount = amount;
	bag.DropItemList = item;
}
}

void ResetBaggage(Baggage* bag, PClassActor*)
{
	bag->DropItemList = nullptr;
	bag->DropItemSet = false;
	bag->CurrentState = 0;
	bag->StateSet = false;
}

// ---------------------------------------------------------------------------
// Registration.

#define PROPERTY_RECORD(id, text, paramlist, clas, cat) \
	static void Handler_##id(AActor* defaults, PClassActor* info, Baggage& bag, FPropParam* params); \
	static FPropertyInfo Prop_##id = { text, #paramlist, #clas, Handler_##id, cat }; \
	static FPropertyInfo* PropSlot_##id VELMOR_REGISTRATION(greg) = &Prop_##id; \
	static void Handler_##id([[maybe_unused]] AActor* defaults, [[maybe_unused]] PClassActor* info, \
		[[maybe_unused]] Baggage& bag, [[maybe_unused]] FPropParam* params)

#define DEFINE_INFO_PROPERTY(name, paramlist, clas) PROPERTY_RECORD(name, #name, paramlist, clas, CAT_INFO)
#define DEFINE_PROPERTY(name, paramlist, clas) PROPERTY_RECORD(name, #name, paramlist, clas, CAT_PROPERTY)
#define DEFINE_CLASS_PROPERTY(name, paramlist, clas) \
	PROPERTY_RECORD(clas##_##name, #clas "." #name, paramlist, clas, CAT_PROPERTY)
#define DEFINE_CLASS_PROPERTY_PREFIX(prefix, name, paramlist, clas) \
	PROPERTY_RECORD(prefix##_##name##_##clas, #prefix "." #name, paramlist, clas, CAT_PROPERTY)

void InitPropertyList()
{
	if (Properties.Size() > 0)
	{
		return;
	}
	AutoSegs::Properties.ForEach<FPropertyInfo>([](FPropertyInfo* record) { Properties.Push(record); });
	Properties.ShrinkToFit();
	std::sort(Properties.begin(), Properties.end(),
		[](const FPropertyInfo* a, const FPropertyInfo* b) { return strcasecmp(a->name, b->name) < 0; });
}

unsigned PropertyCount()
{
	return Properties.Size();
}

FPropertyInfo* FindProperty(const char* name)
{
	int low = 0;
	int high = int(Properties.Size()) - 1;
	while (low <= high)
	{
		const int middle = (low + high) / 2;
		const int result = strcasecmp(name, Properties[middle]->name);
		if (result == 0)
		{
			return Properties[middle];
		}
		if (result > 0)
		{
			low = middle + 1;
		}
		else
		{
			high = middle - 1;
		}
	}
	return nullptr;
}

// ---------------------------------------------------------------------------
// The parameter reader.

bool ParsePropertyParams(FScanner& sc, FPropertyInfo* prop, AActor* defaults, Baggage& bag)
{
	// Texts must stay put while the handler runs; the store is emptied only
	// when the next property is read.
	static TArray<FPropParam> params;
	static TArray<FString> strings;
	params.Clear();
	strings.Clear();
	// Grown up front: texts are kept by pointer, so the store must not move.
	strings.Grow(64);

	auto keepText = [](const char* text) {
		if (strings.Size() == strings.Max())
		{
			I_Error("Too many texts in one property line");
		}
		strings.Push(text);
		return strings.Last().GetChars();
	};

	FPropParam count;
	count.i = 0;
	params.Push(count);
	if (prop->params[0] != '0')
	{
		const char* p = prop->params;
		while (*p != 0)
		{
			FPropParam value;
			FPropParam marker;
			value.s = nullptr;
			marker.i = -1;
			bool noComma = false;
			bool consumedRest = false;
			bag.ScriptPosition = sc;
			switch (*p & 0xDF)
			{
			case 'X':
				if (sc.CheckString("("))
				{
					marker.i = -1;
					FPropParam cell;
					cell.i = -1;
					params.Push(cell);
					params[0].i++;
					// The tree is compiled with the function made for it, where it
					// can reach the actor's own values.
					value.exp = zovavivo_parse::ParseExpression(sc, bag.Info, nullptr);
					sc.MustGetStringName(")");
				}
				else
				{
					sc.MustGetNumber();
					FPropParam cell;
					cell.i = sc.Number;
					params.Push(cell);
					params[0].i++;
					value.exp = nullptr;
				}
				break;
			case 'I':
				sc.MustGetNumber();
				value.i = sc.Number;
				break;
			case 'F':
				sc.MustGetFloat();
				value.d = sc.Float;
				break;
			case 'Z':
				if (sc.CheckFloat())
				{
					// No damage type: the number belongs to the next letter.
					sc.UnGet();
					noComma = true;
					break;
				}
				sc.MustGetString();
				value.s = keepText(sc.TokenText);
				break;
			case 'S':
				sc.MustGetString();
				value.s = keepText(sc.TokenText);
				break;
			case 'T':
				sc.MustGetString();
				value.s = keepText(strbin1(sc.TokenText).GetChars());
				break;
			case 'C':
				if (sc.CheckNumber())
				{
					const int red = std::clamp(sc.Number, 0, 255);
					sc.CheckString(",");
					sc.MustGetNumber();
					const int green = std::clamp(sc.Number, 0, 255);
					sc.CheckString(",");
					sc.MustGetNumber();
					const int blue = std::clamp(sc.Number, 0, 255);
					value.i = (red << 16) | (green << 8) | blue;
					marker.i = 0;
				}
				else
				{
					sc.MustGetString();
					value.s = keepText(sc.TokenText);
					marker.i = 1;
				}
				break;
			case 'M':
				value.i = ParseFlagExpression(sc, MorphStyleNames);
				break;
			case 'N':
				value.i = ParseFlagExpression(sc, ActivationNames);
				break;
			case 'L':
				if (sc.CheckNumber())
				{
					marker.i = 0;
					value.i = sc.Number;
					break;
				}
				marker.i = 1;
				params.Push(marker);
				params[0].i++;
				do
				{
					sc.MustGetString();
					FPropParam text;
					text.s = keepText(sc.TokenText);
					params.Push(text);
					params[0].i++;
				} while (sc.CheckString(","));
				consumedRest = true;
				break;
			default:
				value.i = 0;
				break;
			}
			if (consumedRest)
			{
				break;
			}
			if (marker.i != -1)
			{
				params.Push(marker);
				params[0].i++;
			}
			params.Push(value);
			params[0].i++;

			p++;
			// An underscore lets old definitions leave out the comma.
			const bool optionalComma = *p == '_';
			if (optionalComma)
			{
				p++;
			}
			if (noComma)
			{
				continue;
			}
			if (*p == 0)
			{
				break;
			}
			if (*p >= 'a')
			{
				if (!sc.CheckString(","))
				{
					if (!optionalComma || !sc.CheckFloat())
					{
						break;
					}
					sc.UnGet();
				}
			}
			else if (!optionalComma)
			{
				sc.MustGetStringName(",");
			}
			else
			{
				sc.CheckString(",");
			}
		}
	}

	try
	{
		prop->Handler(defaults, bag.Info, bag, &params[0]);
	}
	catch (CRecoverableError& error)
	{
		sc.ScriptError("%s", error.GetMessage());
	}
	return true;
}

// ---------------------------------------------------------------------------
// Class information.

DEFINE_INFO_PROPERTY(game, S, Actor)
{
	static const FlagName games[] = {
		{ "Doom", GAME_Doom },
		{ "Heretic", GAME_Heretic },
		{ "Hexen", GAME_Hexen },
		{ "Raven", GAME_Heretic | GAME_Hexen },
		{ "Strife", GAME_Strife },
		{ "Chex", GAME_Chex },
	};
	const char* text = params[1].s;
	FActorInfo* actorInfo = ActorInfo(info);
	if (strcasecmp(text, "Any") == 0)
	{
		actorInfo->GameFilter = 0;
		return;
	}
	for (const FlagName& game : games)
	{
		if (strcasecmp(text, game.Name) == 0)
		{
			actorInfo->GameFilter |= uint8_t(game.Value);
			return;
		}
	}
	I_Error("Unknown game type %s", text);
}

DEFINE_INFO_PROPERTY(spawnid, I, Actor)
{
	const int id = params[1].i;
	if (id < 0 || id > 65535)
	{
		I_Error("SpawnID must be in the range [0,65535]");
	}
	ActorInfo(info)->SpawnID = uint16_t(id);
}

DEFINE_INFO_PROPERTY(conversationid, IiI, Actor)
{
	// The further values were once game-specific numbers and mean nothing now.
	const int id = params[1].i;
	if (id > 0 && id <= 65535)
	{
		ActorInfo(info)->ConversationID = uint16_t(id);
	}
}

// ---------------------------------------------------------------------------
// Actor properties.

DEFINE_PROPERTY(skip_super, 0, Actor)
{
	PClass* actorClass = RUNTIME_CLASS(AActor);
	if (info->InstanceSize != actorClass->InstanceSize)
	{
		bag.ScriptPosition.Message(SevOptionalError,
			"'skip_super' is only allowed in subclasses of Actor with no additional fields and will be ignored in type %s.",
			info->TypeName());
		return;
	}
	if (bag.StateSet)
	{
		bag.ScriptPosition.Message(SevOptionalError, "'skip_super' must appear before any state definitions.");
		return;
	}
	// The parent's strings held in the defaults are released before the
	// plain actor's bytes replace them, and the plain actor's own script
	// fields built anew, so no text is shared uncounted or lost.
	const size_t header = sizeof(DObject);
	info->DestroySpecials(defaults);
	memcpy(reinterpret_cast<uint8_t*>(defaults) + header, actorClass->DefaultsBlock + header, actorClass->InstanceSize - header);
	actorClass->InitializeSpecials(defaults, actorClass->DefaultsBlock, &PClass::SpecialInitList);
	ResetBaggage(&bag, actorClass);
	ActorInfo(info)->SkipSuperSet = true;
}

DEFINE_PROPERTY(defaultstateusage, I, Actor)
{
	ActorInfo(info)->DefaultStateUsage = uint8_t(params[1].i);
}

DEFINE_PROPERTY(tag, S, Actor)
{
	defaults->SetTag(params[1].s);
}

DEFINE_PROPERTY(painchance, ZI, Actor)
{
	const char* type = params[1].s;
	const int chance = params[2].i;
	if (type == nullptr)
	{
		defaults->PainChance = chance;
	}
	else
	{
		SetPainChance(info, DamageTypeName(type), chance);
	}
}

DEFINE_PROPERTY(defthreshold, I, Actor)
{
	if (params[1].i < 0)
	{
		I_Error("DefThreshold cannot be negative.");
	}
	defaults->DefThreshold = params[1].i;
}

DEFINE_PROPERTY(threshold, I, Actor)
{
	if (params[1].i < 0)
	{
		I_Error("Threshold cannot be negative.");
	}
	defaults->threshold = params[1].i;
}

DEFINE_PROPERTY(damage, X, Actor)
{
	defaults->Damage = params[1].i;
	FxExpression* expression = params[2].exp;
	CreateDamageFunction(bag.Namespace, bag.Version, info, defaults, expression, bag.fromZovavivo, bag.Lumpnum);
}

DEFINE_PROPERTY(scale, F, Actor)
{
	// Stored rounded to single precision, the precision it always had.
	const double value = double(float(params[1].d));
	defaults->Scale.X = value;
	defaults->Scale.Y = value;
}

DEFINE_PROPERTY(floatbobphase, I, Actor)
{
	const int phase = params[1].i;
	if (phase < -1 || phase > 63)
	{
		I_Error("FloatBobPhase must be in range [-1,63]");
	}
	defaults->FloatBobPhase = uint8_t(phase);
}

DEFINE_PROPERTY(floatbobstrength, F, Actor)
{
	defaults->FloatBobStrength = params[1].d;
}

DEFINE_PROPERTY(floatbobfactor, F, Actor)
{
	if (params[1].d <= 0)
	{
		I_Error("FloatBobFactor must be above 0.0");
	}
	defaults->FloatBobFactor = params[1].d;
}

DEFINE_PROPERTY(args, Iiiii, Actor)
{
	for (int i = 0; i < ParamCount(params) && i < 5; i++)
	{
		defaults->args[i] = params[i + 1].i;
	}
	defaults->flags2 |= MF2_ARGSDEFINED;
}

DEFINE_PROPERTY(dropitem, S_i_i, Actor)
{
	const int count = ParamCount(params);
	PushDropItem(bag, params[1].s, count > 1 ? params[2].i : 255, count > 2 ? params[3].i : -1);
}

DEFINE_PROPERTY(renderstyle, S, Actor)
{
	static const char* const names[] = { "NONE", "NORMAL", "FUZZY", "SOULTRANS", "OPTFUZZY", "STENCIL", "TRANSLUCENT",
		"ADD", "SHADED", "SHADOW", "SUBTRACT", "ADDSTENCIL", "ADDSHADED", "COLORBLEND", "COLORADD", "MULTIPLY" };
	static const ERenderStyle styles[] = { STYLE_None, STYLE_Normal, STYLE_Fuzzy, STYLE_SoulTrans, STYLE_OptFuzzy,
		STYLE_TranslucentStencil, STYLE_Translucent, STYLE_Add, STYLE_Shaded, STYLE_Shadow, STYLE_Subtract,
		STYLE_AddStencil, STYLE_AddShaded, STYLE_ColorBlend, STYLE_ColorAdd, STYLE_Multiply };
	const char* text = params[1].s;
	if (strncasecmp(text, "style_", 6) == 0)
	{
		text += 6;
	}
	for (size_t i = 0; i < std::size(names); i++)
	{
		if (strcasecmp(text, names[i]) == 0)
		{
			defaults->RenderStyle = LegacyRenderStyles[styles[i]];
			return;
		}
	}
	I_Error("Unknown render style '%s'", text);
}

DEFINE_PROPERTY(defaultalpha, 0, Actor)
{
	defaults->Alpha = gameinfo.gametype == GAME_Heretic ? 0.40625 : 0.59375;
}

DEFINE_PROPERTY(translation, L, Actor)
{
	const int count = ParamCount(params);
	if (params[1].i == 0)
	{
		const int number = params[2].i;
		constexpr int StandardTranslations = 6;
		if (number < 0 || number > StandardTranslations)
		{
			I_Error("Translation must be in the range [0,%d]", StandardTranslations);
		}
		defaults->Translation = uint32_t(FTranslationID::Make(TTABLE_Standard, number).index());
		return;
	}
	if (count == 2)
	{
		const int named = R_FindCustomTranslation(FName(params[2].s));
		if (named >= 0)
		{
			defaults->Translation = uint32_t(named);
			return;
		}
	}
	FRemapTable remap;
	remap.MakeIdentity();
	for (int i = 2; i <= count; i++)
	{
		const char* range = params[i].s;
		try
		{
			remap.AddToTranslation(range);
		}
		catch (CRecoverableError& error)
		{
			bag.ScriptPosition.Message(SevWarning, "Error in translation '%s':\n\034V%s\n", range, error.GetMessage());
		}
	}
	defaults->Translation = uint32_t(GPalette.StoreTranslation(TTABLE_ActorDefinitions, &remap).index());
}

DEFINE_PROPERTY(stencilcolor, C, Actor)
{
	const PalEntry color = ColorParam(params, 1, bag);
	defaults->fillcolor = (color.d & 0xFFFFFF) | (uint32_t(paletteMatcher.PickColor(color)) << 24);
}

DEFINE_PROPERTY(bloodcolor, C, Actor)
{
	const PalEntry color = ColorParam(params, 1, bag);
	defaults->BloodColor = color.d | 0xFF000000;
	defaults->BloodTranslation = uint32_t(CreateBloodTranslation(color).index());
}

DEFINE_PROPERTY(bloodtype, Sss, Actor)
{
	const int count = ParamCount(params);
	const FName first(params[1].s);
	const FName second = count > 1 ? FName(params[2].s) : first;
	const FName third = count > 2 ? FName(params[3].s) : second;
	SetVarName(defaults, "BloodType", first);
	SetVarName(defaults, "BloodType2", second);
	SetVarName(defaults, "BloodType3", third);
}

DEFINE_PROPERTY(bouncetype, S, Actor)
{
	static const FlagName types[] = {
		{ "None", 0 }, { "Doom", 0x2F }, { "Heretic", 0x46 }, { "Hexen", 0x0F }, { "DoomCompat", 0xAF },
		{ "HereticCompat", 0xC6 }, { "HexenCompat", 0x8F }, { "Grenade", 0x102F }, { "Classic", 0x1006 },
	};
	const char* text = params[1].s;
	for (const FlagName& type : types)
	{
		if (strcasecmp(text, type.Name) == 0)
		{
			defaults->bounceflags = (defaults->bounceflags & ~uint32_t(BOUNCE_TypeMask)) | uint32_t(type.Value);
			return;
		}
	}
	I_Error("Unknown bouncetype %s", text);
}

DEFINE_PROPERTY(bouncefactor, F, Actor)
{
	defaults->bouncefactor = std::clamp(params[1].d, 0.0, 1.0);
}

DEFINE_PROPERTY(wallbouncefactor, F, Actor)
{
	defaults->wallbouncefactor = std::clamp(params[1].d, 0.0, 1.0);
}

DEFINE_PROPERTY(damagetype, S, Actor)
{
	defaults->DamageType = DamageTypeName(params[1].s);
}

DEFINE_PROPERTY(paintype, S, Actor)
{
	defaults->PainType = DamageTypeName(params[1].s);
}

DEFINE_PROPERTY(deathtype, S, Actor)
{
	defaults->DeathType = DamageTypeName(params[1].s);
}

DEFINE_PROPERTY(damagefactor, ZF, Actor)
{
	const char* type = params[1].s;
	if (type == nullptr)
	{
		defaults->DamageFactor = params[2].d;
	}
	else
	{
		SetDamageFactor(info, DamageTypeName(type), params[2].d);
	}
}

DEFINE_PROPERTY(decal, S, Actor)
{
	// The decal library tells a name from its own pointer by the whole
	// field, so the parent's copy must not linger above the name's bytes.
	defaults->DecalGeneratorDef = nullptr;
	defaults->DecalGenerator = FName(params[1].s);
}

DEFINE_PROPERTY(poisondamage, Iii, Actor)
{
	const int count = ParamCount(params);
	defaults->PoisonDamage = params[1].i;
	if (count == 1)
	{
		// Marks "no duration given" for the poisoning code.
		defaults->PoisonDuration = INT32_MIN;
		return;
	}
	defaults->PoisonDuration = params[2].i;
	defaults->PoisonPeriod = count > 2 ? params[3].i : 0;
}

DEFINE_PROPERTY(gravity, F, Actor)
{
	defaults->Gravity = params[1].d;
}

DEFINE_PROPERTY(spriteangle, F, Actor)
{
	defaults->SpriteAngle = params[1].d;
}

DEFINE_PROPERTY(friction, F, Actor)
{
	if (params[1].d < 0)
	{
		I_Error("Friction must not be negative.");
	}
	defaults->Friction = params[1].d;
}

DEFINE_PROPERTY(clearflags, 0, Actor)
{
	defaults->flags = 0;
	defaults->flags2 &= MF2_ARGSDEFINED;
	defaults->flags3 = 0;
	defaults->flags4 = 0;
	defaults->flags5 = 0;
	defaults->flags6 = 0;
	defaults->flags7 = 0;
	defaults->flags8 = 0;
	defaults->flags9 = 0;
}

DEFINE_PROPERTY(monster, 0, Actor)
{
	defaults->flags |= MF_SHOOTABLE | MF_SOLID | MF_COUNTKILL;
	defaults->flags2 |= MF2_CANPASS | MF2_CANPUSHWALLS | MF2_ACTIVATEMCROSS;
	defaults->flags3 |= MF3_ISMONSTER;
	defaults->flags4 |= MF4_CANUSEWALLS;
}

DEFINE_PROPERTY(projectile, 0, Actor)
{
	defaults->flags |= MF_NOBLOCKMAP | MF_NOGRAVITY | MF_DROPOFF | MF_MISSILE;
	defaults->flags2 |= MF2_NOTELEPORT | MF2_ACTIVATEIMPACT | MF2_ACTIVATEPCROSS;
	if (gameinfo.gametype & (GAME_Heretic | GAME_Hexen))
	{
		defaults->flags5 |= MF5_BLOODSPLATTER;
	}
}

DEFINE_PROPERTY(activation, N, Actor)
{
	defaults->activationtype = params[1].i;
}

DEFINE_PROPERTY(designatedteam, I, Actor)
{
	const int team = params[1].i;
	// 255 is "no team".
	if (team < 0 || (team != 255 && unsigned(team) >= Teams.Size()))
	{
		I_Error("Invalid team designation.\n");
	}
	defaults->DesignatedTeam = uint8_t(team);
}

DEFINE_PROPERTY(infightinggroup, I, Actor)
{
	if (params[1].i < 0)
	{
		I_Error("Infighting groups must be >= 0.");
	}
	ActorInfo(info)->InfightingGroup = params[1].i;
}

DEFINE_PROPERTY(projectilegroup, I, Actor)
{
	if (params[1].i < -1)
	{
		I_Error("Projectile groups must be >= -1.");
	}
	ActorInfo(info)->ProjectileGroup = params[1].i;
}

DEFINE_PROPERTY(splashgroup, I, Actor)
{
	if (params[1].i < 0)
	{
		I_Error("Splash groups must be >= 0.");
	}
	ActorInfo(info)->SplashGroup = params[1].i;
}

DEFINE_PROPERTY(visibletoteam, I, Actor)
{
	defaults->VisibleToTeam = params[1].i + 1;
}

DEFINE_PROPERTY(visibletoplayerclass, Ssssssssssssssssssss, Actor)
{
	FActorInfo* actorInfo = ActorInfo(info);
	actorInfo->VisibleToPlayerClass.Clear();
	for (int i = 1; i <= ParamCount(params); i++)
	{
		const char* text = params[i].s;
		if (*text != 0)
		{
			PClassActor* cls = FindClassTentativeChecked(text, RUNTIME_CLASS(AActor), bag.fromZovavivo);
			if (cls != nullptr)
			{
				actorInfo->VisibleToPlayerClass.Push(cls);
			}
		}
	}
}

DEFINE_PROPERTY(distancecheck, S, Actor)
{
	const char* name = params[1].s;
	FBaseCVar* variable = FindCVar(name, nullptr);
	if (variable == nullptr)
	{
		I_Error("CVar %s not defined", name);
	}
	if (variable->GetRealType() != ECVarType::Int)
	{
		I_Error("CVar %s must of type Int", name);
	}
	ActorInfo(info)->distancecheck = static_cast<FIntCVar*>(variable);
}

// ---------------------------------------------------------------------------
// Inventory and weapons.

DEFINE_CLASS_PROPERTY(restrictedto, Ssssssssssssssssssss, Inventory)
{
	SetClassList(defaults, "RestrictedToPlayerClass", params, bag);
}

DEFINE_CLASS_PROPERTY(forbiddento, Ssssssssssssssssssss, Inventory)
{
	SetClassList(defaults, "ForbiddenToPlayerClass", params, bag);
}

DEFINE_CLASS_PROPERTY(icon, S, Inventory)
{
	SetVarInt(defaults, "Icon", IconTexture(params[1].s, info, bag));
}

DEFINE_CLASS_PROPERTY(althudicon, S, Inventory)
{
	SetVarInt(defaults, "AltHUDIcon", IconTexture(params[1].s, info, bag));
}

DEFINE_CLASS_PROPERTY(defmaxamount, 0, Inventory)
{
	SetVarInt(defaults, "MaxAmount", gameinfo.definventorymaxamount);
}

DEFINE_CLASS_PROPERTY(pickupannouncerentry, S, Inventory)
{
	// Announcer voices are not played; old definitions still name them.
}

DEFINE_CLASS_PROPERTY(defaultkickback, 0, Weapon)
{
	SetVarInt(defaults, "Kickback", gameinfo.defKickback);
}

DEFINE_CLASS_PROPERTY(bobstyle, S, Weapon)
{
	static const char* const names[] = { "Normal", "Inverse", "Alpha", "InverseAlpha", "Smooth", "InverseSmooth" };
	const char* text = params[1].s;
	for (size_t i = 0; i < std::size(names); i++)
	{
		if (strcasecmp(text, names[i]) == 0)
		{
			SetVarInt(defaults, "BobStyle", int(i));
			return;
		}
	}
	I_Error("Unknown bobstyle %s", text);
}

DEFINE_CLASS_PROPERTY(preferredskin, S, Weapon)
{
	// Skins do not follow the weapon; the line is accepted for old definitions.
}

// ---------------------------------------------------------------------------
// Powerups.

DEFINE_CLASS_PROPERTY_PREFIX(powerup, color, C_f, Inventory)
{
	static const char* const specialMaps[] = { "INVERSEMAP", "GOLDMAP", "REDMAP", "GREENMAP", "BLUEMAP" };
	// The blend colours of special colour maps: 0xB6 in the top byte marks
	// them, the low bits give the map.
	constexpr int SpecialColormapBase = 0xB60000;
	constexpr int NoBlend = 0xB6FFFF;
	if (!IsPowerupClass(info))
	{
		I_Error("\"powerup.color\" requires an actor of type \"Powerup\"\n");
	}
	const int count = ParamCount(params);
	if (params[1].i == 1)
	{
		const char* text = params[2].s;
		for (size_t i = 0; i < std::size(specialMaps); i++)
		{
			if (strcasecmp(text, specialMaps[i]) == 0)
			{
				SetVarInt(defaults, "BlendColor", SpecialColormapBase + int(i));
				return;
			}
		}
		if (strcasecmp(text, "none") == 0 && info->IsDescendantOf(FName("PowerupGiver")))
		{
			SetVarInt(defaults, "BlendColor", NoBlend);
			return;
		}
	}
	const PalEntry color = ColorParam(params, 1, bag);
	int alpha = 85;
	if (count > 2)
	{
		alpha = std::min(int(params[3].d * 255), 255);
	}
	SetVarInt(defaults, "BlendColor", alpha <= 0 ? 0 : int((color.d & 0xFFFFFF) | (uint32_t(alpha) << 24)));
}

DEFINE_CLASS_PROPERTY_PREFIX(powerup, colormap, FFFfff, Inventory)
{
	if (!IsPowerupClass(info))
	{
		I_Error("\"powerup.colormap\" requires an actor of type \"Powerup\"\n");
	}
	const int count = ParamCount(params);
	float start[3] = { 0, 0, 0 };
	float end[3];
	if (count == 6)
	{
		for (int i = 0; i < 3; i++)
		{
			start[i] = float(params[i + 1].d);
			end[i] = float(params[i + 4].d);
		}
	}
	else if (count == 3)
	{
		for (int i = 0; i < 3; i++)
		{
			end[i] = float(params[i + 1].d);
		}
	}
	else
	{
		I_Error("\"power.colormap\" must have either 3 or 6 parameters\n");
	}
	const int index = AddSpecialColormap(GPalette.GameColors, start[0], start[1], start[2], end[0], end[1], end[2]);
	SetVarInt(defaults, "BlendColor", 0xB60000 + index);
}

DEFINE_CLASS_PROPERTY_PREFIX(powerup, duration, I, Inventory)
{
	if (!IsPowerupClass(info))
	{
		I_Error("\"powerup.duration\" requires an actor of type \"Powerup\"\n");
	}
	SetVarInt(defaults, "EffectTics", DurationTics(params[1].i));
}

DEFINE_CLASS_PROPERTY_PREFIX(powerup, type, S, PowerupGiver)
{
	const char* text = params[1].s;
	PClass* powerup = PClass::FindClass("Powerup");
	FName name(text, true);
	PClass* cls = name != NAME_None ? PClass::FindClass(name) : nullptr;
	if (cls != nullptr && powerup != nullptr && cls->IsDescendantOf(powerup))
	{
		SetVarPointer(defaults, "PowerupType", cls);
		return;
	}
	if (!bag.fromZovavivo)
	{
		I_Error("Unknown powerup type %s", text);
	}
	// Old definitions name powerups without their "Power" prefix.
	FString full = strncasecmp(text, "power", 5) == 0 ? FString(text) : FStringf("Power%s", text);
	if (powerup == nullptr)
	{
		I_Error("Unknown powerup type %s", text);
	}
	SetVarPointer(defaults, "PowerupType", FindClassTentativeChecked(full.GetChars(), powerup, true));
}

// ---------------------------------------------------------------------------
// Player classes.

DEFINE_CLASS_PROPERTY_PREFIX(player, displayname, S, PlayerPawn)
{
	ActorInfo(info)->DisplayName = params[1].s;
	SetPlayerClassDisplayName(info, params[1].s);
}

DEFINE_CLASS_PROPERTY_PREFIX(player, soundclass, S, PlayerPawn)
{
	FString text = params[1].s;
	text.ReplaceChars(' ', '_');
	SetVarName(defaults, "SoundClass", text.IsEmpty() ? FName(NAME_None) : FName(text.GetChars()));
}

DEFINE_CLASS_PROPERTY_PREFIX(player, face, S, PlayerPawn)
{
	FString face = params[1].s;
	if (face.IsEmpty())
	{
		SetVarName(defaults, "Face", NAME_None);
		return;
	}
	face.ToUpper();
	bool valid = face.Len() == 3;
	for (size_t i = 0; valid && i < 3; i++)
	{
		valid = isalnum(static_cast<unsigned char>(face[i])) != 0;
	}
	if (!valid)
	{
		bag.ScriptPosition.Message(SevOptionalError,
			"Invalid face '%s' for '%s';\nSTF replacement codes must be 3 alphanumeric characters.\n", face.GetChars(),
			info->TypeName());
	}
	SetVarName(defaults, "Face", FName(face.GetChars()));
}

DEFINE_CLASS_PROPERTY_PREFIX(player, colorrange, I_I, PlayerPawn)
{
	int start = params[1].i;
	int end = params[2].i;
	if (start > end)
	{
		std::swap(start, end);
	}
	SetVarInt(defaults, "ColorRangeStart", start);
	SetVarInt(defaults, "ColorRangeEnd", end);
}

DEFINE_CLASS_PROPERTY_PREFIX(player, colorset, ISIIIiiiiiiiiiiiiiiiiiiiiiiii, PlayerPawn)
{
	const int count = ParamCount(params);
	const int setnum = params[1].i;
	FPlayerColorSet color;
	color.Name = FName(params[2].s);
	color.Lump = -1;
	color.FirstColor = uint8_t(params[3].i);
	color.LastColor = uint8_t(params[4].i);
	color.RepresentativeColor = uint8_t(params[5].i);

	int extra = count - 5;
	if (extra % 4 != 0)
	{
		bag.ScriptPosition.Message(SevOptionalError, "Extra ranges require 4 parameters each.\n");
	}
	extra = std::min(extra / 4, 6);
	for (int i = 0; i < extra; i++)
	{
		const int base = 6 + i * 4;
		color.Extra[i] = { uint8_t(params[base].i), uint8_t(params[base + 1].i), uint8_t(params[base + 2].i),
			uint8_t(params[base + 3].i) };
	}
	color.NumExtraRanges = uint8_t(extra);

	if (setnum < 0)
	{
		bag.ScriptPosition.Message(SevOptionalError, "Color set number must not be negative.\n");
		return;
	}
	ColorSets.Push(FColorSetEntry { info, setnum, color });
}

DEFINE_CLASS_PROPERTY_PREFIX(player, colorsetfile, ISSI, PlayerPawn)
{
	const int setnum = params[1].i;
	FPlayerColorSet color;
	color.Name = FName(params[2].s);
	color.Lump = fileSystem.CheckNumForName(params[3].s);
	color.RepresentativeColor = uint8_t(params[4].i);
	if (setnum < 0)
	{
		bag.ScriptPosition.Message(SevOptionalError, "Color set number must not be negative.\n");
		return;
	}
	if (color.Lump >= 0)
	{
		ColorSets.Push(FColorSetEntry { info, setnum, color });
	}
}

DEFINE_CLASS_PROPERTY_PREFIX(player, clearcolorset, I, PlayerPawn)
{
	const int setnum = params[1].i;
	if (setnum < 0)
	{
		bag.ScriptPosition.Message(SevOptionalError, "Color set number must not be negative.\n");
		return;
	}
	// An entry without a name removes the inherited set of that number.
	ColorSets.Push(FColorSetEntry { info, setnum, FPlayerColorSet() });
}

DEFINE_CLASS_PROPERTY_PREFIX(player, spawnclass, L, PlayerPawn)
{
	int* mask = static_cast<int*>(VarAddress(defaults, "SpawnMask"));
	if (params[1].i == 0)
	{
		const int number = params[2].i;
		if (number > 0 && number <= 32)
		{
			*mask |= 1 << (number - 1);
		}
		return;
	}
	for (int i = 2; i <= ParamCount(params); i++)
	{
		const char* text = params[i].s;
		if (strcasecmp(text, "Any") == 0)
		{
			*mask = 0;
		}
		else if (strcasecmp(text, "Fighter") == 0)
		{
			*mask |= 1;
		}
		else if (strcasecmp(text, "Cleric") == 0)
		{
			*mask |= 2;
		}
		else if (strcasecmp(text, "Mage") == 0)
		{
			*mask |= 4;
		}
	}
}

DEFINE_CLASS_PROPERTY_PREFIX(player, forwardmove, F_f, PlayerPawn)
{
	SetVarFloat(defaults, "ForwardMove1", params[1].d);
	SetVarFloat(defaults, "ForwardMove2", ParamCount(params) > 1 ? params[2].d : params[1].d);
}

DEFINE_CLASS_PROPERTY_PREFIX(player, sidemove, F_f, PlayerPawn)
{
	SetVarFloat(defaults, "SideMove1", params[1].d);
	SetVarFloat(defaults, "SideMove2", ParamCount(params) > 1 ? params[2].d : params[1].d);
}

DEFINE_CLASS_PROPERTY_PREFIX(player, scoreicon, S, PlayerPawn)
{
	const char* text = params[1].s;
	FTextureID icon = TexMan.CheckForTexture(text, ETextureType::MiscPatch, TEXMAN_TryAny);
	if (!icon.Exists())
	{
		bag.ScriptPosition.Message(SevWarning, "Icon '%s' for '%s' not found\n", text, info->TypeName());
	}
	SetVarInt(defaults, "ScoreIcon", icon.Exists() ? icon.GetIndex() : 0);
}

DEFINE_CLASS_PROPERTY_PREFIX(player, crouchsprite, S, PlayerPawn)
{
	const char* text = params[1].s;
	const size_t length = strlen(text);
	if (length == 4)
	{
		SetVarInt(defaults, "crouchsprite", GetSpriteIndex(text));
	}
	else if (length == 0)
	{
		SetVarInt(defaults, "crouchsprite", 0);
	}
	else
	{
		I_Error("Sprite name must have exactly 4 characters");
	}
}

DEFINE_CLASS_PROPERTY_PREFIX(player, damagescreencolor, Cfs, PlayerPawn)
{
	const int count = ParamCount(params);
	PalEntry color = ColorParam(params, 1, bag);
	if (count > 2)
	{
		color.a = uint8_t(std::clamp(params[3].d, 0.0, 1.0) * 255);
	}
	else
	{
		color.a = 255;
	}
	if (count > 3)
	{
		PainFlashes.Push(FPainFlashEntry { info, FName(params[4].s), color });
		return;
	}
	SetVarInt(defaults, "DamageFade", int(color.d));
}

DEFINE_CLASS_PROPERTY_PREFIX(player, startitem, S_i, PlayerPawn)
{
	PushDropItem(bag, params[1].s, 255, ParamCount(params) > 1 ? params[2].i : 1);
}

DEFINE_CLASS_PROPERTY_PREFIX(player, hexenarmor, FFFFF, PlayerPawn)
{
	for (int i = 0; i < 5; i++)
	{
		SetArrayElement(defaults, "HexenArmor", unsigned(i), params[i + 1].d);
	}
}

DEFINE_CLASS_PROPERTY_PREFIX(player, weaponslot, ISssssssssssssssssssssssssssssssssssssssss, PlayerPawn)
{
	const int slot = params[1].i;
	if (slot < 0 || slot > 9)
	{
		I_Error("Slot must be between 0 and 9.");
	}
	FString weapons;
	for (int i = 2; i <= ParamCount(params); i++)
	{
		weapons += ' ';
		weapons += params[i].s;
	}
	SetArrayElement(defaults, "Slot", unsigned(slot), 0, true, FName(weapons.GetChars()));
}

// ---------------------------------------------------------------------------
// Morphing.

DEFINE_CLASS_PROPERTY(playerclass, S, MorphProjectile)
{
	SetMorphClass(defaults, "PlayerClass", params[1].s, bag);
}

DEFINE_CLASS_PROPERTY(monsterclass, S, MorphProjectile)
{
	SetMorphClass(defaults, "MonsterClass", params[1].s, bag);
}

DEFINE_CLASS_PROPERTY(duration, I, MorphProjectile)
{
	SetVarInt(defaults, "Duration", DurationTics(params[1].i));
}

DEFINE_CLASS_PROPERTY(morphstyle, M, MorphProjectile)
{
	SetVarInt(defaults, "MorphStyle", params[1].i);
}

DEFINE_CLASS_PROPERTY(morphflash, S, MorphProjectile)
{
	SetMorphClass(defaults, "MorphFlash", params[1].s, bag);
}

DEFINE_CLASS_PROPERTY(unmorphflash, S, MorphProjectile)
{
	SetMorphClass(defaults, "UnMorphFlash", params[1].s, bag);
}

DEFINE_CLASS_PROPERTY(playerclass, S, PowerMorph)
{
	SetMorphClass(defaults, "PlayerClass", params[1].s, bag);
}

DEFINE_CLASS_PROPERTY(monsterclass, S, PowerMorph)
{
	SetMorphClass(defaults, "MonsterClass", params[1].s, bag);
}

DEFINE_CLASS_PROPERTY(morphstyle, M, PowerMorph)
{
	SetVarInt(defaults, "MorphStyle", params[1].i);
}

DEFINE_CLASS_PROPERTY(morphflash, S, PowerMorph)
{
	SetMorphClass(defaults, "MorphFlash", params[1].s, bag);
}

DEFINE_CLASS_PROPERTY(unmorphflash, S, PowerMorph)
{
	SetMorphClass(defaults, "UnMorphFlash", params[1].s, bag);
}

// ---------------------------------------------------------------------------
// Lights.

DEFINE_CLASS_PROPERTY(type, S, DynamicLight)
{
	static const FlagName types[] = {
		{ "Point", 0 }, { "Pulse", 1 }, { "Flicker", 2 }, { "Sector", 4 }, { "RandomFlicker", 3 },
		{ "ColorPulse", 6 }, { "ColorFlicker", 7 }, { "RandomColorFlicker", 8 },
	};
	const char* text = params[1].s;
	for (const FlagName& type : types)
	{
		if (strcasecmp(text, type.Name) == 0)
		{
			SetVarInt(defaults, "lighttype", type.Value);
			return;
		}
	}
	I_Error("Unknown light type '%s'", text);
}
