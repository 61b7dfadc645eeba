#pragma once
// An open console sink whose four destinations the test can read: the
// terminal (standard output, captured), the console buffer, a recording
// notify buffer and a log file in a temporary folder. The screen that notify
// lines need is a flag the test may clear.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/display_callbacks.h"
#include "console/scrollback.h"
#include "console/cvars.h"
#include "console/notify.h"
#include "utility/engine_errors.h"
#include "console/printf.h"
#include "support/tempdir.h"

// Takes whatever the sink offers the notify lines.
class RecordingNotifyBuffer : public FNotifyBufferBase
{
public:
	struct Entry
	{
		int level;
		std::string text;
	};
	std::vector<Entry> added;

	void AddString(int level, FString text) override { added.push_back({level, text.GetChars()}); }
	void Draw() override {}
};

// Change callbacks on for the lifetime of the object.
struct CallbacksOn
{
	bool previous = FBaseCVar::m_UseCallback;
	CallbacksOn() { FBaseCVar::m_UseCallback = true; }
	~CallbacksOn() { FBaseCVar::m_UseCallback = previous; }
};

class SinkTest : public testing::Test
{
protected:
	void SetUp() override
	{
		C_InitConsole(640, 200, true);
		previousVideo = VideoActive;
		VideoActive = true;
		previousNotify = C_GetNotifyBuffer();
		C_SetNotifyBuffer(&notify);
		previousHasScreen = ConsoleDisplay.hasScreen;
		ConsoleDisplay.hasScreen = [] { return screenUp; };
		screenUp = true;
		conbuffer->Clear();
		testing::internal::CaptureStdout();
		capturing = true;
	}

	void TearDown() override
	{
		if (capturing)
		{
			testing::internal::GetCapturedStdout();
		}
		CloseLog();
		ConsoleDisplay.hasScreen = previousHasScreen;
		C_SetNotifyBuffer(previousNotify);
		VideoActive = previousVideo;
		conbuffer->Clear();
	}

	void OpenLog()
	{
		logPath = (folder.path() / "console.log").string();
		Logfile = fopen(logPath.c_str(), "w");
		ASSERT_NE(Logfile, nullptr);
	}

	void CloseLog()
	{
		if (Logfile != nullptr)
		{
			fclose(Logfile);
			Logfile = nullptr;
		}
	}

	// Read through a separate handle: the sink must have flushed already.
	std::string LogText() const
	{
		std::vector<uint8_t> bytes = testsupport::readFile(logPath);
		return std::string(bytes.begin(), bytes.end());
	}

	// Everything written to standard output; ends the capture.
	std::string Terminal()
	{
		capturing = false;
		return testing::internal::GetCapturedStdout();
	}

	std::vector<std::string> Stored() const
	{
		std::vector<std::string> lines;
		for (const FString& line : conbuffer->GetStoredLines())
		{
			lines.emplace_back(line.GetChars());
		}
		return lines;
	}

	RecordingNotifyBuffer notify;
	static inline bool screenUp = true;
	testsupport::TempDir folder;
	std::string logPath;

private:
	FNotifyBufferBase* previousNotify = nullptr;
	bool (*previousHasScreen)() = nullptr;
	bool previousVideo = false;
	bool capturing = false;
};
