#pragma once
// Names in expressions: a bare name and object.name. Resolving them finds
// what the name denotes and answers the node of that thing in their place.

#include "scripting/compiler/expression.h"

class FxIdentifier : public FxExpression
{
public:
	FxIdentifier(FName name, const FScriptPosition& pos);

	FxExpression* Resolve(FCompileContext& ctx) override;
	// The member named Identifier of objtype, reached through object. The
	// object passes to the answer, or is deleted on failure; either way the
	// caller's pointer is cleared.
	FxExpression* ResolveMember(FCompileContext& ctx, PContainerType* classctx, FxExpression*& object,
		PContainerType* objtype);

	FName Identifier;
	// Set for the left side of a member access that names a type: the name
	// then never reaches the global symbols.
	bool noglobal = false;

protected:
	FxIdentifier(EFxType type, FName name, const FScriptPosition& pos);
};

class FxMemberIdentifier : public FxIdentifier
{
public:
	FxMemberIdentifier(FxExpression* object, FName member, const FScriptPosition& pos);
	~FxMemberIdentifier() override;

	FxExpression* Resolve(FCompileContext& ctx) override;

	FxExpression* Object;
};
