#include "actor_world.h"

#include <cstring>
#include <functional>
#include <string>
#include <strings.h>

#include "level/gamedefs/game_info.h"
#include "level/gamedefs/teams.h"
#include "world/sprites.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "scripting/vm/dynamic_array_type.h"
#include "utility/scanner.h"

using actortest::ActorWorld;

namespace
{

class ActorPropertiesTest : public ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		k = Derive("K");
	}

	void TearDown() override
	{
		gameinfo.gametype = 0;
		ColorSets.Clear();
		PainFlashes.Clear();
		FScriptPosition::OptionalErrorsAreErrors = false;
		ActorWorld::TearDown();
	}

	// Reads one property line (the text after the property's name) for cls.
	void Parse(PClassActor* cls, const char* property, const char* text)
	{
		FPropertyInfo* prop = FindProperty(property);
		ASSERT_NE(prop, nullptr) << property;
		FScanner sc;
		sc.OpenString("test", text);
		sc.SetCMode(true);
		bag.Info = cls;
		bag.fromZovavivo = true;
		ParsePropertyParams(sc, prop, Defaults(cls), bag);
		// The line must have been read to its end.
		EXPECT_FALSE(sc.GetString()) << property << " " << text << ": left " << sc.TokenText;
	}

	// The script error a property line raises, or "" when it raises none.
	std::string ParseError(PClassActor* cls, const char* property, const char* text)
	{
		try
		{
			Parse(cls, property, text);
		}
		catch (CRecoverableError& error)
		{
			std::string message = error.GetMessage();
			const std::string prefix = "Script error, \"test\" line 1:\n";
			EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
			return message.substr(prefix.size());
		}
		return "";
	}

	PClassActor* k = nullptr;
	Baggage bag;
};

TEST_F(ActorPropertiesTest, AllPropertiesAreFoundInAnyCase)
{
	static const char* const names[] = { "game", "spawnid", "conversationid", "skip_super", "defaultstateusage", "tag",
		"painchance", "defthreshold", "threshold", "damage", "scale", "floatbobphase", "floatbobstrength",
		"floatbobfactor", "args", "dropitem", "renderstyle", "defaultalpha", "translation", "stencilcolor",
		"bloodcolor", "bloodtype", "bouncetype", "bouncefactor", "wallbouncefactor", "damagetype", "paintype",
		"deathtype", "damagefactor", "decal", "poisondamage", "gravity", "spriteangle", "friction", "clearflags",
		"monster", "projectile", "activation", "designatedteam", "infightinggroup", "projectilegroup", "splashgroup",
		"visibletoteam", "visibletoplayerclass", "distancecheck", "Inventory.restrictedto", "Inventory.forbiddento",
		"Inventory.icon", "Inventory.althudicon", "Inventory.defmaxamount", "Inventory.pickupannouncerentry",
		"Weapon.defaultkickback", "Weapon.bobstyle", "Weapon.preferredskin", "powerup.color", "powerup.colormap",
		"powerup.duration", "powerup.type", "player.displayname", "player.soundclass", "player.face",
		"player.colorrange", "player.colorset", "player.colorsetfile", "player.clearcolorset", "player.spawnclass",
		"player.forwardmove", "player.sidemove", "player.scoreicon", "player.crouchsprite",
		"player.damagescreencolor", "player.startitem", "player.hexenarmor", "player.weaponslot",
		"MorphProjectile.playerclass", "MorphProjectile.monsterclass", "MorphProjectile.duration",
		"MorphProjectile.morphstyle", "MorphProjectile.morphflash", "MorphProjectile.unmorphflash",
		"PowerMorph.playerclass", "PowerMorph.monsterclass", "PowerMorph.morphstyle", "PowerMorph.morphflash",
		"PowerMorph.unmorphflash", "DynamicLight.type" };
	static_assert(std::size(names) == 86);
	EXPECT_EQ(PropertyCount(), 86u);
	for (const char* name : names)
	{
		std::string upper = name;
		std::string lower = name;
		for (char& c : upper)
		{
			c = char(toupper(c));
		}
		for (char& c : lower)
		{
			c = char(tolower(c));
		}
		for (const std::string& spelling : { std::string(name), upper, lower })
		{
			FPropertyInfo* found = FindProperty(spelling.c_str());
			ASSERT_NE(found, nullptr) << spelling;
			EXPECT_EQ(strcasecmp(found->name, name), 0) << spelling;
		}
	}
	EXPECT_EQ(FindProperty("health"), nullptr);
	EXPECT_EQ(FindProperty("game")->category, int(CAT_INFO));
	EXPECT_EQ(FindProperty("tag")->category, int(CAT_PROPERTY));
	EXPECT_STREQ(FindProperty("powerup.type")->clsname, "PowerupGiver");
	// A second start-up does not list them twice.
	InitThingdef();
	EXPECT_EQ(PropertyCount(), 86u);
}

TEST_F(ActorPropertiesTest, ActorPropertyLinesSetTheDefaults)
{
	AActor* d = Defaults(k);
	struct Case
	{
		const char* property;
		const char* text;
		std::function<bool()> check;
	};
	const Case cases[] = {
		{ "activation", "THINGSPEC_Activate|THINGSPEC_TriggerActs", [&] { return d->activationtype == 384; } },
		{ "activation", "5", [&] { return d->activationtype == 5; } },
		{ "activation", "(THINGSPEC_ThingActs | THINGSPEC_Switch)", [&] { return d->activationtype == 1025; } },
		{ "scale", "0.1", [&] { return d->Scale.X == double(0.1f) && d->Scale.Y == double(0.1f); } },
		{ "painchance", "200", [&] { return d->PainChance == 200 && ActorInfo(k)->PainChances.Size() == 0; } },
		{ "threshold", "12", [&] { return d->threshold == 12; } },
		{ "defthreshold", "0", [&] { return d->DefThreshold == 0; } },
		{ "damage", "8", [&] { return d->Damage == 8; } },
		{ "floatbobphase", "-1", [&] { return d->FloatBobPhase == 255; } },
		{ "floatbobstrength", "0.5", [&] { return d->FloatBobStrength == 0.5; } },
		{ "args", "1, 2, 3", [&] { return d->args[0] == 1 && d->args[2] == 3 && d->args[3] == 0 && (d->flags2 & MF2_ARGSDEFINED); } },
		{ "poisondamage", "5", [&] { return d->PoisonDamage == 5 && d->PoisonDuration == INT32_MIN; } },
		{ "poisondamage", "5, 10", [&] { return d->PoisonDuration == 10 && d->PoisonPeriod == 0; } },
		{ "poisondamage", "5, 10, 3", [&] { return d->PoisonPeriod == 3; } },
		{ "bouncefactor", "1.5", [&] { return d->bouncefactor == 1.0; } },
		{ "wallbouncefactor", "-2", [&] { return d->wallbouncefactor == 0.0; } },
		{ "damagetype", "Normal", [&] { return d->DamageType == NAME_None; } },
		{ "paintype", "Fire", [&] { return d->PainType == FName("Fire"); } },
		{ "deathtype", "Ice", [&] { return d->DeathType == FName("Ice"); } },
		{ "damagefactor", "0.75", [&] { return d->DamageFactor == 0.75; } },
		{ "damagefactor", "\"Fire\", 0.25", [&] { return *ActorInfo(k)->DamageFactors.CheckFactor(FName("Fire")) == 0.25; } },
		{ "decal", "BulletChip", [&] { return d->DecalGenerator == FName("BulletChip"); } },
		{ "gravity", "0.5", [&] { return d->Gravity == 0.5; } },
		{ "friction", "0", [&] { return d->Friction == 0; } },
		{ "visibletoteam", "2", [&] { return d->VisibleToTeam == 3; } },
		{ "designatedteam", "255", [&] { return d->DesignatedTeam == 255; } },
		{ "tag", "\"Zombie man\"", [&] { return d->Tag != nullptr && strcmp(d->Tag, "Zombie man") == 0; } },
		{ "renderstyle", "Style_Add", [&] { return d->RenderStyle == LegacyRenderStyles[STYLE_Add]; } },
		{ "renderstyle", "add", [&] { return d->RenderStyle == LegacyRenderStyles[STYLE_Add]; } },
		{ "renderstyle", "Stencil", [&] { return d->RenderStyle == LegacyRenderStyles[STYLE_TranslucentStencil]; } },
		{ "translation", "3", [&] { return d->Translation == 0x30003; } },
		{ "defaultalpha", "", [&] { return d->Alpha == 0.59375; } },
		{ "stencilcolor", "255 0 0", [&] { return (d->fillcolor & 0xFFFFFF) == 0xFF0000; } },
		{ "stencilcolor", "\"00 ff 00\"", [&] { return (d->fillcolor & 0xFFFFFF) == 0x00FF00; } },
		{ "bloodcolor", "10, 20, 300", [&] { return d->BloodColor == 0xFF0A14FF; } },
		{ "spawnid", "65535", [&] { return ActorInfo(k)->SpawnID == 65535; } },
		{ "conversationid", "12, 3, 4", [&] { return ActorInfo(k)->ConversationID == 12; } },
		{ "conversationid", "0", [&] { return ActorInfo(k)->ConversationID == 12; } },
		{ "game", "Raven", [&] { return ActorInfo(k)->GameFilter == 6; } },
		{ "game", "Doom", [&] { return ActorInfo(k)->GameFilter == 7; } },
		{ "game", "Any", [&] { return ActorInfo(k)->GameFilter == 0; } },
		{ "defaultstateusage", "3", [&] { return ActorInfo(k)->DefaultStateUsage == 3; } },
		{ "infightinggroup", "2", [&] { return ActorInfo(k)->InfightingGroup == 2; } },
		{ "projectilegroup", "-1", [&] { return ActorInfo(k)->ProjectileGroup == -1; } },
		{ "splashgroup", "4", [&] { return ActorInfo(k)->SplashGroup == 4; } },
		{ "visibletoplayerclass", "K, \"\", Actor", [&] { return ActorInfo(k)->VisibleToPlayerClass.Size() == 2; } },
	};
	for (const Case& test : cases)
	{
		Parse(k, test.property, test.text);
		EXPECT_TRUE(test.check()) << test.property << " " << test.text;
	}
}

TEST_F(ActorPropertiesTest, FlagSetsAndBounceTypes)
{
	AActor* d = Defaults(k);
	d->bounceflags = 0x200; // NOBOUNCESOUND
	Parse(k, "bouncetype", "Doom");
	EXPECT_EQ(d->bounceflags, 0x2Fu | 0x200u);
	Parse(k, "bouncetype", "\"Grenade\"");
	EXPECT_EQ(d->bounceflags, 0x102Fu | 0x200u);
	Parse(k, "bouncetype", "none");
	EXPECT_EQ(d->bounceflags, 0x200u);

	Parse(k, "monster", "");
	EXPECT_EQ(d->flags, uint32_t(MF_SHOOTABLE | MF_SOLID | MF_COUNTKILL));
	EXPECT_EQ(d->flags2, uint32_t(MF2_CANPASS | MF2_CANPUSHWALLS | MF2_ACTIVATEMCROSS));
	EXPECT_EQ(d->flags3, uint32_t(MF3_ISMONSTER));
	EXPECT_EQ(d->flags4, uint32_t(MF4_CANUSEWALLS));
	d->flags2 |= MF2_ARGSDEFINED;
	d->renderflags = 1;
	Parse(k, "clearflags", "");
	EXPECT_EQ(d->flags | d->flags3 | d->flags4 | d->flags5 | d->flags9, 0u);
	EXPECT_EQ(d->flags2, uint32_t(MF2_ARGSDEFINED));
	EXPECT_EQ(d->renderflags, 1u);
	EXPECT_EQ(d->bounceflags, 0x200u);

	gameinfo.gametype = GAME_Heretic;
	Parse(k, "projectile", "");
	EXPECT_EQ(d->flags, uint32_t(MF_NOBLOCKMAP | MF_NOGRAVITY | MF_DROPOFF | MF_MISSILE));
	EXPECT_TRUE(d->flags5 & MF5_BLOODSPLATTER);
	Parse(k, "defaultalpha", "");
	EXPECT_EQ(d->Alpha, 0.40625);
}

TEST_F(ActorPropertiesTest, PainChanceByDamageTypeNeedsItsComma)
{
	Parse(k, "painchance", "Fire, 100");
	EXPECT_EQ(Defaults(k)->PainChance, 0);
	ASSERT_EQ(ActorInfo(k)->PainChances.Size(), 1u);
	EXPECT_EQ(ActorInfo(k)->PainChances[0].first, FName("Fire"));
	EXPECT_EQ(ActorInfo(k)->PainChances[0].second, 100);
	Parse(k, "painchance", "\"Normal\", 7");
	EXPECT_EQ(ActorInfo(k)->PainChances[1].first, NAME_None);
	EXPECT_NE(ParseError(k, "painchance", "Ice 100"), "");
}

TEST_F(ActorPropertiesTest, DropItemsStackNewestFirst)
{
	Parse(k, "dropitem", "Clip");
	Parse(k, "dropitem", "Shell 128 4");
	ASSERT_NE(bag.DropItemList, nullptr);
	EXPECT_EQ(bag.DropItemList->Name, FName("Shell"));
	EXPECT_EQ(bag.DropItemList->Probability, 128);
	EXPECT_EQ(bag.DropItemList->Amount, 4);
	FDropItem* clip = bag.DropItemList->Next;
	ASSERT_NE(clip, nullptr);
	EXPECT_EQ(clip->Name, FName("Clip"));
	EXPECT_EQ(clip->Probability, 255);
	EXPECT_EQ(clip->Amount, -1);
	EXPECT_EQ(clip->Next, nullptr);

	// A new definition starts a list of its own rather than extending the
	// parent's.
	FDropItem* inherited = bag.DropItemList;
	ResetBaggage(&bag, k);
	PClassActor* child = Derive("DropChild", k);
	Parse(child, "dropitem", "Cell, 10");
	ASSERT_NE(bag.DropItemList, nullptr);
	EXPECT_EQ(bag.DropItemList->Next, nullptr);
	EXPECT_NE(bag.DropItemList, inherited);
	EXPECT_EQ(bag.DropItemList->Amount, -1);
}

TEST_F(ActorPropertiesTest, BadValuesRaiseTheirMessages)
{
	struct Case
	{
		const char* property;
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{ "translation", "7", "Translation must be in the range [0,6]\n" },
		{ "translation", "-1", "Translation must be in the range [0,6]\n" },
		{ "spawnid", "65536", "SpawnID must be in the range [0,65535]\n" },
		{ "game", "Quake", "Unknown game type Quake\n" },
		{ "threshold", "-1", "Threshold cannot be negative.\n" },
		{ "defthreshold", "-1", "DefThreshold cannot be negative.\n" },
		{ "floatbobphase", "64", "FloatBobPhase must be in range [-1,63]\n" },
		{ "floatbobfactor", "0", "FloatBobFactor must be above 0.0\n" },
		{ "friction", "-0.5", "Friction must not be negative.\n" },
		{ "renderstyle", "Sparkly", "Unknown render style 'Sparkly'\n" },
		{ "bouncetype", "Rubber", "Unknown bouncetype Rubber\n" },
		{ "designatedteam", "0", "Invalid team designation.\n\n" },
		{ "designatedteam", "-2", "Invalid team designation.\n\n" },
		{ "infightinggroup", "-1", "Infighting groups must be >= 0.\n" },
		{ "projectilegroup", "-2", "Projectile groups must be >= -1.\n" },
		{ "splashgroup", "-1", "Splash groups must be >= 0.\n" },
		{ "distancecheck", "no_such_variable", "CVar no_such_variable not defined\n" },
		{ "distancecheck", "developer_float_test", "CVar developer_float_test must of type Int\n" },
		{ "visibletoplayerclass", "Object", "Object does not inherit from Actor\n\n" },
	};
	FFloatCVar floatVariable("developer_float_test", 1.0f, 0);
	for (const Case& test : cases)
	{
		EXPECT_EQ(ParseError(k, test.property, test.text), test.message) << test.property << " " << test.text;
	}
	// The activation names are a closed set.
	EXPECT_NE(ParseError(k, "activation", "THINGSPEC_Bogus"), "");
}

TEST_F(ActorPropertiesTest, DistanceCheckTakesAnIntegerVariable)
{
	FIntCVar distance("actorinfo_distance_test", 1000, 0);
	Parse(k, "distancecheck", "actorinfo_distance_test");
	EXPECT_EQ(ActorInfo(k)->distancecheck, &distance);
}

TEST_F(ActorPropertiesTest, SkipSuperResetsToActorDefaultsOnlyWhenAllowed)
{
	Defaults(actor)->health = 1000;
	PClassActor* parent = Derive("SkipParent");
	Defaults(parent)->health = 30;
	Defaults(parent)->flags = MF_SOLID;
	PClassActor* child = Derive("SkipChild", parent);
	bag.DropItemSet = true;
	Parse(child, "skip_super", "");
	EXPECT_EQ(Defaults(child)->health, 1000);
	EXPECT_EQ(Defaults(child)->flags, 0u);
	EXPECT_TRUE(ActorInfo(child)->SkipSuperSet);
	EXPECT_FALSE(bag.DropItemSet);
	EXPECT_TRUE(bag.fromZovavivo);

	PClassActor* wider = Derive("SkipWider", parent, 8);
	PrintCapture capture;
	Parse(wider, "skip_super", "");
	EXPECT_EQ(Defaults(wider)->health, 30);
	EXPECT_NE(capture.Take().find("'skip_super' is only allowed in subclasses of Actor with no additional fields and will be "
								  "ignored in type SkipWider."),
		std::string::npos);

	PClassActor* late = Derive("SkipLate", parent);
	bag.StateSet = true;
	Parse(late, "skip_super", "");
	EXPECT_EQ(Defaults(late)->health, 30);
	EXPECT_NE(capture.Take().find("'skip_super' must appear before any state definitions."), std::string::npos);
	FScriptPosition::OptionalErrorsAreErrors = true;
	const int errors = FScriptPosition::ErrorCount;
	Parse(late, "skip_super", "");
	EXPECT_EQ(FScriptPosition::ErrorCount, errors + 1);
}

TEST_F(ActorPropertiesTest, PowerupProperties)
{
	PClassActor* powerup = Derive("Powerup");
	AddVar(powerup, "EffectTics", BuiltinInt32);
	AddVar(powerup, "BlendColor", BuiltinColor);
	PClassActor* power = Derive("PowerTest", powerup);
	PClassActor* giver = Derive("PowerupGiver");
	AddVar(giver, "PowerupType", NewClassPointer(powerup));
	AddVar(giver, "BlendColor", BuiltinColor);
	AddVar(giver, "EffectTics", BuiltinInt32);
	auto intVar = [&](PClassActor* cls, const char* name) { return *static_cast<int*>(Defaults(cls)->ScriptVar(FName(name), nullptr)); };

	Parse(power, "powerup.duration", "-10");
	EXPECT_EQ(intVar(power, "EffectTics"), 350);
	Parse(power, "powerup.duration", "20");
	EXPECT_EQ(intVar(power, "EffectTics"), 20);
	EXPECT_EQ(ParseError(k, "powerup.duration", "5"), "\"powerup.duration\" requires an actor of type \"Powerup\"\n\n");
	EXPECT_EQ(ParseError(k, "powerup.color", "GoldMap"), "\"powerup.color\" requires an actor of type \"Powerup\"\n\n");

	Parse(power, "powerup.color", "GoldMap");
	EXPECT_EQ(intVar(power, "BlendColor"), 0xB60001);
	Parse(giver, "powerup.color", "none");
	EXPECT_EQ(intVar(giver, "BlendColor"), 0xB6FFFF);
	Parse(power, "powerup.color", "255 0 0");
	EXPECT_EQ(uint32_t(intVar(power, "BlendColor")), 0x55FF0000u);
	Parse(power, "powerup.color", "\"00 00 ff\", 0.5");
	EXPECT_EQ(uint32_t(intVar(power, "BlendColor")), 0x7F0000FFu);
	Parse(power, "powerup.color", "\"00 00 ff\", 2.0");
	EXPECT_EQ(uint32_t(intVar(power, "BlendColor")), 0xFF0000FFu);
	Parse(power, "powerup.color", "\"00 00 ff\", 0");
	EXPECT_EQ(intVar(power, "BlendColor"), 0);

	Parse(power, "powerup.colormap", "1, 0, 0");
	const int first = intVar(power, "BlendColor");
	EXPECT_GE(first, 0xB60000);
	Parse(power, "powerup.colormap", "0, 0, 0, 1, 0, 0");
	EXPECT_EQ(intVar(power, "BlendColor"), first);
	EXPECT_EQ(ParseError(power, "powerup.colormap", "1, 0, 0, 1"), "\"power.colormap\" must have either 3 or 6 parameters\n\n");

	Parse(giver, "powerup.type", "PowerTest");
	EXPECT_EQ(*static_cast<PClass**>(Defaults(giver)->ScriptVar(FName("PowerupType"), nullptr)), power);
	// Old definitions leave out the prefix.
	Parse(giver, "powerup.type", "Test");
	EXPECT_EQ(*static_cast<PClass**>(Defaults(giver)->ScriptVar(FName("PowerupType"), nullptr)), power);
	bag.fromZovavivo = false;
	FPropertyInfo* type = FindProperty("powerup.type");
	FScanner sc;
	sc.OpenString("test", "Test");
	bag.Info = giver;
	EXPECT_THROW(ParsePropertyParams(sc, type, Defaults(giver), bag), CRecoverableError);
}

TEST_F(ActorPropertiesTest, PlayerProperties)
{
	PClassActor* pawn = Derive("PlayerPawn");
	AddVar(pawn, "Slot", NewArray(BuiltinName, 10));
	AddVar(pawn, "HexenArmor", NewArray(BuiltinFloat64, 5));
	AddVar(pawn, "ColorRangeStart", BuiltinUInt8);
	AddVar(pawn, "ColorRangeEnd", BuiltinUInt8);
	AddVar(pawn, "ForwardMove1", BuiltinFloat64);
	AddVar(pawn, "ForwardMove2", BuiltinFloat64);
	AddVar(pawn, "SoundClass", BuiltinName);
	AddVar(pawn, "Face", BuiltinName);
	AddVar(pawn, "DamageFade", BuiltinColor);
	AddVar(pawn, "SpawnMask", BuiltinInt32);
	AddVar(pawn, "crouchsprite", BuiltinSpriteID);
	AActor* d = Defaults(pawn);
	auto var = [&](const char* name) { return static_cast<uint8_t*>(d->ScriptVar(FName(name), nullptr)); };

	Parse(pawn, "player.weaponslot", "1, Fist, Chainsaw");
	EXPECT_STREQ(reinterpret_cast<FName*>(var("Slot"))[1].GetChars(), " Fist Chainsaw");
	EXPECT_EQ(ParseError(pawn, "player.weaponslot", "10, Fist"), "Slot must be between 0 and 9.\n");

	Parse(pawn, "player.colorrange", "127 112");
	EXPECT_EQ(*var("ColorRangeStart"), 112);
	EXPECT_EQ(*var("ColorRangeEnd"), 127);
	Parse(pawn, "player.forwardmove", "0.5");
	EXPECT_EQ(*reinterpret_cast<double*>(var("ForwardMove2")), 0.5);
	Parse(pawn, "player.forwardmove", "1 0.25");
	EXPECT_EQ(*reinterpret_cast<double*>(var("ForwardMove1")), 1.0);
	EXPECT_EQ(*reinterpret_cast<double*>(var("ForwardMove2")), 0.25);
	Parse(pawn, "player.hexenarmor", "1, 2, 3, 4, 5");
	EXPECT_EQ(reinterpret_cast<double*>(var("HexenArmor"))[4], 5.0);
	Parse(pawn, "player.soundclass", "\"big guy\"");
	EXPECT_STREQ(reinterpret_cast<FName*>(var("SoundClass"))->GetChars(), "big_guy");
	Parse(pawn, "player.face", "abc");
	EXPECT_STREQ(reinterpret_cast<FName*>(var("Face"))->GetChars(), "ABC");
	PrintCapture capture;
	Parse(pawn, "player.face", "\"ab!\"");
	EXPECT_NE(capture.Take().find("Invalid face 'AB!' for 'PlayerPawn';"), std::string::npos);
	Parse(pawn, "player.spawnclass", "Fighter, Mage");
	EXPECT_EQ(*reinterpret_cast<int*>(var("SpawnMask")), 5);
	Parse(pawn, "player.spawnclass", "3");
	EXPECT_EQ(*reinterpret_cast<int*>(var("SpawnMask")), 5);
	Parse(pawn, "player.spawnclass", "Any");
	EXPECT_EQ(*reinterpret_cast<int*>(var("SpawnMask")), 0);
	ResetSpriteTable();
	Parse(pawn, "player.crouchsprite", "PLYC");
	EXPECT_EQ(*reinterpret_cast<int*>(var("crouchsprite")), 3);
	EXPECT_EQ(ParseError(pawn, "player.crouchsprite", "PLY"), "Sprite name must have exactly 4 characters\n");

	Parse(pawn, "player.damagescreencolor", "\"ff 00 00\", 0.5");
	EXPECT_EQ(*reinterpret_cast<uint32_t*>(var("DamageFade")), 0x7FFF0000u);
	Parse(pawn, "player.damagescreencolor", "\"00 ff 00\", 1, Fire");
	EXPECT_EQ(*reinterpret_cast<uint32_t*>(var("DamageFade")), 0x7FFF0000u);
	ASSERT_EQ(PainFlashes.Size(), 1u);
	EXPECT_EQ(PainFlashes[0].DamageType, FName("Fire"));
	EXPECT_EQ(PainFlashes[0].Color.d, 0xFF00FF00u);

	Parse(pawn, "player.startitem", "Pistol");
	Parse(pawn, "player.startitem", "Clip 50");
	ASSERT_NE(bag.DropItemList, nullptr);
	EXPECT_EQ(bag.DropItemList->Amount, 50);
	EXPECT_EQ(bag.DropItemList->Next->Amount, 1);

	Parse(pawn, "player.displayname", "\"Marine\"");
	EXPECT_STREQ(ActorInfo(pawn)->DisplayName.GetChars(), "Marine");

	Parse(pawn, "player.colorset", "0, Green, 112, 127, 114");
	Parse(pawn, "player.colorset", "1, Mixed, 112, 127, 114, 1, 2, 3, 4");
	Parse(pawn, "player.colorset", "2, Partial, 112, 127, 114, 1, 2");
	EXPECT_NE(capture.Take().find("Extra ranges require 4 parameters each."), std::string::npos);
	Parse(pawn, "player.colorset", "-1, Negative, 1, 2, 3");
	EXPECT_NE(capture.Take().find("Color set number must not be negative."), std::string::npos);
	Parse(pawn, "player.clearcolorset", "0");
	ASSERT_EQ(ColorSets.Size(), 4u);
	EXPECT_EQ(ColorSets[1].Set.NumExtraRanges, 1);
	EXPECT_EQ(ColorSets[1].Set.Extra[0].LastColor, 4);
	EXPECT_EQ(ColorSets[2].Set.NumExtraRanges, 0);
	EXPECT_EQ(ColorSets[3].Set.Name, NAME_None);
}

TEST_F(ActorPropertiesTest, InventoryWeaponMorphAndLightProperties)
{
	PClassActor* inventory = Derive("Inventory");
	AddVar(inventory, "MaxAmount", BuiltinInt32);
	AddVar(inventory, "RestrictedToPlayerClass", NewDynArray(NewPointer(actor)));
	PClassActor* weapon = Derive("Weapon", inventory);
	AddVar(weapon, "Kickback", BuiltinInt32);
	AddVar(weapon, "BobStyle", BuiltinInt32);
	PClassActor* morph = Derive("MorphProjectile");
	AddVar(morph, "PlayerClass", NewClassPointer(actor));
	AddVar(morph, "MorphStyle", BuiltinInt32);
	AddVar(morph, "Duration", BuiltinInt32);
	PClassActor* light = Derive("DynamicLight");
	AddVar(light, "lighttype", BuiltinInt32);
	auto intVar = [&](PClassActor* cls, const char* name) { return *static_cast<int*>(Defaults(cls)->ScriptVar(FName(name), nullptr)); };

	gameinfo.definventorymaxamount = 25;
	gameinfo.defKickback = 100;
	Parse(inventory, "Inventory.defmaxamount", "");
	EXPECT_EQ(intVar(inventory, "MaxAmount"), 25);
	Parse(inventory, "Inventory.restrictedto", "K, Inventory");
	EXPECT_EQ(static_cast<TArray<PClass*>*>(Defaults(inventory)->ScriptVar(FName("RestrictedToPlayerClass"), nullptr))->Size(), 2u);
	Parse(inventory, "Inventory.pickupannouncerentry", "\"whatever\"");
	Parse(weapon, "Weapon.defaultkickback", "");
	EXPECT_EQ(intVar(weapon, "Kickback"), 100);
	Parse(weapon, "Weapon.bobstyle", "InverseSmooth");
	EXPECT_EQ(intVar(weapon, "BobStyle"), 5);
	EXPECT_EQ(ParseError(weapon, "Weapon.bobstyle", "Wobbly"), "Unknown bobstyle Wobbly\n");

	Parse(morph, "MorphProjectile.morphstyle", "MRF_ADDSTAMINA|MRF_UNDOALWAYS");
	EXPECT_EQ(intVar(morph, "MorphStyle"), 8193);
	Parse(morph, "MorphProjectile.duration", "-2");
	EXPECT_EQ(intVar(morph, "Duration"), 70);
	Parse(morph, "MorphProjectile.playerclass", "ChickenPlayer");
	PClass* chicken = *static_cast<PClass**>(Defaults(morph)->ScriptVar(FName("PlayerClass"), nullptr));
	ASSERT_NE(chicken, nullptr);
	EXPECT_TRUE(chicken->IsPlaceholder());
	EXPECT_TRUE(chicken->IsOptional);
	Parse(morph, "MorphProjectile.playerclass", "none");
	EXPECT_EQ(*static_cast<PClass**>(Defaults(morph)->ScriptVar(FName("PlayerClass"), nullptr)), nullptr);

	Parse(light, "DynamicLight.type", "RandomFlicker");
	EXPECT_EQ(intVar(light, "lighttype"), 3);
	EXPECT_EQ(ParseError(light, "DynamicLight.type", "Strobe"), "Unknown light type 'Strobe'\n");
}

}

namespace
{

class TranslationPropertyTest : public ActorPropertiesTest
{
protected:
	void SetUp() override
	{
		ActorPropertiesTest::SetUp();
		GPalette.Init(TTABLE_Count, nullptr);
		// Distinct colours, so that tables differ by their colours.
		uint8_t colors[768];
		for (int i = 0; i < 256; i++)
		{
			colors[3 * i] = uint8_t(i);
			colors[3 * i + 1] = uint8_t(255 - i);
			colors[3 * i + 2] = uint8_t(i / 2);
		}
		GPalette.SetPalette(colors, -1);
	}

	void TearDown() override
	{
		GPalette.Clear();
		ActorPropertiesTest::TearDown();
	}
};

TEST_F(TranslationPropertyTest, NamedTranslationsAndRangesStoredOnce)
{
	AActor* d = Defaults(k);
	Parse(k, "translation", "Ice");
	EXPECT_EQ(int(d->Translation), R_FindCustomTranslation(FName("Ice")));

	PrintCapture capture;
	Parse(k, "translation", "\"112:127=96:111\", \"bogus\"");
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("Error in translation 'bogus':\n\034V"), std::string::npos) << printed;
	const FTranslationID first = FTranslationID::fromInt(int(d->Translation));
	EXPECT_EQ(first.GetTable(), int(TTABLE_ActorDefinitions));
	FRemapTable* table = GPalette.TranslationToTable(first);
	ASSERT_NE(table, nullptr);
	EXPECT_EQ(table->IndexMap[112], 96);
	EXPECT_EQ(table->IndexMap[127], 111);
	EXPECT_EQ(table->IndexMap[128], 128);

	// The same ranges again reuse the stored table.
	PClassActor* other = Derive("TranslatedToo");
	Parse(other, "translation", "\"112:127=96:111\"");
	EXPECT_EQ(Defaults(other)->Translation, d->Translation);
}

}
