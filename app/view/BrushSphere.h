#pragma once
// The soft brush in the view: where the brush paints at full strength.

// When `hardness` is below 1: a wire sphere of the hardness radius (hardness times
// g_BrushRadius) around g_BrushCenter in the complement of the brush colour, drawn over
// the brush sphere (depth test off) and leaving the depth test on. Needs the view's
// matrices.
void drawHardnessSphere(double hardness);
