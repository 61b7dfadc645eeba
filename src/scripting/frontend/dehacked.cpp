#include "scripting/frontend/dehacked.h"

#include <unordered_map>

namespace
{
std::unordered_map<int, FState*> DehExtraStates;
}

FState* FindDehExtraState(int number)
{
	auto it = DehExtraStates.find(number);
	return it != DehExtraStates.end() ? it->second : nullptr;
}

void SetDehExtraState(int number, FState* state)
{
	DehExtraStates[number] = state;
}

void ClearDehExtraStates()
{
	DehExtraStates.clear();
}
