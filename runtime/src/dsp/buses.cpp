// The buses between the chain and the world outside it: dac~ objects add into numbered output
// channels that the tool writes to a sound file after each tick; adc~ objects play the input
// channels that set_adc_input filled.
#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "dsp/dsp_internal.h"

namespace loom::rt {
namespace {

// Filled on the main context before each tick, read by the perform routines during it.
std::vector<std::vector<float>> outputBus;
std::vector<std::vector<float>> inputBus;  // held until replaced

// The channels of every live dac~ (output) and adc~ (input), a channel once per use.
std::mutex claimsLock;
std::multiset<long> &claims(BusSide side) {
  // Outlive objects freed while the process ends.
  static auto *channels = new std::multiset<long>[2];
  return channels[side == BusSide::Output ? 0 : 1];
}

long highest_claimed(BusSide side) {
  std::lock_guard<std::mutex> hold(claimsLock);
  return claims(side).empty() ? 0 : *claims(side).rbegin();
}

}  // namespace

void claim_bus_channels(BusSide side, const long *channels, long count) {
  std::lock_guard<std::mutex> hold(claimsLock);
  for (long i = 0; i < count; ++i) claims(side).insert(channels[i]);
}

void release_bus_channels(BusSide side, const long *channels, long count) {
  std::lock_guard<std::mutex> hold(claimsLock);
  for (long i = 0; i < count; ++i) {
    auto it = claims(side).find(channels[i]);
    if (it != claims(side).end()) claims(side).erase(it);
  }
}

float *output_bus(long channel, long *n) {
  if (channel < 1 || static_cast<size_t>(channel) > outputBus.size()) return nullptr;
  std::vector<float> &bus = outputBus[static_cast<size_t>(channel) - 1];
  *n = static_cast<long>(bus.size());
  return bus.data();
}

const float *input_bus(long channel, long *n) {
  if (channel < 1 || static_cast<size_t>(channel) > inputBus.size()) return nullptr;
  const std::vector<float> &bus = inputBus[static_cast<size_t>(channel) - 1];
  *n = static_cast<long>(bus.size());
  return bus.data();
}

long dac_channel_count() { return highest_claimed(BusSide::Output); }
long adc_channel_count() { return highest_claimed(BusSide::Input); }

void bus_begin_vector(long vectorSize) {
  outputBus.resize(static_cast<size_t>(dac_channel_count()));
  for (auto &channel : outputBus) channel.assign(static_cast<size_t>(std::max(0L, vectorSize)), 0.0f);
}

const float *dac_bus(long channel) {
  long n = 0;
  return output_bus(channel, &n);
}

void set_adc_input(long channel, const float *samples, long n) {
  if (channel < 1 || channel > kMostBusChannels) {
    error("adc~: input channel %ld out of range (1 to %ld)", channel, kMostBusChannels);
    return;
  }
  if (inputBus.size() < static_cast<size_t>(channel)) inputBus.resize(static_cast<size_t>(channel));
  inputBus[static_cast<size_t>(channel) - 1].assign(samples, samples ? samples + std::max(0L, n) : samples);
}

}  // namespace loom::rt
