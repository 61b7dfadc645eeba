#pragma once
// Invariant checks of the engine's own containers and buffers. They are live
// where VELMOR_CHECKED is defined (the test configuration) and compile to
// nothing in release builds, so element access costs nothing there.
//
// A failed check prints the file, line, index and size, a stack trace where
// the program runs under a sanitizer (so the caller shows, not only the
// container), and aborts.

#include <cstddef>

[[noreturn]] void CheckIndexFailed(const char* file, int line, const char* expression, size_t index, size_t size);
[[noreturn]] void CheckFailed(const char* file, int line, const char* condition);

#if defined(VELMOR_CHECKED)
#define VELMOR_CHECK_INDEX(index, size) \
	(static_cast<size_t>(index) < static_cast<size_t>(size) \
			? static_cast<void>(0) \
			: CheckIndexFailed(__FILE__, __LINE__, #index, static_cast<size_t>(index), static_cast<size_t>(size)))
#define VELMOR_CHECK(condition) \
	((condition) ? static_cast<void>(0) : CheckFailed(__FILE__, __LINE__, #condition))
#else
#define VELMOR_CHECK_INDEX(index, size) static_cast<void>(0)
#define VELMOR_CHECK(condition) static_cast<void>(0)
#endif
