#include "scripting/frontend/zovavivo_parsing.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "console/cvars.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "scripting/compiler/build_list.h"
#include "scripting/compiler/expression.h"
#include "scripting/compiler/function_calls.h"
#include "scripting/compiler/variables.h"
#include "scripting/frontend/actor_flags.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/actor_properties.h"
#include "world/sprites.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/resource_hooks.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "world/actor.h"
#include "world/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "level/line_specials.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "utility/render_style.h"

namespace zovavivo_parse
{
// Default rate of a frame string group without one.
constexpr int OldDecorationRate = 4;

// Adds the states of one frame string; returns the number added.
int ParseOldFrames(FScanner& sc, TArray<FState>& states, const char* text, int useflags)
{
	const unsigned first = states.Size();
	const char* p = text;
	while (*p != 0)
	{
		while (*p == ' ')
		{
			p++;
		}
		int rate = OldDecorationRate;
		const char* colon = strchr(p, ':');
		const char* groupEnd = p + strcspn(p, ",\t\n\r");
		if (colon != nullptr && colon < groupEnd)
		{
			char* end = nullptr;
			const long value = strtol(p, &end, 10);
			if (end == p || value < 1 || value > 65534)
			{
				sc.ScriptError("Rates must be in the range [0,65534]");
			}
			rate = int(value);
			p = colon + 1;
		}
		bool bright = false;
		bool haveFrame = false;
		for (; p < groupEnd; p++)
		{
			const char c = *p;
			if (c == ' ')
			{
				continue;
			}
			if (c == '*')
			{
				if (!haveFrame)
				{
					sc.ScriptError("* must come after a frame");
				}
				// The mark stays on for the rest of the frame string.
				bright = true;
				states.Last().StateFlags |= STF_FULLBRIGHT;
				continue;
			}
			if (c < 'A' || c > ']')
			{
				sc.ScriptError("Frames must be A-Z, [, \\, or ]");
			}
			FState state = {};
			state.Frame = uint8_t(c - 'A');
			state.Tics = int16_t(rate);
			state.UseFlags = uint8_t(useflags);
			if (bright)
			{
				state.StateFlags |= STF_FULLBRIGHT;
			}
			states.Push(state);
			haveFrame = true;
		}
		if (*p != 0)
		{
			p++;
		}
	}
	return int(states.Size() - first);
}

void SetScriptVariable(FScanner& sc, PClassActor* cls, const char* name, double value)
{
	auto* field = dynamic_cast<PField*>(cls->FindSymbol(FName(name), true));
	if (field == nullptr)
	{
		sc.ScriptError("'%s' is not defined for %s", name, cls->TypeName());
	}
	auto* address = reinterpret_cast<uint8_t*>(GetDefaultByType(cls)) + field->Offset;
	if (field->Type->isFloat())
	{
		field->Type->SetValue(address, value);
	}
	else
	{
		field->Type->SetValue(address, int(value));
	}
}

// A sound or text variable of the class's defaults.
void SetScriptText(FScanner& sc, PClassActor* cls, const char* name, const char* text)
{
	auto* field = dynamic_cast<PField*>(cls->FindSymbol(FName(name), true));
	if (field == nullptr)
	{
		sc.ScriptError("'%s' is not defined for %s", name, cls->TypeName());
	}
	auto* address = reinterpret_cast<uint8_t*>(GetDefaultByType(cls)) + field->Offset;
	if (field->Type == BuiltinSound)
	{
		*reinterpret_cast<int*>(address) = ScriptFindSound(text);
	}
	else if (field->Type == BuiltinString)
	{
		*reinterpret_cast<FString*>(address) = text;
	}
	else
	{
		sc.ScriptError("'%s' of %s holds neither a sound nor a text", name, cls->TypeName());
	}
}

// The call of a fixed action of the old form, as an anonymous function of
// the class.
VMFunction* OldDecorationAction(FScanner& sc, PClassActor* cls, Baggage& bag, const char* name, int stateIndex)
{
	auto* function = dynamic_cast<PFunction*>(cls->FindSymbol(FName(name), true));
	if (function == nullptr || function->Variants.Size() == 0)
	{
		sc.ScriptError("Action %s not found for %s", name, cls->TypeName());
	}
	const FScriptPosition position(sc);
	TDeletingArray<FxExpression*> args;
	auto* call = new FxVMFunctionCall(new FxSelf(position), function, args, position, false);
	PFunction* anonymous = CreateAnonymousFunction(cls->ScriptType, nullptr, SUF_ACTOR);
	return FunctionBuildList.AddFunction(bag.Namespace, bag.Version, anonymous, call,
		FStringf("%s.StateFunction.%d", cls->TypeName(), stateIndex), true, stateIndex, 1, bag.Lumpnum);
}

namespace
{

// One old-style definition being read: the class made for it, and what its
// keywords set that the states are built from afterwards.
struct OldDecoration
{
	OldDecoration(FScanner& sc, EDefinitionType type, PClassActor* cls, AActor* defaults, FActorInfo* info, Baggage& bag)
		: sc(sc), type(type), cls(cls), defaults(defaults), info(info), bag(bag),
		  breakable(type == DEF_BreakableDecoration), projectile(type == DEF_Projectile)
	{
	}

	FScanner& sc;
	EDefinitionType type;
	PClassActor* cls;
	AActor* defaults;
	FActorInfo* info;
	Baggage& bag;
	bool breakable;
	bool projectile;
	FString sprite = "TNT1";
	FString deathSprite;
	// The frame strings of the spawn, death, ice and burn sequences.
	FString frames[4];
	bool genericIceDeath = false;
	bool burnsAway = false;
	bool diesAway = false;
	bool solidOnDeath = false;
	bool solidOnBurn = false;
	bool explosion = false;
	double deathHeight = 0;
	double burnHeight = 0;
};

enum OldFrameList
{
	SpawnFrames,
	DeathFrames,
	IceFrames,
	BurnFrames,
	OldFrameListCount
};

bool IsKeyword(const FString& word, const char* keyword)
{
	return word.CompareNoCase(keyword) == 0;
}

void ReadSpriteName(FScanner& sc, FString& target)
{
	sc.MustGetString();
	if (strlen(sc.TokenText) != 4)
	{
		sc.ScriptError("Sprite name must be exactly four characters long");
	}
	target = sc.TokenText;
}

void ReadFrameString(FScanner& sc, FString& target)
{
	sc.MustGetToken(TK_StringConst);
	target = sc.TokenText;
}

double ReadNumber(FScanner& sc)
{
	sc.MustGetValue(true);
	return sc.Float;
}

// The keywords of every old-style definition.
bool ReadOldCommonKeyword(OldDecoration& d, const FString& word)
{
	FScanner& sc = d.sc;
	AActor* defaults = d.defaults;
	if (IsKeyword(word, "DoomEdNum"))
	{
		sc.MustGetNumber();
		if (sc.Number < -1 || sc.Number > 32767)
		{
			sc.ScriptError("DoomEdNum must be in the range [-1,32767]");
		}
		d.info->DoomEdNum = int16_t(sc.Number);
	}
	else if (IsKeyword(word, "SpawnNum"))
	{
		sc.MustGetNumber();
		if (sc.Number < 0 || sc.Number > 255)
		{
			sc.ScriptError("SpawnNum must be in the range [0,255]");
		}
		d.info->SpawnID = uint16_t(sc.Number);
	}
	else if (IsKeyword(word, "Sprite"))
	{
		ReadSpriteName(sc, d.sprite);
	}
	else if (IsKeyword(word, "Frames"))
	{
		ReadFrameString(sc, d.frames[SpawnFrames]);
	}
	else if (IsKeyword(word, "Alpha"))
	{
		defaults->Alpha = std::clamp(ReadNumber(sc), 0.0, 1.0);
	}
	else if (IsKeyword(word, "RenderStyle"))
	{
		// The numbered styles these definitions knew, in their numbering.
		static const char* const styles[] = {"STYLE_None", "STYLE_Normal", "STYLE_Fuzzy", "STYLE_SoulTrans",
			"STYLE_OptFuzzy", "STYLE_Stencil", "STYLE_Translucent", "STYLE_Add", nullptr};
		sc.MustGetString();
		defaults->RenderStyle = LegacyRenderStyles[sc.MustMatchString(styles)];
	}
	else if (IsKeyword(word, "Radius"))
	{
		defaults->radius = ReadNumber(sc);
	}
	else if (IsKeyword(word, "Height"))
	{
		defaults->Height = ReadNumber(sc);
	}
	else if (IsKeyword(word, "Mass"))
	{
		defaults->Mass = int(ReadNumber(sc));
	}
	else if (IsKeyword(word, "Scale"))
	{
		// Kept at the precision the scale was once stored with.
		const double scale = double(float(ReadNumber(sc)));
		defaults->Scale = {scale, scale};
	}
	else if (IsKeyword(word, "Translation1"))
	{
		sc.MustGetNumber();
		if (sc.Number < 0 || sc.Number > 2)
		{
			sc.ScriptError("Translation1 must be in the range [0,2]");
		}
		defaults->Translation = 0x30000u + uint32_t(sc.Number);
	}
	else if (IsKeyword(word, "Translation2"))
	{
		sc.MustGetNumber();
		if (sc.Number < 0 || sc.Number > 65534)
		{
			sc.ScriptError("Translation2 must be in the range [0,MAX_ACS_TRANSLATIONS]");
		}
		defaults->Translation = 0x40000u + uint32_t(sc.Number);
	}
	else
	{
		return false;
	}
	return true;
}

// The keywords of what dies: breakable decorations and, for some of them,
// projectiles.
bool ReadOldDeathKeyword(OldDecoration& d, const FString& word)
{
	FScanner& sc = d.sc;
	const bool breakable = d.breakable;
	if ((breakable || d.projectile) && IsKeyword(word, "DeathSound"))
	{
		sc.MustGetString();
		d.defaults->DeathSound = FSoundID(ScriptFindSound(sc.TokenText));
	}
	else if (breakable && IsKeyword(word, "BurnDeathSound"))
	{
		sc.MustGetString();
		d.defaults->ActiveSound = FSoundID(ScriptFindSound(sc.TokenText));
	}
	else if ((breakable || d.projectile) && IsKeyword(word, "DeathSprite"))
	{
		ReadSpriteName(sc, d.deathSprite);
	}
	else if ((breakable || d.projectile) && IsKeyword(word, "DeathFrames"))
	{
		ReadFrameString(sc, d.frames[DeathFrames]);
	}
	else if (breakable && IsKeyword(word, "IceDeathFrames"))
	{
		ReadFrameString(sc, d.frames[IceFrames]);
	}
	else if (breakable && IsKeyword(word, "BurnDeathFrames"))
	{
		ReadFrameString(sc, d.frames[BurnFrames]);
	}
	else if (breakable && IsKeyword(word, "GenericIceDeath"))
	{
		d.genericIceDeath = true;
	}
	else if (breakable && IsKeyword(word, "BurnsAway"))
	{
		d.burnsAway = true;
	}
	else if (breakable && IsKeyword(word, "DiesAway"))
	{
		d.diesAway = true;
	}
	else if (breakable && IsKeyword(word, "SolidOnDeath"))
	{
		d.solidOnDeath = true;
	}
	else if (breakable && IsKeyword(word, "SolidOnBurn"))
	{
		d.solidOnBurn = true;
	}
	else if (breakable && IsKeyword(word, "DeathHeight"))
	{
		d.deathHeight = ReadNumber(sc);
	}
	else if (breakable && IsKeyword(word, "BurnHeight"))
	{
		d.burnHeight = ReadNumber(sc);
	}
	else if (breakable && IsKeyword(word, "Health"))
	{
		sc.MustGetNumber();
		d.defaults->health = sc.Number;
	}
	else
	{
		return false;
	}
	return true;
}

bool ReadOldProjectileKeyword(OldDecoration& d, const FString& word)
{
	if (!d.projectile)
	{
		return false;
	}
	FScanner& sc = d.sc;
	AActor* defaults = d.defaults;
	if (IsKeyword(word, "SpawnSound"))
	{
		sc.MustGetString();
		defaults->SeeSound = FSoundID(ScriptFindSound(sc.TokenText));
	}
	else if (IsKeyword(word, "DamageType"))
	{
		sc.MustGetString();
		defaults->DamageType = sc.Compare("Normal") ? FName(NAME_None) : FName(sc.TokenText);
	}
	else if (IsKeyword(word, "DoomBounce") || IsKeyword(word, "HereticBounce") || IsKeyword(word, "HexenBounce"))
	{
		defaults->bounceflags = IsKeyword(word, "DoomBounce") ? 0xAF : IsKeyword(word, "HereticBounce") ? 0xC6 : 0x8F;
	}
	else if (IsKeyword(word, "ExplosionRadius") || IsKeyword(word, "ExplosionDamage"))
	{
		sc.MustGetNumber();
		SetScriptVariable(sc, d.cls, IsKeyword(word, "ExplosionRadius") ? "ExplosionRadius" : "ExplosionDamage",
			sc.Number);
		d.explosion = true;
	}
	else if (IsKeyword(word, "DoNotHurtShooter"))
	{
		SetScriptVariable(sc, d.cls, "DontHurtShooter", 1);
	}
	else if (IsKeyword(word, "Damage"))
	{
		sc.MustGetNumber();
		defaults->Damage = sc.Number;
		defaults->DamageFunc = nullptr;
	}
	else if (IsKeyword(word, "Speed"))
	{
		defaults->Speed = ReadNumber(sc);
	}
	else
	{
		return false;
	}
	return true;
}

bool ReadOldPickupKeyword(OldDecoration& d, const FString& word)
{
	if (d.type != DEF_Pickup)
	{
		return false;
	}
	FScanner& sc = d.sc;
	if (IsKeyword(word, "PickupSound"))
	{
		sc.MustGetString();
		SetScriptText(sc, d.cls, "PickupSound", sc.TokenText);
	}
	else if (IsKeyword(word, "PickupMessage"))
	{
		sc.MustGetToken(TK_StringConst);
		SetScriptText(sc, d.cls, "PickupMsg", sc.TokenText);
	}
	else if (IsKeyword(word, "Respawns"))
	{
		SetScriptVariable(sc, d.cls, "Respawnable", 1);
	}
	else
	{
		return false;
	}
	return true;
}

// The keywords up to the closing brace; a word that is no keyword of this
// kind of definition is a flag.
void ReadOldDecorationBody(OldDecoration& d)
{
	FScanner& sc = d.sc;
	sc.MustGetToken('{');
	while (sc.MustGetAnyToken(), sc.TokenKind != '}')
	{
		const FString word = sc.TokenText;
		if (ReadOldCommonKeyword(d, word) || ReadOldDeathKeyword(d, word) || ReadOldProjectileKeyword(d, word)
			|| ReadOldPickupKeyword(d, word))
		{
			continue;
		}
		if (word[0] == '*')
		{
			sc.ScriptError(nullptr);
		}
		else if (sc.TokenKind == TK_Identifier)
		{
			HandleActorFlag(sc, d.bag, word.GetChars(), nullptr, '+');
		}
		else
		{
			sc.ScriptError("Unexpected '%s' in definition of '%s'", word.GetChars(), d.cls->TypeName());
		}
	}
}

// Each frame string's states with their sprites; answers how many there
// are in all.
int ReadOldFrameLists(OldDecoration& d, TArray<FState> (&lists)[OldFrameListCount], int useflags)
{
	FScanner& sc = d.sc;
	int total = 0;
	for (int i = 0; i < OldFrameListCount; i++)
	{
		if (!d.frames[i].IsEmpty())
		{
			total += ParseOldFrames(sc, lists[i], d.frames[i].GetChars(), useflags);
		}
	}
	if (total == 0)
	{
		sc.ScriptError("%s does not define any animation frames", d.cls->TypeName());
	}
	if (lists[SpawnFrames].Size() == 0)
	{
		sc.ScriptError("%s does not have a Frames definition", d.cls->TypeName());
	}
	if (d.breakable && lists[DeathFrames].Size() == 0)
	{
		sc.ScriptError("%s does not have a DeathFrames definition", d.cls->TypeName());
	}
	if (lists[IceFrames].Size() > 0 && d.genericIceDeath)
	{
		sc.ScriptError("You cannot use IceDeathFrames and GenericIceDeath together");
	}
	const int spriteIndex = GetSpriteIndex(d.sprite.GetChars());
	for (auto& list : lists)
	{
		for (FState& state : list)
		{
			state.sprite = spriteIndex;
		}
	}
	if (!d.deathSprite.IsEmpty())
	{
		const int deathIndex = GetSpriteIndex(d.deathSprite.GetChars());
		for (FState& state : lists[DeathFrames])
		{
			state.sprite = deathIndex;
		}
	}
	return total;
}

// Adds the states of an old-style definition; an action is a call of one
// of the fixed action functions.
struct OldStateWriter
{
	OldDecoration& d;
	FStateDefinitions& statedef;
	FScriptPosition position;

	void Add(FState state, const char* action)
	{
		const int index = int(statedef.PendingCount());
		if (action != nullptr)
		{
			state.ActionFunc = OldDecorationAction(d.sc, d.cls, d.bag, action, index);
		}
		// AddStates takes the frame from its letter; the old form's letters
		// are already in the states.
		const char letter[2] = {char('A' + state.Frame), 0};
		statedef.AddStates(&state, letter, position);
	}
};

// A death or burn sequence, which stops: actionOf(i, count) names the
// action of frame i, and the last frame lasts for ever unless the actor
// goes away.
template<class ActionOf>
void AddOldDyingStates(OldStateWriter& out, const char* label, const TArray<FState>& frames, bool lastStays,
	ActionOf actionOf)
{
	out.statedef.AddStateLabel(label);
	const unsigned count = frames.Size();
	for (unsigned i = 0; i < count; i++)
	{
		FState state = frames[i];
		if (i + 1 == count && lastStays)
		{
			state.Tics = -1;
			state.Misc1 = 0;
		}
		out.Add(state, actionOf(i, count));
	}
	out.statedef.SetStop();
}

void AddOldDeathStates(OldStateWriter& out, const TArray<FState>& frames)
{
	OldDecoration& d = out.d;
	AddOldDyingStates(out, "Death", frames, !(d.projectile || d.diesAway), [&d](unsigned i, unsigned count) -> const char* {
		if (d.breakable && i == 0)
		{
			return count == 1 && !d.solidOnDeath ? "A_ScreamAndUnblock" : "A_Scream";
		}
		if (d.breakable && i == 1 && !d.solidOnDeath)
		{
			return "A_NoBlocking";
		}
		if (d.projectile && d.explosion && i == 0)
		{
			return "A_Explode";
		}
		return nullptr;
	});
	if (d.breakable)
	{
		SetScriptVariable(d.sc, d.cls, "DeathHeight", d.deathHeight != 0 ? d.deathHeight : d.defaults->Height);
	}
}

void AddOldBurnStates(OldStateWriter& out, const TArray<FState>& frames)
{
	OldDecoration& d = out.d;
	AddOldDyingStates(out, "Burn", frames, !d.burnsAway, [&d](unsigned i, unsigned count) -> const char* {
		if (i == 0)
		{
			return count == 1 && !d.solidOnBurn ? "A_ActiveAndUnblock" : "A_ActiveSound";
		}
		if (i == 1 && !d.solidOnBurn)
		{
			return "A_NoBlocking";
		}
		return nullptr;
	});
	SetScriptVariable(d.sc, d.cls, "BurnHeight", d.burnHeight != 0 ? d.burnHeight : d.defaults->Height);
}

void AddOldIceStates(OldStateWriter& out, const TArray<FState>& frames)
{
	out.statedef.AddStateLabel("Ice");
	const unsigned count = frames.Size();
	for (unsigned i = 0; i < count; i++)
	{
		FState state = frames[i];
		const char* action = nullptr;
		if (i + 1 == count)
		{
			state.Tics = 5;
			state.Misc1 = 0;
			action = "A_FreezeDeath";
		}
		out.Add(state, action);
	}
	// The copy of the last frame sheds chunks every tic until the actor is
	// gone.
	FState chunks = frames.Last();
	chunks.Tics = 1;
	chunks.Misc1 = 0;
	out.Add(chunks, "A_FreezeDeathChunks");
	out.statedef.SetWait();
}

void AddOldDecorationStates(OldStateWriter& out, const TArray<FState> (&lists)[OldFrameListCount], int total)
{
	FStateDefinitions& statedef = out.statedef;
	statedef.AddStateLabel("Spawn");
	if (total == 1)
	{
		// One frame in all lasts for ever and has nowhere to go.
		FState only = lists[SpawnFrames][0];
		only.Tics = -1;
		only.Misc1 = 0;
		out.Add(only, nullptr);
		statedef.SetStop();
		return;
	}
	for (const FState& state : lists[SpawnFrames])
	{
		out.Add(state, nullptr);
	}
	statedef.SetLoop();
	if (lists[DeathFrames].Size() > 0)
	{
		AddOldDeathStates(out, lists[DeathFrames]);
	}
	if (lists[BurnFrames].Size() > 0)
	{
		AddOldBurnStates(out, lists[BurnFrames]);
	}
	if (lists[IceFrames].Size() > 0)
	{
		AddOldIceStates(out, lists[IceFrames]);
	}
	else if (out.d.genericIceDeath)
	{
		statedef.SetStateLabel("Ice", FindStateByString(RUNTIME_CLASS(AActor), "GenericFreezeDeath", true));
	}
}

}

void ParseOldDecoration(FScanner& sc, EDefinitionType type, PNamespace* ns)
{
	PClassActor* parent = RUNTIME_CLASS(AActor);
	if (type == DEF_Pickup)
	{
		PClassActor* fake = PClass::FindClass("FakeInventory");
		if (fake != nullptr && fake->IsDescendantOf(parent))
		{
			parent = fake;
		}
	}
	sc.MustGetString();
	const FName typeName(sc.TokenText);
	PClassActor* cls = DecoDerivedClass(FScriptPosition(sc), parent, typeName);
	cls->FromActorDefinitions = true;
	AActor* defaults = GetDefaultByType(cls);
	FActorInfo* info = ActorInfo(cls);
	Baggage bag;
	ResetBaggage(&bag, cls);
	bag.fromZovavivo = true;
	bag.Version = {2, 0, 0};
	bag.Namespace = ns;
	bag.Info = cls;
	bag.Lumpnum = sc.ScriptLump;
	FStateDefinitions statedef;
	statedef.MakeStateDefines(parent);

	const int useflags = info->DefaultStateUsage != 0 ? int(info->DefaultStateUsage) : int(SUF_ACTOR);
	OldDecoration d(sc, type, cls, defaults, info, bag);
	ReadOldDecorationBody(d);

	TArray<FState> lists[OldFrameListCount];
	const int total = ReadOldFrameLists(d, lists, useflags);
	OldStateWriter writer = {d, statedef, FScriptPosition(sc)};
	AddOldDecorationStates(writer, lists, total);

	if (d.breakable)
	{
		defaults->flags |= MF_SHOOTABLE;
	}
	if (d.projectile)
	{
		defaults->flags |= MF_MISSILE | MF_DROPOFF;
	}
	try
	{
		FinalizeClass(cls, statedef);
	}
	catch (const CRecoverableError& error)
	{
		sc.ScriptError("%s", error.GetMessage());
	}
}
}
