/*
 * Interface to a random number generator that can be seeded.
 */
#pragma once

class Random {
 public:
  virtual ~Random() = default;
  virtual void seed(double x) = 0;
  virtual double next() = 0;  // uniform in [0, 1)
};
