#include "file_player.h"

#include <algorithm>

namespace loom::rt::signal {
namespace {

constexpr long kChunk = 1024;  // frames read at a time
constexpr double kFillMs = 20;

// With the lock held: read ahead while there is room.
void fill_locked(FilePlayer &p) {
  bool rewound = false;  // a file with no frames goes round no more than once
  while (p.file && !p.ended && frame_ring_space(p.ring) >= kChunk) {
    const sf_count_t got = sf_readf_float(p.file, p.chunk, kChunk);
    if (got <= 0) {
      if (!rewound && __atomic_load_n(&p.looping, __ATOMIC_RELAXED) && sf_seek(p.file, 0, SEEK_SET) == 0) {
        rewound = true;
        continue;
      }
      __atomic_store_n(&p.ended, 1, __ATOMIC_RELEASE);
      break;
    }
    rewound = false;
    // The file's channels onto the outlets: missing ones silent, extra ones dropped.
    for (sf_count_t f = 0; f < got; ++f)
      for (long c = 0; c < p.channels; ++c)
        p.wide[f * p.channels + c] = c < p.fileChannels ? p.chunk[f * p.fileChannels + c] : 0.0f;
    frame_ring_push(p.ring, p.wide, long(got));
  }
}

void close_locked(FilePlayer &p) {
  if (p.file) sf_close(p.file);
  p.file = nullptr;
}

// Empties the ring, seeks and reads ahead. With the perform routine shut out first, the ring's
// read count may be moved on from this side whichever thread runs the chain.
void restart_locked(FilePlayer &p) {
  if (!p.file) {
    object_error(p.owner, "no file open");
    return;
  }
  gate_close(p.playing);
  __atomic_store_n(&p.ring.read, __atomic_load_n(&p.ring.written, __ATOMIC_ACQUIRE), __ATOMIC_RELEASE);
  const t_atom_long frame = loom_float_to_long(p.seekMs * p.fileRate / 1000.0);
  sf_seek(p.file, frame, SEEK_SET);
  __atomic_store_n(&p.ended, 0, __ATOMIC_RELEASE);
  p.reached = p.next = false;
  p.phase = 0;
  p.at = double(std::min<sf_count_t>(frame, p.fileFrames));
  fill_locked(p);
  __atomic_store_n(&p.paused, 0, __ATOMIC_RELAXED);
  gate_open(p.playing);
  clock_fdelay(p.fill, kFillMs);
}

// A speed sample as the player takes it: NaN, like any speed of 0 or below, holds.
inline double step_of(float speed) { return speed > 0 ? std::min(double(speed), kFastestSpeed) : 0.0; }

// The frames of the ring at the speed: the output runs between the frame reached and the next,
// moving on as the phase passes 1. With the ring empty before the file's end (the read-ahead
// behind), the frame reached is held until more comes. The position outlet, where there is one,
// follows the file's frame reached (round to 0 again when it loops) as a fraction of the file.
// w: player
t_int *file_player_perform(t_int *w) {
  FilePlayer &p = *word_ptr<FilePlayer>(w[1]);
  const long n = p.n, channels = p.channels;
  const float *speed = p.speedIn;
  float *position = p.positionOut;
  const double frames = double(p.fileFrames);
  const double fixed = step_of(load_shared(p.speed));
  long i = 0;
  if (gate_enter(p.playing)) {
    if (!__atomic_load_n(&p.paused, __ATOMIC_RELAXED)) {
      float *reached = p.frame, *next = p.frame + channels;
      double phase = p.phase, at = p.at;
      bool haveReached = p.reached, haveNext = p.next, finished = false;
      for (; i < n; ++i) {
        if (!haveReached && !(haveReached = frame_ring_pop(p.ring, reached, 1) == 1)) {
          finished = __atomic_load_n(&p.ended, __ATOMIC_ACQUIRE) && frame_ring_filled(p.ring) == 0;
          break;
        }
        if (!haveNext) haveNext = frame_ring_pop(p.ring, next, 1) == 1;
        const float t = float(phase);
        for (long c = 0; c < channels; ++c)
          p.out[c][i] = haveNext ? reached[c] + (next[c] - reached[c]) * t : reached[c];
        if (position) position[i] = frames > 0 ? float((at + (haveNext ? phase : 0)) / frames) : 0.0f;
        phase += speed ? step_of(speed[i]) : fixed;
        while (phase >= 1 && haveNext) {
          std::copy(next, next + channels, reached);
          haveNext = frame_ring_pop(p.ring, next, 1) == 1;
          phase -= 1;
          if (++at >= frames) at = 0;
        }
        if (phase >= 1) {
          if (__atomic_load_n(&p.ended, __ATOMIC_ACQUIRE) && frame_ring_filled(p.ring) == 0) {
            finished = true;  // the file's last frame has played
            ++i;
            break;
          }
          phase = 1;
        }
      }
      if (finished) {
        haveReached = haveNext = false;
        phase = 0;
        gate_turn_off(p.playing);
        clock_delay(p.done, 0);  // as line~ asks for its bang: a clock set to now
      }
      p.phase = phase;
      p.at = at;
      p.reached = haveReached;
      p.next = haveNext;
    }
    gate_leave(p.playing);
  }
  for (long c = 0; c < p.channels; ++c) std::fill(p.out[c] + i, p.out[c] + n, 0.0f);
  if (p.positionOut) std::fill(p.positionOut + i, p.positionOut + n, 0.0f);
  return w + 2;
}

}  // namespace

bool file_player_init(FilePlayer &p, t_object *owner, long channels, method fill, method done) {
  p.owner = owner;
  p.channels = channels;
  p.fileLock = new std::mutex;
  p.fill = clock_new(owner, fill);
  p.done = clock_new(owner, done);
  p.chunk = static_cast<float *>(sysmem_newptr(long(sizeof(float)) * kChunk * kMostFileChannels));
  p.wide = static_cast<float *>(sysmem_newptr(long(sizeof(float)) * kChunk * channels));
  p.frame = static_cast<float *>(sysmem_newptr(long(sizeof(float)) * 2 * channels));
  p.speed = 1;
  // A second: at the fastest speed that is 62 ms, three times the time between two fills.
  const long ringFrames = std::max(4 * kChunk, long(sys_getsr()));
  if (p.chunk && p.wide && p.frame && frame_ring_make(p.ring, ringFrames, channels)) return true;
  object_error(owner, "not enough memory to play files");
  return false;
}

void file_player_free(FilePlayer &p) {
  if (p.fill) object_free(p.fill);
  if (p.done) object_free(p.done);
  if (p.fileLock) close_locked(p);
  delete p.fileLock;
  frame_ring_free(p.ring);
  sysmem_freeptr(p.chunk);
  sysmem_freeptr(p.wide);
  sysmem_freeptr(p.frame);
}

bool file_player_open(FilePlayer &p, t_symbol *file) {
  std::string full;
  if (!*file->s_name || !find_file(file->s_name, full)) {
    object_error(p.owner, "can't find %s", *file->s_name ? file->s_name : "a file without a name");
    return false;
  }
  // Opened as a regular file first: a FIFO or a device under the name would block the reads.
  const int fd = loom_open_regular_file(full.c_str());
  if (fd < 0) {
    object_error(p.owner, "can't read %s: not a regular file that can be opened", file->s_name);
    return false;
  }
  SF_INFO info{};
  SNDFILE *sf = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (!sf) {
    object_error(p.owner, "can't read %s: %s", file->s_name, sf_strerror(nullptr));
    return false;
  }
  if (info.channels > kMostFileChannels) {
    object_error(p.owner, "%s has %d channels, more than %d", file->s_name, info.channels,
                 int(kMostFileChannels));
    sf_close(sf);
    return false;
  }
  std::lock_guard<std::mutex> hold(*p.fileLock);
  gate_close(p.playing);
  close_locked(p);
  p.file = sf;
  p.fileChannels = info.channels;
  p.fileRate = info.samplerate;
  p.fileFrames = info.frames;
  p.fileName = file;
  return true;
}

void file_player_start(FilePlayer &p) {
  std::lock_guard<std::mutex> hold(*p.fileLock);
  restart_locked(p);
}
void file_player_stop(FilePlayer &p) { gate_close(p.playing); }

void file_player_seek(FilePlayer &p, double ms) {
  std::lock_guard<std::mutex> hold(*p.fileLock);
  p.seekMs = std::max(0.0, ms);
  if (gate_is_on(p.playing)) restart_locked(p);
}

void file_player_loop(FilePlayer &p, bool on) { __atomic_store_n(&p.looping, int(on), __ATOMIC_RELAXED); }

void file_player_fill(FilePlayer &p) {
  std::lock_guard<std::mutex> hold(*p.fileLock);
  fill_locked(p);
  if (gate_is_on(p.playing) && !p.ended) clock_fdelay(p.fill, kFillMs);
}

void file_player_dsp(FilePlayer &p, t_signal **outlets, const float *speed, float *position, long n) {
  if (!p.ring.data || !p.frame || !p.wide || !p.chunk) return;
  for (long c = 0; c < p.channels; ++c) p.out[c] = outlets[c]->s_vec;
  p.speedIn = speed;
  p.positionOut = position;
  p.n = n;
  add_perform(file_player_perform, &p);
}

}  // namespace loom::rt::signal
