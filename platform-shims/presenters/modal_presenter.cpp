#include "presenters/modal_presenter.h"

void AlertController::choose(size_t index)
{
	if (index >= actionList.size())
		return;
	// A copy: the action may change the alert's actions.
	std::function<void()> handler = actionList[index].handler;
	if (handler)
		handler();
}

void AlertController::dismiss(bool animated)
{
	if (presenter != nullptr)
		presenter->dismiss(*this, animated);
}
