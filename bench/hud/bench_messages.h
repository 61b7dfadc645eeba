#pragma once
// The twenty HUD messages that the status-bar benchmarks attach: every kind,
// half of them in HUD coordinates, all staying for the whole run.

#include <cstdint>

#include "draw2d/font.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"

inline void AttachBenchMessages(DBaseStatusBar* bar, FFont* font)
{
	for (int i = 0; i < 20; i++)
	{
		const int hudWidth = i % 2 == 0 ? 320 : 0;
		const int hudHeight = i % 2 == 0 ? 200 : 0;
		DHUDMessageBase* message;
		switch (i % 3)
		{
		case 0:
			message = new DHUDMessage(font, "A message of ordinary length", 160.4f, 20.f + i * 8, hudWidth, hudHeight,
				CR_GOLD, 0.f);
			break;
		case 1:
			message = new DHUDMessageFadeOut(font, "Picked up a shotgun.\nSecond line", 0.5f, 0.1f + i * 0.02f,
				hudWidth, hudHeight, CR_RED, 100000.f, 1.f);
			break;
		default:
			message = new DHUDMessageTypeOnFadeOut(font, "Typed text shown a letter at a time", 0.5f, 0.5f, hudWidth,
				hudHeight, CR_WHITE, 100000.f, 100000.f, 1.f);
			break;
		}
		bar->AttachMessage(message, uint32_t(i + 1), i % 3);
	}
}
