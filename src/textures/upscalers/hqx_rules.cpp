#include "textures/upscalers/hqx_rules.h"

namespace hqx
{

#if defined(VELMOR_CHECKED)
thread_local PairTestCount pairTestCount;
#endif

} // namespace hqx
