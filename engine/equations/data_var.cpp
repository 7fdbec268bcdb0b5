// The data-time axis and the list of the run's data variables.
#include "engine/equations/data_var.h"

data_axis_t data_axis;
data_var* data_var_list = nullptr;

data_var* find_data_variable(int32_t slot) {
  for (data_var* v = data_var_list; v; v = v->next)
    if (v->slot == slot) return v;
  return nullptr;
}
