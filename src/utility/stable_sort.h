#pragma once
// A merge sort of our own, for every result that depends on the order of
// equal keys. The standard library leaves that order to the implementation
// (std::sort) or to its buffer strategy, so two platforms could build
// different node trees or replay a demo differently from the same input;
// this sort keeps equal elements in their input order on every platform.

#include <cstddef>
#include <utility>
#include <vector>

namespace StableSortDetail
{

// Below this length insertion sort is faster than splitting further.
constexpr size_t InsertionLimit = 16;

template<typename T, typename Less>
void InsertionSort(T* first, size_t count, Less& less)
{
	for (size_t i = 1; i < count; i++)
	{
		T value = std::move(first[i]);
		size_t j = i;
		// Strictly less only: an equal element stays behind its twin.
		while (j > 0 && less(value, first[j - 1]))
		{
			first[j] = std::move(first[j - 1]);
			j--;
		}
		first[j] = std::move(value);
	}
}

template<typename T, typename Less>
void MergeSort(T* first, size_t count, T* scratch, Less& less)
{
	if (count <= InsertionLimit)
	{
		InsertionSort(first, count, less);
		return;
	}
	const size_t half = count / 2;
	MergeSort(first, half, scratch, less);
	MergeSort(first + half, count - half, scratch, less);
	// Already in order: nothing to merge.
	if (!less(first[half], first[half - 1])) return;

	for (size_t i = 0; i < half; i++) scratch[i] = std::move(first[i]);
	size_t left = 0, right = half, out = 0;
	while (left < half && right < count)
	{
		// Take from the right run only when strictly smaller, so ties keep
		// the left run (the earlier input) first.
		if (less(first[right], scratch[left])) first[out++] = std::move(first[right++]);
		else first[out++] = std::move(scratch[left++]);
	}
	while (left < half) first[out++] = std::move(scratch[left++]);
}

}

// Sorts [first, first + count) by `less`, keeping equal elements in order.
template<typename T, typename Less>
void StableSort(T* first, size_t count, Less less)
{
	if (count < 2) return;
	std::vector<T> scratch(count / 2 + 1);
	StableSortDetail::MergeSort(first, count, scratch.data(), less);
}

template<typename Container, typename Less>
void StableSort(Container& items, Less less)
{
	StableSort(items.Data(), items.Size(), less);
}
