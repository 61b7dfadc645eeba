#include "dobjgc.h"

namespace GC
{

size_t AllocBytes;
size_t RunningAllocBytes;
size_t RunningDeallocBytes;

}
