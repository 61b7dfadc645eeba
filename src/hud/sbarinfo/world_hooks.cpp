// Fills the table of calls the conversations make into the HUD.

#include "hud/hud_messages.h"
#include "draw2d/video.h"
#include "hud/status_bar.h"
#include "simulation/specials/dialogues/conversation_hooks.h"

namespace
{
struct InstallHUDHooks
{
	InstallHUDHooks()
	{
		// A reply's answer under the conversation menu, replacing the one
		// shown before.
		ConversationHooks.ShowResponse = [](const char* text, int verticalPosition) {
			if (StatusBar == nullptr) return false;
			constexpr uint32_t talkId = 'T' | 'A' << 8 | 'L' << 16 | uint32_t('K') << 24;
			StatusBar->AttachMessage(new DHUDMessageFadeOut(nullptr, text, float(CleanWidth / 2) + 0.4f,
										 float(verticalPosition + CleanHeight / 2 - 110), CleanWidth, -CleanHeight,
										 CR_UNTRANSLATED, 3.f, 1.f),
				talkId, 0);
			return true;
		};
	}
};

InstallHUDHooks hudHooksInstaller;
}
