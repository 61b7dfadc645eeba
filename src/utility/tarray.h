#pragma once
// The engine's containers: TArray (growable array), TDeletingArray (array of
// owned pointers) and TMap (hash map with its collision chains inside one node
// array). Storage comes from the accounting allocator, so it shows in the
// engine's memory totals and running out of memory is a fatal engine error.
//
// Elements and nodes are relocated as raw bytes: element types must survive
// being moved without their copy or move constructor running (true of FString
// and of every plain record).

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "utility/allocator.h"
#include "utility/checks.h"

class FString;

namespace TArrayDetail
{
// The capacity after growing an array of `most` elements so that it holds
// `needed`: 16 at first, then half again. Fatal when 32 bits cannot count it.
unsigned GrowCapacity(unsigned most, size_t needed);
// The smallest power of two that is at least n (and at least 1).
unsigned MapSizeFor(size_t n);
}

template<class T, class TT = T>
class TArray
{
public:
	using value_type = T;
	using iterator = T*;
	using const_iterator = const T*;

	TArray() = default;

	TArray(const TArray& other) { CopyFrom(other); }

	TArray(TArray&& other) noexcept
		: Array(other.Array), Count(other.Count), Most(other.Most)
	{
		other.Array = nullptr;
		other.Count = other.Most = 0;
	}

	~TArray() { Release(); }

	TArray& operator=(const TArray& other)
	{
		if (&other != this)
		{
			Release();
			CopyFrom(other);
		}
		return *this;
	}

	TArray& operator=(TArray&& other) noexcept
	{
		if (&other != this)
		{
			Release();
			Array = other.Array;
			Count = other.Count;
			Most = other.Most;
			other.Array = nullptr;
			other.Count = other.Most = 0;
		}
		return *this;
	}

	// Element access; checked in the test configuration only.
	T& operator[](size_t index)
	{
		VELMOR_CHECK_INDEX(index, Count);
		return Array[index];
	}
	const T& operator[](size_t index) const
	{
		VELMOR_CHECK_INDEX(index, Count);
		return Array[index];
	}
	T& Last()
	{
		VELMOR_CHECK(Count > 0);
		return Array[Count - 1];
	}
	const T& Last() const
	{
		VELMOR_CHECK(Count > 0);
		return Array[Count - 1];
	}
	T* Data() { return Array; }
	const T* Data() const { return Array; }
	unsigned Size() const { return Count; }
	unsigned Max() const { return Most; }
	bool IsEmpty() const { return Count == 0; }

	T* begin() { return Array; }
	T* end() { return Array + Count; }
	const T* begin() const { return Array; }
	const T* end() const { return Array + Count; }

	// Returns the index of the new element.
	unsigned Push(const TT& item)
	{
		if (Count == Most)
		{
			// The item may live in the storage that growing is about to move.
			T copy(item);
			Grow(1);
			::new (static_cast<void*>(&Array[Count])) T(std::move(copy));
		}
		else
		{
			::new (static_cast<void*>(&Array[Count])) T(item);
		}
		return Count++;
	}

	unsigned Push(TT&& item)
	{
		if (Count == Most)
		{
			T moved(std::move(item));
			Grow(1);
			::new (static_cast<void*>(&Array[Count])) T(std::move(moved));
		}
		else
		{
			::new (static_cast<void*>(&Array[Count])) T(std::move(item));
		}
		return Count++;
	}

	bool Pop()
	{
		if (Count == 0)
		{
			return false;
		}
		Array[--Count].~T();
		return true;
	}

	// Moves the last element out into `item`.
	bool Pop(T& item)
	{
		if (Count == 0)
		{
			return false;
		}
		item = std::move(Array[Count - 1]);
		Array[--Count].~T();
		return true;
	}

	void Delete(unsigned index, int deleteCount = 1)
	{
		if (index >= Count || deleteCount <= 0)
		{
			return;
		}
		unsigned removed = unsigned(deleteCount);
		if (removed > Count - index)
		{
			removed = Count - index;
		}
		DestroyRange(index, index + removed);
		if (index + removed < Count)
		{
			memmove(static_cast<void*>(Array + index), static_cast<const void*>(Array + index + removed),
				sizeof(T) * (Count - index - removed));
		}
		Count -= removed;
	}

	void Insert(unsigned index, const TT& item)
	{
		// Growing may move the storage and the shift below moves elements, so
		// an item inside this array must be copied first.
		T copy(item);
		if (index >= Count)
		{
			Grow(size_t(index) + 1 - Count);
			ConstructRange(Count, index);
			Count = index + 1;
		}
		else
		{
			Grow(1);
			memmove(static_cast<void*>(Array + index + 1), static_cast<const void*>(Array + index),
				sizeof(T) * (Count - index));
			Count++;
		}
		::new (static_cast<void*>(&Array[index])) T(std::move(copy));
	}

	// The index of the first equal element, or Count when there is none.
	unsigned Find(const TT& item) const
	{
		unsigned index = 0;
		for (; index < Count; ++index)
		{
			if (Array[index] == item)
			{
				break;
			}
		}
		return index;
	}

	void Resize(unsigned amount)
	{
		if (amount > Count)
		{
			Grow(amount - Count);
			ConstructRange(Count, amount);
		}
		else
		{
			DestroyRange(amount, Count);
		}
		Count = amount;
	}

	// Adds `amount` default elements; returns the index of the first.
	unsigned Reserve(size_t amount)
	{
		Grow(amount);
		unsigned first = Count;
		Count += unsigned(amount);
		ConstructRange(first, Count);
		return first;
	}

	// Makes room for Count + amount elements; the count stays.
	void Grow(size_t amount)
	{
		if (Count + amount > Most)
		{
			unsigned capacity = TArrayDetail::GrowCapacity(Most, Count + amount);
			Array = static_cast<T*>(M_Realloc(static_cast<void*>(Array), sizeof(T) * capacity));
			Most = capacity;
		}
	}

	// Room for amount more elements and no more: for the many arrays that
	// stay at one or two elements, where the usual first step of 16 would
	// waste memory and allocator time.
	void GrowExact(size_t amount)
	{
		if (Count + amount > Most)
		{
			if (Count + amount > UINT_MAX)
			{
				Grow(amount); // reports the overflow
			}
			Array = static_cast<T*>(M_Realloc(static_cast<void*>(Array), sizeof(T) * (Count + amount)));
			Most = unsigned(Count + amount);
		}
	}

	void ShrinkToFit()
	{
		if (Most <= Count)
		{
			return;
		}
		Most = Count;
		if (Count == 0)
		{
			M_Free(static_cast<void*>(Array));
			Array = nullptr;
		}
		else
		{
			Array = static_cast<T*>(M_Realloc(static_cast<void*>(Array), sizeof(T) * Count));
		}
	}

	// Destroys every element; the storage stays.
	void Clear()
	{
		DestroyRange(0, Count);
		Count = 0;
	}

	// Destroys every element and frees the storage.
	void Reset()
	{
		Release();
	}

	unsigned Append(const TArray& other)
	{
		unsigned first = Count;
		unsigned added = other.Count;
		Grow(added);
		// Read other.Array after growing: appending an array to itself.
		for (unsigned i = 0; i < added; ++i)
		{
			::new (static_cast<void*>(&Array[Count + i])) T(other.Array[i]);
		}
		Count += added;
		return first;
	}

	// The storage; null when nothing is allocated.
	T* Array = nullptr;
	// Elements in use.
	unsigned Count = 0;
	// Elements the storage can hold.
	unsigned Most = 0;

private:
	void CopyFrom(const TArray& other)
	{
		Count = Most = other.Count;
		Array = nullptr;
		if (Count == 0)
		{
			return;
		}
		Array = static_cast<T*>(M_Malloc(sizeof(T) * Count));
		for (unsigned i = 0; i < Count; ++i)
		{
			::new (static_cast<void*>(&Array[i])) T(other.Array[i]);
		}
	}

	void Release()
	{
		DestroyRange(0, Count);
		M_Free(static_cast<void*>(Array));
		Array = nullptr;
		Count = Most = 0;
	}

	// Default-initialisation: class types are constructed, plain types are
	// left as they are.
	void ConstructRange(unsigned first, unsigned last)
	{
		if constexpr (!std::is_trivially_default_constructible_v<T>)
		{
			for (unsigned i = first; i < last; ++i)
			{
				::new (static_cast<void*>(&Array[i])) T;
			}
		}
	}

	void DestroyRange(unsigned first, unsigned last)
	{
		if constexpr (!std::is_trivially_destructible_v<T>)
		{
			for (unsigned i = first; i < last; ++i)
			{
				Array[i].~T();
			}
		}
	}
};

// An array of owned pointers: destroying it deletes every element.
template<class T, class TT = T>
class TDeletingArray : public TArray<T, TT>
{
public:
	TDeletingArray() = default;
	TDeletingArray(TDeletingArray&& other) noexcept = default;
	TDeletingArray& operator=(TDeletingArray&& other) noexcept
	{
		if (&other != this)
		{
			DeleteElements();
			TArray<T, TT>::operator=(std::move(other));
		}
		return *this;
	}
	// Two owners of the same pointers would delete them twice.
	TDeletingArray(const TDeletingArray&) = delete;
	TDeletingArray& operator=(const TDeletingArray&) = delete;

	~TDeletingArray() { DeleteElements(); }

	void DeleteAndClear()
	{
		DeleteElements();
		this->Clear();
	}

private:
	void DeleteElements()
	{
		for (unsigned i = 0; i < this->Count; ++i)
		{
			delete this->Array[i];
			this->Array[i] = nullptr;
		}
	}
};

// ---------------------------------------------------------------------------
// TMap

using hash_t = uint32_t;

// Key traits: Hash selects the main position (hash & (size - 1)); Compare
// returns 0 for equal keys. Integers hash to their value. Pointers mix their
// address bits first: heap addresses share their low bits (alignment, block
// size classes), and masking them unmixed would crowd a few main positions.
template<class K>
struct THashTraits
{
	hash_t Hash(const K& key) { return hash_t(key); }
	int Compare(const K& left, const K& right) { return left != right; }
};

template<class K>
struct THashTraits<K*>
{
	hash_t Hash(K* key)
	{
		// Multiplying by 2^64 divided by the golden ratio spreads evenly spaced
		// addresses (one allocator size class) almost perfectly over the
		// product's upper half, better than a random mix would.
		const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(key));
		return hash_t((bits * 0x9E3779B97F4A7C15ull) >> 32);
	}
	int Compare(K* left, K* right) { return left != right; }
};

template<>
struct THashTraits<FString>
{
	// Each node keeps its key's hash, so a walk along a chain compares the
	// characters of only the key that matches: on a large map every other
	// key's characters are a cache miss of their own.
	static constexpr bool StoresHash = true;
	hash_t Hash(const FString& key);
	// Case-sensitive, like strcmp.
	int Compare(const FString& left, const FString& right);
};

// Value traits: how the value of a node made by operator[] starts.
template<class V>
struct TValueTraits
{
	// Value-initialised: plain values and plain records start as zeros.
	static void Init(V* value) { ::new (static_cast<void*>(value)) V(); }
};

struct InitIntToZero
{
	template<class V>
	static void Init(V* value) { ::new (static_cast<void*>(value)) V(0); }
};

template<class K, class V, class HashTraits = THashTraits<K>, class ValueTraits = TValueTraits<V>>
class TMap
{
public:
	struct Pair
	{
		K Key;
		V Value;
	};

	// Whether the nodes keep their keys' hashes (the hash traits say so).
	static constexpr bool StoresHash = requires { requires HashTraits::StoresHash; };

	struct NoStoredHash
	{
	};
	struct StoredHash
	{
		hash_t Value;
	};

	struct Node
	{
		// Null at the end of a chain; FreeMarker when the node is free.
		Node* Next;
		Pair Entry;
		[[no_unique_address]] std::conditional_t<StoresHash, StoredHash, NoStoredHash> Hash;

		bool IsNil() const { return Next == FreeMarker(); }
		void SetNil() { Next = FreeMarker(); }
	};

	TMap() { SetNodeVector(1); }

	TMap(const TMap& other)
	{
		SetNodeVector(TArrayDetail::MapSizeFor(other.NumUsed));
		InsertAllFrom(other);
	}

	TMap(TMap&& other) noexcept
		: Nodes(other.Nodes), LastFree(other.LastFree), Size(other.Size), NumUsed(other.NumUsed)
	{
		other.SetNodeVector(1);
	}

	~TMap() { ClearNodeVector(); }

	TMap& operator=(const TMap& other)
	{
		if (&other != this)
		{
			ClearNodeVector();
			SetNodeVector(TArrayDetail::MapSizeFor(other.NumUsed));
			InsertAllFrom(other);
		}
		return *this;
	}

	TMap& operator=(TMap&& other) noexcept
	{
		if (&other != this)
		{
			ClearNodeVector();
			Nodes = other.Nodes;
			LastFree = other.LastFree;
			Size = other.Size;
			NumUsed = other.NumUsed;
			other.SetNodeVector(1);
		}
		return *this;
	}

	void Swap(TMap& other)
	{
		std::swap(Nodes, other.Nodes);
		std::swap(LastFree, other.LastFree);
		std::swap(Size, other.Size);
		std::swap(NumUsed, other.NumUsed);
	}

	// The value stored for the key, or null.
	V* CheckKey(const K& key)
	{
		Node* node = FindKey(key);
		return node != nullptr ? &node->Entry.Value : nullptr;
	}

	const V* CheckKey(const K& key) const
	{
		return const_cast<TMap*>(this)->CheckKey(key);
	}

	// Finds the key's node or makes it with a value from the value traits.
	V& operator[](const K& key)
	{
		Node* node = FindKey(key);
		if (node == nullptr)
		{
			node = NewKey(key);
			ValueTraits::Init(&node->Entry.Value);
		}
		return node->Entry.Value;
	}

	// Stores the value under the key, overwriting an existing one.
	V& Insert(const K& key, const V& value)
	{
		Node* node = FindKey(key);
		if (node != nullptr)
		{
			node->Entry.Value = value;
		}
		else
		{
			// The value may live in a node that making the key relocates.
			V copy(value);
			node = NewKey(key);
			::new (static_cast<void*>(&node->Entry.Value)) V(std::move(copy));
		}
		return node->Entry.Value;
	}

	V& Insert(const K& key, V&& value)
	{
		Node* node = FindKey(key);
		if (node != nullptr)
		{
			node->Entry.Value = std::move(value);
		}
		else
		{
			V moved(std::move(value));
			node = NewKey(key);
			::new (static_cast<void*>(&node->Entry.Value)) V(std::move(moved));
		}
		return node->Entry.Value;
	}

	void Remove(const K& key) { DelKey(key); }

	void Clear()
	{
		ClearNodeVector();
		SetNodeVector(1);
	}

	unsigned CountUsed() const { return NumUsed; }
	// Nodes in the array (a power of two).
	unsigned NodeCount() const { return Size; }

	// Iteration visits the used nodes in node-array order.
	template<class MapType, class PairType>
	class BasicIterator
	{
	public:
		BasicIterator(MapType* map, unsigned position) : Map(map), Position(position) { SkipFree(); }
		PairType& operator*() const { return CheckedNode().Entry; }
		PairType* operator->() const { return &CheckedNode().Entry; }
		BasicIterator& operator++()
		{
			++Position;
			SkipFree();
			return *this;
		}
		bool operator==(const BasicIterator& other) const { return Position == other.Position; }
		bool operator!=(const BasicIterator& other) const { return Position != other.Position; }

	private:
		auto& CheckedNode() const
		{
			VELMOR_CHECK_INDEX(Position, Map->Size);
			VELMOR_CHECK(!Map->Nodes[Position].IsNil());
			return Map->Nodes[Position];
		}
		void SkipFree()
		{
			while (Position < Map->Size && Map->Nodes[Position].IsNil())
			{
				++Position;
			}
		}
		MapType* Map;
		unsigned Position;
	};
	using iterator = BasicIterator<TMap, Pair>;
	using const_iterator = BasicIterator<const TMap, const Pair>;

	iterator begin() { return iterator(this, 0); }
	iterator end() { return iterator(this, Size); }
	const_iterator begin() const { return const_iterator(this, 0); }
	const_iterator end() const { return const_iterator(this, Size); }

private:
	static Node* FreeMarker() { return reinterpret_cast<Node*>(uintptr_t(1)); }

	static hash_t HashOf(const K& key) { return HashTraits().Hash(key); }

	// The hash of a used node's key.
	static hash_t HashOf(const Node* node)
	{
		if constexpr (StoresHash)
		{
			return node->Hash.Value;
		}
		else
		{
			return HashOf(node->Entry.Key);
		}
	}

	Node* HashPosition(hash_t hash) { return &Nodes[hash & (Size - 1)]; }
	Node* MainPosition(const K& key) { return HashPosition(HashOf(key)); }

	static bool SameKey(const Node* node, const K& key, hash_t hash)
	{
		if constexpr (StoresHash)
		{
			if (node->Hash.Value != hash)
			{
				return false;
			}
		}
		return SameKey(node->Entry.Key, key);
	}

	static bool SameKey(const K& left, const K& right) { return HashTraits().Compare(left, right) == 0; }

	// Raw relocation: nodes are moved as bytes, never through constructors.
	static void CopyNode(Node* to, const Node* from)
	{
		memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(Node));
	}

	static void DestroyPair(Node* node)
	{
		node->Entry.Key.~K();
		node->Entry.Value.~V();
	}

	Node* FindKey(const K& key)
	{
		const hash_t hash = HashOf(key);
		Node* node = HashPosition(hash);
		if (node->IsNil())
		{
			return nullptr;
		}
		for (; node != nullptr; node = node->Next)
		{
			if (SameKey(node, key, hash))
			{
				return node;
			}
		}
		return nullptr;
	}

	// The free cursor only moves down: nodes freed above it wait for the
	// next resize or clear.
	Node* GetFreePos()
	{
		while (LastFree > Nodes)
		{
			--LastFree;
			if (LastFree->IsNil())
			{
				return LastFree;
			}
		}
		return nullptr;
	}

	// Makes a node for an absent key and constructs the key; the value is
	// left for the caller to construct.
	Node* NewKey(const K& key) { return NewKey(key, HashOf(key)); }

	Node* NewKey(const K& key, hash_t hash)
	{
		Node* mainPosition = HashPosition(hash);
		if (!mainPosition->IsNil())
		{
			Node* freeNode = GetFreePos();
			if (freeNode == nullptr)
			{
				// The key may refer into the node array that resizing frees.
				K keyCopy(key);
				Resize(size_t(Size) * 2);
				return NewKey(keyCopy, hash);
			}
			Node* otherMain = HashPosition(HashOf(mainPosition));
			if (otherMain != mainPosition)
			{
				// The occupant belongs to another chain: move it out of the way
				// and take its place.
				while (otherMain->Next != mainPosition)
				{
					otherMain = otherMain->Next;
				}
				otherMain->Next = freeNode;
				CopyNode(freeNode, mainPosition);
				mainPosition->Next = nullptr;
			}
			else
			{
				freeNode->Next = mainPosition->Next;
				mainPosition->Next = freeNode;
				mainPosition = freeNode;
			}
		}
		else
		{
			mainPosition->Next = nullptr;
		}
		++NumUsed;
		::new (static_cast<void*>(&mainPosition->Entry.Key)) K(key);
		if constexpr (StoresHash)
		{
			mainPosition->Hash.Value = hash;
		}
		return mainPosition;
	}

	void DelKey(const K& key)
	{
		const hash_t hash = HashOf(key);
		Node* mainPosition = HashPosition(hash);
		if (mainPosition->IsNil())
		{
			return;
		}
		if (SameKey(mainPosition, key, hash))
		{
			DestroyPair(mainPosition);
			Node* next = mainPosition->Next;
			if (next != nullptr)
			{
				CopyNode(mainPosition, next);
				next->SetNil();
			}
			else
			{
				mainPosition->SetNil();
			}
			--NumUsed;
			return;
		}
		Node** link = &mainPosition->Next;
		for (Node* node = *link; node != nullptr; link = &node->Next, node = *link)
		{
			if (SameKey(node, key, hash))
			{
				*link = node->Next;
				DestroyPair(node);
				node->SetNil();
				--NumUsed;
				return;
			}
		}
	}

	void Resize(size_t newSize)
	{
		Node* oldNodes = Nodes;
		unsigned oldSize = Size;
		SetNodeVector(newSize);
		for (unsigned i = 0; i < oldSize; ++i)
		{
			Node* old = &oldNodes[i];
			if (!old->IsNil())
			{
				Node* node = NewKey(old->Entry.Key, HashOf(old));
				::new (static_cast<void*>(&node->Entry.Value)) V(std::move(old->Entry.Value));
				DestroyPair(old);
			}
		}
		M_Free(static_cast<void*>(oldNodes));
	}

	void SetNodeVector(size_t size)
	{
		Size = TArrayDetail::MapSizeFor(size);
		Nodes = static_cast<Node*>(M_Malloc(sizeof(Node) * Size));
		LastFree = Nodes + Size;
		NumUsed = 0;
		for (unsigned i = 0; i < Size; ++i)
		{
			Nodes[i].SetNil();
		}
	}

	void ClearNodeVector()
	{
		if constexpr (!std::is_trivially_destructible_v<K> || !std::is_trivially_destructible_v<V>)
		{
			for (unsigned i = 0; i < Size; ++i)
			{
				if (!Nodes[i].IsNil())
				{
					DestroyPair(&Nodes[i]);
				}
			}
		}
		M_Free(static_cast<void*>(Nodes));
		Nodes = nullptr;
		LastFree = nullptr;
		Size = 0;
		NumUsed = 0;
	}

	void InsertAllFrom(const TMap& other)
	{
		for (unsigned i = 0; i < other.Size; ++i)
		{
			const Node* from = &other.Nodes[i];
			if (!from->IsNil())
			{
				Node* node = NewKey(from->Entry.Key, HashOf(from));
				::new (static_cast<void*>(&node->Entry.Value)) V(from->Entry.Value);
			}
		}
	}

	Node* Nodes = nullptr;
	// Free nodes are looked for below this.
	Node* LastFree = nullptr;
	unsigned Size = 0;
	unsigned NumUsed = 0;
};
