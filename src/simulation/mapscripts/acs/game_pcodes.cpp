// The p-codes that ask about the game and the level, change level-wide
// settings, play sounds and music, fade the screen, build colour
// translations, read console variables and refuse console commands.

#include <cstdint>

#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "draw2d/frame_buffer.h"
#include "hud/status_bar.h"
#include "level/mapinfo/skills.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "textures/palette.h"
#include "utility/printf.h"
#include "world/player.h"
#include "world/world_state.h"

namespace
{

bool IsConsolePlayersActor(const AActor* actor)
{
	return actor != nullptr && unsigned(consoleplayer) < unsigned(MAXPLAYERS) && players[consoleplayer].mo == actor;
}

FSoundID SoundByName(const char* name)
{
	return name != nullptr && GlobalSoundEngine != nullptr ? GlobalSoundEngine->FindSound(name) : FSoundID();
}

} // namespace

int32_t FScriptRun::GameInfo(int pcode) const
{
	switch (pcode)
	{
	case PCD_PLAYERCOUNT: return DLevelScript::CountPlayers();
	case PCD_GAMETYPE:
		if (gamestate == GS_TITLELEVEL) return 3;
		if (deathmatch) return 2;
		return multiplayer ? 1 : 0;
	case PCD_GAMESKILL: return G_SkillProperty(SKILLP_ACSReturn);
	case PCD_TIMER: return self->Level->time;
	case PCD_ISNETWORKGAME: return netgame ? 1 : 0;
	case PCD_SINGLEPLAYER: return multiplayer ? 0 : 1;
	case PCD_GETSCREENWIDTH: return ScreenWidth();
	case PCD_GETSCREENHEIGHT: return ScreenHeight();
	default: return 0;
	}
}

int32_t FScriptRun::LevelInfo(int32_t info) const
{
	const FLevelLocals* level = self->Level;
	switch (info)
	{
	case 0: return level->partime;
	case 1: return level->cluster;
	case 2: return level->levelnum;
	case 3: return level->total_secrets;
	case 4: return level->found_secrets;
	case 5: return level->total_items;
	case 6: return level->found_items;
	case 7: return level->total_monsters;
	case 8: return level->killed_monsters;
	case 9: return level->sucktime;
	default: return 0;
	}
}

void FScriptRun::PlaySound(int pcode, const int32_t* args)
{
	switch (pcode)
	{
	case PCD_AMBIENTSOUND:
	{
		const FSoundID sound = SoundByName(String(args[0]));
		if (sound.isvalid()) S_Sound(CHAN_AUTO, 0, sound, float(args[1]) / 127.f, ATTN_NONE);
		break;
	}
	case PCD_THINGSOUND:
	{
		const FSoundID sound = SoundByName(String(args[1]));
		if (!sound.isvalid() || args[0] == 0) break;
		ForEachActorWithTid(self->Level, args[0],
			[&](AActor* actor) { S_Sound(actor, CHAN_AUTO, 0, sound, float(args[2]) / 127.f, 1.f); });
		break;
	}
	case PCD_ACTIVATORSOUND:
	{
		const char* name = String(args[0]);
		if (name == nullptr) break;
		const float volume = float(args[1]) / 127.f;
		if (AActor* who = self->activator.Get())
		{
			S_ActorSoundByName(who, CHAN_AUTO, 0, name, volume, 1.f);
		}
		else
		{
			const FSoundID sound = SoundByName(name);
			if (sound.isvalid()) S_Sound(CHAN_AUTO, 0, sound, volume, ATTN_NONE);
		}
		break;
	}
	case PCD_LOCALAMBIENTSOUND:
	{
		AActor* who = self->activator.Get();
		const FSoundID sound = SoundByName(String(args[0]));
		if (who != nullptr && who->CheckLocalView() && sound.isvalid())
		{
			S_Sound(CHAN_AUTO, 0, sound, float(args[1]) / 127.f, ATTN_NONE);
		}
		break;
	}
	default: break;
	}
}

void FScriptRun::ChangeMusic(int32_t name, int32_t order, bool consolePlayerOnly)
{
	if (consolePlayerOnly && !IsConsolePlayersActor(self->activator.Get())) return;
	const char* music = String(name);
	if (music != nullptr) S_ChangeMusic(music, order, true, false);
}

int32_t FScriptRun::ConsoleVariable(int32_t name) const
{
	const char* text = String(name);
	if (text == nullptr) return 0;
	int playerNumber = -1;
	if (AActor* who = self->activator.Get(); who != nullptr && who->player != nullptr)
	{
		playerNumber = int(who->player - players);
	}
	FBaseCVar* variable = GetCVar(playerNumber, text);
	if (variable == nullptr) return 0;
	if (variable->GetRealType() == ECVarType::Float)
	{
		return DoubleToACS(variable->GetGenericRep(ECVarType::Float).Float);
	}
	return variable->GetGenericRep(ECVarType::Int).Int;
}

void FScriptRun::SetMugShot(int32_t name)
{
	const char* state = String(name);
	if (state == nullptr) return;
	if (multiplayer)
	{
		AActor* who = self->activator.Get();
		if (who == nullptr || !who->CheckLocalView()) return;
	}
	if (StatusBar != nullptr)
	{
		StatusBar->SetMugShotState(state, false, false);
	}
}

void FScriptRun::StartTranslation(int32_t number)
{
	if (number < 1 || number > 65535) return;
	// A table still open is dropped unapplied.
	if (translation == nullptr) translation = std::make_unique<FRemapTable>();
	*translation = FRemapTable();
	translation->MakeIdentity();
	translationIndex = number - 1;
}

void FScriptRun::TranslationRange(int pcode, const int32_t* args)
{
	if (translation == nullptr) return;
	FRemapTable& table = *translation;
	const auto fraction = [](int32_t value) { return double(value) / 65536.0; };
	switch (pcode)
	{
	case PCD_TRANSLATIONRANGE1: table.AddIndexRange(args[0], args[1], args[2], args[3]); break;
	case PCD_TRANSLATIONRANGE2:
		table.AddColorRange(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
		break;
	case PCD_TRANSLATIONRANGE3:
		table.AddDesaturation(args[0], args[1], fraction(args[2]), fraction(args[3]), fraction(args[4]),
			fraction(args[5]), fraction(args[6]), fraction(args[7]));
		break;
	case PCD_TRANSLATIONRANGE4: table.AddColourisation(args[0], args[1], args[2], args[3], args[4]); break;
	case PCD_TRANSLATIONRANGE5: table.AddTint(args[0], args[1], args[3], args[4], args[5], args[2]); break;
	default: break;
	}
}

void FScriptRun::EndTranslation()
{
	if (translation == nullptr || translationIndex < 0) return;
	GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_LevelScript, translationIndex), translation.get());
	translation.reset();
	translationIndex = -1;
}

void FScriptRun::RefuseConsoleCommand()
{
	Printf("\x1cGVelmor doesn't support execution of console commands from scripts\n");
}
