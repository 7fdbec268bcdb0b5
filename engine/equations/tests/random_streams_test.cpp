// Random streams and their two generators: known sequences, how seeds are
// derived, the family lists, and the operations that keep runs reproducible.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/equations/random_distributions.h"
#include "engine/equations/random_streams.h"

namespace {

// Fixture for the streams themselves. Streams, links and settings are global, so TearDown restores
// them; within a test the streams live on from call to call, and many checks rely on that.
class RandomStreamsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    reset_random_streams(0);
    random_links = random_links_t{};
    reset_random_family_settings();
  }
  // Takes the next n numbers and resets nothing, so a second call with the same seed continues the
  // sequence.
  static std::vector<double> draws(int family, double seed, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(random_draw(family, seed));
    return out;
  }
  // Counts the default stream too, so a family that has drawn with one nonzero seed has length 2.
  static int list_length(int family) {
    int n = 0;
    for (random_stream* s = random_stream_list(family); s; s = s->next) ++n;
    return n;
  }
};

TEST_F(RandomStreamsTest, Seed12345GivesTheKnownSequences) {
  // The model family always uses the linear generator; its numbers are floats.
  const float linear[] = {0.14444818f, 0.25369200f, 0.31190777f, 0.62218523f};
  // The generator's numbers are floats, so widening the expected float gives exact equality.
  for (float expected : linear) EXPECT_EQ(random_draw(RANDOM_MODEL, 12345), double{expected});

  // Set before the first optimiser draw, because a stream keeps the generator it was created with.
  optimizer_random_settings = {RANDOM_SUBTRACTIVE, -1};
  const double subtractive[] = {0.473271736, 0.316913344, 0.010007096, 0.422883413};
  // The table has nine decimals, hence a tolerance of half a unit in the ninth.
  for (double expected : subtractive) EXPECT_NEAR(random_draw(RANDOM_OPTIMIZER, 12345), expected, 5e-10);
  // The default stream heads the list, so the stream for 12345 is the next one.
  EXPECT_EQ(random_stream_list(RANDOM_OPTIMIZER)->next->generator, RANDOM_SUBTRACTIVE);
}

TEST_F(RandomStreamsTest, SeedsAreDerivedFromTheCallersNumber) {
  struct seed_case {
    double given;
    int32_t used;
  };
  // The fraction is cut off and the sign dropped, so -7.9 becomes 7. The largest seed used
  // unhalved is 2147428874, since 2147428874 + 54773 = 2147483647, the largest 32-bit integer.
  // Above that the seed is halved: 2147483647 / 2 = 1073741823.
  for (auto c : std::vector<seed_case>{{12345, 12345},
                                       {-7, 7},
                                       {7.9, 7},
                                       {-7.9, 7},
                                       {2147483647.0, 1073741823},  // halved, so + 54773 stays an int
                                       {2147428874.0, 2147428874},
                                       {-2147483648.0, 1073741823},  // the integer minimum
                                       {1e12, 1073741823},           // outside the range: the minimum
                                       {-1e12, 1073741823}}) {
    random_stream s{};
    s.seed = c.given;
    EXPECT_EQ(random_seed_value(&s), c.used) << c.given;
  }
  // Default streams: the optimiser's and sensitivity's settings, the model's
  // "NOISE SEED" or 4487556 without one.
  random_stream s{};
  // s has seed 0, the mark of a default stream, so its family decides where the seed comes from.
  s.family = RANDOM_OPTIMIZER;
  EXPECT_EQ(random_seed_value(&s), 1);
  s.family = RANDOM_SENSITIVITY;
  EXPECT_EQ(random_seed_value(&s), 1234);
  s.family = RANDOM_MODEL;
  EXPECT_EQ(random_seed_value(&s), RANDOM_DEFAULT_MODEL_SEED);
  random_links.noise_seed = [](double* v) {
    *v = -55.7;
    return true;
  };
  // The model's own seed goes through the same steps as a caller's: -55.7 loses its fraction and
  // its sign.
  EXPECT_EQ(random_seed_value(&s), 55);
}

TEST_F(RandomStreamsTest, EqualIntegerSeedsGiveEqualSequencesInSeparateStreams) {
  // Streams are told apart by the number as given and started from the derived integer. Were 7 and
  // -7 one stream, the second call would continue the first and the sequences would differ.
  std::vector<double> plus = draws(RANDOM_MODEL, 7, 20);
  EXPECT_EQ(draws(RANDOM_MODEL, -7, 20), plus);
  // 1.5 and 1 are two streams that both start from the integer seed 1.
  std::vector<double> one = draws(RANDOM_MODEL, 1, 5);
  EXPECT_EQ(draws(RANDOM_MODEL, 1.5, 5), one);
  // The five are the default stream and those for 7, -7, 1 and 1.5.
  EXPECT_EQ(list_length(RANDOM_MODEL), 5);  // the default stream heads the list
  // The same seeds give the same numbers again after a reset.
  reset_random_streams(1);
  EXPECT_EQ(draws(RANDOM_MODEL, 7, 20), plus);
}

TEST_F(RandomStreamsTest, FirstStreamOfAFamilyIsItsDefaultStream) {
  // Drawing with a nonzero seed creates two streams, the default one and then the one asked for.
  random_draw(RANDOM_SENSITIVITY, 99);
  random_stream* head = random_stream_list(RANDOM_SENSITIVITY);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->seed, 0.0);
  ASSERT_NE(head->next, nullptr);
  EXPECT_EQ(head->next->seed, 99.0);
  EXPECT_EQ(head->next->next, nullptr);
  random_draw(RANDOM_SENSITIVITY, 0);
  random_draw(RANDOM_SENSITIVITY, 3);
  // Seed 0 found the default stream again, so only 99 and 3 were added to it.
  EXPECT_EQ(list_length(RANDOM_SENSITIVITY), 3);
  // Creating a stream with seed 0 a second time returns the existing head instead of adding a
  // duplicate.
  EXPECT_EQ(create_random_stream(RANDOM_SENSITIVITY, 0), head);
  // Unknown family numbers are the model family.
  random_draw(7, 5);
  // The model's default stream and the one for seed 5.
  EXPECT_EQ(list_length(RANDOM_MODEL), 2);
  EXPECT_EQ(list_length(RANDOM_OPTIMIZER), 0);
}

// NaN is not equal to itself, so a search by plain equality would miss the stream and add a new
// one at each draw. The length 2 is the default stream plus one shared by both signs of NaN.
TEST_F(RandomStreamsTest, NaNSeedsShareOneStream) {
  double nan = std::nan("");
  random_draw(RANDOM_MODEL, nan);
  random_draw(RANDOM_MODEL, -nan);
  EXPECT_EQ(list_length(RANDOM_MODEL), 2);
}

TEST_F(RandomStreamsTest, ReseedRestartsFromTheCurrentDefaultSeed) {
  std::vector<double> plain_default = draws(RANDOM_MODEL, 0, 3);
  std::vector<double> explicit_seed = draws(RANDOM_MODEL, 4487556, 3);
  EXPECT_EQ(plain_default, explicit_seed);  // no "NOISE SEED": 4487556
  std::vector<double> other = draws(RANDOM_MODEL, 42, 3);

  // Static, so that the lambda can read it without a capture.
  static double noise = 99;
  random_links.noise_seed = [](double* v) {
    *v = noise;
    return true;
  };
  // Restarts the existing streams in place: the default one takes the new seed 99, while stream 42
  // goes back to the start of its own sequence.
  reseed_random_streams(RANDOM_MODEL);
  std::vector<double> reseeded = draws(RANDOM_MODEL, 0, 3);
  EXPECT_NE(reseeded, plain_default);
  EXPECT_EQ(draws(RANDOM_MODEL, 42, 3), other);
  reset_random_streams(1);
  // After a reset, an explicit seed of 99 repeats what the reseeded default stream gave.
  EXPECT_EQ(draws(RANDOM_MODEL, 99, 3), reseeded);
}

TEST_F(RandomStreamsTest, RestoreRepeatsTheDrawsSinceTheSave) {
  draws(RANDOM_MODEL, 5, 7);
  random_normal(RANDOM_MODEL, -1e30, 1e30, 0, 1, 5);  // leaves a deviate waiting
  // Without a waiting deviate the test would not show that the saved copy includes it.
  ASSERT_TRUE(random_stream_of(RANDOM_MODEL, 5)->state.deviate_waiting);
  save_random_states();
  double waiting = random_normal(RANDOM_MODEL, -1e30, 1e30, 0, 1, 5);
  std::vector<double> after = draws(RANDOM_MODEL, 5, 10);
  // The default stream was created along with stream 5, before the save, so it has a copy although
  // nothing had been drawn from it.
  std::vector<double> default_after = draws(RANDOM_MODEL, 0, 4);
  restore_random_states();
  // The calls follow the order used after the save; the waiting deviate must come back before the
  // plain numbers are compared.
  EXPECT_EQ(random_normal(RANDOM_MODEL, -1e30, 1e30, 0, 1, 5), waiting);
  EXPECT_EQ(draws(RANDOM_MODEL, 5, 10), after);
  EXPECT_EQ(draws(RANDOM_MODEL, 0, 4), default_after);

  // A stream created after the save has no copy and simply goes on.
  std::vector<double> late = draws(RANDOM_MODEL, 8, 2);
  // The restore leaves stream 8 where it is, so the next two draws are its third and fourth
  // numbers.
  restore_random_states();
  EXPECT_NE(draws(RANDOM_MODEL, 8, 2), late);
}

TEST_F(RandomStreamsTest, MethodsThatRepeatEvaluationsSaveAtCreation) {
  // With method 1 a new stream gets its saved copy at creation, so the restore below returns to
  // the first number although nothing called save_random_states.
  random_links.integration_method = [] { return 1; };
  std::vector<double> first = draws(RANDOM_MODEL, 3, 4);
  ASSERT_NE(random_stream_of(RANDOM_MODEL, 3)->saved, nullptr);
  restore_random_states();
  EXPECT_EQ(draws(RANDOM_MODEL, 3, 4), first);

  random_links.integration_method = [] { return 2; };
  // Needs a new seed: stream 3 already has a copy from the time of method 1.
  random_draw(RANDOM_MODEL, 4);
  EXPECT_EQ(random_stream_of(RANDOM_MODEL, 4)->saved, nullptr);
}

TEST_F(RandomStreamsTest, SaveAndRestoreLeaveTheAnalysisFamiliesAlone) {
  draws(RANDOM_OPTIMIZER, 2, 1);
  save_random_states();
  double next = random_draw(RANDOM_OPTIMIZER, 2);
  restore_random_states();
  // The optimiser's stream was not taken back, so this is the number after next.
  EXPECT_NE(random_draw(RANDOM_OPTIMIZER, 2), next);
  EXPECT_EQ(random_stream_of(RANDOM_OPTIMIZER, 2)->saved, nullptr);
}

TEST_F(RandomStreamsTest, ResetKeepsOrForgetsTheAnalysisFamilies) {
  std::vector<double> all = draws(RANDOM_SENSITIVITY, 11, 6);
  reset_random_streams(0);

  // Six numbers split in half: head is what a fresh stream gives, tail what the same stream gives
  // when it goes on.
  std::vector<double> head(all.begin(), all.begin() + 3), tail(all.begin() + 3, all.end());
  EXPECT_EQ(draws(RANDOM_SENSITIVITY, 11, 3), head);
  // Gives the model family a stream, so that the check for an empty list after the reset means
  // something.
  draws(RANDOM_MODEL, 11, 2);
  reset_random_streams(1);  // keeps the sensitivity streams going
  EXPECT_EQ(random_stream_list(RANDOM_MODEL), nullptr);
  EXPECT_EQ(draws(RANDOM_SENSITIVITY, 11, 3), tail);
  reset_random_streams(0);  // forgets them: the next draw starts afresh
  EXPECT_EQ(random_stream_list(RANDOM_SENSITIVITY), nullptr);
  EXPECT_EQ(draws(RANDOM_SENSITIVITY, 11, 3), head);
}

TEST_F(RandomStreamsTest, ReseedOfAnAnalysisFamilyKeepsEachStreamsGenerator) {
  optimizer_random_settings = {RANDOM_SUBTRACTIVE, 777};
  std::vector<double> first = draws(RANDOM_OPTIMIZER, 0, 3);
  // Changes the setting while the stream exists. The reseed uses seed 777 again with the generator
  // the stream already has, so the sequence repeats; the linear generator would give another one.
  optimizer_random_settings.generator_kind = RANDOM_LINEAR;
  reseed_random_streams(RANDOM_OPTIMIZER);
  EXPECT_EQ(draws(RANDOM_OPTIMIZER, 0, 3), first);
}

TEST_F(RandomStreamsTest, UniformScalesTheNextNumber) {
  std::vector<double> u = draws(RANDOM_MODEL, 21, 2);
  reset_random_streams(0);
  // The width 6 - 2 = 4 scales the number before the minimum is added.
  EXPECT_EQ(random_uniform(RANDOM_MODEL, 2, 6, 21), 2 + u[0] * 4);
  // Equal bounds are valid and answer that bound, unlike reversed ones, which give NA.
  EXPECT_EQ(random_uniform(RANDOM_MODEL, -1, -1, 21), -1.0);
}

}  // namespace
