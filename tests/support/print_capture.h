#pragma once
// Takes every printed text for the lifetime of the object and restores the
// previous print hook afterwards.

#include <string>
#include <vector>

#include "utility/printf.h"

class PrintCapture
{
public:
	PrintCapture() : previous(SetPrintStringHook(&PrintCapture::Hook, this)) {}
	~PrintCapture() { SetPrintStringHook(previous.hook, previous.context); }
	PrintCapture(const PrintCapture&) = delete;
	PrintCapture& operator=(const PrintCapture&) = delete;

	// Everything printed since the last Take, as one text.
	std::string Take()
	{
		std::string result;
		result.swap(text);
		levels.clear();
		pieces.clear();
		return result;
	}

	const std::string& Text() const { return text; }

	std::string text;
	std::vector<int> levels;
	// Each printed text apart, in order.
	std::vector<std::string> pieces;

private:
	static void Hook(void* context, int level, const char* printed)
	{
		auto* self = static_cast<PrintCapture*>(context);
		self->text += printed;
		self->levels.push_back(level);
		self->pieces.push_back(printed);
	}

	PrintHookSlot previous;
};

// Drops every printed text for the lifetime of the object: benchmarks that
// load maps would otherwise print their notes on every round.
class PrintSilence
{
public:
	PrintSilence() : previous(SetPrintStringHook([](void*, int, const char*) {}, nullptr)) {}
	~PrintSilence() { SetPrintStringHook(previous.hook, previous.context); }
	PrintSilence(const PrintSilence&) = delete;
	PrintSilence& operator=(const PrintSilence&) = delete;

private:
	PrintHookSlot previous;
};
