// What a buffer~ keeps of the sound file it read last, for info~: the name it was read by and
// the first two loops of the file's instrument chunk (libsndfile's reading of a WAV's sampler
// chunk or an AIFF's sustain and release loops), in frames.
#pragma once

#include "loom/loom.h"

namespace loom::rt {

struct BufferLoop {
  long start, end;  // frames, end past the loop's last frame
};

struct BufferFile {
  t_symbol *name;  // null until a file has been read
  long loops;      // 0 to 2: the sustain loop, then the release loop
  BufferLoop loop[2];
};

// The file of a buffer~ claimed for reading (buffer_ref_claim), which is replaced only with its
// samples; null for an object of another class under a buffer~'s name.
const BufferFile *buffer_file(const t_buffer_obj *b);

}  // namespace loom::rt
