#include "controls/input_holders.h"

#include <cstdio>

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
