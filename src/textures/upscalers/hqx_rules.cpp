#include "textures/upscalers/hqx_rules.h"

namespace hqx
{

#if defined(VELMOR_CHECKED)
thread_local long pairTestCount = 0;
#endif

} // namespace hqx
