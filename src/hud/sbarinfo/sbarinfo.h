#pragma once
// SBARINFO: status bars described in a text language. A definition holds one
// command block per kind of bar (normal, full screen, automap, the inventory
// bars and three popups) with global settings, popup transitions, mug-shot
// states and protrusion factors. Two definitions exist: the custom one from
// every "SBARINFO" lump and the game's default one from the lump GAMEINFO
// names.

#include <cstdint>

#include "draw2d/font.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class FScanner;
class DSBarInfo;
class SBarInfoMainBlock;
struct FMugShotState;

// A position of a command: the value and, in full-screen coordinates, whether
// it counts from the screen's centre, kept in one word as value * 2 + flag.
// Pixel offsets move the word by twice their amount.
class SBarInfoCoordinate
{
public:
	SBarInfoCoordinate() = default;
	SBarInfoCoordinate(int value, bool relativeCenter) : word(value * 2 + (relativeCenter ? 1 : 0)) {}

	int Value() const { return word >> 1; }
	bool RelCenter() const { return (word & 1) != 0; }
	SBarInfoCoordinate& Add(int pixels)
	{
		word += pixels * 2;
		return *this;
	}
	SBarInfoCoordinate Plus(int pixels) const
	{
		SBarInfoCoordinate moved = *this;
		return moved.Add(pixels);
	}

private:
	int32_t word = 0;
};

// A popup: how it opens and closes, and where it is now.
struct Popup
{
	enum Transition
	{
		TRANSITION_NONE,
		TRANSITION_SLIDEINBOTTOM,
		TRANSITION_PUSHUP,
		TRANSITION_FADE,
	};

	int32_t transition = TRANSITION_NONE;
	bool opened = false;
	bool moving = false;
	int32_t height = 320;
	int32_t width = 200;
	int32_t speed = 0;
	double fadeInStep = 0;
	double fadeOutStep = 0;
	double alpha = 1.0;
	int32_t x = 320;
	int32_t y = 200;
	int32_t displacementX = 0;
	int32_t displacementY = 0;

	// The closed position.
	void init();
	void tick();
	void open();
	void close();
	bool isDoneMoving() const { return !moving; }
	int getXOffset() const { return x; }
	int getYOffset() const { return y; }
	double getAlpha(double scale = 1.0) const { return alpha * scale; }
	int getXDisplacement() const { return displacementX; }
	int getYDisplacement() const { return displacementY; }
};

class SBarInfo
{
public:
	enum HudType
	{
		STBAR_NONE,
		STBAR_FULLSCREEN,
		STBAR_NORMAL,
		STBAR_AUTOMAP,
		STBAR_INVENTORY,
		STBAR_INVENTORYFULLSCREEN,
		STBAR_POPUPLOG,
		STBAR_POPUPKEYS,
		STBAR_POPUPSTATUS,
		NUMHUDS,
	};
	enum PopupNumber
	{
		POP_NONE,
		POP_LOG,
		POP_KEYS,
		POP_STATUS,
		NUMPOPUPS = 3,
	};
	enum MonospaceAlignment
	{
		ALIGN_LEFT,
		ALIGN_CENTER,
		ALIGN_RIGHT,
	};

	struct Protrusion
	{
		double factor;
		int32_t value;
	};

	SBarInfo();
	~SBarInfo();
	SBarInfo(const SBarInfo&) = delete;
	SBarInfo& operator=(const SBarInfo&) = delete;

	void Init();
	// Reads both definitions at start-up.
	static void Load();
	void ParseSBarInfo(int lump);
	void ParseMugShotBlock(FScanner& sc, FMugShotState& state);
	// The index of an image name, added when new; -1 for "" and "nullimage".
	int newImage(const char* name);
	void ResetHuds();
	// The protrusion of the bar over its strip at a width scale.
	int GetProtrusion(double scaleRatio) const;

	// Readers the commands share.
	void getCoordinates(FScanner& sc, bool fullScreenOffsets, SBarInfoCoordinate& x, SBarInfoCoordinate& y);
	static int getSignedInteger(FScanner& sc);
	// A text colour by name; CR_UNTRANSLATED is 11.
	static EColorRange GetTranslation(FScanner& sc, const char* name);

	TArray<FString> images;
	SBarInfoMainBlock* huds[NUMHUDS] = {};
	Popup popups[NUMPOPUPS];
	bool automapBar = false;
	bool interpolateHealth = false;
	bool interpolateArmor = false;
	bool completeBorder = false;
	bool lowerHealthCap = true;
	char monospaceCharacter = 0;
	TArray<Protrusion> protrusions;
	int32_t monospaceAlignment = ALIGN_CENTER;
	int32_t healthInterpolationSpeed = 8;
	int32_t armorInterpolationSpeed = 8;
	int32_t height = 0;
	// The game type of a built-in bar to use instead; 0 for this one.
	int32_t baseGame = 0;
	int32_t resolutionWidth = 320;
	int32_t resolutionHeight = 200;

	// How many flow-control blocks enclose the command being parsed.
	int blockDepth = 0;

private:
	// The lumps being parsed, the innermost last: a lump that includes
	// itself, directly or through others, is refused.
	TArray<int> parseStack;
};

// The custom (0) and default (1) definitions; null when not loaded.
enum
{
	SCRIPT_CUSTOM,
	SCRIPT_DEFAULT,
	NUM_SCRIPTS,
};
extern SBarInfo* SBarInfoScript[NUM_SCRIPTS];
void FreeSBarInfoScript();

// How deep #include and base may nest.
constexpr int MaxSBarInfoIncludeDepth = 64;
// How deep flow-control blocks may nest. The parser, the destructors and
// every tick and draw recurse once per level: 100,000 nested ifhealth blocks
// ran the stack out. Far beyond any bar a person writes, and within the
// sanitized build's stack.
constexpr int MaxSBarInfoBlockDepth = 1024;
