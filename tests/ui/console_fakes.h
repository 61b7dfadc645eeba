#pragma once
// Doubles for the console's tests: fixed-metric fonts, a drawer that keeps
// the commands it is given (the engine's own command list), a notify buffer
// that counts its calls, and a fixture that gives each test a fresh console
// on a 640x480 screen and puts every global back afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/console_pane.h"
#include "console/scrollback.h"
#include "console/cvars.h"
#include "ui/console_input.h"
#include "console/notify.h"
#include "console/tab_completion.h"
#include "console/chat.h"
#include "console/events.h"
#include "platform/window_focus.h"
#include "console/game_state.h"
#include "ui/menu/menu.h"
#include "console/printf.h"
#include "utility/system_hooks.h"
#include "utility/utf8.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "support/fake_frame_buffer.h"
#include "console/command_buffer.h"

// Every character `width` pixels wide, except CJK ideographs, which take two.
class FakeFont : public FFont
{
public:
	FakeFont(int height, int width) : FFont("fake", height, width) {}
	int GetCharWidth(int code) const override
	{
		return code >= 0x4E00 && code <= 0x9FFF ? 2 * charWidth : charWidth;
	}
};

class CountingNotify : public FNotifyBufferBase
{
public:
	void AddString(int, FString) override {}
	void Clear() override { clears++; }
	void Tick() override { ticks++; }
	void Draw() override { draws++; }
	int clears = 0;
	int ticks = 0;
	int draws = 0;
};

inline std::string ToUTF8(const std::u32string& text)
{
	FString result;
	for (char32_t c : text)
	{
		result.AppendCharacter(int(c));
	}
	return result.GetChars();
}

// Records the calls of the two SystemHooks entries the console uses.
struct HookLog
{
	static inline int fullConsoleRequests = 0;
	static inline std::vector<int> toggled;
	static void Request() { fullConsoleRequests++; }
	static void Toggled(int state) { toggled.push_back(state); }
};

class ConsoleTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedGamestate = gamestate;
		savedScale = con_scale;
		savedAlpha = con_alpha;
		savedBufferSize = con_buffersize;
		savedHooks = SystemHooks;
		savedNotify = C_GetNotifyBuffer();
		savedBuffer = conbuffer;
		savedUseCallback = FBaseCVar::m_UseCallback;

		conbuffer = new FConsoleBuffer;
		activeFrameBuffer = &frame;
		drawer2D = &drawer;
		CurrentConsoleFont = &font;
		NewConsoleFont = &unicodeFont;
		C_SetNotifyBuffer(&notify);
		SystemHooks.ToggleFullConsole = &HookLog::Request;
		SystemHooks.System_ConsoleToggled = &HookLog::Toggled;
		HookLog::fullConsoleRequests = 0;
		HookLog::toggled.clear();

		gamestate = GS_LEVEL;
		con_scale = 1;
		con_alpha = 0.75f;
		con_buffersize = -1;
		ConsoleState = c_up;
		ConsoleBottom = 0;
		ScrollBackOffset = 0;
		ConsoleTickCount = ConsoleLastTick = 0;
		ConsoleTextWidth = frame.GetWidth() - 16;
		menuactive = 0;
		ChatInputActive = 0;
		ApplicationActive = true;
		ConsoleBackTexture.SetInvalid();
		ConsoleBackFlat.SetInvalid();
		ConsoleBackShade = 0;
		ConsoleBottomLine = false;
		C_ClearHistory();
		C_SetInputColumns(ConsoleTextWidth);
		ConsoleInput.SetString("");
		ConsoleInput.yankBuffer.clear();
		ConsoleInput.appendToYank = false;
		C_ResetTabCompletion();
	}

	void TearDown() override
	{
		ConsoleInput.SetString("");
		ConsoleInput.yankBuffer.clear();
		ConsoleInput.appendToYank = false;
		C_ClearHistory();
		delete conbuffer;
		conbuffer = savedBuffer;
		C_SetNotifyBuffer(savedNotify);
		activeFrameBuffer = nullptr;
		drawer2D = nullptr;
		CurrentConsoleFont = nullptr;
		NewConsoleFont = nullptr;
		SystemHooks = savedHooks;
		FBaseCVar::m_UseCallback = savedUseCallback;
		con_scale = savedScale;
		con_alpha = savedAlpha;
		con_buffersize = savedBufferSize;
		gamestate = savedGamestate;
		ConsoleState = c_up;
		ConsoleBottom = 0;
		ScrollBackOffset = 0;
		menuactive = 0;
		TexMan.DeleteAll();
	}

	// The texts drawn since the last call, with their positions.
	struct DrawnText
	{
		std::string text;
		double x, y;
		int colorRange;
		DrawParms parms;
	};
	std::vector<DrawnText> TextsDrawn() const
	{
		std::vector<DrawnText> texts;
		for (const F2DCommand& command : drawer.Commands())
		{
			if (command.type == F2DCommand::Text)
			{
				texts.push_back({ToUTF8(command.text), command.x, command.y, command.colorRange, command.parms});
			}
		}
		return texts;
	}

	void AddLines(int count, const char* prefix = "line ")
	{
		for (int i = 0; i < count; i++)
		{
			FString line;
			line.Format("%s%d\n", prefix, i);
			conbuffer->AddText(PRINT_HIGH, line.GetChars());
		}
	}

	FakeFont font{10, 8};
	FakeFont unicodeFont{16, 9};
	testsupport::FakeFrameBuffer frame{640, 480};
	F2DDrawer drawer{640, 480};
	CountingNotify notify;

private:
	gamestate_t savedGamestate = GS_STARTUP;
	int savedScale = 4;
	float savedAlpha = 0.75f;
	int savedBufferSize = -1;
	SystemCallbacks savedHooks{};
	FNotifyBufferBase* savedNotify = nullptr;
	FConsoleBuffer* savedBuffer = nullptr;
	bool savedUseCallback = false;
};
