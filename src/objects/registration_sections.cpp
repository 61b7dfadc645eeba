#include "objects/registration_sections.h"

#include <initializer_list>

#ifdef __APPLE__
#include <mach-o/dlfcn.h>
#include <mach-o/getsect.h>
#include <mach-o/ldsyms.h>

// The image keeps its sections by name; the linker makes no bound symbols.
#define VELMOR_SECTION_BOUNDS(section) nullptr, nullptr

#else

// The linker defines __start_<name> and __stop_<name> for every section whose
// name is an identifier. They are weak here, so a section that nothing
// registered into leaves both null instead of failing the link.
#define VELMOR_DECLARE_SECTION(section) \
	extern "C" void* __start_##section[] __attribute__((weak, visibility("hidden"))); \
	extern "C" void* __stop_##section[] __attribute__((weak, visibility("hidden")));

VELMOR_DECLARE_SECTION(areg)
VELMOR_DECLARE_SECTION(creg)
VELMOR_DECLARE_SECTION(freg)
VELMOR_DECLARE_SECTION(greg)
VELMOR_DECLARE_SECTION(yreg)
VELMOR_DECLARE_SECTION(vreg)

#define VELMOR_SECTION_BOUNDS(section) __start_##section, __stop_##section

#endif

void FAutoSeg::Initialize()
{
#ifdef __APPLE__
	unsigned long size = 0;
	auto* data = reinterpret_cast<void**>(getsectiondata(&_mh_execute_header, "__DATA", name, &size));
	first = data;
	last = data == nullptr ? nullptr : data + size / sizeof(void*);
#else
	if (linkerFirst == nullptr || linkerLast == nullptr || linkerLast < linkerFirst)
	{
		first = last = nullptr;
		return;
	}
	first = linkerFirst;
	last = linkerLast;
#endif
}

namespace AutoSegs
{
// Defined together so that static initialisation builds them in this order.
constinit FAutoSeg ActionFunctons("areg", VELMOR_SECTION_BOUNDS(areg));
constinit FAutoSeg TypeInfos("creg", VELMOR_SECTION_BOUNDS(creg));
constinit FAutoSeg ClassFields("freg", VELMOR_SECTION_BOUNDS(freg));
constinit FAutoSeg Properties("greg", VELMOR_SECTION_BOUNDS(greg));
constinit FAutoSeg MapInfoOptions("yreg", VELMOR_SECTION_BOUNDS(yreg));
constinit FAutoSeg CVarDecl("vreg", VELMOR_SECTION_BOUNDS(vreg));

namespace
{
struct SectionLookup
{
	SectionLookup()
	{
		for (FAutoSeg* seg : { &ActionFunctons, &TypeInfos, &ClassFields, &Properties, &MapInfoOptions, &CVarDecl })
		{
			seg->Initialize();
		}
	}
} sectionLookup;
}
}
