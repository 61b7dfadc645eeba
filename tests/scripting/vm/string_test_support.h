#pragma once
// Helpers of the string-native and format tests: finding a native's
// registration record without the type system, and building the argument
// array of a variadic call the way the compiler does.

#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <strings.h>

#include "objects/registration_sections.h"
#include "utility/fstring.h"
#include "scripting/vm/types.h"
#include "vm_test_support.h"
#include "scripting/vm/natives.h"

namespace strtest
{

// The record a native registered, straight from the registration section.
inline const NativeFunctionRecord* FindNative(const char* className, const char* functionName)
{
	const NativeFunctionRecord* found = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, className) == 0 && strcmp(record->FunctionName, functionName) == 0)
		{
			found = record;
		}
	});
	return found;
}

// One variadic argument as a script passes it.
struct Pointer
{
	void* Value;
};
using Arg = std::variant<int, double, const char*, Pointer>;

// The parameters of one variadic call: the fixed ones, the arguments, then
// the hidden type list, which is a block of exactly one tag per parameter
// before it, so a read past it is an AddressSanitizer error.
class VariadicCall
{
public:
	VariadicCall& Int(int value)
	{
		params.emplace_back(value);
		tagList.push_back(REGT_INT);
		return *this;
	}
	VariadicCall& Float(double value)
	{
		params.emplace_back(value);
		tagList.push_back(REGT_FLOAT);
		return *this;
	}
	VariadicCall& String(const char* value)
	{
		strings.emplace_back(value);
		params.emplace_back(&strings.back());
		tagList.push_back(REGT_STRING);
		return *this;
	}
	VariadicCall& Pointer(void* value)
	{
		params.emplace_back(value);
		tagList.push_back(REGT_POINTER);
		return *this;
	}
	VariadicCall& Self(FString* self)
	{
		params.emplace_back(static_cast<void*>(self));
		tagList.push_back(REGT_STRING);
		return *this;
	}
	VariadicCall& Add(const Arg& arg)
	{
		if (const int* i = std::get_if<int>(&arg))
		{
			return Int(*i);
		}
		if (const double* f = std::get_if<double>(&arg))
		{
			return Float(*f);
		}
		if (const char* const* s = std::get_if<const char*>(&arg))
		{
			return String(*s);
		}
		return Pointer(std::get<strtest::Pointer>(arg).Value);
	}

	// The finished array; valid until the next change.
	VMValue* Params()
	{
		tags = std::make_unique<uint8_t[]>(tagList.size());
		std::copy(tagList.begin(), tagList.end(), tags.get());
		finished = params;
		finished.emplace_back(static_cast<void*>(tags.get()));
		return finished.data();
	}
	int Count() const { return int(params.size()) + 1; }

private:
	std::vector<VMValue> params;
	std::vector<uint8_t> tagList;
	std::deque<FString> strings;
	std::unique_ptr<uint8_t[]> tags;
	std::vector<VMValue> finished;
};

// The message of the abort the call raises, or "" when it returns.
template<class Function>
std::string AbortMessage(Function&& run)
{
	const vmtest::AbortResult result = vmtest::CatchAbort(run);
	return result.Aborted ? result.Message : std::string();
}

}
