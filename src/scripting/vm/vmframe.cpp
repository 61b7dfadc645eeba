#include "vm.h"

#include "engineerrors.h"

int VMCall(VMFunction* func, VMValue* params, int paramCount, VMReturn* returns, int returnCount)
{
	if (auto* native = dynamic_cast<VMNativeFunction*>(func))
	{
		return native->NativeCall(params, paramCount, returns, returnCount);
	}
	I_Error("Cannot call script function %s: scripts are not compiled in this build", func->Name.GetChars());
}
