/*
 * Checks the profiler's variables, timers and groups. A variable reads its value through a pointer
 * at each sample, a timer adds up what it is fed until the next sample, and step() samples them
 * and updates the group ranges.
 */
#include <gtest/gtest.h>

#include "textures/CProfiler.h"

TEST(ProfilerVar, RingHoldsTheLast100Samples) {
  double value = 0;
  CProfilerVar v("x", &value, 0xFF0000, 1000);
  for (int i = 0; i < 150; ++i) {
    value = i;
    v.sample(uint64_t(i));
  }
  EXPECT_EQ(v.count(), 150);
  // Samples 50 to 149, sample 100 at index 0.
  EXPECT_EQ(v.history()[0], 100);
  EXPECT_EQ(v.history()[49], 149);
  EXPECT_EQ(v.history()[50], 50);
  EXPECT_EQ(v.history()[99], 99);
  // The extremes outlive the ring: sample 0 has been overwritten and is still the minimum.
  EXPECT_EQ(v.minimum(), 0);
  EXPECT_EQ(v.maximum(), 149);
}

TEST(ProfilerVar, FirstSampleSetsBothExtremes) {
  // A negative value shows a maximum wrongly left at 0.
  double value = -7;
  CProfilerVar v("x", &value, 0xFF0000, 1000);
  EXPECT_FALSE(v.sampled());
  v.sample(0);
  EXPECT_TRUE(v.sampled());
  EXPECT_EQ(v.minimum(), -7);
  EXPECT_EQ(v.maximum(), -7);
}

TEST(ProfilerVar, IntervalSkipsEarlySamples) {
  double value = 1;
  CProfilerVar v("x", &value, 0xFF0000, 1000);
  v.setInterval(10);
  v.sample(100);
  v.sample(110);  // not more than 10 ticks later
  EXPECT_EQ(v.count(), 1);
  // This is 11 ticks after the sample taken at 100; counted from the skipped call at 110 it would
  // be 1.
  v.sample(111);
  EXPECT_EQ(v.count(), 2);
}

TEST(ProfilerTimer, SampleResetsTheValue) {
  CProfilerTimer t("draw", 0xFFFF00, 0);
  EXPECT_TRUE(t.isTimer());
  t.sample(0);  // nobody fed it
  EXPECT_EQ(t.history()[0], 0);
  t.add(5);
  t.add(7);
  t.sample(1);
  // The sum 5 + 7 = 12 went into the sample before, so this one reads 0.
  t.sample(2);
  EXPECT_EQ(t.history()[1], 12);
  EXPECT_EQ(t.history()[2], 0);
  EXPECT_EQ(t.maximum(), 12);
}

TEST(Profiler, StepSamplesAllAndSetsGroupRanges) {
  CProfiler& p = CProfiler::instance();
  ASSERT_EQ(&p, &CProfiler::instance());
  double fps = 60;
  const int f = p.addVariable("FPS", &fps);
  const int draw = p.addTimer("draw", 0xFFFF00);
  EXPECT_EQ(p.variable(f).colour(), 0xFF0000u);
  EXPECT_EQ(p.variable(f).group(), 1000);
  EXPECT_EQ(p.variable(draw).group(), 0);
  // A group seen first starts at (0, 0); later each holds only its own range.
  p.step();
  EXPECT_EQ(p.groups().at(1000), std::make_pair(0.0, 60.0));
  EXPECT_EQ(p.groups().at(0), std::make_pair(0.0, 0.0));
  fps = 30;
  static_cast<CProfilerTimer&>(p.variable(draw)).add(4);
  p.step();
  EXPECT_EQ(p.variable(f).count(), 2);
  EXPECT_EQ(p.groups().at(1000), std::make_pair(30.0, 60.0));
  EXPECT_EQ(p.groups().at(0), std::make_pair(0.0, 4.0));

  const double t0 = p.clock();
  EXPECT_GE(p.clock(), t0);
}
