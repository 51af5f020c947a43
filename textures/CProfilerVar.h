#pragma once
// The quantities the profiler follows: each keeps its last 100 samples in a ring and
// the extremes of all its samples.
#include <cstdint>
#include <string>

class CProfilerVarData {
 public:
  static constexpr int kHistory = 100;

  // `colour` is 0xRRGGBB; `group` the display group whose range the variable shares.
  CProfilerVarData(const char* name, uint32_t colour, int32_t group);
  virtual ~CProfilerVarData() = default;

  // The value a sample would take now.
  virtual double value() const = 0;

  // Takes a sample at performance-counter reading `now` unless the last one is less
  // than interval() ticks old: the value goes to history()[count() mod 100] and into
  // the extremes (the first sample sets both).
  virtual void sample(uint64_t now);

  virtual bool isTimer() const = 0;

  const double* history() const { return m_History; }
  double maximum() const { return m_Max; }
  double minimum() const { return m_Min; }
  int64_t count() const { return m_Count; }
  const std::string& name() const { return m_Name; }
  uint32_t colour() const { return m_Colour; }
  bool sampled() const { return m_Sampled; }
  int32_t group() const { return m_Group; }
  // Least ticks between two samples; negative: sample every time.
  int64_t interval() const { return m_Interval; }
  void setInterval(int64_t ticks) { m_Interval = ticks; }

 private:
  double m_History[kHistory] = {};
  double m_Max = 0, m_Min = 0;
  int64_t m_Count = 0;
  std::string m_Name;
  uint32_t m_Colour;
  bool m_Sampled = false;
  int64_t m_Interval = -1;
  uint64_t m_LastSample = 0;
  int32_t m_Group;
};

// Milliseconds accumulated by add() since the last sample, which resets them to 0.
class CProfilerTimer : public CProfilerVarData {
 public:
  CProfilerTimer(const char* name, uint32_t colour, int32_t group);
  double value() const override { return m_Value; }
  void sample(uint64_t now) override;
  bool isTimer() const override { return true; }
  void add(int32_t milliseconds) { m_Value += milliseconds; }

 private:
  int32_t m_Value = 0;
};

// A double owned elsewhere, read at each sample.
class CProfilerVar : public CProfilerVarData {
 public:
  // `value` (not null) must outlive the variable.
  CProfilerVar(const char* name, const double* value, uint32_t colour, int32_t group);
  double value() const override { return *m_Value; }
  bool isTimer() const override { return false; }

 private:
  const double* m_Value;
};
