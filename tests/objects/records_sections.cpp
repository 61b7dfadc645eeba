#include <cstdint>

#include "records.h"

ClassReg SectionParentRecord = { nullptr, "DSectionParent", &DObject::RegistrationInfo, nullptr, nullptr,
	&ConstructNativeObject<DObject>, nullptr, sizeof(DObject) };
ClassReg SectionChildRecord = { nullptr, "DSectionChild", &SectionParentRecord, nullptr, nullptr,
	&ConstructNativeObject<DObject>, nullptr, sizeof(DObject) };

// Names that sort differently by byte value than by letter. (A plain
// "alpha" would not do: the name table already holds it as "Alpha".)
static ClassReg ZetaRecord = { nullptr, "DZetaOrder", &DObject::RegistrationInfo, nullptr, nullptr,
	&ConstructNativeObject<DObject>, nullptr, sizeof(DObject) };
static ClassReg AlphaRecord = { nullptr, "DalphaOrder", &DObject::RegistrationInfo, nullptr, nullptr,
	&ConstructNativeObject<DObject>, nullptr, sizeof(DObject) };

// The compiler lays a file's section entries down in reverse order of
// definition, so the child's slot (defined last) comes first; the tests check
// that this holds before relying on it.
static ClassReg* sectionParentSlot VELMOR_REGISTRATION(creg) = &SectionParentRecord;
static ClassReg* zetaSlot VELMOR_REGISTRATION(creg) = &ZetaRecord;
// Filler slots, as padding or an emptied entry would leave them.
static ClassReg* nullFillerSlot VELMOR_REGISTRATION(creg) = nullptr;
static ClassReg* smallFillerSlot VELMOR_REGISTRATION(creg) = reinterpret_cast<ClassReg*>(uintptr_t(0xFFFF));
static ClassReg* alphaSlot VELMOR_REGISTRATION(creg) = &AlphaRecord;
static ClassReg* sectionChildSlot VELMOR_REGISTRATION(creg) = &SectionChildRecord;

static int ProbeActionEntry(VMValue*, int, VMReturn*, int)
{
	return 0;
}
static VMNativeFunction* ProbeActionFunction;
ProbeActionRecord ProbeAction = { "DProbeAction", "Probe", &ProbeActionEntry, &ProbeActionFunction, nullptr };
static ProbeActionRecord* probeActionSlot VELMOR_REGISTRATION(areg) = &ProbeAction;
