#pragma once
// A level with its automap for the automap tests: a 640x400 screen, a
// 1000x500 box level as the current level, the automap buttons, and every
// process-wide automap setting put back between cases.

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_frame_buffer.h"
#include "../../objects/objects_support.h"
#include "console/buttons.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "draw2d/video.h"
#include "world/world_state.h"
#include "hud/status_bar.h"
#include "world/viewpoint.h"
#include "world/actor.h"
#include "world/player.h"
#include "support/level_builder.h"
#include "ui/automap/automap.h"

namespace automaptest
{

inline const char* const AutomapSettingNames[] = { "am_followplayer", "am_rotate", "am_overlay", "am_zoomdir",
	"am_emptyspacemargin", "am_showalllines", "am_cheat", "am_showgrid", "am_textured", "am_markfont",
	"sv_noautomap", "dmflags2", "sv_cheats" };

class AutomapTest : public objectstest::RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		savedScreen = activeFrameBuffer;
		savedLevel = Level;
		savedCallbacks = FBaseCVar::m_UseCallback;
		FBaseCVar::m_UseCallback = false;
		testScreen = std::make_unique<testsupport::FakeFrameBuffer>(640, 400);
		activeFrameBuffer = testScreen.get();
		const char* buttonNames[] = { "am_panleft", "am_panright", "am_panup", "am_pandown", "am_zoomin",
			"am_zoomout", "forward" };
		buttonMap.SetButtons(buttonNames, int(sizeof(buttonNames) / sizeof(buttonNames[0])));

		const int sector = builder.AddSector(0, 128);
		builder.Box(0, 0, 1000, 500, sector);
		builder.Finish();
		Level = &builder.level;
		automap = AM_Create(&builder.level);
		builder.level.automap = automap;

		ResetSettings();
		am_followplayer = false;
		automapactive = false;
		viewactive = true;
		gamestate = GS_LEVEL;
		gameaction = ga_nothing;
		consoleplayer = 0;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = i == 0;
			players[i].camera = nullptr;
		}
		MainViewpoint.TicFrac = 0;
		RotationCache = FRotationCache();
		for (FTextureID& digit : MarkNumbers) digit = FTextureID();
	}

	void TearDown() override
	{
		ResetSettings();
		FBaseCVar::m_UseCallback = savedCallbacks;
		automapactive = false;
		viewactive = true;
		gameaction = ga_nothing;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].camera = nullptr;
		}
		StatusBar = nullptr;
		builder.level.automap = nullptr;
		Level = savedLevel;
		activeFrameBuffer = savedScreen;
		objectstest::FreeAllObjects();
		RegistryTest::TearDown();
	}

	static void ResetSettings()
	{
		for (const char* name : AutomapSettingNames)
		{
			if (FBaseCVar* variable = FindCVar(name, nullptr)) variable->ResetToDefault();
		}
	}

	// A camera for the console player at (x, y), facing yaw degrees; it
	// starts the tic where it stands.
	AActor* Camera(double x, double y, double yaw = 90)
	{
		auto* camera = Create<AActor>();
		camera->pos = { x, y, 0 };
		camera->Prev = camera->pos;
		camera->Angles.Yaw = DAngle::fromDeg(yaw);
		players[consoleplayer].camera = camera;
		return camera;
	}

	static FButtonStatus* Button(const char* name) { return buttonMap.FindButton(name); }

	// The automap prepared as for a fresh level and opened.
	void OpenLevel()
	{
		automap->LevelInit();
		automap->frame_w = 640;
		automap->frame_h = 400;
		automap->startDisplay();
	}

public:
	testsupport::LevelBuilder builder;
	DAutomap* automap = nullptr;

private:
	std::unique_ptr<testsupport::FakeFrameBuffer> testScreen;
	DFrameBuffer* savedScreen = nullptr;
	FLevelLocals* savedLevel = nullptr;
	bool savedCallbacks = false;
};

} // namespace automaptest
