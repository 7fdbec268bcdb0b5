// The interpreter's service for the instructions that take whole vectors:
// the vector built-ins, the allocation and market-clearing built-ins, the
// solver and the matrix inverse. Descriptor cells on the stack hold arena
// offsets; each becomes a vector_arg over the run arena here.
#include <cmath>

#include "engine/equations/allocation.h"
#include "engine/equations/market_clearing.h"
#include "engine/equations/matrix_inverse.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/solver.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/vector_builtins.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

namespace {


// The model whose subscript descriptors the arena's descriptors name.
model_db descriptor_model() { return sim_model ? sim_model : current_model; }

// Must cover the largest vector count in vector_family_service, the 8 of OP_ALLOC_MULTI, because
// that count indexes a fixed array.
constexpr int MAX_VECTOR_ARGS = 8;

}  // namespace

bool vector_arg_from_descriptor(uint32_t descriptor, vector_arg* out) {
  const run_arena& ar = interp_arena;
  *out = vector_arg{};
  // Descriptors are four words each. If they start at offset 100 and there are 3, then 100, 104
  // and 108 are accepted, while 102 and 112 are refused. The lower bound is tested first because
  // the subtraction is unsigned. On failure the output stays empty, and vector_arg::fits rejects
  // every range on it.
  if (!ar.words || descriptor < ar.descriptors || (descriptor - ar.descriptors) % 4 != 0 ||
      (descriptor - ar.descriptors) / 4 >= ar.descriptor_count || uint64_t(descriptor) + 4 > ar.size)
    return false;
  const uint32_t* d = ar.words + descriptor;
  uint32_t current = d[VD_CURRENT], first_cell = d[VD_FIRST_CELL];
  // The first cell must be one of the run's cells, which also keeps the subtraction from cells_end
  // below from wrapping. The current element need only lie in the arena here; whether a range from
  // it stays inside the variable is decided by vector_arg::fits.
  if (first_cell < ar.cells_begin || first_cell >= ar.cells_end || current >= ar.size) return false;

  subscript_descriptor shape;
  // A variable without dimensions, with a mask or with an unreadable subscript descriptor counts
  // as a single element.
  uint32_t count = 1;
  if (read_subscript_descriptor(descriptor_model(), d[VD_SUBSCRIPTS], &shape) && !shape.is_mask()) {
    out->dimensions = shape.dimensions;
    for (uint16_t i = 0; i < shape.dimensions; ++i) {
      out->sizes[i] = shape.sizes[i];
      out->families[i] = shape.families[i];
    }
    if (shape.dimensions) count = shape.count;
  }
  // Never let a variable reach beyond the cells of the run.
  if (count > ar.cells_end - first_cell) count = ar.cells_end - first_cell;
  out->base = ar.cells() + first_cell;
  out->first = ar.cells() + current;
  out->element_count = count;
  return true;
}

// Works in two passes: the first switch says how many leading cells are vectors and they are all
// converted, then the second switch calls the built-in with the scalar cells after them. A new
// opcode needs a case in both.
float vector_family_service(uint32_t opcode, const uint32_t*, float* a, int count) {
  int vectors = 0;
  switch (opcode) {
    case OP_VECTOR_ELEMENT: case OP_VECTOR_LOOKUP: case OP_SHIFT_IF: vectors = 1; break;
    case OP_SORT_ORDER: case OP_RANK: case OP_PRIORITY_PROFILE: case OP_PRIORITY_PROFILE_0:
    case OP_ALLOC_PRICE: case OP_MATRIX_INVERSE: vectors = 2; break;
    case OP_REORDER: case OP_ALLOC_PRIORITY: case OP_ALLOC_WIDTH: vectors = 3; break;
    case OP_ALLOC_PRIORITY_2D: vectors = 4; break;
    case OP_SOLVE: vectors = 5; break;
    case OP_ALLOC_MULTI: vectors = 8; break;
    default: return na_value();
  }
  vector_arg v[MAX_VECTOR_ARGS];
  for (int i = 0; i < vectors; ++i) {
    // A vector cell carries an arena offset, not a number, so it is read with cell_offset. One bad
    // descriptor gives NA before any built-in runs.
    if (i >= count || !vector_arg_from_descriptor(cell_offset(a[i]), &v[i])) {
      report_message(LEVEL_INTERNAL, "A vector argument names no vector");
      return na_value();
    }
  }
  double r;
  switch (opcode) {
    case OP_VECTOR_ELEMENT: r = vector_element_at(v[0], a[1]); break;
    case OP_VECTOR_LOOKUP: r = vector_lookup(v[0], a[1], a[2], a[3], a[4]); break;
    case OP_SHIFT_IF: r = shift_vector_on_condition(v[0], a[1], a[2], a[3], a[4]); break;
    // Sort order and rank share one function; its last argument selects between them.
    case OP_SORT_ORDER: r = vector_sort_order(v[0], v[1], a[2], 0); break;
    case OP_RANK: r = vector_sort_order(v[0], v[1], a[2], 1); break;
    case OP_REORDER: r = vector_reorder(v[0], v[1], v[2]); break;
    case OP_ALLOC_PRIORITY: r = allocate_by_priority(v[0], v[1], v[2], a[3]); break;
    case OP_ALLOC_PRIORITY_2D: r = allocate_by_priority_2d(v[0], v[1], v[2], v[3]); break;
    case OP_PRIORITY_PROFILE: r = priority_profile_value(v[0], v[1], a[2], PROFILE_DEMAND); break;
    case OP_PRIORITY_PROFILE_0: r = priority_profile_value(v[0], v[1], a[2], PROFILE_SUPPLY); break;
    case OP_ALLOC_WIDTH:
      // The first scalar is cut to a whole number toward zero, so 2.9 counts as 2.
      r = allocate_by_priority_width(v[0], v[1], v[2], std::trunc(double(a[3])), a[4], a[5]);
      break;
    case OP_ALLOC_PRICE: r = find_allocation_price(v[0], v[1], std::trunc(double(a[2])), a[3], a[4]); break;
    case OP_ALLOC_MULTI:
      r = allocate_multi_source(multi_source_args{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
      break;
    case OP_SOLVE: r = solve_implicit_system(v[0], v[1], v[2], v[3], v[4], a[5], a[6], a[7], a[8], a[9]); break;
    case OP_MATRIX_INVERSE: r = matrix_inverse(v[0], v[1], a[2]); break;
    default: return na_value();
  }
  // The built-ins compute in double, and the result is narrowed to the interpreter's float cell.
  return static_cast<float>(r);
}

// Must run before the interpreter meets one of these instructions, since it reaches them through
// this table entry.
void bind_vector_family() { interp_services.family[FAM_VECTOR_FN] = vector_family_service; }
