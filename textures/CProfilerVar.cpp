/*
 * Records samples in a ring with running extremes; the timer clears its sum only after the base
 * call, which reads it through value().
 */
#include "textures/CProfilerVar.h"

CProfilerVarData::CProfilerVarData(const char* name, uint32_t colour, int32_t group)
    : m_Name(name), m_Colour(colour), m_Group(group) {}

void CProfilerVarData::sample(uint64_t now) {
  if (m_Sampled && m_Interval >= 0 && now - m_LastSample <= uint64_t(m_Interval)) return;
  const double v = value();
  // Without the first-sample test, values from 5 to 9 would report a minimum of 0.
  if (!m_Sampled || v > m_Max) m_Max = v;
  if (!m_Sampled || v < m_Min) m_Min = v;
  m_History[m_Count % kHistory] = v;
  ++m_Count;
  m_LastSample = now;
  m_Sampled = true;
}

CProfilerTimer::CProfilerTimer(const char* name, uint32_t colour, int32_t group)
    : CProfilerVarData(name, colour, group) {}

void CProfilerTimer::sample(uint64_t now) {
  CProfilerVarData::sample(now);
  m_Value = 0;
}

CProfilerVar::CProfilerVar(const char* name, const double* value, uint32_t colour, int32_t group)
    : CProfilerVarData(name, colour, group), m_Value(value) {}
