#include "scripting/vm/functions.h"

TArray<VMFunction*> VMFunction::AllFunctions;

VMFunction::VMFunction(FName name) : FunctionName(name)
{
	AllFunctions.Push(this);
}
