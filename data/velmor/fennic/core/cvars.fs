// Handlers of console variables declared in CVARINFO with a handler class:
// every new value passes through ModifyValue, whose answer is stored.

class CustomIntCVar
{
	virtual int ModifyValue(Name cvarName, int val)
	{
		return val;
	}
}

class CustomFloatCVar
{
	virtual double ModifyValue(Name cvarName, double val)
	{
		return val;
	}
}

class CustomStringCVar
{
	virtual String ModifyValue(Name cvarName, String val)
	{
		return val;
	}
}

class CustomBoolCVar
{
	virtual bool ModifyValue(Name cvarName, bool val)
	{
		return val;
	}
}

class CustomColorCVar
{
	virtual Color ModifyValue(Name cvarName, Color val)
	{
		return val;
	}
}
