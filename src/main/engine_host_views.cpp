#include "main/engine_host_views.h"

#include "controls/keyboard_controller.h"
#include "controls/keyboard_layouts.h"
#include "main/keyboard_input.h"

namespace
{

std::shared_ptr<RootViewController>& KeyRoot()
{
	static std::shared_ptr<RootViewController> root;
	return root;
}

}

VelmorViewController::VelmorViewController(const Rect& screen, std::function<int()> runEngine, RunLoop& loop)
	: screen(screen), runEngine(std::move(runEngine)), loop(loop)
{
}

const std::shared_ptr<View>& VelmorViewController::view()
{
	if (root == nullptr)
	{
		root = std::make_shared<View>(screen);
		viewDidLoad();
	}
	return root;
}

const std::shared_ptr<View>& VelmorViewController::metalView()
{
	if (engineView == nullptr)
	{
		engineView = std::make_shared<View>(Rect());
		engineView->setPlacedByFrame(false);
	}
	return engineView;
}

void VelmorViewController::viewDidLoad()
{
	root->setBackgroundColor(Color{1, 0, 0, 1});
	root->addSubview(metalView());
	metalView()->setFrame(root->bounds());
	keyboard = std::make_shared<EmulatorKeyboardController>(leftKeyboardModel(), rightKeyboardModel());
	for (const auto& model : {keyboard->leftKeyboardModel(), keyboard->rightKeyboardModel()})
	{
		model->setDelegate(KeyboardInput());
		model->setModifierDelegate(KeyboardInput());
	}
	// Pinned to all four edges: placed over the whole root, above the
	// engine view.
	keyboard->attachTo(root);
}

void VelmorViewController::viewDidAppear()
{
	loop.post([run = runEngine]() {
		if (run)
			run();
	});
}

const std::shared_ptr<View>& ViewController::view()
{
	if (root == nullptr)
	{
		root = std::make_shared<View>(screen);
		viewDidLoad();
	}
	return root;
}

void ViewController::viewDidLoad()
{
	root->setBackgroundColor(Color::white());
	root->addSubview(std::make_shared<DraggableView>(Rect(Point{100, 100}, squareSize)));
	auto red = std::make_shared<View>(Rect(Point{200, 200}, squareSize));
	red->setBackgroundColor(Color{1, 0, 0, 1});
	root->addSubview(red);
	auto green = std::make_shared<View>(Rect(Point{300, 300}, squareSize));
	green->setBackgroundColor(Color{0, 1, 0, 1});
	root->addSubview(green);
}

void SetKeyWindowRootViewController(std::shared_ptr<RootViewController> controller)
{
	KeyRoot() = std::move(controller);
}

std::shared_ptr<RootViewController> KeyWindowRootViewController()
{
	return KeyRoot();
}

std::shared_ptr<View> getView()
{
	const auto host = std::dynamic_pointer_cast<VelmorViewController>(KeyRoot());
	return host != nullptr ? host->metalView() : nullptr;
}
