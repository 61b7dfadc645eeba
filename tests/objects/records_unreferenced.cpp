#include "objects/object.h"

// No test names this class or anything in this file: it is found only
// through the "creg" section.
class DUnreferencedProbe : public DObject
{
	DECLARE_CLASS(DUnreferencedProbe, DObject)
public:
	int payload = 7;
};

IMPLEMENT_CLASS(DUnreferencedProbe, false, false)
