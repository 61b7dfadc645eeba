#pragma once
// A plain status bar made the global one for a test, with a frame buffer so
// that centred prints are attached: the test reads back the messages the
// world attached to it and the face it was asked to show. The previous bar,
// frame buffer and face table come back when it goes.

#include <optional>
#include <string>
#include <vector>

#include "console/printf.h"
#include "draw2d/video.h"
#include "hud/hud_messages.h"
#include "hud/mug_shot.h"
#include "hud/status_bar.h"
#include "support/fake_frame_buffer.h"
#include "utility/name.h"

namespace testsupport
{

class WatchedStatusBar
{
public:
	// One attached message as the bar holds it.
	struct Message
	{
		std::string text;
		uint32_t id = 0;
		int layer = 0;
		// The message's class: plain, fading out, fading in and out, typed on.
		const PClass* kind = nullptr;
		FFont* font = nullptr;
		int color = 0;
		float left = 0;
		float top = 0;
		int hudWidth = 0;
		int hudHeight = 0;
		int holdTics = 0;
		// Zero for a message that does not fade out.
		int fadeOutTics = 0;

		// A centred print is drawn in the bold colour for a bold print.
		bool Bold() const { return color == PrintColors[6]; }
	};

	WatchedStatusBar() : savedBar(StatusBar), savedScreen(activeFrameBuffer), savedFaces(MugShotStateTable)
	{
		bar = new DBaseStatusBar;
		StatusBar = bar;
		activeFrameBuffer = &frame;
	}

	~WatchedStatusBar()
	{
		StatusBar = savedBar;
		activeFrameBuffer = savedScreen;
		MugShotStateTable = savedFaces;
		bar->Destroy();
	}

	WatchedStatusBar(const WatchedStatusBar&) = delete;
	WatchedStatusBar& operator=(const WatchedStatusBar&) = delete;

	// Every attached message, layer by layer in the order the bar keeps them.
	std::vector<Message> Messages() const
	{
		std::vector<Message> messages;
		for (int layer = 0; layer < DBaseStatusBar::NUM_HUDMSGLAYERS; layer++)
		{
			for (DHUDMessageBase* message = bar->MessageLayer(layer); message != nullptr; message = message->next)
			{
				messages.push_back(Describe(message, layer));
			}
		}
		return messages;
	}

	// The message attached under the id, taken off the bar so that the next
	// one under the same id is seen as new; none when there is none.
	std::optional<Message> Take(uint32_t id)
	{
		for (const Message& message : Messages())
		{
			if (message.id == id)
			{
				bar->DetachMessage(id)->Destroy();
				return message;
			}
		}
		return std::nullopt;
	}

	std::optional<Message> TakeCentredPrint() { return Take(MidPrintMessageId); }

	// What a centred print echoes to the console: its text between two bars
	// in the print's colour.
	static std::string CentredPrintEcho(const std::string& text, bool bold)
	{
		const std::string bar(40, '-');
		const char color = char('A' + (bold ? PrintColors[6] : PrintColors[5]));
		return std::string("\x1c") + color + bar + "\n" + text + "\n" + bar + "\n";
	}

	// Makes a face the bar can be asked to show.
	void DefineFace(const char* name) { MugShotStateTable.Push(FMugShotState(FName(name))); }

	// The face the bar shows now; empty for none.
	std::string Face() const
	{
		const FMugShotState* state = bar->MugShot.ActiveState;
		return state != nullptr ? std::string(state->StateName.GetChars()) : std::string();
	}

	DBaseStatusBar* bar = nullptr;

private:
	static Message Describe(DHUDMessageBase* base, int layer)
	{
		Message described;
		described.id = base->sbarid;
		described.layer = layer;
		described.kind = base->GetClass();
		if (base->IsKindOf(RUNTIME_CLASS(DHUDMessage)))
		{
			auto* message = static_cast<DHUDMessage*>(base);
			described.text = message->sourcetext.GetChars();
			described.font = message->font;
			described.color = message->textcolor;
			described.left = message->left;
			described.top = message->top;
			described.hudWidth = message->hudwidth;
			described.hudHeight = message->hudheight;
			described.holdTics = message->holdtics;
		}
		if (base->IsKindOf(RUNTIME_CLASS(DHUDMessageFadeOut)))
		{
			described.fadeOutTics = static_cast<DHUDMessageFadeOut*>(base)->fadeouttics;
		}
		return described;
	}

	FakeFrameBuffer frame{640, 400};
	DBaseStatusBar* savedBar;
	DFrameBuffer* savedScreen;
	TArray<FMugShotState> savedFaces;
};

}
