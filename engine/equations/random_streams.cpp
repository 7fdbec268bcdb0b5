// Random streams: the family lists, creating and finding a stream, the seed a
// stream starts from, and the operations that keep runs reproducible.
#include "engine/equations/random_streams.h"

#include <climits>
#include <cmath>
#include <new>

#include "engine/equations/random_distributions.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"

random_family_settings optimizer_random_settings = {RANDOM_LINEAR, -1};
random_family_settings sensitivity_random_settings = {RANDOM_LINEAR, 1234};
random_links_t random_links;

namespace {

// Model streams come from a pool of their own, freed whole at each reset.
constexpr uint32_t MODEL_POOL_CHUNK = 852;
// Analysis streams when no run pool is offered (tools working outside a run).
constexpr uint32_t SPARE_POOL_CHUNK = 4096;
constexpr int32_t LARGEST_HALVED_SEED = 2147428874;  // + 54773 is INT_MAX
constexpr int32_t SEED_OF_INT_MIN = 1073741823;

random_stream* lists[RANDOM_FAMILY_COUNT] = {};
mem_pool* model_pool = nullptr;
mem_pool* spare_pool = nullptr;

// NaN seeds match each other: otherwise every draw with one would make a
// stream that no later draw finds again.
bool same_seed(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

int32_t truncate_seed(double seed) {
  if (!(seed > -2147483649.0 && seed < 2147483648.0)) return INT_MIN;
  return static_cast<int32_t>(seed);
}

random_generator_kind kind_for(int family) {
  int32_t kind = 0;
  if (family == RANDOM_OPTIMIZER) kind = optimizer_random_settings.generator_kind;
  if (family == RANDOM_SENSITIVITY) kind = sensitivity_random_settings.generator_kind;
  return kind == 1 ? RANDOM_SUBTRACTIVE : RANDOM_LINEAR;
}

void initialise(random_stream* s) {
  if (s->generator == RANDOM_SUBTRACTIVE)
    subtractive_generator_init(s);
  else
    linear_generator_init(s);
  s->state.deviate_waiting = 0;
}

void* allocate(int family, size_t bytes) {
  if (family == RANDOM_MODEL) {
    if (!model_pool) model_pool = pool_create(MODEL_POOL_CHUNK);
    return pool_alloc(model_pool, bytes);
  }
  mem_pool* pool = random_links.run_pool ? random_links.run_pool() : nullptr;
  if (!pool) {
    if (!spare_pool) spare_pool = pool_create(SPARE_POOL_CHUNK);
    pool = spare_pool;
  }
  return pool_alloc(pool, bytes);
}

// Whether the run saves the streams' states at every step: methods that
// evaluate the rates more than once per step, and every game, whose next
// interval starts from the states saved at the last step of the one before.
// A stream made in such a run keeps its fresh state as saved, so that a
// number drawn again at that step is the same number.
bool saves_every_step() {
  int32_t method = random_links.integration_method ? random_links.integration_method() : 0;
  return (method != 0 && method != 2) || game_state > 0;
}

}  // namespace

void reset_random_family_settings() {
  optimizer_random_settings = {RANDOM_LINEAR, -1};
  sensitivity_random_settings = {RANDOM_LINEAR, 1234};
}

int32_t random_seed_value(const random_stream* stream) {
  int32_t s;
  if (stream->seed != 0) {
    s = truncate_seed(stream->seed);
  } else if (stream->family == RANDOM_OPTIMIZER) {
    s = optimizer_random_settings.default_seed;
  } else if (stream->family == RANDOM_SENSITIVITY) {
    s = sensitivity_random_settings.default_seed;
  } else {
    double noise = 0;
    if (!random_links.noise_seed || !random_links.noise_seed(&noise)) return RANDOM_DEFAULT_MODEL_SEED;
    s = truncate_seed(noise);
  }
  if (s == INT_MIN) return SEED_OF_INT_MIN;
  if (s < 0) s = -s;
  if (s > LARGEST_HALVED_SEED) s /= 2;
  return s;
}

random_stream* create_random_stream(int family, double seed) {
  family = random_family_of(family);
  if (seed == 0 && lists[family]) return lists[family];
  auto* s = new (allocate(family, sizeof(random_stream))) random_stream{};
  s->seed = seed;
  s->family = static_cast<uint8_t>(family);
  if (!lists[family]) {
    if (seed == 0)
      lists[family] = s;
    else
      create_random_stream(family, 0);
  }
  if (seed != 0) {
    random_stream* last = lists[family];
    while (last->next) last = last->next;
    last->next = s;
  }
  s->generator = kind_for(family);
  initialise(s);
  if (family == RANDOM_MODEL && saves_every_step()) {
    s->saved = new (allocate(family, sizeof(random_state))) random_state{};
    *s->saved = s->state;
  }
  return s;
}

random_stream* random_stream_list(int family) { return lists[random_family_of(family)]; }

random_stream* random_stream_of(int family, double seed) {
  family = random_family_of(family);
  for (random_stream* s = lists[family]; s; s = s->next)
    if (same_seed(s->seed, seed)) return s;
  return create_random_stream(family, seed);
}

double random_next(random_stream* stream) {
  if (stream->generator == RANDOM_SUBTRACTIVE) return subtractive_generator_next(stream);
  return linear_generator_next(stream);
}

double random_draw(int family, double seed) { return random_next(random_stream_of(family, seed)); }

double random_uniform(int family, double min, double max, double seed) {
  if (std::isnan(min) || std::isnan(max) || std::isnan(seed) || min > max) {
    report_invalid_random_parameters(family, "RANDOM UNIFORM");
    return na_value();
  }
  return min + random_draw(family, seed) * (max - min);
}

void reset_random_streams(int keep) {
  if (model_pool) pool_destroy(model_pool);
  model_pool = nullptr;
  lists[RANDOM_MODEL] = nullptr;
  if (keep) return;
  lists[RANDOM_OPTIMIZER] = nullptr;
  lists[RANDOM_SENSITIVITY] = nullptr;
  if (spare_pool) pool_destroy(spare_pool);
  spare_pool = nullptr;
}

void save_random_states() {
  for (random_stream* s = lists[RANDOM_MODEL]; s; s = s->next) {
    if (!s->saved) s->saved = new (allocate(RANDOM_MODEL, sizeof(random_state))) random_state{};
    *s->saved = s->state;
  }
}

void restore_random_states() {
  for (random_stream* s = lists[RANDOM_MODEL]; s; s = s->next)
    if (s->saved) s->state = *s->saved;
}

void reseed_random_streams(int family) {
  for (random_stream* s = lists[random_family_of(family)]; s; s = s->next) initialise(s);
}
