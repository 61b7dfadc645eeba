#pragma once
// The SBARINFO tests' world: the least engine archive with the status-bar
// fixture classes (compiled as the engine loads its scripts), SBARINFO lumps
// in an add-on archive, and the 2D drawer of the status-bar tests.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../scripting/frontend/actor_loading_fixture.h"
#include "../hud_world.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "hud/mug_shot.h"
#include "hud/sbarinfo/command_model.h"
#include "hud/sbarinfo/commands.h"
#include "hud/sbarinfo/sbarinfo.h"
#include "hud/sbarinfo/sbarinfo_bar.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"

namespace sbarinfotest
{

inline std::string FixtureText(const char* relative)
{
	std::ifstream file(std::string(VELMOR_SOURCE_DIR) + "/tests/data/hud/" + relative);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

using Lumps = std::vector<std::pair<std::string, std::string>>;

class SBarInfoWorld : public loadtest::ActorLoading
{
protected:
	void SetUp() override
	{
		ActorLoading::SetUp();
		savedGameType = gameinfo.gametype;
		savedStatusBar = gameinfo.statusbar;
		gameinfo.gametype = GAME_Doom;
		gameinfo.statusbar = "";
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		drawer.Begin();
	}

	void TearDown() override
	{
		drawer.End();
		drawer2D = savedDrawer;
		if (bar != nullptr)
		{
			delete core;
			core = nullptr;
		}
		StatusBar = nullptr;
		FreeSBarInfoScript();
		MugShotStateTable.Clear();
		gameinfo.gametype = savedGameType;
		gameinfo.statusbar = savedStatusBar;
		ActorLoading::TearDown();
	}

	// The status bar, its script and its files gone, for the next case.
	void DropBar()
	{
		delete core;
		core = nullptr;
		bar = nullptr;
		FreeSBarInfoScript();
		fileSystem.DeleteAll();
	}

	// The engine archive (with its extra members) and one add-on archive of
	// the given lumps, the scripts compiled.
	void MountLumps(const Lumps& addOn, const Lumps& engineMembers = {})
	{
		std::vector<std::string> names;
		testsupport::ZipBuilder engine;
		engine.member("fennic.txt", loadtest::BasePackage() + FixtureText("status_bar_classes.fs"));
		for (const auto& [name, text] : engineMembers)
		{
			engine.member(name, text);
		}
		names.push_back(dir.write("velmor" + std::to_string(mounts) + ".pk3", engine.build()).string());
		testsupport::ZipBuilder zip;
		for (const auto& [name, text] : addOn)
		{
			zip.member(name, text);
		}
		if (!addOn.empty())
		{
			// A new name for every mount: the lump directory may still hold
			// the last archive of the same path.
			names.push_back(dir.write("mod" + std::to_string(++mounts) + ".pk3", zip.build()).string());
		}
		fileSystem.DeleteAll();
		fileSystem.SetEngineArchiveName(names[0].c_str());
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		// The classes are made once per test; later mounts only change the
		// lumps.
		if (!compiled)
		{
			PrintCapture capture;
			LoadActors();
			compiled = true;
		}
	}

	// Loads one custom SBARINFO lump; the recoverable error that ended it,
	// or "".
	std::string Parse(const std::string& text)
	{
		MountLumps({{"sbarinfo.txt", text}});
		return LoadDefinitions();
	}

	std::string LoadDefinitions()
	{
		PrintCapture capture;
		std::string error;
		try
		{
			SBarInfo::Load();
		}
		catch (const CRecoverableError& failure)
		{
			error = failure.GetMessage();
		}
		printed = capture.Take();
		return error;
	}

	SBarInfo* Custom() const { return SBarInfoScript[SCRIPT_CUSTOM]; }

	// The commands of a bar of the custom definition.
	const TArray<SBarInfoCommand*>& Commands(int hud = SBarInfo::STBAR_NORMAL) const
	{
		return Custom()->huds[hud]->GetCommands();
	}

	// A status bar object running the custom definition for the player.
	DSBarInfo* MakeCore(player_t* player = nullptr)
	{
		bar = new DBaseStatusBar;
		bar->SetSize(Custom()->height, Custom()->resolutionWidth, Custom()->resolutionHeight, -1, -1);
		StatusBar = bar;
		core = new DSBarInfo(bar, Custom());
		core->AttachToPlayer(player);
		bar->CPlayer = player;
		return core;
	}

	std::vector<hudtest::DrawnQuad> Quads() const { return hudtest::DrawnQuads(drawer); }

	F2DDrawer drawer{320, 200};
	F2DDrawer* savedDrawer = nullptr;
	DBaseStatusBar* bar = nullptr;
	DSBarInfo* core = nullptr;
	bool compiled = false;
	int mounts = 0;
	int savedGameType = 0;
	FString savedStatusBar;
};

}
