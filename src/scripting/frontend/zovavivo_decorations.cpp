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
#include "scripting/frontend/actor_info.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/actor_properties.h"
#include "scripting/frontend/sprites.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/resource_hooks.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "simulation/actors/actor.h"
#include "simulation/actors/states/label_lists.h"
#include "simulation/actors/states/state_definitions.h"
#include "simulation/specials/actions/line_specials.h"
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
	FString sprite = "TNT1";
	FString deathSprite;
	FString frames[4];
	bool genericIceDeath = false;
	bool burnsAway = false;
	bool diesAway = false;
	bool solidOnDeath = false;
	bool solidOnBurn = false;
	bool explosion = false;
	double deathHeight = 0;
	double burnHeight = 0;

	auto spriteName = [&](FString& target) {
		sc.MustGetString();
		if (strlen(sc.TokenText) != 4)
		{
			sc.ScriptError("Sprite name must be exactly four characters long");
		}
		target = sc.TokenText;
	};
	auto frameString = [&](int index) {
		sc.MustGetToken(TK_StringConst);
		frames[index] = sc.TokenText;
	};
	auto number = [&]() {
		sc.MustGetValue(true);
		return sc.Float;
	};
	const bool breakable = type == DEF_BreakableDecoration;
	const bool projectile = type == DEF_Projectile;

	sc.MustGetToken('{');
	while (sc.MustGetAnyToken(), sc.TokenKind != '}')
	{
		const FString word = sc.TokenText;
		auto is = [&](const char* keyword) { return word.CompareNoCase(keyword) == 0; };
		if (is("DoomEdNum"))
		{
			sc.MustGetNumber();
			if (sc.Number < -1 || sc.Number > 32767)
			{
				sc.ScriptError("DoomEdNum must be in the range [-1,32767]");
			}
			info->DoomEdNum = int16_t(sc.Number);
		}
		else if (is("SpawnNum"))
		{
			sc.MustGetNumber();
			if (sc.Number < 0 || sc.Number > 255)
			{
				sc.ScriptError("SpawnNum must be in the range [0,255]");
			}
			info->SpawnID = uint16_t(sc.Number);
		}
		else if (is("Sprite"))
		{
			spriteName(sprite);
		}
		else if (is("Frames"))
		{
			frameString(0);
		}
		else if (is("Alpha"))
		{
			defaults->Alpha = std::clamp(number(), 0.0, 1.0);
		}
		else if (is("RenderStyle"))
		{
			// The numbered styles these definitions knew, in their numbering.
			static const char* const styles[] = {"STYLE_None", "STYLE_Normal", "STYLE_Fuzzy", "STYLE_SoulTrans",
				"STYLE_OptFuzzy", "STYLE_Stencil", "STYLE_Translucent", "STYLE_Add", nullptr};
			sc.MustGetString();
			defaults->RenderStyle = LegacyRenderStyles[sc.MustMatchString(styles)];
		}
		else if (is("Radius"))
		{
			defaults->radius = number();
		}
		else if (is("Height"))
		{
			defaults->Height = number();
		}
		else if (is("Mass"))
		{
			defaults->Mass = int(number());
		}
		else if (is("Scale"))
		{
			// Kept at the precision the scale was once stored with.
			const double scale = double(float(number()));
			defaults->Scale = {scale, scale};
		}
		else if (is("Translation1"))
		{
			sc.MustGetNumber();
			if (sc.Number < 0 || sc.Number > 2)
			{
				sc.ScriptError("Translation1 must be in the range [0,2]");
			}
			defaults->Translation = 0x30000u + uint32_t(sc.Number);
		}
		else if (is("Translation2"))
		{
			sc.MustGetNumber();
			if (sc.Number < 0 || sc.Number > 65534)
			{
				sc.ScriptError("Translation2 must be in the range [0,MAX_ACS_TRANSLATIONS]");
			}
			defaults->Translation = 0x40000u + uint32_t(sc.Number);
		}
		else if ((breakable || projectile) && is("DeathSound"))
		{
			sc.MustGetString();
			defaults->DeathSound = FSoundID(ScriptFindSound(sc.TokenText));
		}
		else if (breakable && is("BurnDeathSound"))
		{
			sc.MustGetString();
			defaults->ActiveSound = FSoundID(ScriptFindSound(sc.TokenText));
		}
		else if (projectile && is("SpawnSound"))
		{
			sc.MustGetString();
			defaults->SeeSound = FSoundID(ScriptFindSound(sc.TokenText));
		}
		else if (projectile && is("DamageType"))
		{
			sc.MustGetString();
			defaults->DamageType = sc.Compare("Normal") ? FName(NAME_None) : FName(sc.TokenText);
		}
		else if (projectile && (is("DoomBounce") || is("HereticBounce") || is("HexenBounce")))
		{
			defaults->bounceflags = is("DoomBounce") ? 0xAF : is("HereticBounce") ? 0xC6 : 0x8F;
		}
		else if (type == DEF_Pickup && is("PickupSound"))
		{
			sc.MustGetString();
			SetScriptText(sc, cls, "PickupSound", sc.TokenText);
		}
		else if (type == DEF_Pickup && is("PickupMessage"))
		{
			sc.MustGetToken(TK_StringConst);
			SetScriptText(sc, cls, "PickupMsg", sc.TokenText);
		}
		else if ((breakable || projectile) && is("DeathSprite"))
		{
			spriteName(deathSprite);
		}
		else if ((breakable || projectile) && is("DeathFrames"))
		{
			frameString(1);
		}
		else if (breakable && is("IceDeathFrames"))
		{
			frameString(2);
		}
		else if (breakable && is("BurnDeathFrames"))
		{
			frameString(3);
		}
		else if (breakable && is("GenericIceDeath"))
		{
			genericIceDeath = true;
		}
		else if (breakable && is("BurnsAway"))
		{
			burnsAway = true;
		}
		else if (breakable && is("DiesAway"))
		{
			diesAway = true;
		}
		else if (breakable && is("SolidOnDeath"))
		{
			solidOnDeath = true;
		}
		else if (breakable && is("SolidOnBurn"))
		{
			solidOnBurn = true;
		}
		else if (breakable && is("DeathHeight"))
		{
			deathHeight = number();
		}
		else if (breakable && is("BurnHeight"))
		{
			burnHeight = number();
		}
		else if (breakable && is("Health"))
		{
			sc.MustGetNumber();
			defaults->health = sc.Number;
		}
		else if (projectile && (is("ExplosionRadius") || is("ExplosionDamage")))
		{
			sc.MustGetNumber();
			SetScriptVariable(sc, cls, is("ExplosionRadius") ? "ExplosionRadius" : "ExplosionDamage", sc.Number);
			explosion = true;
		}
		else if (projectile && is("DoNotHurtShooter"))
		{
			SetScriptVariable(sc, cls, "DontHurtShooter", 1);
		}
		else if (projectile && is("Damage"))
		{
			sc.MustGetNumber();
			defaults->Damage = sc.Number;
			defaults->DamageFunc = nullptr;
		}
		else if (projectile && is("Speed"))
		{
			defaults->Speed = number();
		}
		else if (type == DEF_Pickup && is("Respawns"))
		{
			SetScriptVariable(sc, cls, "Respawnable", 1);
		}
		else if (word[0] == '*')
		{
			sc.ScriptError(nullptr);
		}
		else if (sc.TokenKind == TK_Identifier)
		{
			HandleActorFlag(sc, bag, word.GetChars(), nullptr, '+');
		}
		else
		{
			sc.ScriptError("Unexpected '%s' in definition of '%s'", word.GetChars(), cls->TypeName());
		}
	}

	// Each frame string's states, in the order spawn, death, ice, burn.
	TArray<FState> lists[4];
	int total = 0;
	for (int i = 0; i < 4; i++)
	{
		if (!frames[i].IsEmpty())
		{
			total += ParseOldFrames(sc, lists[i], frames[i].GetChars(), useflags);
		}
	}
	if (total == 0)
	{
		sc.ScriptError("%s does not define any animation frames", cls->TypeName());
	}
	if (lists[0].Size() == 0)
	{
		sc.ScriptError("%s does not have a Frames definition", cls->TypeName());
	}
	if (breakable && lists[1].Size() == 0)
	{
		sc.ScriptError("%s does not have a DeathFrames definition", cls->TypeName());
	}
	if (lists[2].Size() > 0 && genericIceDeath)
	{
		sc.ScriptError("You cannot use IceDeathFrames and GenericIceDeath together");
	}
	const int spriteIndex = GetSpriteIndex(sprite.GetChars());
	for (auto& list : lists)
	{
		for (FState& state : list)
		{
			state.sprite = spriteIndex;
		}
	}
	if (!deathSprite.IsEmpty())
	{
		const int deathIndex = GetSpriteIndex(deathSprite.GetChars());
		for (FState& state : lists[1])
		{
			state.sprite = deathIndex;
		}
	}

	const FScriptPosition position(sc);
	// AddStates takes the frame from its letter; the old form's letters are
	// already in the states.
	auto addFrame = [&](FState state, const char* action) {
		const int index = int(statedef.PendingCount());
		if (action != nullptr)
		{
			state.ActionFunc = OldDecorationAction(sc, cls, bag, action, index);
		}
		const char letter[2] = {char('A' + state.Frame), 0};
		statedef.AddStates(&state, letter, position);
	};

	statedef.AddStateLabel("Spawn");
	if (total == 1)
	{
		// One frame in all lasts for ever and has nowhere to go.
		FState only = lists[0][0];
		only.Tics = -1;
		only.Misc1 = 0;
		addFrame(only, nullptr);
		statedef.SetStop();
	}
	else
	{
		for (const FState& state : lists[0])
		{
			addFrame(state, nullptr);
		}
		statedef.SetLoop();

		if (lists[1].Size() > 0)
		{
			statedef.AddStateLabel("Death");
			const unsigned count = lists[1].Size();
			for (unsigned i = 0; i < count; i++)
			{
				FState state = lists[1][i];
				const char* action = nullptr;
				if (breakable && i == 0)
				{
					action = count == 1 && !solidOnDeath ? "A_ScreamAndUnblock" : "A_Scream";
				}
				else if (breakable && i == 1 && !solidOnDeath)
				{
					action = "A_NoBlocking";
				}
				else if (projectile && explosion && i == 0)
				{
					action = "A_Explode";
				}
				if (i + 1 == count && !(projectile || diesAway))
				{
					state.Tics = -1;
					state.Misc1 = 0;
				}
				addFrame(state, action);
			}
			statedef.SetStop();
			if (breakable)
			{
				SetScriptVariable(sc, cls, "DeathHeight", deathHeight != 0 ? deathHeight : defaults->Height);
			}
		}
		if (lists[3].Size() > 0)
		{
			statedef.AddStateLabel("Burn");
			const unsigned count = lists[3].Size();
			for (unsigned i = 0; i < count; i++)
			{
				FState state = lists[3][i];
				const char* action = nullptr;
				if (i == 0)
				{
					action = count == 1 && !solidOnBurn ? "A_ActiveAndUnblock" : "A_ActiveSound";
				}
				else if (i == 1 && !solidOnBurn)
				{
					action = "A_NoBlocking";
				}
				if (i + 1 == count && !burnsAway)
				{
					state.Tics = -1;
					state.Misc1 = 0;
				}
				addFrame(state, action);
			}
			statedef.SetStop();
			SetScriptVariable(sc, cls, "BurnHeight", burnHeight != 0 ? burnHeight : defaults->Height);
		}
		if (lists[2].Size() > 0)
		{
			statedef.AddStateLabel("Ice");
			const unsigned count = lists[2].Size();
			for (unsigned i = 0; i < count; i++)
			{
				FState state = lists[2][i];
				const char* action = nullptr;
				if (i + 1 == count)
				{
					state.Tics = 5;
					state.Misc1 = 0;
					action = "A_FreezeDeath";
				}
				addFrame(state, action);
			}
			// The copy of the last frame sheds chunks every tic until the
			// actor is gone.
			FState chunks = lists[2].Last();
			chunks.Tics = 1;
			chunks.Misc1 = 0;
			addFrame(chunks, "A_FreezeDeathChunks");
			statedef.SetWait();
		}
		else if (genericIceDeath)
		{
			statedef.SetStateLabel("Ice", FindStateByString(RUNTIME_CLASS(AActor), "GenericFreezeDeath", true));
		}
	}
	if (breakable)
	{
		defaults->flags |= MF_SHOOTABLE;
	}
	if (projectile)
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
