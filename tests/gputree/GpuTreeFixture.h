#pragma once
// A CHrdwTree on a live GL context with the project's Cg sources.
#include <gtest/gtest.h>

#include <memory>

#include "gputree/CHrdwTree.h"
#include "gputree/CgPrograms.h"
#include "tests/support/CgPrograms.h"

class GpuTree : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureCgPrograms();
    m_Tree = std::make_unique<CHrdwTree>(4);
  }

  std::unique_ptr<CHrdwTree> m_Tree;
};
