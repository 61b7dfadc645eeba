#pragma once
// Screen wipes between game states. The captures and the wipe animation
// belong to the frame buffer's backend, which fills these hooks when it can
// wipe; with any of them null no wipe starts and a state change simply cuts.

// A captured screen, owned by the backend until PerformWipe or ReleaseScreen.
struct FWipeScreen;

struct FWipeHooks
{
	bool (*CanWipe)();
	FWipeScreen* (*WipeStartScreen)();
	FWipeScreen* (*WipeEndScreen)();
	// Runs the whole wipe from start to end, calling overlay over each of its
	// frames; takes both captures.
	void (*PerformWipe)(FWipeScreen* start, FWipeScreen* end, int type, bool stopSound, void (*overlay)());
	void (*ReleaseScreen)(FWipeScreen* screen);
};

extern FWipeHooks WipeHooks;

// Wipe types.
enum : int
{
	wipe_None = 0,
	wipe_Melt = 1,
	wipe_Burn = 2,
	wipe_Fade = 3,
};

// The game state the last frame was drawn for; the values -2, -3 and -4
// ask for a fade, burn or melt at the next change.
extern int wipegamestate;
// Frames in which no wipe may start (set after an icon is drawn or a warp).
extern int NoWipe;

// The wipe a frame of game state `state` starts: wipe_None, or the type to
// use. Updates wipegamestate and NoWipe as a drawn frame does.
int D_WipeForFrame(int state, bool canWipe, bool stereoRendering, int configuredType);
