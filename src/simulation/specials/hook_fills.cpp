#include "simulation/specials/hook_fills.h"

#include "simulation/movement/contact_calls.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/actions/specials.h"

void InstallSpecialsHooks()
{
	// Movement sits below the specials and does not include them.
	ContactCalls.ActivateLine = P_ActivateLine;
	ContactCalls.TestActivateLine = P_TestActivateLine;
	ContactCalls.PredictLine = P_PredictLine;
	ContactCalls.ExecuteSpecial = P_ExecuteSpecial;
}
