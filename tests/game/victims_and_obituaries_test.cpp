// Dying: the death state chosen, kills and frags, sprees and multi-kills, and
// the obituaries with their pronouns, long names and format characters.

#include "simulation/actors/damage_world.h"

#include "filesystem/files.h"
#include "game/flow/level_exit.h"
#include "game/flow/new_game.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "level/behavior_container.h"
#include "simulation/mapscripts/acs/level_script.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "support/acs_assembler.h"

using damagetest::DamageWorld;

namespace
{

// A kill-spree or multi-kill message on the status bar.
struct ShownMessage
{
	std::string text;
	float y;
	int color;
	int holdTics, fadeTics;
	uint32_t id;
};

bool ValidUtf8(const std::string& text)
{
	for (size_t i = 0; i < text.size();)
	{
		const uint8_t lead = uint8_t(text[i]);
		const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
		if (length == 0 || i + length > text.size())
		{
			return false;
		}
		for (size_t k = 1; k < length; k++)
		{
			if ((uint8_t(text[i + k]) & 0xC0) != 0x80)
			{
				return false;
			}
		}
		i += length;
	}
	return true;
}

class DeathTest : public DamageWorld
{
protected:
	void SetUp() override
	{
		DamageWorld::SetUp();
		level->maptime = 10;
		pendinglevel = "";
		savedBar = StatusBar;
		bar = new DBaseStatusBar;
		StatusBar = bar;
	}

	void TearDown() override
	{
		bar->Destroy();
		StatusBar = savedBar;
		DamageWorld::TearDown();
	}

	// The announcer's messages on the bar, by their ids; a new one replaces
	// the one shown under its id.
	std::vector<ShownMessage> ShownMessages() const
	{
		std::vector<ShownMessage> shown;
		for (DHUDMessageBase* message = bar->MessageLayer(DBaseStatusBar::HUDMSGLayer_OverHUD); message != nullptr;
			 message = message->next)
		{
			auto* fading = dynamic_cast<DHUDMessageFadeOut*>(message);
			if (fading == nullptr || (fading->sbarid != spreeId && fading->sbarid != multiKillId))
			{
				continue;
			}
			shown.push_back({fading->sourcetext.GetChars(), fading->top, fading->textcolor, fading->holdtics,
				fading->fadeouttics, fading->sbarid});
		}
		return shown;
	}

	static constexpr uint32_t spreeId = MakeHUDMessageId('K', 'S', 'P', 'R');
	static constexpr uint32_t multiKillId = MakeHUDMessageId('M', 'K', 'I', 'L');
	DBaseStatusBar* bar = nullptr;
	DBaseStatusBar* savedBar = nullptr;

	FState* State(PClassActor* cls, const char* path) { return FindStateByString(cls, path, true); }

	// The level and the game run on together.
	void Advance(int tics)
	{
		level->maptime += tics;
		level->time += tics;
	}

	// Kills victim at killer's hands as often as asked, reviving it between;
	// the kills lie further apart than a multi-kill.
	void Frag(AActor* killer, AActor* victim, int times = 1)
	{
		for (int i = 0; i < times; i++)
		{
			if (i > 0)
			{
				Advance(200);
			}
			victim->health = 0;
			victim->flags |= MF_SHOOTABLE;
			victim->flags6 &= ~MF6_KILLED;
			victim->player->playerstate = PST_LIVE;
			victim->Die(killer, killer, 0, NAME_None);
		}
	}
};

TEST_F(DeathTest, DeathStatesFollowTheDamageType)
{
	PClassActor* burner = Monster("Burner", { "Spawn", "Death", "Death.Fire", "Death.Extreme" });
	// Fire below the gib health: the fire death, not the gibbing.
	AActor* monster = SpawnAt(burner);
	monster->health = -150;
	monster->DamageType = NAME_Fire;
	monster->Die(nullptr, nullptr, 0, NAME_Fire);
	EXPECT_EQ(monster->curstate, State(burner, "Death.Fire"));
	EXPECT_EQ(monster->health, -150);
	// An extreme inflictor above the gib health is not forced below it.
	PClassActor* gibber = Derive("Gibber");
	Defaults(gibber)->flags4 |= MF4_EXTREMEDEATH;
	AActor* inflictor = SpawnAt(gibber, 300);
	AActor* second = SpawnAt(burner, 100);
	second->health = -10;
	second->DamageType = NAME_Fire;
	second->Die(nullptr, inflictor, 0, NAME_Fire);
	EXPECT_EQ(second->curstate, State(burner, "Death.Fire"));
	EXPECT_EQ(second->health, -10);
	// Without a fire death it gibs, forced below the gib health.
	AActor* third = SpawnAt(burner, 200);
	third->health = -10;
	third->Die(nullptr, inflictor, 0, NAME_None);
	EXPECT_EQ(third->curstate, State(burner, "Death.Extreme"));
	EXPECT_EQ(third->health, third->GetGibHealth() - 1);
	// The type Extreme asks for the gibbing and is cleared.
	AActor* fourth = SpawnAt(burner, 400);
	fourth->health = -1;
	fourth->DamageType = NAME_Extreme;
	fourth->Die(nullptr, nullptr, 0, NAME_Extreme);
	EXPECT_EQ(fourth->curstate, State(burner, "Death.Extreme"));
	EXPECT_EQ(fourth->DamageType, NAME_None);
	EXPECT_TRUE(fourth->flags6 & MF6_KILLED);
	EXPECT_TRUE(fourth->flags & MF_CORPSE);
	EXPECT_FALSE(fourth->flags & MF_SHOOTABLE);
	EXPECT_EQ(level->killed_monsters, 4);
}

TEST_F(DeathTest, IceDeathsFreezeMonstersUnlessRefused)
{
	PClassActor* freezable = Monster("Freezable", { "Spawn", "Death", "GenericFreezeDeath" });
	PClassActor* decoration = WithStates("IceDecoration", { "Spawn", "Death", "GenericFreezeDeath" });
	Defaults(decoration)->flags |= MF_SHOOTABLE;
	struct Case
	{
		PClassActor* cls;
		uint32_t flags4;
		bool noAutofreeze;
		const char* state;
	};
	const Case cases[] = { { freezable, 0, false, "GenericFreezeDeath" }, { freezable, 0, true, "Death" },
		{ freezable, MF4_NOICEDEATH, false, "Death" }, { decoration, 0, false, "Death" } };
	for (const Case& c : cases)
	{
		deh.NoAutofreeze = c.noAutofreeze;
		AActor* actor = SpawnAt(c.cls);
		actor->flags4 |= c.flags4;
		actor->health = 0;
		actor->DamageType = NAME_Ice;
		actor->Die(nullptr, nullptr, 0, NAME_Ice);
		EXPECT_EQ(actor->curstate, State(c.cls, c.state)) << c.state;
		actor->Destroy();
	}
}

TEST_F(DeathTest, MissilesExplodeAndStatelessActorsGo)
{
	PClassActor* rocket = WithStates("DeathRocket", { "Spawn", "Death" });
	Defaults(rocket)->flags |= MF_MISSILE;
	AActor* missile = SpawnAt(rocket);
	missile->Die(nullptr, nullptr, 0, NAME_None);
	EXPECT_FALSE(missile->flags6 & MF6_KILLED) << "a missile explodes instead";

	PClassActor* blank = Derive("Stateless");
	AActor* thing = SpawnAt(blank, 100);
	thing->Die(nullptr, nullptr, 0, NAME_None);
	EXPECT_TRUE(thing->Flags & FlagDestroyed);
}

TEST_F(DeathTest, DamageThatKillsRunsDieAndTheDeathScripts)
{
	// A Death script (type 3) waits for the next tic; a Kill script (type
	// 17) runs at once and counts into global variable 1.
	testsupport::AcsAssembler module(testsupport::AcsAssembler::Header::Enhanced);
	auto death = module.NewLabel();
	auto kill = module.NewLabel();
	module.Bind(death).Op(1);
	module.Bind(kill).Op(188).VarWidth(1).Op(1);
	module.Script(20, 3, 0, death);
	module.Script(21, 17, 0, kill);
	const std::vector<uint8_t> bytes = module.Build();
	FileSys::FileReader reader;
	ASSERT_TRUE(reader.OpenMemory(bytes.data(), int64_t(bytes.size())));
	ASSERT_NE(level->Behaviors.LoadModule(-1, &reader, int(bytes.size())), nullptr);
	GlobalVariables[1] = 0;
	AActor* pawn = Player(0, "One");
	AActor* imp = SpawnAt(Monster("DyingImp"), 200);
	EXPECT_EQ(P_DamageMobj(pawn, imp, imp, 150, NAME_Fire), 150);
	EXPECT_EQ(players[0].playerstate, PST_DEAD);
	EXPECT_EQ(players[0].health, 0);
	EXPECT_EQ(players[0].attacker.Get(), imp);
	EXPECT_EQ(pawn->target.Get(), imp);
	EXPECT_EQ(pawn->special1, 150);
	EXPECT_EQ(players[0].respawn_time, level->time + 35);
	DACSThinker* scripts = ACSThinkerOf(level);
	ASSERT_NE(scripts, nullptr);
	ASSERT_NE(scripts->Scripts, nullptr);
	EXPECT_EQ(scripts->Scripts->GetScriptNumber(), 20);
	EXPECT_EQ(scripts->Scripts->GetActivator(), pawn);
	EXPECT_EQ(scripts->Scripts->next, nullptr);

	// Monsters that ask for kill scripts start them at once; kills count
	// for the first player outside multiplayer.
	imp->flags7 |= MF7_USEKILLSCRIPTS;
	EXPECT_EQ(P_DamageMobj(imp, nullptr, nullptr, 500, NAME_None), 500);
	EXPECT_EQ(GlobalVariables[1], 1) << "the kill script ran at once";
	EXPECT_EQ(level->killed_monsters, 1);
	EXPECT_EQ(players[0].killcount, 1);
	GlobalVariables[1] = 0;
}

TEST_F(DeathTest, PronounsAndNames)
{
	struct Case
	{
		const char* from;
		int gender;
		const char* killer;
		const char* expected;
	};
	const Case cases[] = {
		{ "%g %h %p %s %r", 3, "K", "it it its its' it's" },
		{ "%g %h %p %s %r", 0, "K", "he him his his he's" },
		{ "%g %h %p %s %r", 1, "K", "she her her hers she's" },
		{ "%g %h %p %s %r", 2, "K", "they them their theirs they're" },
		{ "%o was %x by %k", 0, "K", "V was %x by K" },
		{ "%o was killed by %k", 0, nullptr, "V was killed by %k" },
		{ "100%", 0, "K", "100%" },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(std::string(PronounMessage(c.from, c.gender, "V", c.killer, OBITUARY_LIMIT).GetChars()), c.expected)
			<< c.from;
	}
	// Cut on a character boundary: "é" is two bytes.
	std::string name;
	for (int i = 0; i < 1000; i++)
	{
		name += "\xC3\xA9";
	}
	EXPECT_EQ(PronounMessage("x%o", 0, name.c_str(), nullptr, 256).Len(), 255u);
	const FString cut = PronounMessage("xy%o", 0, name.c_str(), nullptr, 256);
	EXPECT_EQ(cut.Len(), 254u);
	EXPECT_TRUE(ValidUtf8(cut.GetChars()));
}

TEST_F(DeathTest, ObituariesNameVictimAndKillerLiterally)
{
	SetString("OB_DEFAULT", "%o was killed by %k");
	AActor* victim = Player(0, "%s%n%x");
	AActor* killer = Player(1, "Killer");
	PrintCapture print;
	ClientObituary(victim, killer, killer, 0, NAME_None);
	EXPECT_EQ(print.text, "%s%n%x was killed by Killer\n");
	ASSERT_EQ(print.levels.size(), 1u);
	EXPECT_EQ(print.levels[0], PRINT_MEDIUM);

	// A class's own obituary, then a self-kill.
	SetString("OB_KILLEDSELF", "%o killed %h.");
	print.Take();
	ClientObituary(victim, victim, victim, 0, NAME_None);
	EXPECT_EQ(print.Take(), "%s%n%x killed him.\n");

	// Without an attacker the damage type names the text; a voodoo doll's
	// hit has its own.
	SetString("OB_WATER", "%o can't swim.");
	SetString("OB_VOODOO", "%o fell to voodoo.");
	ClientObituary(victim, nullptr, nullptr, 0, NAME_Drowning);
	EXPECT_EQ(print.Take(), "%s%n%x can't swim.\n");
	AActor* doll = SpawnAt(pawnClass, 900);
	doll->player = victim->player;
	ClientObituary(victim, doll, nullptr, 0, NAME_Drowning);
	EXPECT_EQ(print.Take(), "%s%n%x fell to voodoo.\n");

	show_obituaries = false;
	ClientObituary(victim, killer, killer, 0, NAME_None);
	EXPECT_TRUE(print.Take().empty());
}

TEST_F(DeathTest, LongMultiByteNamesAreCutToValidText)
{
	SetString("OB_DEFAULT", "%o was killed by %k");
	SetString("SPREE5", "%k is on a killing spree! (%o)");
	std::string name;
	// Three- and two-byte characters, so that the cut lands inside one.
	for (int i = 0; name.size() < 2000; i++)
	{
		name += i % 2 == 0 ? "\xE2\x82\xAC" : "\xC3\xA9";
	}
	name.resize(2000);
	while (!ValidUtf8(name))
	{
		name.pop_back();
	}
	deathmatch = 1;
	AActor* victim = Player(0, name.c_str());
	AActor* killer = Player(1, name.c_str());
	PrintCapture print;
	Frag(killer, victim, 5);
	ASSERT_FALSE(print.text.empty());
	EXPECT_TRUE(ValidUtf8(print.text));
	EXPECT_LE(print.text.size(), 5 * OBITUARY_LIMIT) << "each line cut to the obituary's limit";
	ASSERT_EQ(ShownMessages().size(), 1u);
	const std::string spree = ShownMessages()[0].text;
	EXPECT_LT(spree.size(), SPREE_MESSAGE_LIMIT);
	EXPECT_TRUE(ValidUtf8(spree.c_str()));
}

TEST_F(DeathTest, FragsSpreesAndMultiKills)
{
	SetString("SPREE5", "%k spree");
	SetString("SPREEOVER", "%k ended %o");
	SetString("MULTI2", "double by %k");
	deathmatch = 1;
	show_obituaries = false;
	AActor* victim = Player(1, "Victim");
	AActor* killer = Player(0, "Killer");
	Frag(killer, victim, 4);
	EXPECT_EQ(ShownMessages().size(), 0u);
	EXPECT_EQ(players[0].fragcount, 4);
	EXPECT_EQ(players[0].frags[1], 4);

	Advance(200);
	Frag(killer, victim);
	ASSERT_EQ(ShownMessages().size(), 1u);
	const ShownMessage spree = ShownMessages()[0];
	EXPECT_EQ(spree.id, 0x5250534Bu) << "KSPR";
	EXPECT_EQ(spree.text, "Killer spree");
	EXPECT_FLOAT_EQ(spree.y, 0.2f);
	EXPECT_EQ(spree.color, 9);
	// Held 3 seconds, faded over half of one, at 35 tics a second.
	EXPECT_EQ(spree.holdTics, 105);
	EXPECT_EQ(spree.fadeTics, 17);

	bar->DetachAllMessages();
	Advance(200);
	Frag(killer, victim);
	EXPECT_EQ(ShownMessages().size(), 0u) << "the sixth frag shows nothing";

	// Two kills within three seconds, seen by the killer.
	Advance(50);
	Frag(killer, victim);
	ASSERT_EQ(ShownMessages().size(), 1u);
	const ShownMessage multi = ShownMessages()[0];
	EXPECT_EQ(multi.id, 0x4C494B4Du) << "MKIL";
	EXPECT_EQ(multi.text, "double by Killer");
	EXPECT_FLOAT_EQ(multi.y, 0.8f);
	EXPECT_EQ(multi.color, 6);

	// The killer's own spree ends at the victim's hands.
	bar->DetachAllMessages();
	Advance(500);
	Frag(victim, killer);
	ASSERT_EQ(ShownMessages().size(), 1u);
	EXPECT_EQ(ShownMessages()[0].text, "Victim ended Killer");
}

TEST_F(DeathTest, FragsOfTheFirstTicDoNotCountAndTheLimitEndsTheLevel)
{
	AActor* victim = Player(1, "Victim");
	AActor* killer = Player(0, "Killer");
	show_obituaries = false;
	level->maptime = 0;
	Frag(killer, victim);
	EXPECT_EQ(players[0].fragcount, 0);

	// The limit text is mod data: never a format.
	SetString("TXT_FRAGLIMIT", "Fraglimit %s%n hit");
	deathmatch = 1;
	fraglimit = 2;
	level->maptime = 10;
	PrintCapture print;
	Frag(killer, victim);
	EXPECT_EQ(gameaction, ga_nothing);
	level->NextMap = "MAP07";
	Frag(killer, victim);
	EXPECT_EQ(print.text, "Fraglimit %s%n hit\n");
	EXPECT_EQ(gameaction, ga_completed);
	EXPECT_EQ(pendinglevel, "MAP07");
	EXPECT_EQ(startpos, 0);
	gameaction = ga_nothing;
}

}
