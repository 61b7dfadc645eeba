#pragma once
// The menu framework: the one menu open at a time and the chain of menus
// behind it, the route of input, ticks and drawing into the script menus,
// the slide between two menus, and the hooks the game fills.

#include <cstdint>
#include <optional>

#include "draw2d/draw.h"
#include "objects/object.h"
#include "utility/name.h"

enum EMenuState : int
{
	MENU_Off = 0,            // no menu open
	MENU_On = 1,             // a menu is open and pauses the game
	MENU_WaitKey = 2,        // a control menu waits for a key to bind; raw keys go to it
	MENU_OnNoPause = 3,      // a menu is open, the game goes on
};

// The nine abstract keys menus receive; the first six repeat while held.
enum EMenuKey : int
{
	MKEY_Up,
	MKEY_Down,
	MKEY_Left,
	MKEY_Right,
	MKEY_PageUp,
	MKEY_PageDown,
	MKEY_Enter,
	MKEY_Back,
	MKEY_Clear,
	NUM_MKEYS,
};

// Non-zero while a menu is open: the console then ignores input, cannot be
// opened and draws no text.
extern int menuactive;
// +1 every menu tic; scripts read it for their animations.
extern int MenuTime;
// Tics the on-screen back button stays shown, and its fade (0..1).
extern int BackbuttonTime;
extern float BackbuttonAlpha;
// The scene blur behind menus; start-up copies it from the game's settings.
extern float MenuBlurAmount;

class DMenu : public DObject
{
	DECLARE_CLASS(DMenu, DObject)
public:
	DMenu() = default;
	explicit DMenu(DMenu* parent);

	size_t PropagateMark() override;
	virtual void Close();

	bool CallResponder(const struct event_t* event);
	bool CallMenuEvent(int key, bool fromController);
	void CallTicker();
	void CallDrawer();
	bool TranslateKeyboardEvents();

	// A parent already being destroyed counts as none.
	DMenu* ParentMenu();

	DMenu* mParentMenu = nullptr;
	bool mMouseCapture = false;
	bool mBackbuttonSelected = false;
	bool DontDim = false;
	bool DontBlur = false;
	bool Animated = false;
	bool AnimatedTransition = false;

	// Script menu dispatches in progress. Natives that change the
	// configuration act only while this is non-zero, so that a script cannot
	// rewrite the user's settings or bindings behind their back.
	static int InMenu;
};

// The slide between two menus, in units of 1/120 s.
struct MenuTransition
{
	DMenu* outgoing = nullptr;
	DMenu* incoming = nullptr;
	double startTime = 0;
	int32_t duration = 30;
	int8_t direction = 0;
	bool destroyOutgoing = false;

	enum Type
	{
		None = 0,
		Return = 1,
		Advance = 2,
	};

	bool StartTransition(DMenu* from, DMenu* to, int type);
	// True while the slide draws this frame; at its end the outgoing menu of
	// a return is destroyed.
	bool Draw();
	void Reset();
};

extern MenuTransition transition;

// The game's hooks into every menu: an object of the class the game's
// settings name (MenuDelegateClass), made at start-up; null before.
extern DObject* menuDelegate;
// Makes it (none for no name); a named class that is missing or not derived
// from MenuDelegateBase is a fatal error.
void M_CreateMenuDelegate(FName className);

DMenu* CurrentMenu();
void M_StartControlPanel(bool makeSound, bool scaleOverride = false);
// The menus are laid out for 320x200 and draw and take input at that
// design's clean scale, as large as it fits, even where the interface's own
// is smaller: M_Responder, M_Ticker and M_Drawer each run inside one of
// these. A menu that asked for the scale override has those factors already.
class FMenuCleanScale
{
public:
	FMenuCleanScale();

private:
	std::optional<FCleanScaleFor320x200> scale;
};
void M_SetMenu(FName menu, int param = -1);
void M_ActivateMenu(DMenu* menu);
void M_ClearMenus();
void M_PreviousMenu();
bool M_Responder(struct event_t* event);
void M_Ticker();
void M_Drawer();
bool M_IsAnimated();
void M_EnableMenu(bool on);
// Parses MENUDEF and builds the menus; a script abort while an item is made
// ends start-up.
void M_Init();
void M_MarkMenus();
// At shut-down: every menu, descriptor and option list goes.
void DeinitMenus();

class IJoystickConfig;
// Rebuilds the joystick options menu after the set of controllers changed;
// null when no controller is selected.
void UpdateJoystickMenu(IJoystickConfig* selected);
