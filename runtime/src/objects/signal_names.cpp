/*
 * Each name symbol maps to one heap-allocated entry, made on first lookup and never erased, so a
 * bus pointer stays valid when the table rehashes.
 */
#include "signal_names.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace loom::rt::signal {
namespace {

struct Entry {
  SignalBus bus{};
  long capacity = 0;
  std::vector<float *> blocks;  // every block the bus had
};

std::mutex busLock;
std::unordered_map<t_symbol *, Entry *> &buses() {
  static auto *table = new std::unordered_map<t_symbol *, Entry *>;
  return *table;
}

}  // namespace

SignalBus *signal_bus(t_symbol *name) {
  std::lock_guard<std::mutex> hold(busLock);
  Entry *&e = buses()[name];
  if (!e) e = new Entry;
  return &e->bus;
}

float *signal_bus_vector(SignalBus *bus, long n) {
  std::lock_guard<std::mutex> hold(busLock);
  // The cast back to Entry holds only while bus stays its first member.
  auto *e = reinterpret_cast<Entry *>(bus);  // the bus is the entry's first member
  if (n > e->capacity) {
    auto *block = static_cast<float *>(sysmem_newptrclear(long(sizeof(float)) * n));
    if (!block) return nullptr;
    e->blocks.push_back(block);
    e->capacity = n;
    // Release order makes the cleared samples visible before the pointer that leads to them.
    __atomic_store_n(&bus->vector, block, __ATOMIC_RELEASE);
  }
  return bus->vector;
}

}  // namespace loom::rt::signal
