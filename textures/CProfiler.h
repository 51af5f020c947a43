#pragma once
// The process-wide profiler: named per-frame quantities with their recent history and
// a value range per display group, and a millisecond clock. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "textures/CProfilerVar.h"

class CFont;

class CProfiler {
 public:
  static constexpr int32_t kTimerGroup = 0;
  static constexpr int32_t kVariableGroup = 1000;
  static constexpr uint32_t kVariableColour = 0xFF0000;

  // The profiler, made on the first call (which writes "Profiler initialized" on
  // standard error).
  static CProfiler& instance();

  // Milliseconds of the performance counter, not rounded.
  double clock() const;

  // Registers a timer (group 0) or a variable bound to `value` (colour 0xFF0000, group
  // 1000; `value` not null, outliving the profiler) and returns its index.
  int addTimer(const char* name, uint32_t colour);
  int addVariable(const char* name, const double* value);

  // Samples one variable now (see CProfilerVarData::sample).
  void sample(CProfilerVarData& variable);

  // Samples every variable in registration order, then sets each group's range to the
  // smallest minimum and the largest maximum of its own variables.
  void step();

  CProfilerVarData& variable(int index) { return *m_Vars.at(size_t(index)); }
  int variableCount() const { return int(m_Vars.size()); }
  // Group number to (lower, upper).
  const std::map<int32_t, std::pair<double, double>>& groups() const { return m_Groups; }

  // The font of the on-screen text, kept for a display of the histories (not owned).
  void setFont(CFont* font) { m_Font = font; }
  CFont* font() const { return m_Font; }

 private:
  CProfiler();

  std::vector<std::unique_ptr<CProfilerVarData>> m_Vars;
  std::map<int32_t, std::pair<double, double>> m_Groups;
  uint64_t m_TicksPerMs;
  CFont* m_Font = nullptr;
};
