#pragma once
// Registration sections. Native classes, native functions and fields, actor
// properties, map-information options and console-variable declarations
// register themselves by placing one pointer to their record in a named data
// section of the program image. The linker gathers every such pointer into
// one array per section, no matter which object file it came from, so no
// central list has to name them.
//
// A record enters a section with VELMOR_REGISTRATION(section), for example
//     static ClassReg* fooRecord VELMOR_REGISTRATION(creg) = &DFoo::RegistrationInfo;
// The pointer variable must not be const: a section holds either writable or
// read-only data, and mixing both in one translation unit does not compile.

#include <cstddef>
#include <cstdint>

#ifdef __APPLE__
#define VELMOR_REGISTRATION(sectionName) __attribute__((used, section("__DATA," #sectionName)))
#else
// "retain" keeps the section when unused sections are collected (--gc-sections).
#define VELMOR_REGISTRATION(sectionName) __attribute__((used, retain, section(#sectionName)))
#endif

class FAutoSeg
{
public:
	// Values this small are padding or deliberately empty slots, never records.
	static constexpr uintptr_t FirstRecordAddress = 0x10000;

	// Constant-initialised from the linker's bounds, so static initialisers
	// of other files may walk a section before this file's own run.
	constexpr FAutoSeg(const char* name, void** first, void** last)
		: name(name), first(first), last(last), linkerFirst(first), linkerLast(last)
	{
	}

	// Looks the section up in the program image. The bounds are null when
	// nothing registered into the section.
	void Initialize();

	const char* GetName() const { return name; }
	void** Begin() const { return first; }
	void** End() const { return last; }
	// Number of slots, filler included.
	size_t Size() const { return size_t(last - first); }

	// Calls visit(record) for every real record in section order.
	template<class Record, class Visitor>
	void ForEach(Visitor&& visit) const
	{
		for (void** slot = first; slot < last; ++slot)
		{
			if (reinterpret_cast<uintptr_t>(*slot) >= FirstRecordAddress)
			{
				visit(static_cast<Record*>(*slot));
			}
		}
	}

private:
	const char* name;
	void** first;
	void** last;
	// The linker's bounds, kept for Initialize on platforms that have them.
	void** linkerFirst;
	void** linkerLast;
};

namespace AutoSegs
{
extern FAutoSeg ActionFunctons; // areg: native functions
extern FAutoSeg TypeInfos;      // creg: native classes
extern FAutoSeg ClassFields;    // freg: native fields
extern FAutoSeg Properties;     // greg: actor properties
extern FAutoSeg MapInfoOptions; // yreg: map-information options
extern FAutoSeg CVarDecl;       // vreg: console-variable declarations
}
