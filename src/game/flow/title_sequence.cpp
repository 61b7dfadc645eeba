#include "game/flow/title_sequence.h"

#include <cstdio>

#include "common/audio/movies/screen_job.h"
#include "common/audio/music/music.h"
#include "common/audio/sound/sound_engine.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "filesystem/filesystem.h"
#include "game/demos/demos.h"
#include "game/display/display.h"
#include "game/network/network.h"
#include "game/flow/new_game.h"
#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "level/mapload/map_data.h"
#include "world/player.h"
#include "ui/console_pane.h"

FTextureID Page;
const char* Subtitle = nullptr;
FTextureID AdvisoryPage;
bool advancedemo = false;
bool playedtitlemusic = false;
int demosequence = -1;
int pagetic = 0;
int demonumber = 0;

namespace
{

int pagecount = 0;
char titleDemoLump[8];

constexpr int TicRate = 35;

FTextureID PageTexture(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return FTextureID();
	return TexMan.CheckForTexture(name, TexUse_Graphic, TEXMAN_TryAny);
}

void PlayVoice(const char* name)
{
	S_Sound(CHAN_VOICE, CHANF_UI, FSoundID(GlobalSoundEngine->FindSound(name)), 1.f, 1.f);
}

}

namespace
{
// Since the last step: a demo was skipped; since the title page: a credit
// page was shown.
bool titleDemoSkipped = false;
bool creditShown = false;
}

void D_AdvanceDemo()
{
	advancedemo = true;
}

void D_TitleDemoSkipped()
{
	titleDemoSkipped = true;
	D_AdvanceDemo();
}

void D_PageTicker()
{
	if (pagetic-- <= 0)
		D_AdvanceDemo();
}

void D_StartTitle()
{
	// An ending the end-game question leaves (the cast call plays on for as
	// long as the player watches) goes with its completion; as the
	// completion itself the title finds the runner gone already.
	DeleteScreenJob();
	cutscene.completion = nullptr;
	playedtitlemusic = false;
	gameaction = ga_nothing;
	demosequence = -1;
	D_AdvanceDemo();
}

void D_DoAdvanceDemo()
{
	advancedemo = false;
	if (gameaction != ga_nothing)
		return;
	players[consoleplayer].playerstate = PST_LIVE;
	paused = 0;

	if (P_CheckMapData("TITLEMAP"))
	{
		G_InitNew("TITLEMAP", true);
		return;
	}
	if (gameinfo.gametype == GAME_Strife)
	{
		D_DoStrifeAdvanceDemo();
		return;
	}

	const char* pageName = "";
	switch (demosequence)
	{
	case 3:
		if (gameinfo.advisoryTime != 0)
		{
			// Few games have the advisory picture: without one the title
			// stays for the advisory's time, and that is no fault to report.
			AdvisoryPage = PageTexture("ADVISOR");
			demosequence = 1;
			pagetic = int(gameinfo.advisoryTime * TicRate);
			break;
		}
		[[fallthrough]];
	case 1:
		AdvisoryPage = FTextureID();
		demonumber++;
		snprintf(titleDemoLump, sizeof(titleDemoLump), "DEMO%u", unsigned(demonumber) % 1000u);
		if (fileSystem.CheckNumForName(titleDemoLump) >= 0)
		{
			singledemo = false;
			G_DeferedPlayDemo(titleDemoLump);
			demosequence = 2;
			break;
		}
		demosequence = 0;
		demonumber = 0;
		[[fallthrough]];
	default:
	case 0:
		gamestate = GS_DEMOSCREEN;
		pageName = gameinfo.titlePage.GetChars();
		pagetic = int(gameinfo.titleTime * TicRate);
		if (!playedtitlemusic)
			S_ChangeMusic(gameinfo.titleMusic.GetChars(), gameinfo.titleOrder, false, false);
		playedtitlemusic = true;
		demosequence = 3;
		pagecount = 0;
		creditShown = false;
		titleDemoSkipped = false;
		C_HideConsole();
		break;
	case 2:
		if (titleDemoSkipped && creditShown)
		{
			// The credit page on screen stays while the next demo is tried.
			titleDemoSkipped = false;
			demosequence = 1;
			D_AdvanceDemo();
			return;
		}
		titleDemoSkipped = false;
		pagetic = int(gameinfo.pageTime * TicRate);
		gamestate = GS_DEMOSCREEN;
		if (gameinfo.creditPages.Size() > 0)
		{
			pageName = gameinfo.creditPages[unsigned(pagecount)].GetChars();
			pagecount = (pagecount + 1) % int(gameinfo.creditPages.Size());
			creditShown = true;
		}
		demosequence = 1;
		break;
	}
	if (pageName[0] != '\0')
		Page = PageTexture(pageName);
}

void D_DoStrifeAdvanceDemo()
{
	// The full game voices the intro with its own lines; the teaser's files
	// have the older ones.
	static const char* const fullVoices[] = {"svox/voc91", "svox/voc92", "svox/voc93", "svox/voc94", "svox/voc95",
		"svox/voc96"};
	static const char* const teaserVoices[] = {"svox/pro1", "svox/pro2", "svox/pro3", "svox/pro4", "svox/pro5",
		"svox/pro6"};
	static const char* const subtitles[] = {"$TXT_SUB_INTRO1", "$TXT_SUB_INTRO2", "$TXT_SUB_INTRO3",
		"$TXT_SUB_INTRO4", "$TXT_SUB_INTRO5", "$TXT_SUB_INTRO6"};
	static const char* const panels[] = {"PANEL1", "PANEL2", "PANEL3", "PANEL4", "PANEL5", "PANEL6"};
	static const int panelTics[] = {245, 315, 420, 385, 350, 560};

	gamestate = GS_DEMOSCREEN;
	const bool fullGame = (gameinfo.flags & 2) != 0;
	const char* pageName = "";
	const char* subtitle = nullptr;
	switch (demosequence)
	{
	default:
	case 0:
		pagetic = 210;
		S_ChangeMusic(fileSystem.CheckNumForName("d_logo", FileSys::ns_music) >= 0 ? "d_logo" : "", 0, false, false);
		C_HideConsole();
		pageName = "TITLEPIC";
		break;
	case 1:
		pagetic = 10;
		PlayVoice("bishop/active");
		break;
	case 2:
		pagetic = 140;
		pageName = "RGELOGO";
		break;
	case 3:
	case 4:
	case 5:
	case 6:
	case 7:
	case 8:
	{
		const int panel = demosequence - 3;
		pagetic = panelTics[panel];
		PlayVoice(fullGame ? fullVoices[panel] : teaserVoices[panel]);
		if (panel == 0)
			S_ChangeMusic((gameinfo.flags & 8) != 0 ? "d_fmintr" : "d_intro", 0, false, false);
		pageName = panels[panel];
		subtitle = subtitles[panel];
		break;
	}
	case 9:
		pagetic = 210;
		wipegamestate = -2;
		pageName = "vellogo";
		break;
	case 10:
		pagetic = 420;
		wipegamestate = -2;
		pageName = "CREDIT";
		break;
	}
	demosequence = demosequence > 10 ? 0 : demosequence + 1;
	if (demosequence == 9 && !fullGame)
		demosequence = 10;
	Page = PageTexture(pageName);
	Subtitle = subtitle;
}

// Stops the title loop and any demo, back to the full console.
CCMD(endgame)
{
	if (netgame)
		return;
	gameaction = ga_fullconsole;
	demosequence = -1;
	G_CheckDemoStatus();
}
