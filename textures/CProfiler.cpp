/*
 * Keeps the registered timers and variables and samples them once per step. Registration appends
 * to one list, and the position there is the index handed out, so entries are not removed or
 * reordered. After sampling, a step rebuilds the group ranges from the variables' extremes.
 */
#include "textures/CProfiler.h"

#include <algorithm>
#include <cstdio>

#include "vantor/System/PerformanceCounter.h"

CProfiler& CProfiler::instance() {
  // Never deleted, so it stays usable while other static objects are destroyed.
  static CProfiler* s_Profiler = new CProfiler();
  return *s_Profiler;
}

CProfiler::CProfiler() : m_TicksPerMs(Vantor::System::performanceFrequency() / 1000) {
  std::fprintf(stderr, "Profiler initialized\n");
}

double CProfiler::clock() const {
  return double(Vantor::System::performanceCounter()) / double(m_TicksPerMs);
}

int CProfiler::addTimer(const char* name, uint32_t colour) {
  m_Vars.push_back(std::make_unique<CProfilerTimer>(name, colour, kTimerGroup));
  return variableCount() - 1;
}

int CProfiler::addVariable(const char* name, const double* value) {
  m_Vars.push_back(std::make_unique<CProfilerVar>(name, value, kVariableColour, kVariableGroup));
  return variableCount() - 1;
}

void CProfiler::sample(CProfilerVarData& variable) {
  variable.sample(Vantor::System::performanceCounter());
}

void CProfiler::step() {
  for (const auto& v : m_Vars) sample(*v);
  if (m_Vars.empty()) return;

  // Every known group starts from the inverted overall range, so that its own
  // variables alone set it; a new group starts at (0, 0).
  double lowest = m_Vars.front()->minimum(), highest = m_Vars.front()->maximum();
  for (const auto& v : m_Vars) {
    lowest = std::min(lowest, v->minimum());
    highest = std::max(highest, v->maximum());
  }
  // With groups spanning 0 to 5 and 100 to 900, both start at (900, 0) and narrow to (0, 5) and
  // (100, 900).
  for (auto& group : m_Groups) group.second = {highest, lowest};
  for (const auto& v : m_Vars) {
    std::pair<double, double>& range = m_Groups[v->group()];
    range.first = std::min(range.first, v->minimum());
    range.second = std::max(range.second, v->maximum());
  }
}
