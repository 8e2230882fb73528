// runstats: how values enter the buffer and move through the windows, and the statistics each
// window outputs.
#include <cmath>

#include "runstats.h"

namespace {

t_int32 next_index(t_int32 i, t_int32 capacity) { return i + 1 == capacity ? 0 : i + 1; }

bool is_last(const RunStats *x, const StatWindow &w) { return &w == &x->windows[x->windowCount - 1]; }

// An overwrite is reported at most once after each quiet second.
void report_overwrite(int64_t now, int64_t &last, bool report, const char *what) {
  if (report && now - last > 1000)
    post("runstats: %s overwrite - data does not stretch back full duration", what);
  last = now;
}

struct Moments {
  double mean, variance;
};

// Mean and variance of the window's values, newest first around the buffer, in double
// precision. A weighted window whose weights sum to 0 or less has no meaningful statistics and
// gives 0 and 0; rounding (or negative weights) can take a variance below 0, which is taken as 0.
Moments window_moments(const RunStats *x, const StatWindow &w) {
  const t_int32 c = w.count, cap = x->capacity;
  double sum = 0.0, weightSum = 0.0;
  for (t_int32 k = 0, i = w.end; k < c; ++k) {
    i = (i == 0 ? cap : i) - 1;
    const double wt = x->weighted ? x->weights[i] : 1.0;
    sum += wt * x->values[i];
    weightSum += wt;
  }
  if (!(weightSum > 0.0)) return {0.0, 0.0};
  const double mean = sum / weightSum;
  double squares = 0.0;
  for (t_int32 k = 0, i = w.end; k < c; ++k) {
    i = (i == 0 ? cap : i) - 1;
    const double wt = x->weighted ? x->weights[i] : 1.0;
    const double d = x->values[i] - mean;
    squares += wt * d * d;
  }
  const double variance = squares / weightSum;
  return {mean, variance > 0.0 ? variance : 0.0};
}

Moments history_moments(const StatWindow &w) {
  const t_int32 c = w.historyCount;
  if (c == 0) return {0.0, 0.0};
  double sum = 0.0;
  for (t_int32 k = 0, i = w.historyOldest; k < c; ++k, i = next_index(i, w.historyCapacity))
    sum += w.history[i];
  const double mean = sum / c;
  double squares = 0.0;
  for (t_int32 k = 0, i = w.historyOldest; k < c; ++k, i = next_index(i, w.historyCapacity)) {
    const double d = w.history[i] - mean;
    squares += d * d;
  }
  const double variance = squares / c;
  return {mean, variance > 0.0 ? variance : 0.0};
}

double deviation(const RunStats *x, double variance) {
  return x->stdDev && variance != 0.0 ? std::sqrt(variance) : variance;
}

// The delay after which the oldest mean of the history expires.
void schedule_history(StatWindow &w, int64_t now) {
  if (w.historyCount == 0) return;
  const int64_t delay = w.historyTimes[w.historyOldest] + w.span - now;
  clock_fdelay(w.historyClock, double(delay > 0 ? delay : 0));
}

void append_mean(RunStats *x, StatWindow &w, float mean, int64_t now) {
  t_int32 i;
  if (w.historyCount == w.historyCapacity) {
    i = w.historyOldest;
    w.historyOldest = next_index(i, w.historyCapacity);
    report_overwrite(now, x->lastMeanOverwrite, x->timeMode, "mean");
  } else {
    i = (w.historyOldest + w.historyCount) % w.historyCapacity;
    ++w.historyCount;
  }
  w.history[i] = mean;
  w.historyNewest = i;
  if (x->timeMode) {
    w.historyTimes[i] = now;
    schedule_history(w, now);
  }
}

// Deviation first, then the mean. With a mean history, the window's mean joins the history and
// the deviation describes how the means have moved.
void output_statistics(RunStats *x, StatWindow &w) {
  if (w.count == 0) {
    outlet_float(w.deviationOutlet, 0.0);
    outlet_float(w.meanOutlet, 0.0);
    return;
  }
  const Moments m = window_moments(x, w);
  if (x->historyMode && !is_last(x, w)) {
    append_mean(x, w, float(m.mean), gettime());
    const Moments h = history_moments(w);
    w.historyMean = float(h.mean);
    outlet_float(w.deviationOutlet, deviation(x, h.variance));
    outlet_float(w.meanOutlet, x->historyMode == 2 ? double(w.historyMean) : m.mean);
    return;
  }
  outlet_float(w.deviationOutlet, deviation(x, m.variance));
  outlet_float(w.meanOutlet, m.mean);
}

// Time modes: sets the window's clock for its next entry or expiry. Each delay is worked out
// only where it is needed, so an empty window never reads an entry it does not hold.
void schedule_window(RunStats *x, StatWindow &w, int64_t now) {
  const bool holds = w.count > 0;
  const int64_t expiry = holds ? x->times[w.start] + w.maxAge - now + 1 : 0;
  if (!is_last(x, w) && w.pending) {
    const int64_t entry = x->times[w.end] + w.minAge - now + 1;
    if (!holds || entry <= expiry) {
      w.nextEvent = 0;
      clock_fdelay(w.windowClock, double(entry > 0 ? entry : 0));
      return;
    }
  }
  if (holds) {
    w.nextEvent = 1;
    clock_fdelay(w.windowClock, double(expiry > 0 ? expiry : 0));
  } else {
    clock_unset(w.windowClock);
  }
}

// Whether nothing is held: every window empty and, in the time modes, no value still on its way
// into an older window (starting over at index 0 would overwrite it).
bool holds_nothing(const RunStats *x) {
  for (t_int32 k = 0; k < x->windowCount; ++k) {
    const StatWindow &w = x->windows[k];
    if (w.count > 0 || (x->timeMode && w.pending && !is_last(x, w))) return false;
  }
  return true;
}

void store(RunStats *x, t_int32 i, float v, float wt, int64_t now) {
  x->values[i] = v;
  if (x->timeMode) x->times[i] = now;
  if (x->weighted) x->weights[i] = wt;
}

// Makes room at index i, the oldest value's, when the buffer is full. A window whose end is i
// either still waits for the oldest value, which is lost, so it waits for the next one; or has
// taken every value up to the newest (a full buffer puts the slot after the newest at i), and
// then the value about to be stored at i is its next one. Only a window that has taken the
// newest value has nothing pending. The start of an empty window means nothing, so it plays no
// part: a waiting window whose old start is i would otherwise skip every value but the new one.
void overwrite_oldest(RunStats *x, t_int32 i, int64_t now) {
  report_overwrite(now, x->lastDataOverwrite, x->timeMode, "data");
  x->oldest = next_index(x->oldest, x->capacity);
  for (t_int32 k = 0; k < x->windowCount; ++k) {
    StatWindow &w = x->windows[k];
    if (w.start == i && w.count > 0) {
      --w.count;
      w.start = x->oldest;
    }
    if (w.end == i && w.pending) w.end = x->oldest;
  }
}

void add_counted(RunStats *x) {
  const t_int32 last = x->windowCount - 1;
  for (t_int32 k = 0; k < last; ++k) {
    StatWindow &w = x->windows[k];
    if (!w.entering) continue;
    if (w.count == 0) w.start = w.end;
    ++w.count;
    w.end = next_index(w.end, x->capacity);
  }
  for (t_int32 k = 1; k <= last; ++k) {
    StatWindow &w = x->windows[k];
    if (w.leaving) {
      --w.count;
      w.start = next_index(w.start, x->capacity);
    } else if (x->newest == w.maxAge - 1) {
      w.leaving = 1;
    }
  }
  output_statistics(x, x->windows[last]);
  for (t_int32 k = last - 1; k >= 0; --k) {
    StatWindow &w = x->windows[k];
    if (w.entering) output_statistics(x, w);
    if (!w.entering && x->newest == w.minAge - 1) w.entering = 1;
  }
}

void add_timed(RunStats *x, bool overwritten, int64_t now) {
  const t_int32 last = x->windowCount - 1;
  for (t_int32 k = 0; k <= last; ++k) schedule_window(x, x->windows[k], now);
  output_statistics(x, x->windows[last]);
  if (overwritten)
    for (t_int32 k = last - 1; k >= 0; --k) output_statistics(x, x->windows[k]);
}

}  // namespace

void runstats_add(RunStats *x, float v, float wt) {
  const int64_t now = gettime();
  const t_int32 last = x->windowCount - 1;
  StatWindow &newestWindow = x->windows[last];
  bool overwritten = false;
  if (holds_nothing(x)) {
    store(x, 0, v, wt, now);
    for (t_int32 k = 0; k < last; ++k) x->windows[k].end = 0;
    newestWindow.count = 1;
    newestWindow.start = 0;
    newestWindow.end = next_index(0, x->capacity);
    x->newest = x->oldest = 0;
  } else {
    const t_int32 i = next_index(x->newest, x->capacity);
    if (i == x->oldest) {
      overwritten = true;
      overwrite_oldest(x, i, now);
    }
    store(x, i, v, wt, now);
    x->newest = i;
    if (newestWindow.count == 0) newestWindow.start = i;
    ++newestWindow.count;
    newestWindow.end = next_index(i, x->capacity);
  }
  for (t_int32 k = 0; k <= last; ++k) x->windows[k].pending = 1;
  if (x->timeMode)
    add_timed(x, overwritten, now);
  else
    add_counted(x);
}

void runstats_clear(RunStats *x) {
  x->weight = 0.0;
  x->newest = x->oldest = 0;
  for (t_int32 k = x->windowCount - 1; k >= 0; --k) {
    StatWindow &w = x->windows[k];
    if (w.windowClock) clock_unset(w.windowClock);
    if (w.historyClock) clock_unset(w.historyClock);
    w.start = w.end = w.count = 0;
    w.historyOldest = w.historyNewest = w.historyCount = 0;
    w.historyMean = 0.0f;
    w.nextEvent = 1;
    w.pending = w.leaving = w.entering = 0;
    outlet_float(w.deviationOutlet, 0.0);
    outlet_float(w.meanOutlet, 0.0);
  }
}

void runstats_window_tick(StatWindow *wp) {
  StatWindow &w = *wp;
  RunStats *x = w.owner;
  const int64_t now = gettime();
  if (w.nextEvent) {
    if (w.count > 0 && now - x->times[w.start] > w.maxAge) {
      --w.count;
      if (w.count > 0) w.start = next_index(w.start, x->capacity);
      // The buffer holds what window 0 has not let go: once it lets go of its last value, that
      // slot is free too, or the next full buffer would report an overwrite of expired data.
      if (&w == &x->windows[0]) x->oldest = w.count > 0 ? w.start : next_index(w.start, x->capacity);
      output_statistics(x, w);
    }
  } else if (w.pending && now - x->times[w.end] > w.minAge) {
    if (w.count == 0) w.start = w.end;
    ++w.count;
    if (w.end == x->newest) w.pending = 0;
    w.end = next_index(w.end, x->capacity);
    output_statistics(x, w);
  }
  schedule_window(x, w, now);
}

void runstats_history_tick(StatWindow *wp) {
  StatWindow &w = *wp;
  RunStats *x = w.owner;
  const int64_t now = gettime();
  if (w.historyCount > 0 && now - w.historyTimes[w.historyOldest] >= w.span) {
    w.historyOldest = next_index(w.historyOldest, w.historyCapacity);
    --w.historyCount;
  }
  if (w.count > 0) {
    const Moments h = history_moments(w);
    w.historyMean = float(h.mean);
    outlet_float(w.deviationOutlet, deviation(x, h.variance));
    if (x->historyMode == 2) outlet_float(w.meanOutlet, h.mean);
  }
  schedule_history(w, now);
}
