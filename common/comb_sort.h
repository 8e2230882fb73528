// The comb sort that orders matched entries and collected time points. Its exact sequence of
// gaps fixes where equal items end up, so every user sorts with this one: the gap starts at the
// item count and shrinks by 10/13 (integer division), a gap of 9 or 10 becomes 11, and items
// are exchanged only when the later one is strictly before the earlier one.
#pragma once

// Sorts the items 0..n-1 through two callables, so that parallel arrays (distances with their
// identifiers and positions) move together: before(i, j) tells whether item i belongs strictly
// before item j, exchange(i, j) swaps them.
template <class Before, class Exchange>
void comb_sort(long n, Before before, Exchange exchange) {
  long gap = n;
  bool swapped = true;
  for (;;) {
    if (gap > 1) {
      gap = gap * 10 / 13;
      if (gap == 9 || gap == 10) gap = 11;
      if (gap < 1) gap = 1;
    } else if (!swapped) {
      return;
    }
    swapped = false;
    for (long i = gap; i < n; ++i) {
      if (before(i, i - gap)) {
        exchange(i, i - gap);
        swapped = true;
      }
    }
  }
}

// Ascending order of one array of numbers.
template <class T>
void comb_sort(T *values, long n) {
  comb_sort(
      n, [values](long i, long j) { return values[i] < values[j]; },
      [values](long i, long j) {
        const T t = values[i];
        values[i] = values[j];
        values[j] = t;
      });
}
