#include <gtest/gtest.h>

#include "scripting/vm/vm.h"

namespace
{

TEST(OpcodeConstantOperands, RegisterFormsReplaceTheConstantPlace)
{
	struct Case
	{
		int op;
		int registerForm;
		int position;
		int kind;
	};
	const Case cases[] = {
		{OP_ADD_RK, OP_ADD_RR, 4, 0},
		{OP_SUB_KR, OP_SUB_RR, 2, 0},
		{OP_LB, OP_LB_R, 4, 0},
		{OP_SDP, OP_SDP_R, 4, 0},
		{OP_CALL_K, OP_CALL, 1, 3},
		{OP_DYNCAST_K, OP_DYNCAST_R, 4, 3},
		{OP_MULVF2_RK, OP_MULVF2_RR, 4, 1},
		{OP_DIVF_KR, OP_DIVF_RR, 2, 1},
		{OP_LEF_RK, OP_LEF_RR, 4, 1},
		{OP_ADDA_RK, OP_ADDA_RR, 4, 0},
	};
	for (const Case& c : cases)
	{
		const VMOpConstantOperand& form = OpConstantOperand(c.op);
		EXPECT_EQ(form.RegisterForm, c.registerForm) << OpInfo[c.op].Name << " " << c.op;
		EXPECT_EQ(form.Position, c.position) << c.op;
		EXPECT_EQ(form.KonstType, c.kind) << c.op;
	}
	// Register forms, constants in the 16-bit field and vector constants
	// have nothing to switch to.
	for (int op : {int(OP_ADD_RR), int(OP_LK), int(OP_LKF), int(OP_BOUND_K), int(OP_EQV2_K), int(OP_MOV), -1, 300})
	{
		EXPECT_EQ(OpConstantOperand(op).Position, 0) << op;
	}
}

}
