#include "simulation/actors/natives/action_conventions.h"

#include "world/actor.h"
#include "simulation/actors/states/label_storage.h"
#include "simulation/actors/states/pointer_selectors.h"
#include "utility/dmath.h"

namespace
{
// The FLOATBOB bit of AActor::flags2, as the flag table names it.
constexpr uint32_t FloatBobFlag = 0x80000;
}

AActor* ActionSelf(VMValue* param, int paramCount)
{
	if (paramCount < 1 || param[0].a == nullptr)
	{
		NullParam("\"self\"");
	}
	return static_cast<AActor*>(param[0].a);
}

FActionContext ActionContext(VMValue* param, int paramCount)
{
	FActionContext context;
	context.self = ActionSelf(param, paramCount);
	context.invoker = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	context.stateinfo = paramCount > 2 ? static_cast<FStateParamInfo*>(param[2].a) : nullptr;
	context.first = 3;
	return context;
}

FState* ActionStateArgument(const FActionContext& context, int labelNumber)
{
	AActor* owner = context.invoker != nullptr ? context.invoker : context.self;
	return StateLabels.GetState(labelNumber, owner != nullptr ? owner->GetClass() : nullptr, false);
}

AActor* ActionPointer(AActor* self, int selector)
{
	return COPY_AAPTR(self, selector);
}

uint32_t ActionAngle(double degrees)
{
	return DegreesToBAM(degrees);
}

double ActionSin(double degrees)
{
	return fasttrig.sin(ActionAngle(degrees));
}

double ActionCos(double degrees)
{
	return fasttrig.cos(ActionAngle(degrees));
}

double GetBobOffset(const AActor* actor, int levelTime)
{
	if (!(actor->flags2 & FloatBobFlag))
	{
		return 0;
	}
	return ActionSin((actor->FloatBobFactor * levelTime + actor->FloatBobPhase) * (360.0 / 64.0)) * 8 *
		actor->FloatBobStrength;
}
