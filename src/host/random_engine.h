/*
 * A Mersenne Twister behind the Random interface: equal seeds repeat the same run.
 */
#pragma once
#include <random>

#include "platform/random.h"

class HostRandom : public Random {
 public:
  void seed(double x) override;
  double next() override;

 private:
  std::mt19937 engine_;
};
