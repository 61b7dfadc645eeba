#pragma once
// FNXDoomCompiler: the script compiler for the game's units. Beside what
// FNXCompiler does for every class it handles what only actors have:
// declared properties and flags, default blocks, state tables with their
// frames, durations, lights and action code, action functions, and
// properties whose values name functions.

#include <cstdint>

#include "scripting/frontend/actor_properties.h"
#include "scripting/frontend/declaration_compiler.h"

class AActor;
class FStateDefinitions;
class PProperty;

class FNXDoomCompiler : public FNXCompiler
{
public:
	using FNXCompiler::FNXCompiler;

	int Compile() override;

protected:
	void CompileAllProperties();
	bool CompileProperties(PClass* type, TArray<FNX_Property*>& properties, FName prefix);
	bool CompileFlagDefs(PClass* type, TArray<FNX_FlagDef*>& flagdefs, FName prefix);

	void InitDefaults() override;
	void ProcessDefaultProperty(PClassActor* cls, FNX_PropertyStmt* property, Baggage& bag);
	void ProcessDefaultFlag(PClassActor* cls, FNX_FlagStmt* flag);
	void DispatchProperty(FPropertyInfo* prop, FNX_PropertyStmt* property, AActor* defaults, Baggage& bag);
	void DispatchScriptProperty(PProperty* prop, FNX_PropertyStmt* property, AActor* defaults, Baggage& bag);

	void CompileStates();
	void CompileStateLine(FNX_ClassWorkItem* c, PClass* cls, FNX_StateLine* sl, FStateDefinitions& statedef,
		int useflags);
	FxExpression* SetupActionFunction(PClass* cls, FNX_TreeNode* af, int statedefflags);
	void InitDefaultFunctionPointers();

	int CheckActionKeyword(FNX_FuncDeclarator* func, uint32_t& varflags, int useflags, FNX_StructWork* work) override;
	bool PrepareMetaData(PClass* type) override;
	void SetImplicitArgs(TArray<PType*>* args, TArray<uint32_t>* argflags, TArray<FName>* argnames,
		PContainerType* cls, uint32_t funcflags, int useflags) override;
};
