// The centred print: a message in the middle of the screen for con_midtime
// seconds, echoed to the console between two bars.

#include "console/cvar_definitions.h"
#include "console/cvars.h"
#include "console/printf.h"
#include "draw2d/video.h"
#include "hud/hud_messages.h"
#include "hud/script_virtual.h"
#include "hud/status_bar.h"
#include "scripting/vm/vm.h"
#include "utility/printf.h"

namespace
{
FScriptVirtual ProcessMidPrintVirtual("ProcessMidPrint");

constexpr const char* MidPrintBar = "----------------------------------------";
}

void C_MidPrint(FFont* font, const char* text, bool bold)
{
	if (StatusBar == nullptr || activeFrameBuffer == nullptr)
	{
		return;
	}
	if (VMFunction* function = ProcessMidPrintVirtual.Find(StatusBar, RUNTIME_CLASS(DBaseStatusBar), true))
	{
		const FString message = text != nullptr ? text : "";
		VMValue arguments[] = {VMValue(static_cast<DObject*>(StatusBar)), VMValue(static_cast<void*>(font)),
			VMValue(&message), VMValue(int(bold))};
		int handled = 0;
		VMReturn result(&handled);
		VMCall(function, arguments, 4, &result, 1);
		if (handled != 0)
		{
			return;
		}
	}
	if (text == nullptr)
	{
		StatusBar->DetachMessage(MidPrintMessageId);
		return;
	}
	// Past the tic's limit of messages the print is dropped, its copy in the
	// console with it.
	if (!DBaseStatusBar::MessageRoomLeft())
	{
		return;
	}
	const int color = bold ? PrintColors[6] : PrintColors[5];
	Printf(PRINT_HIGH | PRINT_NONOTIFY, "\x1c%c%s\n%s\n%s\n", 'A' + color, MidPrintBar, text, MidPrintBar);
	StatusBar->AttachMessage(new DHUDMessage(font, text, 1.5f, 0.375f, 0, 0, EColorRange(color), float(con_midtime)),
		MidPrintMessageId, DBaseStatusBar::HUDMSGLayer_OverHUD);
}
