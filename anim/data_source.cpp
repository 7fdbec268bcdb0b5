// CAnimBase's data source: the value of the animation's variable in the top
// loaded run at a display time (typed in, or the engine's initial, final or
// special time), and the lookup of named parameters for range bounds.
#include "anim/data_source.h"

#include <algorithm>
#include <cmath>

#include "anim/animkit_app.h"
#include "anim/general_page.h"
#include "common/anim_base.h"
#include "common/control_records.h"
#include "common/general_container.h"

bool AnimSeriesValueAt(const float* times, const float* values, int count, float display_time, float* value) {
  if (count <= 0) return false;
  if (count == 1) {
    *value = values[0];
    return true;
  }
  // Times are saved in increasing order: the last one not after the display
  // time holds the value shown from then until the next saved time (the
  // last saved value stays shown after the run's end).
  int found = -1;
  for (int i = 0; i < count; ++i) {
    if (times[i] > display_time) break;
    found = i;
  }
  if (found < 0) return false;
  *value = values[found];
  return true;
}

int CAnimBase::RequestSeries(CTrevikData* request) { return AnimSendCommand(109, 2, request); }

int CAnimBase::GetValueAtTime(float* value, CString* variable) {
  SetVariableName(variable);
  if (!variable) return -1;
  if (!m_bUseRunValue) return 1;
  if (m_bTimeFromEngine) {
    // Without an engine nobody fills the times: the stored display time stays.
    float times[3] = {m_fDisplayTime, m_fDisplayTime, m_fDisplayTime};
    AnimSendCommand(109, 20, times);
    m_fDisplayTime = times[m_nTimeChoice >= 0 && m_nTimeChoice <= 2 ? m_nTimeChoice : 0];
  }
  CStringArray runs;
  AnimSendCommand(109, 5, &runs);
  if (runs.GetSize() == 0) return 1;
  CTrevikData request(-1, runs[0], *variable, u"Time", 0, 0);
  const int n = RequestSeries(&request);
  const int count = std::min<int>({n, request.nPoints, int(request.pTimes.GetSize()), int(request.pValues.GetSize())});
  if (count > 0) AnimSeriesValueAt(request.pTimes.GetData(), request.pValues.GetData(), count, m_fDisplayTime, value);
  return 1;
}

void CAnimBase::LoadGeneralPage(CGeneralDialog* page) const {
  page->m_bUseRunValue = m_bUseRunValue;
  page->m_fDisplayTime = m_fDisplayTime;
  page->m_nTimeChoice = m_nTimeChoice;
  page->m_bTimeFromEngine = m_bTimeFromEngine;
}

void CAnimBase::StoreGeneralPage(const CGeneralDialog* page) {
  m_bUseRunValue = page->m_bUseRunValue;
  m_fDisplayTime = page->m_fDisplayTime;
  m_nTimeChoice = page->m_nTimeChoice;
  m_bTimeFromEngine = page->m_bTimeFromEngine;
}

double GetParameterValue(const CString& name, double fallback) {
  DELVOVALUE record;
  record.fValue = AnimNA();  // unanswered counts as NA
  record.strName = name;
  AnimSendCommand(107, reinterpret_cast<intptr_t>(&record), nullptr);
  return AnimIsNA(record.fValue) ? fallback : double(record.fValue);
}

int GetParameterValueInt(const CString& name, int fallback) {
  const double v = GetParameterValue(name, double(fallback));
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return int(v);
}

float GetParameterValueFloat(const CString& name, float fallback) {
  if (name.IsEmpty()) return fallback;
  return float(GetParameterValue(name, double(fallback)));
}

void AnimReadParameterNames(CArchive& ar, int* use, CString* lower, CString* upper) {
  int32_t flag = 0;
  ar >> flag >> *lower >> *upper;
  *use = flag;
}
