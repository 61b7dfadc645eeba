#include "scripting/natives/script_util.h"

#include "objects/class_registry.h"
#include "utility/engine_errors.h"

TArray<VMValue> ScriptUtil::Arguments;
TMap<FName, VMFunction*> ScriptUtil::Functions;

namespace
{

// Cuts the buffer back to what the caller had, on return and on unwinding.
class ArgumentScope
{
public:
	explicit ArgumentScope(unsigned first) : First(first) {}
	~ArgumentScope() { ScriptUtil::Arguments.Resize(First); }
	ArgumentScope(const ArgumentScope&) = delete;
	ArgumentScope& operator=(const ArgumentScope&) = delete;

private:
	unsigned First;
};

}

int ScriptUtil::Exec(FName functionName, ...)
{
	const unsigned first = Arguments.Size();
	ArgumentScope scope(first);

	va_list arguments;
	va_start(arguments, functionName);
	BuildParameters(arguments);
	va_end(arguments);

	int result = 0;
	VMReturn ret(&result);
	RunFunction(functionName, first, ret);
	return result;
}

void ScriptUtil::BuildParameters(va_list arguments)
{
	for (;;)
	{
		switch (va_arg(arguments, int))
		{
		case End:
			return;
		case Int:
			Arguments.Push(VMValue(va_arg(arguments, int)));
			break;
		case Pointer:
		case Address:
		case Class:
			Arguments.Push(VMValue(va_arg(arguments, void*)));
			break;
		case Float:
			Arguments.Push(VMValue(va_arg(arguments, double)));
			break;
		default:
			break;
		}
	}
}

int ScriptUtil::RunFunction(FName functionName, unsigned first, VMReturn& ret)
{
	VMFunction* function;
	if (VMFunction** cached = Functions.CheckKey(functionName))
	{
		function = *cached;
	}
	else
	{
		function = PClass::FindFunction(FName("ScriptUtil"), functionName);
		if (function == nullptr)
		{
			I_Error("Call to undefined function ScriptUtil.%s", functionName.GetChars());
		}
		Functions.Insert(functionName, function);
	}
	// The callee gets its own copy: a native one may read its arguments after
	// a nested Exec has grown, and so moved, the shared buffer.
	TArray<VMValue> params;
	params.Reserve(Arguments.Size() - first);
	for (unsigned i = first; i < Arguments.Size(); i++)
	{
		params[i - first] = Arguments[i];
	}
	return VMCall(function, params.Data(), int(params.Size()), &ret, 1);
}

void ScriptUtil::Clear()
{
	Arguments.Clear();
	Functions.Clear();
}
