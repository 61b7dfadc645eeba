// The key bindings time double clicks with the engine's own clock, so that
// the game-clock speed applies to them as to everything else.

#include "console/bindings.h"
#include "utility/clock.h"

namespace
{

const bool keyClockInstalled = [] {
	C_KeyClock = [] { return uint32_t(I_msTime()); };
	return true;
}();

}
