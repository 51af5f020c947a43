#pragma once
// The GL context of GlContext.h plus the octree programs' Cg set-up (initCgPrograms and
// the project's cg folder), for tests that build a CHrdwTree. Link test_cgprograms.

namespace testsupport {

// Runs ensureGlContext, then initCgPrograms and setCgPath once (their console lines
// are swallowed); later calls do nothing.
void ensureCgPrograms();

}  // namespace testsupport
