#include "platform/touch_layer.h"

#include <SDL.h>

#include "platform/application.h"
#include "platform/touch_painter.h"
#include "presenters/dialog_presenter.h"
#include "views/finger_adapter.h"
#include "views/window.h"

namespace
{

struct TouchLayer
{
	std::shared_ptr<Window> root;
	std::unique_ptr<FingerAdapter> fingers;
};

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
		layer.root = std::make_shared<Window>(frame);
	else
	{
		// The fingers of the old window will never lift on the new one.
		layer.root->cancelAllTouches();
		layer.root->setFrame(frame);
	}
	layer.fingers = std::make_unique<FingerAdapter>(layer.root);
	// A touch drives the controls alone; it must not also click Mouse1.
	SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
	DialogPresenter& dialogs = DialogPresenter::shared();
	dialogs.setScreenSize(frame.size);
	dialogs.setHost(layer.root);
	I_Application().WindowCreated(layer.root);
}

std::shared_ptr<Window> I_TouchLayerRoot()
{
	return Layer().root;
}

bool I_TouchLayerHandle(const SDL_Event& event)
{
	TouchLayer& layer = Layer();
	return layer.fingers != nullptr && layer.fingers->handle(event);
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
	const Size size = layer.root->bounds().size;
	F2DTouchPainter painter(drawer, size.width, size.height);
	layer.root->paint(painter);
}
