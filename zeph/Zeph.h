#pragma once
// The extension loader in one include: the entry-point pointers (called by their GL
// names), the plugins with ZEPH_LOAD and ZEPH_REQUIRE, and zephInit.

#include "zeph/EntryPoints.h"
#include "zeph/Plugins.h"
#include "zeph/ZephInit.h"
