#include "controls/system_modal_manager.h"

#include <string>

SystemModalManager::SystemModalManager(RunLoop& loop) : loop(loop), state(std::make_shared<State>())
{
}

SystemModalManager& SystemModalManager::shared()
{
	static SystemModalManager manager;
	return manager;
}

void SystemModalManager::showMessageWithTitle(std::string_view title, std::string_view message)
{
	std::shared_ptr<ModalPresenter> root = state->rootViewController.lock();
	if (root == nullptr)
		return;
	AlertController& alert = *state->alert;
	if (!title.empty())
		alert.setAttributedTitle({std::string(title), Font::named(fontName, titlePointSize)});
	alert.setAttributedMessage({std::string(message), Font::named(fontName, messagePointSize)});
	if (alert.actions().empty())
	{
		std::weak_ptr<State> weak = state;
		alert.addAction({cancelActionTitle, AlertActionStyle::destructive, [weak]() {
							 if (auto held = weak.lock())
								 held->isCancelled = true;
						 }});
	}
	std::weak_ptr<State> weak = state;
	loop.post([weak, root]() {
		auto held = weak.lock();
		if (held == nullptr)
			return;
		if (std::shared_ptr<ModalPresenter> current = held->rootViewController.lock();
			current != nullptr && current->isShowing(*held->alert))
			return;
		root->present(held->alert, true);
	});
}

void SystemModalManager::dismiss()
{
	state->alert->dismiss(true);
	state->isCancelled = false;
}
