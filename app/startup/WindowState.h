#pragma once
// The view and the fixed GL state the window starts with (start-up, and the frame
// benchmark that draws as the program does).

// The initial rotation and translation of the view manipulator.
void setInitialView();

// Depth test, back-face culling and normalised normals on, and the mesh's material:
// diffuse (234, 220, 161) / 255, specular 0.3, shininess 30. Needs a GL context.
void setFixedGlState();
