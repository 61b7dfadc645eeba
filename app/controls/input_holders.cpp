#include "controls/input_holders.h"

#include <cstdio>
#include <utility>
#include <vector>

JoystickInputHolder& JoystickInputHolder::shared()
{
	static JoystickInputHolder holder;
	return holder;
}

MouseInputHolder& MouseInputHolder::shared()
{
	static MouseInputHolder holder;
	return holder;
}

SystemModalManager& SystemModalManager::shared()
{
	static SystemModalManager manager;
	return manager;
}

void SystemModalManager::showMessage(const char* title, const char* message)
{
	// The progress callers update the message several times a second; an
	// unchanged text is not written again.
	if (shown && lastTitle.Compare(title) == 0 && lastMessage.Compare(message) == 0)
		return;
	lastTitle = title;
	lastMessage = message;
	shown = true;
	fprintf(stderr, "%s: %s\n", title, message);
}

void SystemModalManager::dismiss()
{
	shown = false;
	cancelled = false;
	lastTitle = "";
	lastMessage = "";
}

namespace
{
std::vector<std::pair<GameControllerNotifications::Observer, void*>>& Observers()
{
	static std::vector<std::pair<GameControllerNotifications::Observer, void*>> observers;
	return observers;
}
}

void GameControllerNotifications::addObserver(Observer observer, void* context)
{
	Observers().emplace_back(observer, context);
}

void GameControllerNotifications::removeObserver(Observer observer, void* context)
{
	auto& observers = Observers();
	for (auto entry = observers.begin(); entry != observers.end(); ++entry)
	{
		if (entry->first == observer && entry->second == context)
		{
			observers.erase(entry);
			return;
		}
	}
}

void GameControllerNotifications::postDidInput()
{
	// A copy: an observer may remove itself while being told.
	const auto observers = Observers();
	for (const auto& [observer, context] : observers)
		observer(context);
}
