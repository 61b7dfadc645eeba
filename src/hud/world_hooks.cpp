// Fills the world's tables of calls into the HUD.

#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "simulation/actors/natives/native_services.h"
#include "simulation/actors/status_bar_hooks.h"

namespace
{
struct InstallStatusBarHooks
{
	InstallStatusBarHooks()
	{
		StatusBarHooks.FlashCrosshair = [] {
			if (StatusBar != nullptr)
			{
				StatusBar->CallFlashCrosshair();
			}
		};
		StatusBarHooks.Displacement = []() -> double { return StatusBar != nullptr ? StatusBar->Displacement : 0.0; };
		StatusBarHooks.ShownPlayer = []() -> player_t* { return StatusBar != nullptr ? StatusBar->CPlayer : nullptr; };
		StatusBarHooks.AttachToPlayer = [](player_t* player) {
			if (StatusBar != nullptr)
			{
				StatusBar->AttachToPlayer(player);
			}
		};
		StatusBarHooks.ShowFadingMessage = [](FFont* font, const char* text, float y, int colorRange, float hold,
											   float fade, uint32_t id) {
			if (StatusBar != nullptr)
			{
				StatusBar->AttachMessage(
					new DHUDMessageFadeOut(font, text, 1.5f, y, 0, 0, EColorRange(colorRange), hold, fade), id);
			}
		};
		ActorNativeServices.MidPrint = [](FName font, const char* text, bool bold) {
			C_MidPrint(font != NAME_None ? V_GetFont(font.GetChars()) : nullptr, text, bold);
		};
		ActorNativeServices.SetMugShotState = [](const char* stateName) {
			if (StatusBar != nullptr)
			{
				StatusBar->SetMugShotState(stateName, false, false);
			}
		};
	}
};

InstallStatusBarHooks statusBarHooksInstaller;
}
