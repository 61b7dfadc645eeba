#include "scripting/vm/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "utility/fstring.h"

FString CVMAbortException::stacktrace;

CVMAbortException::CVMAbortException(EVMAbortException reason, const char* moreinfo, va_list ap) noexcept
{
	stacktrace = "";

	static constexpr const char* ReasonTexts[] = {
		"",
		"tried to read from address zero.",
		"tried to write to address zero.",
		"too many try-catch blocks.",
		"array access out of bounds.",
		"division by zero.",
		"invalid self pointer.",
		"string format failed.",
	};

	// snprintf cuts at MessageSize - 1 and always terminates.
	int length;
	if (reason >= 0 && size_t(reason) < std::size(ReasonTexts))
	{
		length = snprintf(m_Message, MessageSize, "VM execution aborted: %s", ReasonTexts[reason]);
	}
	else
	{
		length = snprintf(m_Message, MessageSize, "VM execution aborted: Unknown reason %d", int(reason));
	}
	if (moreinfo == nullptr || length < 0 || size_t(length) >= MessageSize - 1)
	{
		return;
	}
	if (reason != X_OTHER)
	{
		m_Message[length++] = ' ';
		m_Message[length] = '\0';
	}
	vsnprintf(m_Message + length, MessageSize - length, moreinfo, ap);
}

void CVMAbortException::AppendToMessage(const char* format, ...) noexcept
{
	const size_t length = strlen(m_Message);
	if (length >= MessageSize - 1)
	{
		return;
	}
	va_list ap;
	va_start(ap, format);
	vsnprintf(m_Message + length, MessageSize - length, format, ap);
	va_end(ap);
}

void ThrowAbortException(EVMAbortException reason, const char* moreinfo, ...)
{
	va_list ap;
	va_start(ap, moreinfo);
	CVMAbortException error(reason, moreinfo, ap);
	va_end(ap);
	throw error;
}
