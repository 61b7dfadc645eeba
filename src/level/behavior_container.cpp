#include "level/behavior_container.h"

void (*BehaviorContainerTeardown)(FBehaviorContainer& container) = nullptr;

FBehaviorContainer::~FBehaviorContainer()
{
	if (StaticModules.Size() != 0 && BehaviorContainerTeardown != nullptr) BehaviorContainerTeardown(*this);
}
