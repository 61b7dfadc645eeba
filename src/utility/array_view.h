#pragma once
// A view of consecutive elements owned elsewhere: pointer and count. The
// owner allocates once and never moves the elements while views exist.

template<class T>
class TArrayView
{
public:
	TArrayView() = default;
	TArrayView(T* data, unsigned count) : array(data), count(count) {}

	unsigned Size() const { return count; }
	T* Data() const { return array; }
	T& operator[](unsigned index) const { return array[index]; }
	T* begin() const { return array; }
	T* end() const { return array + count; }

private:
	T* array = nullptr;
	unsigned count = 0;
};
