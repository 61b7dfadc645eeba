#pragma once
// The menu tests' world: the least menu classes (tests/data/ui/menu_classes.fs)
// compiled over the base package, MENUDEF lumps of the test's own in the
// engine archive, and the framework's state put back after each test.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../scripting/frontend/actor_loading_fixture.h"
#include "console/events.h"
#include "objects/object.h"
#include "utility/clock.h"
#include "ui/menu/game_menus.h"
#include "ui/menu/menu.h"
#include "ui/menu/menu_descriptor.h"
#include "ui/menu/menu_item.h"
#include "utility/engine_errors.h"

namespace menutest
{

inline std::string MenuClasses()
{
	std::ifstream file(std::string(VELMOR_SOURCE_DIR) + "/tests/data/ui/menu_classes.fs");
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

class MenuTest : public loadtest::ActorLoading
{
protected:
	void SetUp() override
	{
		ActorLoading::SetUp();
	}

	void TearDown() override
	{
		M_ClearMenus();
		menuactive = MENU_Off;
		ClearMenuTables();
		M_EnableMenu(true);
		ActorLoading::TearDown();
	}

	// Compiles the menu classes and reads the MENUDEF texts, each a lump of
	// the engine archive; the error that ended the parse, or "".
	std::string LoadMenus(const std::vector<std::string>& menudefs)
	{
		std::vector<std::string> names;
		testsupport::ZipBuilder engine;
		engine.member("fennic.txt", loadtest::BasePackage() + MenuClasses());
		if (!menudefs.empty())
		{
			engine.member("menudef.txt", menudefs[0]);
		}
		names.push_back(dir.write("velmor.pk3", engine.build()).string());
		for (size_t i = 1; i < menudefs.size(); i++)
		{
			testsupport::ZipBuilder addOn;
			addOn.member("menudef.txt", menudefs[i]);
			names.push_back(dir.write("addon" + std::to_string(i) + ".pk3", addOn.build()).string());
		}
		fileSystem.SetEngineArchiveName(names[0].c_str());
		if (!fileSystem.InitMultipleFiles(names))
		{
			return "mount failed";
		}
		PrintCapture capture;
		std::string error;
		try
		{
			LoadActors();
			M_ParseMenuDefs();
		}
		catch (const CEngineError& failure)
		{
			error = failure.GetMessage();
		}
		printed = capture.Take();
		return error;
	}

	static DMenu* Current() { return CurrentMenu(); }

	static std::string ScriptString(DObject* object, const char* field)
	{
		auto* text = static_cast<FString*>(object->ScriptVar(FName(field), nullptr));
		return text != nullptr ? std::string(text->GetChars()) : std::string("<no field>");
	}

	static int ScriptInt(DObject* object, const char* field)
	{
		auto* value = static_cast<int*>(object->ScriptVar(FName(field), nullptr));
		return value != nullptr ? *value : -12345;
	}

	static event_t KeyEvent(uint8_t type, int code)
	{
		event_t event;
		event.type = type;
		event.data1 = int16_t(code);
		return event;
	}

	static event_t GuiKey(uint8_t subtype, int code)
	{
		event_t event;
		event.type = EV_GUI_Event;
		event.subtype = subtype;
		event.data1 = int16_t(code);
		return event;
	}
};

// A fake nanosecond clock the transitions read.
struct FakeClock
{
	static inline int64_t now = 1'000'000'000;
	FakeClock()
	{
		static const ClockSource source = {[] { return now; }, [](uint64_t ms) { now += int64_t(ms) * 1'000'000; }};
		previous = I_SetClockSource(&source);
		I_ResetClock();
	}
	~FakeClock()
	{
		I_SetClockSource(&previous);
		I_ResetClock();
	}
	FakeClock(const FakeClock&) = delete;
	FakeClock& operator=(const FakeClock&) = delete;
	ClockSource previous{};
};

} // namespace menutest
