#pragma once
// Shared helpers of the VM tests: print capture and running a function while
// catching its abort.

#include <functional>
#include <string>

#include "support/print_capture.h"
#include "console/printf.h"
#include "scripting/vm/vm.h"

namespace vmtest
{

// Pointer arguments of native calls: an object's address, and no object.
inline VMValue Address(void* value)
{
	return VMValue(value);
}

inline const VMValue Null = VMValue(static_cast<void*>(nullptr));

using VMPrintCapture = ::PrintCapture;

// Lowers the string and array limits for one test, so that growing past
// them takes kilobytes, not the megabytes the real limits stand at.
struct GrowthLimits
{
	GrowthLimits(size_t stringLength, size_t arraySize) : savedString(VMMaxStringLength), savedArray(VMMaxArraySize)
	{
		VMMaxStringLength = stringLength;
		VMMaxArraySize = arraySize;
	}
	~GrowthLimits()
	{
		VMMaxStringLength = savedString;
		VMMaxArraySize = savedArray;
	}
	const size_t savedString, savedArray;
};

struct AbortResult
{
	bool Aborted = false;
	std::string Message;    // the abort's message, wherever it ended up
	std::string Printed;    // everything printed meanwhile
	std::string StackTrace;
};

// The first frame that catches an abort prints its message; the exception
// keeps it for whoever catches it last.
inline AbortResult CatchAbort(const std::function<void()>& run)
{
	AbortResult result;
	VMPrintCapture capture;
	try
	{
		run();
	}
	catch (CVMAbortException& error)
	{
		result.Aborted = true;
		result.Message = error.GetMessage();
	}
	result.Printed = capture.Text();
	result.StackTrace = CVMAbortException::stacktrace.GetChars();
	return result;
}

}
