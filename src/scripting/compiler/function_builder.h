#pragma once
// VMFunctionBuilder: collects the code of one script function while its
// expression tree is emitted (registers, de-duplicated constant pools,
// instructions, parameter-slot counts, line records, jump patching) and lays
// it into a VMScriptFunction at the end.

#include <cstddef>
#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"
#include "scripting/compiler/expression.h"
#include "scripting/vm/vm.h"

class FxLocalVariableDeclaration;

// Bit of ret's A operand that ends the function.
constexpr int RET_FINAL = 0x80;

// Doubles are pooled by value: 0.0 and -0.0 compare equal and so share one
// entry, and a NaN never matches, so each NaN gets an entry of its own.
struct FConstantFloatHash
{
	hash_t Hash(double key);
	int Compare(double left, double right) { return !(left == right); }
};

class VMFunctionBuilder
{
public:
	class RegAvailability
	{
	public:
		// The first register of count consecutive free registers (count 1 to
		// 32), marked in use; -1 and no change when there is no such run.
		int Get(int count);
		void Return(int reg, int count);
		// Marks a free register in use again; false when it already is.
		bool Reuse(int reg);
		int GetMostUsed() const { return MostUsed; }

	private:
		// The frame keeps each kind's register count in 8 bits, so register
		// 255 would make the count wrap to 0: it is never handed out.
		static constexpr int MaxRegisters = 255;

		uint32_t Used[8] = {};
		int MostUsed = 0;
	};

	explicit VMFunctionBuilder(int numImplicits);
	~VMFunctionBuilder() = default;
	VMFunctionBuilder(const VMFunctionBuilder&) = delete;
	VMFunctionBuilder& operator=(const VMFunctionBuilder&) = delete;

	void MakeFunction(VMScriptFunction* func);

	void BeginStatement(FxExpression* stmt);
	void EndStatement();

	// The three instruction forms; each answers the new instruction's index.
	size_t Emit(int opcode, int opa, int opb, int opc);
	// BC: 16 bits, signed or not (immediates and constant indices alike).
	size_t Emit(int opcode, int opa, int opbc);
	size_t Emit(int opcode, int opabc);
	size_t EmitLoadInt(int regnum, int value);
	size_t EmitRetInt(int retnum, bool final, int value);

	void Backpatch(size_t addr, size_t target);
	void BackpatchToHere(size_t addr);
	void BackpatchList(TArray<size_t>& addrs, size_t target);
	void BackpatchListToHere(TArray<size_t>& addrs);
	size_t GetAddress() const { return Code.Size(); }

	unsigned GetConstantInt(int value);
	unsigned GetConstantFloat(double value);
	unsigned GetConstantAddress(void* ptr);
	unsigned GetConstantString(FString str);

	unsigned AllocConstantsInt(unsigned int count, int* values);
	unsigned AllocConstantsFloat(unsigned int count, double* values);
	unsigned AllocConstantsAddress(unsigned int count, void** ptrs);
	unsigned AllocConstantsString(unsigned int count, FString* ptrs);

	int FindConstantInt(unsigned index) const;

	void ParamChange(int delta);

	void FillIntConstants(int* konst) const;
	void FillFloatConstants(double* konst) const;
	void FillAddressConstants(void** konst) const;
	void FillStringConstants(FString* strings) const;

	int GetMaxParam() const { return MaxParam; }
	int GetActiveParam() const { return ActiveParam; }
	unsigned GetLineCount() const { return LineNumbers.Size(); }

	// Indexed by register kind (REGT_INT .. REGT_POINTER).
	RegAvailability Registers[4];
	int NumImplicits;
	// The register holding the frame's extra-space address, when the
	// function keeps structs on its stack.
	ExpEmit FramePointer;
	// Struct locals with destructors alive at the current point.
	TArray<FxLocalVariableDeclaration*> ConstructedStructs;

private:
	void DropEmptyLineRecords();
	void AddParamSlots(int count);

	TArray<VMScriptFunction::LineInfo> LineNumbers;
	TArray<FxExpression*> StatementStack;

	TArray<int> IntConstantList;
	TArray<double> FloatConstantList;
	TArray<void*> AddressConstantList;
	TArray<FString> StringConstantList;
	TMap<int, int> IntConstantMap;
	TMap<double, int, FConstantFloatHash> FloatConstantMap;
	TMap<void*, int> AddressConstantMap;
	TMap<FString, int> StringConstantMap;

	int MaxParam = 0;
	int ActiveParam = 0;

	TArray<uint32_t> Code;
};
