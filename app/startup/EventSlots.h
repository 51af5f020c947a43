#pragma once
// The handlers of the application in the view manipulator's slots.

// Fills the view manipulator's application slots (render, key down, button, motion,
// reshape) with the handlers, each called on *g_Application (which must be set before
// an event arrives); reshape also sets the viewport and g_ScreenWidth x g_ScreenHeight.
void installApplicationHandlers();
