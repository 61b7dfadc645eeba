#include "platform/touch_layer.h"

#include <SDL.h>

#include "platform/application.h"
#include "platform/touch_painter.h"
#include "platform/x11_window_size.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "presenters/dialog_presenter.h"
#include "presenters/dialogs_view.h"
#include "views/finger_adapter.h"
#include "views/window.h"

namespace
{

struct TouchLayer
{
	std::shared_ptr<Window> root;
	std::unique_ptr<FingerAdapter> fingers;
	// The presenter's alerts and colour picker, over everything else.
	std::shared_ptr<DialogsView> dialogs;
	// The current window's layer was drawn at least once.
	bool drawn = false;
};

TouchLayer& Layer();

// The dialogs lie over whatever the application or a presented screen put
// on the root since.
void DialogsOnTop(TouchLayer& layer)
{
	if (layer.dialogs != nullptr && !layer.root->subviews().empty() && layer.root->subviews().back() != layer.dialogs)
		layer.root->bringSubviewToFront(*layer.dialogs);
}

void Resize(TouchLayer& layer, int width, int height)
{
	const Rect frame{0, 0, double(width > 0 ? width : 1), double(height > 0 ? height : 1)};
	if (layer.root->frame() == frame)
		return;
	layer.root->setFrame(frame);
	layer.dialogs->setFrame(frame);
	DialogPresenter::shared().setScreenSize(frame.size);
	// Controls placed from a stored layout are placed again for the new size.
	I_Application().WindowCreated(layer.root);
	layer.root->bringSubviewToFront(*layer.dialogs);
	layer.root->layoutIfNeeded();
}

// Keys and text for the focused field of a shown alert; false when no alert
// with fields is shown, so the game gets them.
bool HandleTyping(TouchLayer& layer, const SDL_Event& event)
{
	if (layer.dialogs == nullptr || !layer.dialogs->wantsTextInput())
		return false;
	if (event.type == SDL_TEXTINPUT)
		layer.dialogs->insertText(event.text.text);
	else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_BACKSPACE)
		layer.dialogs->deleteBackward();
	else if (event.type == SDL_KEYDOWN &&
			 (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER))
		layer.dialogs->confirm();
	// Every other key stays with the alert as well: it must not also move
	// the player or open the menu while the user types.
	return true;
}

TouchLayer& Layer()
{
	// Kept past the end of main: the application's controls hold views of
	// the tree, and they are never destroyed either.
	static auto* const layer = new TouchLayer();
	return *layer;
}

}

void I_TouchLayerWindowCreated(int width, int height)
{
	TouchLayer& layer = Layer();
	const Rect frame{0, 0, double(width > 0 ? width : 1), double(height > 0 ? height : 1)};
	if (layer.root == nullptr)
	{
		layer.root = std::make_shared<Window>(frame);
		layer.dialogs = std::make_shared<DialogsView>(DialogPresenter::shared());
		layer.dialogs->setFrame(frame);
	}
	else
	{
		// The fingers of the old window will never lift on the new one.
		layer.root->cancelAllTouches();
		layer.root->setFrame(frame);
		layer.dialogs->setFrame(frame);
	}
	layer.fingers = std::make_unique<FingerAdapter>(layer.root);
	// A touch drives the controls alone; it must not also click Mouse1.
	SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
	DialogPresenter& dialogs = DialogPresenter::shared();
	dialogs.setScreenSize(frame.size);
	dialogs.setHost(layer.root);
	I_Application().WindowCreated(layer.root);
	layer.drawn = false;
	layer.root->addSubview(layer.dialogs);
	layer.root->layoutIfNeeded();
}

std::shared_ptr<Window> I_TouchLayerRoot()
{
	return Layer().root;
}

bool I_TouchLayerHandle(const SDL_Event& event)
{
	TouchLayer& layer = Layer();
	if (layer.root == nullptr || layer.fingers == nullptr)
		return false;
	DialogsOnTop(layer);
	switch (event.type)
	{
	case SDL_TEXTINPUT:
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		return HandleTyping(layer, event);
	case SDL_WINDOWEVENT:
		// The controls are laid out against the window as it is now, not as
		// it was made (a configured size or a maximised window comes later).
		if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
		{
			// SDL's size of a window on X11 is the one it asked for.
			int width = event.window.data1;
			int height = event.window.data2;
			X11WindowSize(SDL_GetWindowFromID(event.window.windowID), width, height);
			Resize(layer, width, height);
			return false;
		}
		return layer.fingers->handle(event);
	default:
		return layer.fingers->handle(event);
	}
}

void I_TouchLayerResized(int width, int height)
{
	TouchLayer& layer = Layer();
	if (layer.root != nullptr)
		Resize(layer, width, height);
}

bool I_TouchLayerDrawFrame()
{
	TouchLayer& layer = Layer();
	if (layer.root == nullptr || activeFrameBuffer == nullptr || drawer2D == nullptr)
		return false;
	activeFrameBuffer->BeginFrame();
	drawer2D->SetSize(activeFrameBuffer->GetWidth(), activeFrameBuffer->GetHeight());
	drawer2D->Begin();
	drawer2D->ClearScreen();
	I_DrawTouchLayer(*drawer2D);
	drawer2D->End();
	activeFrameBuffer->Update();
	drawer2D->OnFrameDone();
	return true;
}

void I_TouchLayerPaint(Painter& painter)
{
	TouchLayer& layer = Layer();
	if (layer.root != nullptr)
		layer.root->paint(painter);
}

void I_DrawTouchLayer(F2DDrawer& drawer)
{
	TouchLayer& layer = Layer();
	if (layer.root == nullptr)
		return;
	DialogsOnTop(layer);
	const Size size = layer.root->bounds().size;
	F2DTouchPainter painter(drawer, size.width, size.height);
	layer.root->paint(painter);
	if (!layer.drawn)
	{
		layer.drawn = true;
		I_Application().TouchLayerShown();
	}
}
