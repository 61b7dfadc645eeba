#pragma once
// Native classes that the object tests create by type.

#include "objects/object.h"
#include "scripting/vm/natives.h"

// Counts its OnDestroy calls and has two object-pointer members.
class DLifeProbe : public DObject
{
	DECLARE_CLASS(DLifeProbe, DObject)
public:
	void OnDestroy() override { destroyCalls++; }

	DObject* target = nullptr;
	int destroyCalls = 0;
	DObject* other = nullptr;
};

// Registered without a constructor: it cannot be instantiated.
class DAbstractProbe : public DObject
{
	DECLARE_CLASS(DAbstractProbe, DObject)
public:
	virtual void Required() = 0;
};

// Raw records placed in the "creg" section by records_sections.cpp, the child
// before its parent.
extern ClassReg SectionParentRecord;
extern ClassReg SectionChildRecord;

// The native function record that records_sections.cpp places in the "areg"
// section, laid out as every record of that section is; name is its class.
struct ProbeActionRecord
{
	const char* name;
	const char* functionName;
	VMNativeEntryFunc entry;
	VMNativeFunction** variable;
	void* directEntry;
};
static_assert(sizeof(ProbeActionRecord) == sizeof(NativeFunctionRecord), "an areg record has one layout");
extern ProbeActionRecord ProbeAction;
