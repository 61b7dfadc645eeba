#pragma once
// The engine's error exceptions and the two raising functions.
//
// Every class of the CEngineError family is the virtual-table pointer and a
// 1024-byte message buffer, nothing more: throwing one allocates nothing, so
// it works when the heap is exhausted, and copying one copies the buffer.

#include <cstdarg>
#include <cstdio>
#include <exception>

namespace FileSys { class FileSystemException; }
class FString;

class CEngineError : public std::exception
{
public:
	static constexpr size_t MessageSize = 1024;

	CEngineError() noexcept;
	explicit CEngineError(const char* message) noexcept;
	CEngineError(const CEngineError&) noexcept = default;
	CEngineError& operator=(const CEngineError&) noexcept = default;

	const char* what() const noexcept override { return m_Message; }
	const char* GetMessage() const noexcept { return m_Message; }

protected:
	char m_Message[MessageSize];
};

// Ends the current action (a definition lump, a console command, a script);
// the engine goes on.
class CRecoverableError : public CEngineError
{
public:
	using CEngineError::CEngineError;
};

// Ends the engine.
class CFatalError : public CEngineError
{
public:
	using CEngineError::CEngineError;
};

// Why a script aborted; each reason has its own text after
// "VM execution aborted: ".
enum EVMAbortException : int
{
	X_OTHER,
	X_READ_NIL,
	X_WRITE_NIL,
	X_TOO_MANY_TRIES,
	X_ARRAY_OUT_OF_BOUNDS,
	X_DIVISION_BY_ZERO,
	X_BAD_SELF,
	X_FORMAT_ERROR,
};

// Raised by the script virtual machine when a script aborts. The reason is
// kept only in the message text.
class CVMAbortException : public CEngineError
{
public:
	using CEngineError::CEngineError;
	// A null format leaves the reason's text alone. Empties stacktrace,
	// which then collects one line per frame the exception leaves.
	CVMAbortException(EVMAbortException reason, const char* moreinfo, va_list ap) noexcept;

	// Set once the message has been printed, so outer frames do not print it
	// again; the message stays for code that catches the exception later.
	bool MessagePrinted = false;
	// Set by an abort raised where no script place is at hand (a native past
	// a limit): the innermost script frame the exception leaves adds its
	// function and line to the message before it is printed.
	bool AwaitsScriptPlace = false;
	static FString stacktrace;

	// Adds formatted text to the end of the message, as far as it fits.
	void AppendToMessage(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
};

// Raised by the Vulkan backend.
class CVulkanError : public CEngineError
{
public:
	using CEngineError::CEngineError;
};

// Raised by the FraggleScript interpreter.
class CFraggleScriptError : public CEngineError
{
public:
	using CEngineError::CEngineError;
};

// Quitting the game: thrown by value and caught by the engine's main
// function, which ends the engine.
class CExitEvent : public std::exception
{
public:
	explicit CExitEvent(int reason) noexcept : m_reason(reason) {}
	const char* what() const noexcept override { return "The game wants to exit"; }
	int Reason() const noexcept { return m_reason; }

private:
	int m_reason;
};

// Formats (cut at 1023 bytes) and throws CRecoverableError.
[[noreturn]] void I_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Closes the console output for good, writes the message to the log file if
// one is open, and throws CFatalError. A second call in the same process
// (a fatal error while one is being raised or reported) ends the process
// with std::terminate.
[[noreturn]] void I_FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The end of a run by an error that reached the engine's main function as
// another kind than the fatal one (a script error during the start-up, which
// no main loop catches yet): the console output closes as I_FatalError
// closes it, and the log gets the message as its last words, unless
// I_FatalError has written them already.
void I_EndRunWithError(const char* message);

// Debug-output hooks; this platform has no debugger console, so they do nothing.
void I_DebugPrint(const char* text);
void I_DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The three process-wide values of the fatal path.
// Set by I_FatalError and never cleared: the console's print sink drops every
// message while it is set, so nothing printed during the unwinding reaches the
// console, the screen or the log.
extern bool ConsoleOutputClosed;
// The console's log file; null while no log is open. The log-file command
// opens and closes it, the print sink writes to it, I_FatalError writes its
// last words to it.
extern FILE* Logfile;
// Set by the first I_FatalError of the process and never cleared.
extern bool FatalErrorRaised;
