// The storage of the script's maps, one struct per key and value layout:
// Map<K, V> and MapIterator<K, V> are bound to the structs of their layout,
// and a method call on a map or iterator is a call of the struct's method.
// Scripts cannot declare maps of 8- or 16-bit values, so those layouts have
// no structs here. An iterator's Init, which takes the map by reference, is
// given to every iterator type by the engine.

struct Map_I32_I32 native
{
	native void Copy(Map_I32_I32 other);
	native void Move(Map_I32_I32 other);
	native void Swap(Map_I32_I32 other);
	native void Clear();
	native uint CountUsed() const;
	native int Get(int key);
	native bool CheckKey(int key) const;
	native int GetIfExists(int key) const;
	native int, bool CheckValue(int key) const;
	native void Insert(int key, int value);
	native void InsertNew(int key);
	native void Remove(int key);
}

struct MapIterator_I32_I32 native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native int GetKey();
	native int GetValue();
	native void SetValue(int value);
}

struct Map_I32_F32 native
{
	native void Copy(Map_I32_F32 other);
	native void Move(Map_I32_F32 other);
	native void Swap(Map_I32_F32 other);
	native void Clear();
	native uint CountUsed() const;
	native double Get(int key);
	native bool CheckKey(int key) const;
	native double GetIfExists(int key) const;
	native double, bool CheckValue(int key) const;
	native void Insert(int key, double value);
	native void InsertNew(int key);
	native void Remove(int key);
}

struct MapIterator_I32_F32 native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native int GetKey();
	native double GetValue();
	native void SetValue(double value);
}

struct Map_I32_F64 native
{
	native void Copy(Map_I32_F64 other);
	native void Move(Map_I32_F64 other);
	native void Swap(Map_I32_F64 other);
	native void Clear();
	native uint CountUsed() const;
	native double Get(int key);
	native bool CheckKey(int key) const;
	native double GetIfExists(int key) const;
	native double, bool CheckValue(int key) const;
	native void Insert(int key, double value);
	native void InsertNew(int key);
	native void Remove(int key);
}

struct MapIterator_I32_F64 native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native int GetKey();
	native double GetValue();
	native void SetValue(double value);
}

struct Map_I32_Obj native
{
	native void Copy(Map_I32_Obj other);
	native void Move(Map_I32_Obj other);
	native void Swap(Map_I32_Obj other);
	native void Clear();
	native uint CountUsed() const;
	native Object Get(int key);
	native bool CheckKey(int key) const;
	native Object GetIfExists(int key) const;
	native Object, bool CheckValue(int key) const;
	native void Insert(int key, Object value);
	native void InsertNew(int key);
	native void Remove(int key);
}

struct MapIterator_I32_Obj native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native int GetKey();
	native Object GetValue();
	native void SetValue(Object value);
}

struct Map_I32_Ptr native
{
	native void Copy(Map_I32_Ptr other);
	native void Move(Map_I32_Ptr other);
	native void Swap(Map_I32_Ptr other);
	native void Clear();
	native uint CountUsed() const;
	native voidptr Get(int key);
	native bool CheckKey(int key) const;
	native voidptr GetIfExists(int key) const;
	native voidptr, bool CheckValue(int key) const;
	native void Insert(int key, voidptr value);
	native void InsertNew(int key);
	native void Remove(int key);
}

struct MapIterator_I32_Ptr native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native int GetKey();
	native voidptr GetValue();
	native void SetValue(voidptr value);
}

struct Map_I32_Str native
{
	native void Copy(Map_I32_Str other);
	native void Move(Map_I32_Str other);
	native void Swap(Map_I32_Str other);
	native void Clear();
	native uint CountUsed() const;
	native String Get(int key);
	native bool CheckKey(int key) const;
	native String GetIfExists(int key) const;
	native String, bool CheckValue(int key) const;
	native void Insert(int key, String value);
	native void InsertNew(int key);
	native void Remove(int key);
}

struct MapIterator_I32_Str native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native int GetKey();
	native String GetValue();
	native void SetValue(String value);
}

struct Map_Str_I32 native
{
	native void Copy(Map_Str_I32 other);
	native void Move(Map_Str_I32 other);
	native void Swap(Map_Str_I32 other);
	native void Clear();
	native uint CountUsed() const;
	native int Get(String key);
	native bool CheckKey(String key) const;
	native int GetIfExists(String key) const;
	native int, bool CheckValue(String key) const;
	native void Insert(String key, int value);
	native void InsertNew(String key);
	native void Remove(String key);
}

struct MapIterator_Str_I32 native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native String GetKey();
	native int GetValue();
	native void SetValue(int value);
}

struct Map_Str_F32 native
{
	native void Copy(Map_Str_F32 other);
	native void Move(Map_Str_F32 other);
	native void Swap(Map_Str_F32 other);
	native void Clear();
	native uint CountUsed() const;
	native double Get(String key);
	native bool CheckKey(String key) const;
	native double GetIfExists(String key) const;
	native double, bool CheckValue(String key) const;
	native void Insert(String key, double value);
	native void InsertNew(String key);
	native void Remove(String key);
}

struct MapIterator_Str_F32 native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native String GetKey();
	native double GetValue();
	native void SetValue(double value);
}

struct Map_Str_F64 native
{
	native void Copy(Map_Str_F64 other);
	native void Move(Map_Str_F64 other);
	native void Swap(Map_Str_F64 other);
	native void Clear();
	native uint CountUsed() const;
	native double Get(String key);
	native bool CheckKey(String key) const;
	native double GetIfExists(String key) const;
	native double, bool CheckValue(String key) const;
	native void Insert(String key, double value);
	native void InsertNew(String key);
	native void Remove(String key);
}

struct MapIterator_Str_F64 native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native String GetKey();
	native double GetValue();
	native void SetValue(double value);
}

struct Map_Str_Obj native
{
	native void Copy(Map_Str_Obj other);
	native void Move(Map_Str_Obj other);
	native void Swap(Map_Str_Obj other);
	native void Clear();
	native uint CountUsed() const;
	native Object Get(String key);
	native bool CheckKey(String key) const;
	native Object GetIfExists(String key) const;
	native Object, bool CheckValue(String key) const;
	native void Insert(String key, Object value);
	native void InsertNew(String key);
	native void Remove(String key);
}

struct MapIterator_Str_Obj native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native String GetKey();
	native Object GetValue();
	native void SetValue(Object value);
}

struct Map_Str_Ptr native
{
	native void Copy(Map_Str_Ptr other);
	native void Move(Map_Str_Ptr other);
	native void Swap(Map_Str_Ptr other);
	native void Clear();
	native uint CountUsed() const;
	native voidptr Get(String key);
	native bool CheckKey(String key) const;
	native voidptr GetIfExists(String key) const;
	native voidptr, bool CheckValue(String key) const;
	native void Insert(String key, voidptr value);
	native void InsertNew(String key);
	native void Remove(String key);
}

struct MapIterator_Str_Ptr native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native String GetKey();
	native voidptr GetValue();
	native void SetValue(voidptr value);
}

struct Map_Str_Str native
{
	native void Copy(Map_Str_Str other);
	native void Move(Map_Str_Str other);
	native void Swap(Map_Str_Str other);
	native void Clear();
	native uint CountUsed() const;
	native String Get(String key);
	native bool CheckKey(String key) const;
	native String GetIfExists(String key) const;
	native String, bool CheckValue(String key) const;
	native void Insert(String key, String value);
	native void InsertNew(String key);
	native void Remove(String key);
}

struct MapIterator_Str_Str native
{
	native bool ReInit();
	native bool Valid();
	native bool Next();
	native String GetKey();
	native String GetValue();
	native void SetValue(String value);
}
