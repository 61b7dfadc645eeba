#include "launcher/ui/symbols.h"

#include <algorithm>
#include <cmath>

namespace
{

ImVec2 At(ImVec2 centre, float size, float x, float y)
{
	// x and y from -0.5 to 0.5 of the symbol's box.
	return {centre.x + x * size, centre.y + y * size};
}

void Checkmark(ImDrawList* list, ImVec2 centre, float size, ImU32 color, float thickness)
{
	const ImVec2 points[] = {At(centre, size, -0.32f, 0.0f), At(centre, size, -0.1f, 0.24f),
		At(centre, size, 0.34f, -0.26f)};
	list->AddPolyline(points, 3, color, ImDrawFlags_None, thickness);
}

}

bool DrawSymbol(ImDrawList* list, std::string_view name, ImVec2 centre, float size, ImU32 color)
{
	const float thickness = std::max(1.5f, size / 10);
	if (name == "plus")
	{
		list->AddLine(At(centre, size, -0.4f, 0), At(centre, size, 0.4f, 0), color, thickness * 1.3f);
		list->AddLine(At(centre, size, 0, -0.4f), At(centre, size, 0, 0.4f), color, thickness * 1.3f);
	}
	else if (name == "gear")
	{
		const int teeth = 8;
		for (int tooth = 0; tooth < teeth; tooth++)
		{
			const float angle = float(tooth) * 6.2831853f / teeth;
			const ImVec2 direction(std::cos(angle), std::sin(angle));
			list->AddLine({centre.x + direction.x * size * 0.28f, centre.y + direction.y * size * 0.28f},
				{centre.x + direction.x * size * 0.48f, centre.y + direction.y * size * 0.48f}, color,
				thickness * 1.6f);
		}
		list->AddCircle(centre, size * 0.3f, color, 24, thickness * 1.2f);
		list->AddCircle(centre, size * 0.1f, color, 12, thickness);
	}
	else if (name == "trash")
	{
		list->AddLine(At(centre, size, -0.4f, -0.3f), At(centre, size, 0.4f, -0.3f), color, thickness);
		list->AddRect(At(centre, size, -0.12f, -0.44f), At(centre, size, 0.12f, -0.3f), color, 1, 0, thickness);
		const ImVec2 body[] = {At(centre, size, -0.3f, -0.3f), At(centre, size, -0.24f, 0.44f),
			At(centre, size, 0.24f, 0.44f), At(centre, size, 0.3f, -0.3f)};
		list->AddPolyline(body, 4, color, ImDrawFlags_None, thickness);
		for (float x : {-0.1f, 0.1f})
			list->AddLine(At(centre, size, x, -0.16f), At(centre, size, x, 0.3f), color, thickness * 0.8f);
	}
	else if (name == "pencil")
	{
		const ImVec2 outline[] = {At(centre, size, 0.28f, -0.42f), At(centre, size, 0.42f, -0.28f),
			At(centre, size, -0.24f, 0.38f), At(centre, size, -0.42f, 0.42f), At(centre, size, -0.38f, 0.24f)};
		list->AddPolyline(outline, 5, color, ImDrawFlags_Closed, thickness);
		list->AddLine(At(centre, size, 0.16f, -0.3f), At(centre, size, 0.3f, -0.16f), color, thickness);
	}
	else if (name == "magnifyingglass")
	{
		list->AddCircle(At(centre, size, -0.08f, -0.08f), size * 0.28f, color, 24, thickness * 1.2f);
		list->AddLine(At(centre, size, 0.13f, 0.13f), At(centre, size, 0.42f, 0.42f), color, thickness * 1.8f);
	}
	else if (name == "ellipsis.circle")
	{
		list->AddCircle(centre, size * 0.45f, color, 28, thickness);
		for (float x : {-0.22f, 0.0f, 0.22f})
			list->AddCircleFilled(At(centre, size, x, 0), size * 0.06f, color, 8);
	}
	else if (name == "checkmark")
		Checkmark(list, centre, size, color, thickness * 1.4f);
	else if (name == "checkmark.circle" || name == "checkmark.circle.fill")
	{
		if (name == "checkmark.circle.fill")
		{
			list->AddCircleFilled(centre, size * 0.46f, color, 28);
			Checkmark(list, centre, size * 0.8f, IM_COL32(0, 0, 0, (color >> IM_COL32_A_SHIFT) & 0xFF), thickness * 1.3f);
		}
		else
		{
			list->AddCircle(centre, size * 0.46f, color, 28, thickness);
			Checkmark(list, centre, size * 0.8f, color, thickness * 1.3f);
		}
	}
	else if (name == "circle")
		list->AddCircle(centre, size * 0.46f, color, 28, thickness);
	else if (name == "arrow.up" || name == "arrow.down")
	{
		const float sign = name == "arrow.up" ? -1.0f : 1.0f;
		list->AddLine(At(centre, size, 0, -0.4f * sign), At(centre, size, 0, 0.4f * sign), color, thickness);
		const ImVec2 head[] = {At(centre, size, -0.28f, 0.12f * sign), At(centre, size, 0, 0.4f * sign),
			At(centre, size, 0.28f, 0.12f * sign)};
		list->AddPolyline(head, 3, color, ImDrawFlags_None, thickness);
	}
	else if (name == "chevron.left" || name == "chevron.right")
	{
		const float sign = name == "chevron.left" ? 1.0f : -1.0f;
		const ImVec2 points[] = {At(centre, size, 0.16f * sign, -0.38f), At(centre, size, -0.16f * sign, 0),
			At(centre, size, 0.16f * sign, 0.38f)};
		list->AddPolyline(points, 3, color, ImDrawFlags_None, thickness * 1.3f);
	}
	else if (name == "person.3.fill")
	{
		// Three figures, the middle one in front.
		for (float x : {-0.3f, 0.3f, 0.0f})
		{
			const float lift = x == 0.0f ? 0.0f : -0.06f;
			list->AddCircleFilled(At(centre, size, x, -0.18f + lift), size * 0.13f, color, 12);
			list->AddRectFilled(At(centre, size, x - 0.17f, 0.02f + lift), At(centre, size, x + 0.17f, 0.34f + lift),
				color, size * 0.12f, ImDrawFlags_RoundCornersTop);
		}
	}
	else if (name == "arrow.down.app" || name == "arrow.down.circle")
	{
		if (name == "arrow.down.app")
			list->AddRect(At(centre, size, -0.44f, -0.44f), At(centre, size, 0.44f, 0.44f), color, size * 0.18f, 0,
				thickness);
		else
			list->AddCircle(centre, size * 0.46f, color, 28, thickness);
		list->AddLine(At(centre, size, 0, -0.24f), At(centre, size, 0, 0.22f), color, thickness);
		const ImVec2 head[] = {At(centre, size, -0.16f, 0.06f), At(centre, size, 0, 0.22f),
			At(centre, size, 0.16f, 0.06f)};
		list->AddPolyline(head, 3, color, ImDrawFlags_None, thickness);
	}
	else
		return false;
	return true;
}
