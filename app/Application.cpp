/*
 * Defines the global application pointer, null until it is set.
 */
#include "app/Application.h"

Application* g_Application = nullptr;
