// runstats: the records and the value flow shared by the class (runstats.cpp) and the window
// algorithms (runstats_window.cpp).
#pragma once

#include <cstdint>

#include "loom/loom.h"

enum { RUNSTATS_MAX_WINDOWS = 5 };

struct RunStats;

struct StatWindow {
  RunStats *owner;        // for the clocks, which call back with the window
  float *history;         // past means (history modes; not the last window)
  int64_t *historyTimes;  // when each mean was appended (time modes)
  float historyMean;
  t_int32 minAge, maxAge;
  t_int32 start;  // buffer index of the oldest value in the window
  t_int32 end;    // buffer index just after the newest value in the window
  t_int32 count;
  t_int32 span;
  t_int32 historyCapacity, historyOldest, historyNewest, historyCount;
  uint8_t nextEvent;  // time modes: 1 the clock is set for an expiry, 0 for an entry
  uint8_t pending;    // time modes: values are waiting to enter
  uint8_t leaving;    // count modes: each new value pushes the oldest one out
  uint8_t entering;   // count modes: each new value lets one in
  void *meanOutlet, *deviationOutlet;
  t_clock *windowClock, *historyClock;
};

struct RunStats {
  t_object ob;
  float *values;        // circular buffer of received values
  int64_t *times;       // arrival times in ms (time modes); 64-bit, so ages never wrap
  float *weights;       // weighted modes
  StatWindow *windows;  // window 0 has the largest ages
  double weight;        // the weight the next value gets
  t_int32 newest, oldest, capacity;
  uint8_t windowCount, timeMode, weighted, stdDev, historyMode;
  int64_t lastDataOverwrite, lastMeanOverwrite;
  uint8_t usable;
  void *rightInlet;
  long inletNumber;
};

// Adds v with weight w at the logical time now.
void runstats_add(RunStats *x, float v, float w);
// Empties every window and outputs zeros, from the rightmost outlet to the leftmost.
void runstats_clear(RunStats *x);
// The clock functions of a window.
void runstats_window_tick(StatWindow *w);
void runstats_history_tick(StatWindow *w);
