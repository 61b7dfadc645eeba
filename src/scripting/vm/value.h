#pragma once
// The values that cross every call boundary of the script VM: argument slots
// and result slots, and the register-type codes that describe them.

#include <cstdint>
#include <cstring>

class DObject;
class FString;

// Register-type codes: the kind sits in the low two bits (0 integer, 1 float,
// 2 string, 3 pointer); the other bits qualify it.
constexpr int REGT_TYPE = 3;
constexpr int REGT_KONST = 4;
constexpr int REGT_MULTIREG2 = 8;
constexpr int REGT_MULTIREG3 = 16;
constexpr int REGT_ADDROF = 32;
constexpr int REGT_MULTIREG4 = 64;
constexpr int REGT_MULTIREG = REGT_MULTIREG2 | REGT_MULTIREG3 | REGT_MULTIREG4;

// One argument slot. Strings are passed as the address of an FString that
// the caller keeps alive; a vector takes one double slot per component.
struct VMValue
{
	union
	{
		int i;
		double f;
		void* a;
	};

	VMValue() : a(nullptr) {}
	VMValue(int value) : a(nullptr) { i = value; }
	VMValue(double value) : f(value) {}
	VMValue(DObject* object) : a(object) {}
	VMValue(const FString* text) : a(const_cast<FString*>(text)) {}
	VMValue(void* pointer) : a(pointer) {}
};
static_assert(sizeof(VMValue) == 8, "an argument slot is 8 bytes");

// One default argument: the value and 8 bytes the compiler keeps for itself.
struct VMDefaultValue
{
	VMValue Value;
	uint64_t CompilerData = 0;
};
static_assert(sizeof(VMDefaultValue) == 16, "a default value record is 16 bytes");

// One result slot: the callee writes its result through Target in the form
// RegType asks for.
struct VMReturn
{
	void* Target = nullptr;
	uint8_t RegType = 0;

	VMReturn() = default;
	explicit VMReturn(int* location) : Target(location), RegType(0) {}
	explicit VMReturn(double* location) : Target(location), RegType(1) {}
	explicit VMReturn(FString* location) : Target(location), RegType(2) {}
	explicit VMReturn(void** location) : Target(location), RegType(3) {}

	void SetInt(int value) { memcpy(Target, &value, sizeof(value)); }
	void SetFloat(double value) { memcpy(Target, &value, sizeof(value)); }
	void SetVector(const double* components, int count) { memcpy(Target, components, sizeof(double) * count); }
	void SetString(const FString& value);
	void SetPointer(void* value) { memcpy(Target, &value, sizeof(value)); }
};

// A script's variadic argument list as a native receives it: the values and
// the register type of each (0 integer, 1 float, 2 string, 3 pointer).
struct VMVa_List
{
	VMValue* args;
	int curindex;
	int numargs;
	const uint8_t* reginfo;
};
