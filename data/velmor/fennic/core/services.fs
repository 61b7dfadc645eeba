// Network command payloads and named services.

class NetworkBuffer native version("4.12")
{
	native void AddInt8(int value);
	native void AddInt16(int value);
	native void AddInt(int value);
	native void AddFloat(double value);
	native void AddDouble(double value);
	native void AddString(string value);
	native void AddName(Name value);
	native void AddMapUnit(double value);
	native void AddAngle(double value);
	native void AddVector2(Vector2 value);
	native void AddVector3(Vector3 value);
	native void AddVector4(Vector4 value);
	native void AddQuat(Quat value);
	native void AddIntArray(Array<int> values, int type = 0);
	native void AddDoubleArray(Array<double> values, bool doublePrecision = true);
	native void AddStringArray(Array<string> values);
}

// A named service that add-ons offer each other without knowing each
// other's classes. Every answer defaults to nothing.
class Service abstract
{
	virtual play String Get(String request, string stringArg = "", int intArg = 0, double doubleArg = 0,
		Object objectArg = null, Name nameArg = '')
	{
		return "";
	}

	virtual ui String GetUI(String request, string stringArg = "", int intArg = 0, double doubleArg = 0,
		Object objectArg = null, Name nameArg = '')
	{
		return "";
	}

	virtual clearscope String GetData(String request, string stringArg = "", int intArg = 0, double doubleArg = 0,
		Object objectArg = null, Name nameArg = '')
	{
		return "";
	}

	virtual clearscope int GetInt(String request, string stringArg = "", int intArg = 0, double doubleArg = 0,
		Object objectArg = null, Name nameArg = '')
	{
		return 0;
	}

	virtual clearscope double GetDouble(String request, string stringArg = "", int intArg = 0, double doubleArg = 0,
		Object objectArg = null, Name nameArg = '')
	{
		return 0;
	}

	virtual clearscope Object GetObject(String request, string stringArg = "", int intArg = 0, double doubleArg = 0,
		Object objectArg = null, Name nameArg = '')
	{
		return null;
	}

	virtual clearscope Name GetName(String request, string stringArg = "", int intArg = 0, double doubleArg = 0,
		Object objectArg = null, Name nameArg = '')
	{
		return '';
	}
}
