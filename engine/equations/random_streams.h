#pragma once
// Random streams: every random number of the engine comes from a stream, a
// uniform generator with its own state, named by a family and a seed. The
// model family serves the random functions of equations, the optimiser and
// sensitivity families serve the analysis tools. Seed 0 is the family's
// default stream; other seeds give independent streams, so a model can keep
// its random inputs apart by giving them different seeds.
//
// Each family keeps one list whose head is its default stream; other streams
// follow in order of creation. Streams live until reset_random_streams.
#include <cstdint>
#include <vector>
#include <string>

struct mem_pool;

enum random_family : int { RANDOM_MODEL = 0, RANDOM_OPTIMIZER = 1, RANDOM_SENSITIVITY = 2 };
constexpr int RANDOM_FAMILY_COUNT = 3;
// Any number other than the optimiser's and the sensitivity family's is the
// model family.
inline int random_family_of(int family) {
  return family == RANDOM_OPTIMIZER || family == RANDOM_SENSITIVITY ? family : RANDOM_MODEL;
}

enum random_generator_kind : uint8_t { RANDOM_LINEAR = 0, RANDOM_SUBTRACTIVE = 1 };

constexpr int LINEAR_TABLE_SIZE = 98;
constexpr int SUBTRACTIVE_STATE_SIZE = 56;

struct linear_generator_state {
  float table[LINEAR_TABLE_SIZE];
  int32_t x1, x2, x3;
};
struct subtractive_generator_state {
  int32_t state[SUBTRACTIVE_STATE_SIZE];
  int32_t next, nextp;
};

// The whole state of a stream, copied as one block by save and restore. The
// normal distribution's second deviate lives here too, so that it travels
// with the numbers it came from.
struct random_state {
  union {
    linear_generator_state linear;
    subtractive_generator_state subtractive;
  };
  float cached_deviate;
  uint8_t deviate_waiting;
};

struct random_stream {
  random_generator_kind generator;
  double seed;         // as the caller gave it; 0 is the default stream
  random_state* saved; // save_random_states' copy (model family), or null
  random_state state;
  uint8_t family;
  random_stream* next; // next stream of the same family
};

// ---- what other parts set ----
// The generator kind and default seed of the optimiser and the sensitivity
// families, set from their control files. Defaults: linear and -1 for the
// optimiser, linear and 1234 for sensitivity.
struct random_family_settings {
  int32_t generator_kind;
  int32_t default_seed;
};
extern random_family_settings optimizer_random_settings;
extern random_family_settings sensitivity_random_settings;
void reset_random_family_settings();

// The model's default seed when the model has no "NOISE SEED".
constexpr int32_t RANDOM_DEFAULT_MODEL_SEED = 4487556;

// Services of the model and the run that streams and distributions read.
// Unset entries mean: no "NOISE SEED" variable, Euler integration, no run
// pool (streams of the analysis families then come from a pool of their own),
// and a variable shown by its slot number.
struct random_links_t {
  // The current value of the model's "NOISE SEED"; false when it has none.
  bool (*noise_seed)(double* value) = nullptr;
  // The run's integration method (0 Euler, 2 Difference, others evaluate the
  // rates more than once per step).
  int32_t (*integration_method)() = nullptr;
  // The pool of the current run, which frees analysis streams with the run.
  mem_pool* (*run_pool)() = nullptr;
  // The name and elements of the variable of a value slot, for messages.
  std::string (*slot_name)(int32_t slot) = nullptr;
};
extern random_links_t random_links;

// ---- streams ----
// The next uniform number in [0, 1) of stream (family, seed), created on first
// use. Seeds compare as doubles: 1.5 and 1 are different streams.
double random_draw(int family, double seed);
// min + u * (max - min) with the next number of (family, seed); NA and a
// message when an argument is not a number or min is above max.
double random_uniform(int family, double min, double max, double seed);
// The stream (family, seed), created when there is none yet.
random_stream* random_stream_of(int family, double seed);
// The next uniform number of a stream, by its generator kind.
double random_next(random_stream* stream);
// Creates, links and initialises a stream. A family's first stream is
// always its default stream: asking first for another seed creates both.
// Asking for seed 0 when the family has streams answers its head.
random_stream* create_random_stream(int family, double seed);
// The family's list (its head), for walking in list order.
random_stream* random_stream_list(int family);
// The integer seed a stream is initialised with.
int32_t random_seed_value(const random_stream* stream);

// ---- generators (random_generators.cpp) ----
void linear_generator_init(random_stream* stream);
float linear_generator_next(random_stream* stream);
void subtractive_generator_init(random_stream* stream);
double subtractive_generator_next(random_stream* stream);
// Whether `state` is one the generator of `kind` can reach: every word in
// its generator's range, the shuffled numbers in [0, 1], the waiting
// deviate finite. A state read from a file is taken only when it is (out of
// range, the next number's arithmetic overflows or indexes past the table).
bool random_state_valid(random_generator_kind kind, const random_state& state);

// ---- keeping streams reproducible ----
// Destroys the model family's streams; with keep 0 also forgets the lists of
// the other two families (their records belong to the run's pool).
void reset_random_streams(int keep);
// Copies the state of every model-family stream aside, and back. Integration
// methods that evaluate rates several times per step restore at each
// evaluation, so that all of them see the same random numbers.
void save_random_states();
void restore_random_states();
// The model family's streams as bytes, for a game's run file
// (little-endian): a count, then per stream in list order its seed (double
// bits), its generator kind and the state the next interval starts from
// (the saved copy when there is one): the generator's words, the waiting
// normal deviate and its flag. RANDOM_STATE_BYTES each after the count.
std::vector<uint8_t> encode_model_random_states();
// Makes the model family's streams those the bytes describe, each with a
// saved copy; false (the streams as they were) when the bytes are damaged.
bool decode_model_random_states(const uint8_t* bytes, size_t size);
constexpr size_t RANDOM_STATE_BYTES = 8 + 4 + 4 * (LINEAR_TABLE_SIZE + 3) + 4 + 4;
static_assert(LINEAR_TABLE_SIZE + 3 >= SUBTRACTIVE_STATE_SIZE + 2, "the linear words hold the subtractive ones");

// Restarts every stream of a family from its seed (the default stream from
// the current default seed) and drops any waiting normal deviate.
void reseed_random_streams(int family);
