// The specials' functions movement calls through its table: movement sits
// below the specials and does not include them.

#include "simulation/movement/contact_calls.h"
#include "simulation/specials/actions/line_activation.h"
#include "simulation/specials/actions/specials.h"

namespace
{

const bool MovementSpecialCallsFilled = [] {
	ContactCalls.ActivateLine = P_ActivateLine;
	ContactCalls.TestActivateLine = P_TestActivateLine;
	ContactCalls.PredictLine = P_PredictLine;
	ContactCalls.ExecuteSpecial = P_ExecuteSpecial;
	return true;
}();

} // namespace
