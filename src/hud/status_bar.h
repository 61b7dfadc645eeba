#pragma once
// The game's status bar: one object, StatusBar, made at each level start
// from a script class (the game's own, one GAMEINFO names, or an SBARINFO
// bar; hud/sbarinfo/status_bar_creation.h chooses). Beside the drawing core it holds the player it shows, three layers
// of HUD messages, the face graphic, the crosshair pulse and the drawing
// passes the display calls each frame. Most of its behaviour is left to
// script virtuals the engine calls by name.

#include <cstdint>

#include "hud/mug_shot.h"
#include "draw2d/hud_state.h"
#include "hud/status_bar_core.h"
#include "console/cvars.h"

class DHUDMessageBase;
class FSerializer;
struct player_t;

class DBaseStatusBar : public DStatusBarCore
{
	DECLARE_CLASS(DBaseStatusBar, DStatusBarCore)
public:
	// The message layers: over the HUD, under the HUD, over the full-screen
	// automap.
	enum
	{
		HUDMSGLayer_OverHUD,
		HUDMSGLayer_UnderHUD,
		HUDMSGLayer_OverMap,
		NUM_HUDMSGLAYERS,
		HUDMSGLayer_Default = HUDMSGLayer_OverHUD,
	};

	DBaseStatusBar();
	// The global never points at freed memory, whoever frees the bar.
	~DBaseStatusBar() override;
	void OnDestroy() override;

	void SetScale() override;
	TVector2<double> GetHUDScale() override;
	int GetTranslation() const override;

	// The native forms of the script virtuals.
	virtual void Tick();
	virtual void Draw(EHudState state, double ticFrac);
	virtual void FlashCrosshair();
	// The script's FlashCrosshair, or the native one.
	void CallFlashCrosshair();
	virtual void ScreenSizeChanged();

	// Through the script virtuals, or the native forms without them.
	void AttachToPlayer(player_t* player);
	void NewGame();
	// The number of the player shown; -1 for none.
	int GetPlayer() const;
	void CallTick();
	void CallDraw(EHudState state, double ticFrac);
	void CallScreenSizeChanged();
	bool MustDrawLog(EHudState state);
	void SetMugShotState(const char* stateName, bool waitTillDone, bool reset);
	void ShowPop(int popnum);
	int ValidateInvFirst(int numVisible);
	// The script's protrusion of the bar above BarTop for a width fraction;
	// 0 without the virtual.
	int GetProtrusion(double widthFraction);
	// The script's own drawing of the chat line; false when it has none or
	// leaves the line to the engine.
	bool DrawChat(const FString& typed);

	void DrawBottomStuff(EHudState state);
	void DrawTopStuff(EHudState state);
	void DrawCrosshair(double ticFrac);
	void ShowPlayerName();

	void SerializeMessages(FSerializer& arc);
	// A message past the tic's limit (below) is destroyed instead.
	void AttachMessage(DHUDMessageBase* message, uint32_t id = 0, int layer = HUDMSGLayer_Default);
	// Whether the running tic may still add a message (the first refusal
	// is reported): a script that prints in a loop without waiting adds one
	// a print, thousands in one tic.
	static bool MessageRoomLeft();
	static constexpr int MaxMessagesPerTic = 500;
	DHUDMessageBase* DetachMessage(DHUDMessageBase* message);
	DHUDMessageBase* DetachMessage(uint32_t id);
	void DetachAllMessages();
	void DrawMessages(int layer, int bottom);
	DHUDMessageBase* MessageLayer(int layer) const { return MessageLayers[layer]; }

	// The view border, the automap's text, the log box and the network
	// notices.
	void RefreshViewBorder();
	void RefreshBackground() const;
	void DrawLog();
	void DrawConsistancy() const;
	void DrawWaiting() const;
	void DoDrawAutomapHUD(int defaultColor, int highlightColor);
	void CreateAltHUD();
	void DrawAltHUD();

	DObject* AltHudObject = nullptr;
	bool Centering = false;
	bool FixedOrigin = false;
	double LastTicCrosshairSize = 1;
	double CrosshairSize = 1;
	double Displacement = 0;
	bool ShowLog = false;
	int32_t artiflashTick = 0;
	double itemflashFade = 0.75;
	player_t* CPlayer = nullptr;
	FMugShot MugShot;
	DHUDMessageBase* MessageLayers[NUM_HUDMSGLAYERS] = {};
};

class AActor;
// The picture of an inventory item under the SDF_Skip and SDF_AltIconFirst
// flags; applyScale, when given, tells whether a sprite picture was chosen
// that the caller should scale like the item.
FTextureID GetInventoryIcon(AActor* item, uint32_t flags, int* applyScale = nullptr);

// The current status bar, null when none. A root of the collector.
extern DBaseStatusBar* StatusBar;

// Makes a new bar the status bar: its script's Init runs, it shows the
// console player and starts a new game. The old one must be gone.
void ST_ShowStatusBar(DBaseStatusBar* bar);
void ST_Clear();

// The local player's number, 0 when out of range.
int ST_ConsolePlayer();

// The game's HUD-scale hook: the status bar's SetScale and a view-size
// update. The size factor and aspect variables run it on every change.
void ST_HUDScaleChanged();

EXTERN_CVAR(Bool, hud_oldscale)
EXTERN_CVAR(Int, st_scale)
EXTERN_CVAR(Int, crosshair)
EXTERN_CVAR(Bool, crosshairforce)
EXTERN_CVAR(Bool, inter_subtitles)
EXTERN_CVAR(Bool, hud_althud)
EXTERN_CVAR(Bool, hud_althud_forceinternal)
