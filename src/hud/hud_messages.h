#pragma once
// Timed text blocks over the game: centred prints, the player's name,
// map-script and script-made messages. Each is attached to one of the status
// bar's three message layers under a 32-bit id, ticked 35 times a second and
// drawn every frame; its Tick answers true when it is done.

#include <cstdint>

#include "console/cvars.h"
#include "draw2d/font.h"
#include "objects/object.h"
#include "utility/fstring.h"
#include "utility/render_style.h"
#include "utility/tarray.h"

class DHUDMessageBase : public DObject
{
	DECLARE_CLASS(DHUDMessageBase, DObject)
public:
	void Serialize(FSerializer& arc) override;

	virtual bool Tick() { return true; }
	virtual void ScreenSizeChanged() {}
	virtual void Draw(int bottom, int visibility) {}

	// The script override of the virtual, or the native one.
	bool CallTick();
	void CallScreenSizeChanged();
	void CallDraw(int bottom, int visibility);

	DHUDMessageBase* next = nullptr;
	uint32_t sbarid = 0;
};

class DHUDMessage : public DHUDMessageBase
{
	DECLARE_CLASS(DHUDMessage, DHUDMessageBase)
public:
	// HUD coordinates when hudWidth and hudHeight are both non-zero (the
	// fraction of x carries the alignment), else fractions of the screen.
	DHUDMessage(FFont* font, const char* text, float x, float y, int hudWidth, int hudHeight, EColorRange textColor,
		float holdTime);
	// For the serializer and the class registry.
	DHUDMessage() = default;

	void Serialize(FSerializer& arc) override;
	bool Tick() override;
	void ScreenSizeChanged() override;
	void Draw(int bottom, int visibility) override;

	virtual void ResetText(const char* text);
	virtual void DrawSetup() {}
	virtual void DoDraw(int line, int x, int y, bool clean, int hudheight);

	// The clip rectangle in real pixels for a HUD height.
	void CalcClipCoords(int hudheight);

	void SetClipRect(int x, int y, int width, int height, bool aspect);
	void SetWrapWidth(int width);
	void SetNoWrap(bool nowrap);
	void SetVisibility(int flags) { visibilityflags = flags; }
	void SetRenderStyle(ERenderStyle newStyle) { style = LegacyRenderStyles[newStyle]; }
	void SetAlpha(float newAlpha) { alpha = newAlpha; }

	TArray<FBrokenLines> brokenlines;
	int32_t blockwidth = 0;
	int32_t blockheight = 0;
	int32_t linecount = 0;
	float left = 0;
	float top = 0;
	bool centerx = false;
	bool nowrap = false;
	int32_t holdtics = 0;
	int32_t tics = -1;
	int32_t state = 0;
	int32_t visibilityflags = 0;
	int32_t hudwidth = 0;
	int32_t hudheight = 0;
	int32_t clipx = 0, clipy = 0, clipwidth = 0, clipheight = 0;
	int32_t wrapwidth = 0;
	int32_t screenclipleft = 0, screencliptop = 0, screenclipright = 0, screenclipbottom = 0;
	bool handleaspect = true;
	int32_t textcolor = CR_UNTRANSLATED;
	FFont* font = nullptr;
	FRenderStyle style = LegacyRenderStyles[STYLE_Translucent];
	double alpha = 1;
	FString sourcetext;

protected:
	// The line break width the current coordinates use.
	int BreakWidth() const;
	// The alpha a line draws with in the current state.
	virtual double DrawAlpha() const { return alpha; }
	// The part of DoDraw that hands the text to the drawer; maxChars below 0
	// draws the whole line.
	void DrawLine(int line, int x, int y, int hudheight, double lineAlpha, int maxChars);
};

class DHUDMessageFadeOut : public DHUDMessage
{
	DECLARE_CLASS(DHUDMessageFadeOut, DHUDMessage)
public:
	DHUDMessageFadeOut(FFont* font, const char* text, float x, float y, int hudWidth, int hudHeight,
		EColorRange textColor, float holdTime, float fadeOutTime);
	DHUDMessageFadeOut() = default;

	void Serialize(FSerializer& arc) override;
	bool Tick() override;

	int32_t fadeouttics = 0;

protected:
	double DrawAlpha() const override;
	void SerializeFadeOut(FSerializer& arc);
};

class DHUDMessageFadeInOut : public DHUDMessageFadeOut
{
	DECLARE_CLASS(DHUDMessageFadeInOut, DHUDMessageFadeOut)
public:
	DHUDMessageFadeInOut(FFont* font, const char* text, float x, float y, int hudWidth, int hudHeight,
		EColorRange textColor, float holdTime, float fadeInTime, float fadeOutTime);
	DHUDMessageFadeInOut() = default;

	void Serialize(FSerializer& arc) override;
	bool Tick() override;

	int32_t fadeintics = 0;

protected:
	double DrawAlpha() const override;
};

class DHUDMessageTypeOnFadeOut : public DHUDMessageFadeOut
{
	DECLARE_CLASS(DHUDMessageTypeOnFadeOut, DHUDMessageFadeOut)
public:
	DHUDMessageTypeOnFadeOut(FFont* font, const char* text, float x, float y, int hudWidth, int hudHeight,
		EColorRange textColor, float typeTime, float holdTime, float fadeOutTime);
	DHUDMessageTypeOnFadeOut() = default;

	void Serialize(FSerializer& arc) override;
	bool Tick() override;
	void ScreenSizeChanged() override;
	void DoDraw(int line, int x, int y, bool clean, int hudheight) override;

	float typeontime = 0;
	int32_t currline = 0;
	int32_t linevisible = 0;
	int32_t typedlinelength = 0;

private:
	int LineLength(int line) const;
};

// The id of the centred print ("CNTR" in memory order) and of the player's
// name ("PNAM").
constexpr uint32_t MakeHUDMessageId(char a, char b, char c, char d)
{
	return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t MidPrintMessageId = MakeHUDMessageId('C', 'N', 'T', 'R');
constexpr uint32_t PlayerNameMessageId = MakeHUDMessageId('P', 'N', 'A', 'M');

// Shows text centred on the screen for con_midtime seconds, replacing the
// last centred print; a null text takes it away.
void C_MidPrint(FFont* font, const char* text, bool bold = false);

EXTERN_CVAR(Int, con_scaletext)
