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
#include "support/print_capture.h"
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
		// Zero for a message that does not fade.
		int fadeInTics = 0;
		int fadeOutTics = 0;
		// Tics per character; zero for a message that is not typed on.
		float typeOnTics = 0;
		int visibility = 0;
		int clipLeft = 0, clipTop = 0, clipWidth = 0, clipHeight = 0;
		// The clip rectangle follows the screen's aspect.
		bool clipAspect = true;
		int wrapWidth = 0;
		bool noWrap = false;
		double alpha = 1;
		bool additive = false;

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

	// The message with the text; none when no message shows it.
	std::optional<Message> Find(const std::string& text) const
	{
		for (const Message& message : Messages())
		{
			if (message.text == text)
			{
				return message;
			}
		}
		return std::nullopt;
	}

	// One centred print as the console saw it.
	struct Echo
	{
		std::string text;
		bool bold = false;

		bool operator==(const Echo&) const = default;
	};

	// The centred prints among the captured prints, in order: each print
	// replaces the one on the bar before it, but every one is echoed.
	static std::vector<Echo> CentredPrints(const PrintCapture& capture)
	{
		std::vector<Echo> echoes;
		for (const std::string& piece : capture.pieces)
		{
			for (const bool bold : {false, true})
			{
				// An empty print's echo is the upper bar's line and the lower one's.
				const std::string empty = CentredPrintEcho("", bold);
				const std::string head = empty.substr(0, empty.find('\n') + 1);
				const std::string tail = empty.substr(head.size());
				if (piece.size() >= empty.size() && piece.compare(0, head.size(), head) == 0 &&
					piece.compare(piece.size() - tail.size(), tail.size(), tail) == 0)
				{
					echoes.push_back({piece.substr(head.size(), piece.size() - empty.size()), bold});
					break;
				}
			}
		}
		return echoes;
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
			described.visibility = message->visibilityflags;
			described.clipLeft = message->clipx;
			described.clipTop = message->clipy;
			described.clipWidth = message->clipwidth;
			described.clipHeight = message->clipheight;
			described.clipAspect = message->handleaspect;
			described.wrapWidth = message->wrapwidth;
			described.noWrap = message->nowrap;
			described.alpha = message->alpha;
			described.additive = message->style == LegacyRenderStyles[STYLE_Add];
		}
		if (base->IsKindOf(RUNTIME_CLASS(DHUDMessageFadeOut)))
		{
			described.fadeOutTics = static_cast<DHUDMessageFadeOut*>(base)->fadeouttics;
		}
		if (base->IsKindOf(RUNTIME_CLASS(DHUDMessageFadeInOut)))
		{
			described.fadeInTics = static_cast<DHUDMessageFadeInOut*>(base)->fadeintics;
		}
		if (base->IsKindOf(RUNTIME_CLASS(DHUDMessageTypeOnFadeOut)))
		{
			described.typeOnTics = static_cast<DHUDMessageTypeOnFadeOut*>(base)->typeontime;
		}
		return described;
	}

	FakeFrameBuffer frame{640, 400};
	DBaseStatusBar* savedBar;
	DFrameBuffer* savedScreen;
	TArray<FMugShotState> savedFaces;
};

}
