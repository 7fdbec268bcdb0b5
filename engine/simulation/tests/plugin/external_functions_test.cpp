// A test external function library: function 1 adds its arguments; every
// other function declines, so the engine reports the call as failed.
extern "C" __attribute__((visibility("default"))) int trevik_external(float* arguments, int count, int function) {
  if (function != 1) return 0;
  float sum = 0;
  for (int i = 0; i < count; ++i) sum += arguments[i];
  arguments[0] = sum;
  return 1;
}
