#include "simulation/mapscripts/acs/script_hud_message.h"

#include "hud/hud_messages.h"
#include "hud/status_bar.h"

void ShowScriptHudMessage(const FACSHudMessage& m)
{
	if (StatusBar == nullptr || !DBaseStatusBar::MessageRoomLeft()) return;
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
