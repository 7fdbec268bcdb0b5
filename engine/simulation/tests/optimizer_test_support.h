#pragma once
// The optimiser's searches on analytic payoffs: the parameters' slots are
// plain floats of the test, and the simulation is a function of them that
// sets the payoff, so a search of thousands of evaluations takes
// milliseconds.
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/na_value.h"
#include "engine/simulation/optimizer.h"
#include "engine/simulation/tests/command_test_support.h"

class OptimizerSeamTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    reset();
  }
  // A fresh optimiser: default settings (without the listing), no
  // parameters, nothing booked.
  void reset() {
    close_optimizer_files();
    close_optimizer_log();
    optimizer_settings = optimizer_settings_t{};
    optimizer_settings.out = 0;
    optimiser_state = optimizer_run_state{};
    optimiser_state.best_payoff = double(na_value());
    optimiser_state.run_name = dir.file("search");
    opt_parameters.clear();
    opt_direction_order.clear();
    slots.clear();
    payoff = nullptr;
    visited.clear();
    optimizer_simulate = [] {
      OptimizerSeamTest* self = current;
      std::vector<double> x;
      for (const opt_parameter& p : opt_parameters) x.push_back(double(*p.slot));
      self->visited.push_back(x);
      optimiser_state.payoff_value = self->payoff(x);
    };
    current = this;
  }
  void TearDown() override {
    optimizer_simulate = simulate_prepared_run;
    close_optimizer_files();
    close_optimizer_log();
    opt_parameters.clear();
    current = nullptr;
    CommandTest::TearDown();
  }

  // A parameter named `name` starting at `start`; bounds given as NA are
  // absent.
  opt_parameter& add(const std::string& name, double start, double low = double(na_value()),
                     double high = double(na_value()), char kind = 'F', double step = 0.0003) {
    opt_parameter p;
    p.name = name;
    p.value = start;
    p.has_low = !is_na(float(low));
    p.has_high = !is_na(float(high));
    p.low = p.has_low ? low : 0;
    p.high = p.has_high ? high : 0;
    p.step_kind = kind;
    p.step = step;
    opt_parameters.push_back(p);
    slots.resize(opt_parameters.size());
    // The slots move with the vector: point every parameter again.
    for (size_t i = 0; i < opt_parameters.size(); ++i) opt_parameters[i].slot = &slots[i];
    slots.back() = float(start);
    return opt_parameters.back();
  }

  std::function<double(const std::vector<double>&)> payoff;
  std::vector<std::vector<double>> visited;  // every simulated point, in order
  std::vector<float> slots = std::vector<float>(0);

  static inline OptimizerSeamTest* current = nullptr;
};
