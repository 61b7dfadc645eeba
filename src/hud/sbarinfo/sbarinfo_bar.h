#pragma once
// The status bar that runs an SBARINFO definition. The script class
// "SBarInfoWrapper" (a status bar) holds one in its field "core" and forwards
// its virtuals to the natives here; the commands draw through DrawGraphic and
// DrawString, which keep SBARINFO's own rules for offsets, centring and
// clipping.

#include <cstdint>

#include "hud/sbarinfo/sbarinfo.h"
#include "draw2d/hud_state.h"
#include "textures/textures.h"

class AActor;
class DBaseStatusBar;
class FFont;
class FGameTexture;
struct player_t;

class DSBarInfo
{
public:
	// The pictures every definition may use after its own images.
	enum InventoryBarImage
	{
		imgARTIBOX,
		imgSELECTBOX,
		imgCURSOR,
		imgINVLFGEM1,
		imgINVRTGEM1,
		imgUSEARTIA,
		imgUSEARTIB,
		imgUSEARTIC,
		imgUSEARTID,
		NUM_INVENTORYBAR_IMAGES,
	};

	DSBarInfo(DBaseStatusBar* wrapper, SBarInfo* script);
	DSBarInfo(const DSBarInfo&) = delete;
	DSBarInfo& operator=(const DSBarInfo&) = delete;

	void AttachToPlayer(player_t* player) { CPlayer = player; }
	void Draw(EHudState state);
	void NewGame();
	bool MustDrawLog(EHudState state) const;
	void Tick();
	void ShowPop(int popnum);
	int GetProtrusion(double scaleRatio) const;

	// Ammo and armor of the player, for one draw or tick.
	void UpdateState();

	// A picture at a command's coordinates. A width or height below 0 is the
	// picture's own; the clip values are insets from the picture's edges.
	void DrawGraphic(FGameTexture* texture, SBarInfoCoordinate x, SBarInfoCoordinate y, int xOffset, int yOffset,
		bool fullScreenOffsets, bool translate = false, double alpha = 1., bool dim = false, int offsetFlags = 0,
		bool alphaMask = false, int width = -1, int height = -1, double clipLeft = 0, double clipTop = 0,
		double clipRight = 0, double clipBottom = 0, bool clearDontDraw = false) const;
	void DrawString(FFont* font, const char* text, SBarInfoCoordinate x, SBarInfoCoordinate y, int xOffset,
		int yOffset, double alpha, bool fullScreenOffsets, int translation, int spacing, bool shadow, int shadowX,
		int shadowY) const;

	// A picture of the collection: the definition's images, then the
	// inventory-bar ones from invBarOffset; null outside it or unresolved.
	FGameTexture* Image(int index) const;
	// The player's colour translation.
	int PlayerTranslation() const;

	AActor* ammo1 = nullptr;
	AActor* ammo2 = nullptr;
	int32_t ammocount1 = 0;
	int32_t ammocount2 = 0;
	AActor* armor = nullptr;
	FImageCollection images;
	int32_t invBarOffset = 0;
	player_t* CPlayer = nullptr;
	DBaseStatusBar* wrapper = nullptr;
	SBarInfo* script = nullptr;
	int32_t pendingPopup = 0;
	int32_t currentPopup = 0;
	int32_t lastHud = -1;
	SBarInfoMainBlock* lastInventoryBar = nullptr;
	SBarInfoMainBlock* lastPopup = nullptr;
};
