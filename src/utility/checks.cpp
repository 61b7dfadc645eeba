#include "utility/checks.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define VELMOR_HAVE_SANITIZER_TRACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOR_HAVE_SANITIZER_TRACE 1
#endif
#endif
#if defined(VELMOR_HAVE_SANITIZER_TRACE)
#include <sanitizer/common_interface_defs.h>
#endif

namespace
{

[[noreturn]] void AbortWithTrace()
{
	fflush(stderr);
#if defined(VELMOR_HAVE_SANITIZER_TRACE)
	// The check fires inside a container; the trace names who asked.
	__sanitizer_print_stack_trace();
#endif
	abort();
}

}

void CheckIndexFailed(const char* file, int line, const char* expression, size_t index, size_t size)
{
	fprintf(stderr, "%s:%d: check failed: index %s = %zu is out of range (size %zu)\n", file, line, expression, index,
		size);
	AbortWithTrace();
}

void CheckFailed(const char* file, int line, const char* condition)
{
	fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
	AbortWithTrace();
}
