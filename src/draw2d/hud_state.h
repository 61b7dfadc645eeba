#pragma once
// How the status bar is drawn this frame; handed to the status bar's Draw and
// to the event handlers' overlay and underlay hooks.

enum EHudState : int
{
	HUD_StatusBar,
	HUD_Fullscreen,
	HUD_None,
	HUD_AltHud,
};
