// Fills the tables of calls the actor natives, the map scripts and the
// conversations make into the HUD.

#include "hud/hud_messages.h"
#include "draw2d/video.h"
#include "hud/status_bar.h"
#include "simulation/mapscripts/acs/presentation_hooks.h"
#include "simulation/specials/dialogues/conversation_hooks.h"

namespace
{
// A map script's HUD message, built as it asked and handed to the status bar.
void ShowScriptHudMessage(const FACSHudMessage& m)
{
	if (StatusBar == nullptr) return;
	const EColorRange color = EColorRange(m.color);
	DHUDMessage* message = nullptr;
	switch (m.kind)
	{
	case FACSHudMessage::FadeOut:
		message = new DHUDMessageFadeOut(m.font, m.text.GetChars(), m.x, m.y, m.hudWidth, m.hudHeight, color,
			m.holdTime, m.fadeOutTime);
		break;
	case FACSHudMessage::TypeOnFadeOut:
		message = new DHUDMessageTypeOnFadeOut(m.font, m.text.GetChars(), m.x, m.y, m.hudWidth, m.hudHeight, color,
			m.typeOnTime, m.holdTime, m.fadeOutTime);
		break;
	case FACSHudMessage::FadeInOut:
		message = new DHUDMessageFadeInOut(m.font, m.text.GetChars(), m.x, m.y, m.hudWidth, m.hudHeight, color,
			m.holdTime, m.fadeInTime, m.fadeOutTime);
		break;
	default:
		message = new DHUDMessage(m.font, m.text.GetChars(), m.x, m.y, m.hudWidth, m.hudHeight, color, m.holdTime);
		break;
	}
	message->SetClipRect(m.clipLeft, m.clipTop, m.clipWidth, m.clipHeight, m.clipWrap);
	if (m.wrapWidth != 0) message->SetWrapWidth(m.wrapWidth);
	message->SetVisibility(m.visibility);
	if (m.noWrap) message->SetNoWrap(true);
	if (m.setAlpha) message->SetAlpha(m.alpha);
	if (m.additive) message->SetRenderStyle(STYLE_Add);
	StatusBar->AttachMessage(message, m.id, m.layer);
}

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
		ACSPresentationHooks.MidPrint = [](FFont* font, const char* text, bool bold) { C_MidPrint(font, text, bold); };
		ACSPresentationHooks.HudMessage = ShowScriptHudMessage;
	}
};

InstallHUDHooks hudHooksInstaller;
}
