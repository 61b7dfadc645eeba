#pragma once
// Script aborts: the exception, its reasons and the raising function.

#include "utility/engine_errors.h"

// Throws CVMAbortException; a null format gives the reason's text alone.
[[noreturn]] void ThrowAbortException(EVMAbortException reason, const char* moreinfo, ...)
	__attribute__((format(printf, 2, 3)));
