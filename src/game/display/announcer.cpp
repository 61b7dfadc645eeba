#include "game/display/announcer.h"

#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/printf.h"
#include "world/world_state.h"
#include "world/user_info.h"
#include "level/level_locals.h"
#include "world/actor.h"
#include "simulation/actors/damage.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "world/player.h"
#include "utility/random.h"
#include "utility/string_table.h"

CVAR(Bool, cl_bbannounce, false, Archived)

namespace
{

// Announcer choices differ from node to node (each speaks for its own view),
// so none of them may draw from a generator the simulation shares.
FRandom pr_bbannounce("BBAnnounce", true);

struct SoundAndString
{
	const char* Message;
	const char* Sound;
};

// Entries 0-2 are deaths without a killer, 3-6 suicides, 7-37 frags. The
// pairing of texts and voices is fixed: a text key appears twice (entries 3
// and 4) because two voices share it.
const SoundAndString WorldKilled[] = {
	{ "TXT_SELFOBIT1", "VO7.SFX" },
	{ "TXT_SELFOBIT2", "VO8.SFX" },
	{ "TXT_SELFOBIT3", "VO9.SFX" },
	{ "TXT_SELFOBIT5", "VO13.SFX" },
	{ "TXT_SELFOBIT5", "VO5.SFX" },
	{ "TXT_SELFOBIT4", "VO12.SFX" },
	{ "TXT_SELFOBIT6", "VO16.SFX" },
	{ "TXT_OBITUARY1", "BONED.SFX" },
	{ "TXT_OBITUARY3", "CREAMED.SFX" },
	{ "TXT_OBITUARY4", "DECIMAT.SFX" },
	{ "TXT_OBITUARY5", "DESTRO.SFX" },
	{ "TXT_OBITUARY6", "DICED.SFX" },
	{ "TXT_OBITUARY7", "DISEMBO.SFX" },
	{ "TXT_OBITUARY8", "FLATTE.SFX" },
	{ "TXT_OBITUARY9", "JUSTICE.SFX" },
	{ "TXT_OBITUARY10", "MADNESS.SFX" },
	{ "TXT_OBITUARY11", "KILLED.SFX" },
	{ "TXT_OBITUARY12", "MINCMEAT.SFX" },
	{ "TXT_OBITUARY13", "MASSACR.SFX" },
	{ "TXT_OBITUARY14", "MUTILA.SFX" },
	{ "TXT_OBITUARY15", "REAMED.SFX" },
	{ "TXT_OBITUARY16", "RIPPED.SFX" },
	{ "TXT_OBITUARY17", "SLAUGHT.SFX" },
	{ "TXT_OBITUARY18", "SMASHED.SFX" },
	{ "TXT_OBITUARY19", "SODOMIZ.SFX" },
	{ "TXT_OBITUARY20", "SPLATT.SFX" },
	{ "TXT_OBITUARY21", "SQUASH.SFX" },
	{ "TXT_OBITUARY22", "THROTTL.SFX" },
	{ "TXT_OBITUARY23", "WASTED.SFX" },
	{ "TXT_OBITUARY24", "VO10.SFX" },
	{ "TXT_OBITUARY28", "VO25.SFX" },
	{ "TXT_OBITUARY26", "VO27.SFX" },
	{ "TXT_OBITUARY25", "VO28.SFX" },
	{ "TXT_OBITUARY29", "VO35.SFX" },
	{ "TXT_OBITUARY30", "VO36.SFX" },
	{ "TXT_OBITUARY31", "VO39.SFX" },
	{ "TXT_OBITUARY27", "VO41.SFX" },
	{ "TXT_OBITUARY2", "CASTRA.SFX" },
};
static_assert(sizeof(WorldKilled) / sizeof(WorldKilled[0]) == 38);

constexpr int SuicideEntries = 3;
constexpr int FragEntries = 7;

// Telefrag lines 0-6, lost sprees 7-9, multi-kills 10-12.
const char* const Voices[] = {
	"VO29.SFX", "VO34.SFX", "VO40.SFX", "VO42.SFX", "VO43.SFX", "VO38.SFX", "VO14.SFX",
	"VO17.SFX", "VO18.SFX", "VO37.SFX",
	"VO22.SFX", "VO23.SFX", "VO44.SFX",
};

constexpr int TelefragVoices = 0;
constexpr int SpreeLossVoices = 7;
constexpr int MultikillVoices = 10;

// Level time of the last voice line; 0 when none was spoken in this level.
int LastAnnounceTime = 0;

const char* AnnouncedName(const AActor* actor)
{
	return actor != nullptr && actor->player != nullptr ? actor->player->userinfo.GetName() : nullptr;
}

int AnnouncedGender(const AActor* actor)
{
	return actor != nullptr && actor->player != nullptr ? actor->player->userinfo.GetGender() : 0;
}

// The string-table text in the victim's gender, formatted with the names.
// It holds player names, so it is printed as an argument, never as the
// format.
void PrintAnnouncement(const char* key, AActor* killer, AActor* killee)
{
	const int gender = AnnouncedGender(killee);
	const char* text = LocalStrings.CheckString(key, nullptr, gender);
	if (text == nullptr)
	{
		text = key;
	}
	const FString message = PronounMessage(text, gender, AnnouncedName(killee), AnnouncedName(killer), OBITUARY_LIMIT);
	Printf(PRINT_MEDIUM, "%s\n", message.GetChars());
}

bool IsShownView(const AActor* actor)
{
	return actor != nullptr && actor->CheckLocalView();
}

}

void DoVoiceAnnounce(const char* sound)
{
	const int now = Level != nullptr ? Level->time : 0;
	// Lines would talk over each other otherwise. A moment later than now
	// belongs to an earlier level (the level set-up announces a start, which
	// clears it, in deathmatch only) and holds nothing back.
	if (LastAnnounceTime != 0 && now >= LastAnnounceTime && now - ANNOUNCE_SPACING < LastAnnounceTime)
	{
		return;
	}
	LastAnnounceTime = now;
	S_Sound(CHAN_VOICE, 0, FSoundID(GlobalSoundEngine->FindSound(sound)), 1.f, ATTN_NONE);
}

void AnnounceGameStart()
{
	LastAnnounceTime = 0;
	if (cl_bbannounce && deathmatch != 0)
	{
		DoVoiceAnnounce((pr_bbannounce() & 1) ? "VO1.SFX" : "VO2.SFX");
	}
}

bool AnnounceKill(AActor* killer, AActor* killee)
{
	// Drawn whether or not the announcer speaks, so that the generator's
	// sequence advances with every kill.
	const int rannum = pr_bbannounce();

	if (!cl_bbannounce || deathmatch == 0 || killee == nullptr || killee->player == nullptr)
	{
		return false;
	}
	// Gender 0 (also a victim without the key) has one text more to choose from.
	const bool otherGender = AnnouncedGender(killee) != 0;
	int choice;
	bool killerSpeaks = false;
	if (killer == nullptr)
	{
		choice = otherGender ? rannum % 2 : (rannum & 255) % 3;
	}
	else if (killer == killee)
	{
		choice = SuicideEntries + rannum % 4;
	}
	else
	{
		choice = FragEntries + (rannum & 255) % (otherGender ? 30 : 31);
		killerSpeaks = true;
	}
	const SoundAndString& entry = WorldKilled[choice];
	PrintAnnouncement(entry.Message, killer, killee);
	if (IsShownView(killee) || (killerSpeaks && IsShownView(killer)))
	{
		DoVoiceAnnounce(entry.Sound);
	}
	return true;
}

bool AnnounceTelefrag(AActor* killer, AActor* killee)
{
	const int rannum = pr_bbannounce();

	if (!cl_bbannounce || !multiplayer)
	{
		return false;
	}
	// The text names the killer: without one there is nothing to announce,
	// and the obituary code prints its own message.
	if (killer == nullptr || killer->player == nullptr || killee == nullptr || killee->player == nullptr)
	{
		return false;
	}
	PrintAnnouncement("OB_MPTELEFRAG", killer, killee);
	if (IsShownView(killee) || IsShownView(killer))
	{
		DoVoiceAnnounce(Voices[TelefragVoices + (rannum & 255) % 7]);
	}
	return true;
}

bool AnnounceSpree(AActor*)
{
	return false;
}

bool AnnounceSpreeLoss(AActor* who)
{
	if (cl_bbannounce && IsShownView(who))
	{
		DoVoiceAnnounce(Voices[SpreeLossVoices + (ClientRandom() & 255) % 3]);
	}
	return false;
}

bool AnnounceMultikill(AActor* who)
{
	if (cl_bbannounce && IsShownView(who))
	{
		DoVoiceAnnounce(Voices[MultikillVoices + (ClientRandom() & 255) % 3]);
	}
	return false;
}

namespace
{

const char* KillerName(const AActor* actor)
{
	return actor != nullptr && actor->player != nullptr ? actor->player->userinfo.GetName() : nullptr;
}

}

void ShowKillMessage(EKillMessage kind, const char* label, AActor* victim, AActor* killer)
{
	bool spoken = false;
	switch (kind)
	{
	case EKillMessage::Spree: spoken = AnnounceSpree(killer); break;
	case EKillMessage::SpreeOver: spoken = AnnounceSpreeLoss(victim); break;
	case EKillMessage::MultiKill: spoken = AnnounceMultikill(killer); break;
	case EKillMessage::SpreeKillSelf: break;
	}
	if (spoken)
	{
		return;
	}
	const int gender = victim != nullptr && victim->player != nullptr ? victim->player->userinfo.GetGender() : 0;
	const char* text = LocalStrings.CheckString(label, nullptr, gender);
	if (text == nullptr)
	{
		return;
	}
	// Each kind is a fade-out message under its own identifier, so that the
	// next one replaces it: sprees high in the view, multi-kills low.
	const bool multi = kind == EKillMessage::MultiKill;
	const FString message = PronounMessage(text, gender, KillerName(victim), KillerName(killer), SPREE_MESSAGE_LIMIT);
	if (StatusBar != nullptr)
	{
		StatusBar->AttachMessage(new DHUDMessageFadeOut(nullptr, message.GetChars(), 1.5f, multi ? 0.8f : 0.2f, 0, 0,
									 multi ? CR_RED : CR_WHITE, 3.f, 0.5f),
			multi ? MakeHUDMessageId('M', 'K', 'I', 'L') : MakeHUDMessageId('K', 'S', 'P', 'R'));
	}
}
