// Claims on a few buffers for the length of a scope. Message-time work that reads or writes
// samples takes each buffer it needs with hold(), and every way out of the scope lets go of
// all of them, so an early return can never leave a buffer~ refusing to resize or a stash~
// refusing to load.
#pragma once

#include "buffer_access.h"

class BufferClaim {
 public:
  BufferClaim() = default;
  ~BufferClaim() { release(); }
  BufferClaim(const BufferClaim &) = delete;
  BufferClaim &operator=(const BufferClaim &) = delete;

  // Claims `buffer`, then reads its description, so the block described cannot be replaced
  // while the claim lasts. False (and nothing held) for null or an invalid buffer.
  bool hold(t_object *buffer, BufferInfo *info) {
    if (!buffer || count_ == kMaxHeld) return false;
    buffer_claim(buffer);
    if (!buffer_info(buffer, info)) {
      buffer_release(buffer);
      return false;
    }
    held_[count_++] = buffer;
    return true;
  }

  // Lets go of everything held, before the scope ends.
  void release() {
    while (count_ > 0) buffer_release(held_[--count_]);
  }

 private:
  static constexpr int kMaxHeld = 4;
  t_object *held_[kMaxHeld] = {};
  int count_ = 0;
};
