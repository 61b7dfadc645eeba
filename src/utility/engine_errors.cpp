#include "utility/engine_errors.h"

#include <cstdarg>
#include <cstring>

bool ConsoleOutputClosed;
FILE* Logfile;
bool FatalErrorRaised;

CEngineError::CEngineError() noexcept
{
	memset(m_Message, 0, sizeof(m_Message));
}

CEngineError::CEngineError(const char* message) noexcept
{
	if (message == nullptr)
	{
		message = "";
	}
	// strncpy also clears the rest of the buffer, so copies of the exception
	// never carry stale bytes.
	strncpy(m_Message, message, MessageSize - 1);
	m_Message[MessageSize - 1] = '\0';
}

void I_Error(const char* format, ...)
{
	char message[CEngineError::MessageSize];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(message, sizeof(message), format, arguments);
	va_end(arguments);
	throw CRecoverableError(message);
}

namespace
{

// The log's last words; a message's own closing line breaks are left out, so
// that its text is the log's last line.
void WriteLastWords(const char* message)
{
	if (Logfile == nullptr)
	{
		return;
	}
	size_t length = strlen(message);
	while (length > 0 && message[length - 1] == '\n')
	{
		length--;
	}
	fprintf(Logfile, "\n**** DIED WITH FATAL ERROR:\n%.*s\n", int(length), message);
	fflush(Logfile);
}

}

void I_EndRunWithError(const char* message)
{
	ConsoleOutputClosed = true;
	if (!FatalErrorRaised)
	{
		WriteLastWords(message);
	}
}

void I_FatalError(const char* format, ...)
{
	ConsoleOutputClosed = true;
	if (FatalErrorRaised)
	{
		// A fatal error while one is being raised or reported (for example
		// from a destructor during the unwinding) must not throw again.
		std::terminate();
	}
	FatalErrorRaised = true;

	char message[CEngineError::MessageSize];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(message, sizeof(message), format, arguments);
	va_end(arguments);

	WriteLastWords(message);
	throw CFatalError(message);
}

void I_DebugPrint(const char*)
{
}

void I_DebugPrintf(const char*, ...)
{
}
