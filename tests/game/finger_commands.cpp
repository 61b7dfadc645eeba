// The probe's finger on the touch layer, for the program on SDL (the
// headless platform has no touch layer):
//   fingerdrag <x0> <y0> <x1> <y1>
//                 puts one finger down at the first point (fractions of the
//                 window) and moves it in ten steps to the second, where it
//                 stays: SDL's own finger events, which the input pump hands
//                 to the touch layer
//   fingerlift    lifts that finger
//   keypress [name [alt|ctrl|shift ...]]
//                 presses and releases a key of the keyboard (SDL's key
//                 name, "Left Shift" without one), with the modifiers named
//                 after it held, as a player's first key press does: it also
//                 hides the touch controls
//   tap <text>    a finger's tap on what shows the text: an action of the
//                 alert on top, else the frontmost shown button of the
//                 title or of the symbol of that name
//   typetext <text>
//                 the text as SDL's text input (the focused field of an
//                 alert takes it)
//   dragcontrol <tag> <dx> <dy>
//                 a finger drags the frontmost shown control (button or
//                 D-pad) of the tag by so many window points and lifts
//   touchcontrols prints the touch layer's shown controls, back to front:
//                 "touchcontrol <tag> <x> <y> <width>" in window points,
//                 after "touchprofile <name>", the stored profile the
//                 overlay reads

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/dispatch.h"
#include "controls/button_layout_profiles.h"
#include "controls/dpad_view.h"
#include "controls/gamepad_button_view.h"
#include "platform/touch_layer.h"
#include "presenters/dialog_presenter.h"
#include "presenters/dialogs_view.h"
#include "utility/printf.h"
#include "views/button.h"
#include "views/window.h"

namespace
{

// One finger of a touch device SDL does not list, as an injected touch is.
void PushFinger(uint32_t type, float x, float y, float dx, float dy, SDL_FingerID finger = 1)
{
	SDL_Event event{};
	event.type = type;
	event.tfinger.timestamp = SDL_GetTicks();
	event.tfinger.touchId = 1;
	event.tfinger.fingerId = finger;
	event.tfinger.x = x;
	event.tfinger.y = y;
	event.tfinger.dx = dx;
	event.tfinger.dy = dy;
	event.tfinger.pressure = 1.0f;
	SDL_PushEvent(&event);
}

float FingerX = 0;
float FingerY = 0;

// The taps and drags of controls use a finger of their own, so that one
// resting on the aim area does not swallow them.
constexpr SDL_FingerID ControlFinger = 2;

// Shown: neither the view nor any view above it is hidden.
bool Shown(const View& view)
{
	for (const View* at = &view; at != nullptr; at = at->superview())
		if (at->isHidden())
			return false;
	return true;
}

// Every view of the tree, back to front (depth first, subviews in order).
void Collect(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& into)
{
	into.push_back(view);
	for (const std::shared_ptr<View>& subview : view->subviews())
		Collect(subview, into);
}

std::vector<std::shared_ptr<View>> ShownViews(const std::shared_ptr<Window>& root)
{
	std::vector<std::shared_ptr<View>> all, shown;
	Collect(root, all);
	for (const std::shared_ptr<View>& view : all)
		if (Shown(*view))
			shown.push_back(view);
	return shown;
}

bool IsControl(const View& view)
{
	return dynamic_cast<const GamepadButtonView*>(&view) != nullptr || dynamic_cast<const DPadView*>(&view) != nullptr;
}

// The view's frame in window points.
Rect WindowFrame(const View& view, const Window& root)
{
	const Rect& own = view.bounds();
	return Rect(view.convertTo(own.origin, &root), own.size);
}

// A finger from one window point to another (the same point: a tap), in ten
// steps, lifted at the end.
void Stroke(const Window& root, Point from, Point to)
{
	const double width = root.bounds().size.width, height = root.bounds().size.height;
	const float x0 = float(from.x / width), y0 = float(from.y / height);
	const float x1 = float(to.x / width), y1 = float(to.y / height);
	PushFinger(SDL_FINGERDOWN, x0, y0, 0, 0, ControlFinger);
	if (from != to)
	{
		constexpr int Steps = 10;
		for (int step = 1; step <= Steps; step++)
			PushFinger(SDL_FINGERMOTION, x0 + (x1 - x0) * float(step) / Steps, y0 + (y1 - y0) * float(step) / Steps,
				(x1 - x0) / Steps, (y1 - y0) / Steps, ControlFinger);
	}
	PushFinger(SDL_FINGERUP, x1, y1, 0, 0, ControlFinger);
}

// Where the text shows as something to tap, in window points.
std::optional<Point> TapTarget(const Window& root, const std::vector<std::shared_ptr<View>>& shown, const std::string& text)
{
	// The dialogs lie over the whole window, at its origin.
	if (const std::shared_ptr<AlertController> alert = DialogPresenter::shared().topAlert())
	{
		const DialogsView::AlertLayout layout = DialogsView::layoutAlert(*alert);
		for (size_t i = 0; i < alert->actions().size() && i < layout.actions.size(); i++)
			if (alert->actions()[i].title == text)
				return layout.actions[i].center();
		return std::nullopt;
	}
	for (auto view = shown.rbegin(); view != shown.rend(); ++view)
	{
		const auto* button = dynamic_cast<const Button*>(view->get());
		if (button == nullptr)
			continue;
		if (button->title() == text || (button->image() && button->image()->name == text))
			return WindowFrame(*button, root).center();
	}
	return std::nullopt;
}

} // namespace

CCMD(fingerdrag)
{
	if (argv.argc() < 5)
	{
		Printf("usage: fingerdrag <x0> <y0> <x1> <y1>\n");
		return;
	}
	const float x0 = float(atof(argv[1])), y0 = float(atof(argv[2]));
	const float x1 = float(atof(argv[3])), y1 = float(atof(argv[4]));
	PushFinger(SDL_FINGERDOWN, x0, y0, 0, 0);
	constexpr int Steps = 10;
	for (int step = 1; step <= Steps; step++)
		PushFinger(SDL_FINGERMOTION, x0 + (x1 - x0) * float(step) / Steps, y0 + (y1 - y0) * float(step) / Steps,
			(x1 - x0) / Steps, (y1 - y0) / Steps);
	FingerX = x1;
	FingerY = y1;
}

CCMD(fingerlift)
{
	PushFinger(SDL_FINGERUP, FingerX, FingerY, 0, 0);
}


CCMD(keypress)
{
	const SDL_Keycode pressed = SDL_GetKeyFromName(argv.argc() > 1 ? argv[1] : "Left Shift");
	if (pressed == SDLK_UNKNOWN)
	{
		Printf("keypress: no key named %s\n", argv[1]);
		return;
	}
	// The modifiers held with it, as SDL reports them with the key.
	Uint16 modifiers = KMOD_NONE;
	for (int index = 2; index < argv.argc(); index++)
	{
		const FString name = argv[index];
		if (name.CompareNoCase("alt") == 0)
			modifiers |= KMOD_LALT;
		else if (name.CompareNoCase("ctrl") == 0)
			modifiers |= KMOD_LCTRL;
		else if (name.CompareNoCase("shift") == 0)
			modifiers |= KMOD_LSHIFT;
		else
		{
			Printf("keypress: no modifier named %s (alt, ctrl, shift)\n", name.GetChars());
			return;
		}
	}
	for (const uint32_t type : {uint32_t(SDL_KEYDOWN), uint32_t(SDL_KEYUP)})
	{
		SDL_Event event{};
		event.type = type;
		event.key.timestamp = SDL_GetTicks();
		event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
		event.key.keysym.sym = pressed;
		event.key.keysym.scancode = SDL_GetScancodeFromKey(pressed);
		event.key.keysym.mod = modifiers;
		SDL_PushEvent(&event);
	}
}

CCMD(tap)
{
	const std::shared_ptr<Window> root = I_TouchLayerRoot();
	if (argv.argc() < 2 || root == nullptr)
	{
		Printf("usage: tap <text> (with a window)\n");
		return;
	}
	const std::optional<Point> target = TapTarget(*root, ShownViews(root), argv[1]);
	if (!target)
	{
		Printf("tap: nothing shown says \"%s\"\n", argv[1]);
		return;
	}
	Stroke(*root, *target, *target);
}

CCMD(typetext)
{
	if (argv.argc() < 2)
	{
		Printf("usage: typetext <text>\n");
		return;
	}
	SDL_Event event{};
	event.type = SDL_TEXTINPUT;
	event.text.timestamp = SDL_GetTicks();
	SDL_strlcpy(event.text.text, argv[1], sizeof(event.text.text));
	SDL_PushEvent(&event);
}

CCMD(dragcontrol)
{
	const std::shared_ptr<Window> root = I_TouchLayerRoot();
	if (argv.argc() < 4 || root == nullptr)
	{
		Printf("usage: dragcontrol <tag> <dx> <dy> (with a window)\n");
		return;
	}
	const intptr_t tag = atoi(argv[1]);
	const std::vector<std::shared_ptr<View>> shown = ShownViews(root);
	for (auto view = shown.rbegin(); view != shown.rend(); ++view)
	{
		if (!IsControl(**view) || (*view)->tag() != tag)
			continue;
		const Point from = WindowFrame(**view, *root).center();
		Stroke(*root, from, {from.x + atof(argv[2]), from.y + atof(argv[3])});
		return;
	}
	Printf("dragcontrol: no control of tag %s is shown\n", argv[1]);
}

CCMD(touchcontrols)
{
	const std::optional<GamepadButtonLayoutProfile> profile = GamepadButtonProfileManager().loadCurrentProfile();
	Printf("touchprofile %s\n", profile ? profile->name.c_str() : "(none)");
	const std::shared_ptr<Window> root = I_TouchLayerRoot();
	if (root == nullptr)
		return;
	for (const std::shared_ptr<View>& view : ShownViews(root))
	{
		if (!IsControl(*view))
			continue;
		const Rect frame = WindowFrame(*view, *root);
		Printf("touchcontrol %d %.1f %.1f %.1f\n", int(view->tag()), frame.origin.x, frame.origin.y, frame.size.width);
	}
}
