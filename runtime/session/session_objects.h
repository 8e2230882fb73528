// The Session's hidden objects: a watcher takes every message sent to it, a feeder is a
// signal source playing given values, a prober keeps each vector its inlet receives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "loom/loom.h"

namespace loom::rt {

// Registers the three hidden classes; the first Session does it, later calls do nothing.
void register_session_classes();

t_object *watcher_new(std::function<void(const std::string &message)> fn);
t_object *feeder_new();
void feeder_set(t_object *feeder, const std::vector<float> &values);
t_object *prober_new(std::function<void(const float *samples, long n)> fn);
// Hands the vector received in the last tick to the prober's function, once.
void prober_flush(t_object *prober);

}  // namespace loom::rt
