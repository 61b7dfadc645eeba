#pragma once
// A screen that presents alerts for the tests: what it was asked to present,
// what it shows, and other screens stacked over it.

#include <memory>
#include <vector>

#include "presenters/modal_presenter.h"

namespace testsupport
{

class RecordingModalPresenter final : public ModalPresenter
{
public:
	bool isShowing(const AlertController& alert) const override
	{
		for (const auto& shown : stack)
			if (shown.get() == &alert)
				return true;
		return false;
	}
	void present(std::shared_ptr<AlertController> alert, bool animated) override
	{
		presentations++;
		lastAnimated = animated;
		alert->setPresentingViewController(this);
		stack.push_back(std::move(alert));
	}
	void dismiss(AlertController& alert, bool animated) override
	{
		dismissals++;
		lastAnimated = animated;
		std::erase_if(stack, [&](const auto& shown) { return shown.get() == &alert; });
		alert.setPresentingViewController(nullptr);
	}

	// The user picks the action of that title on the alert on top.
	bool Choose(const std::string& title)
	{
		if (stack.empty())
			return false;
		std::shared_ptr<AlertController> alert = stack.back();
		const auto& actions = alert->actions();
		for (size_t i = 0; i < actions.size(); i++)
		{
			if (actions[i].title != title)
				continue;
			alert->dismiss(true);
			alert->choose(i);
			return true;
		}
		return false;
	}

	// What is shown over the screen, bottom first.
	std::vector<std::shared_ptr<AlertController>> stack;
	int presentations = 0;
	int dismissals = 0;
	bool lastAnimated = false;
};

}
