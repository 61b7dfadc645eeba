#include "views/label.h"

#include "views/drawing_context.h"

void Label::draw(DrawingContext& context) const
{
	if (!content.empty())
		context.drawText(content, typeface, color, bounds(), alignment);
}
