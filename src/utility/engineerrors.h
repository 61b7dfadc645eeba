#pragma once
// The engine's error exceptions and the two raising functions.
//
// Every class of the CEngineError family is the virtual-table pointer and a
// 1024-byte message buffer, nothing more: throwing one allocates nothing, so
// it works when the heap is exhausted, and copying one copies the buffer.

#include <cstdio>
#include <exception>

namespace FileSys { class FileSystemException; }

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

// Raised by the script virtual machine when a script aborts.
class CVMAbortException : public CEngineError
{
public:
	using CEngineError::CEngineError;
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
