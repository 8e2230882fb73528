// Playing a sound file from disk, for sfplay~ and playlist~. A clock on the scheduler context
// reads the file ahead into a ring of a second, so nothing touches the file on the audio side;
// a start fills the ring before it returns, so offline renders start on the sample. The file
// plays at a speed (a signal or a number): frames in between are interpolated linearly, a
// speed of 0 or below holds the frame reached, and speeds above kFastestSpeed, which the
// read-ahead could not keep up with, are held there.
#pragma once

#include <sndfile.h>

#include <mutex>

#include "frame_ring.h"
#include "signal_object.h"

namespace loom::rt::signal {

enum { kMostFileChannels = 32 };
constexpr double kFastestSpeed = 16;

struct FilePlayer {
  t_object *owner;       // for messages, and the clocks' object
  long channels;         // outlets
  std::mutex *fileLock;  // over `file` and refills (never taken by the perform routine)
  SNDFILE *file;
  long fileChannels;
  double fileRate;
  sf_count_t fileFrames;
  t_symbol *fileName;
  FrameRing ring;      // `channels` wide
  float *chunk;        // frames of the file's channels, as read
  float *wide;         // the same frames on the outlets' channels
  float *frame;        // two frames for the perform routine: the one reached, then the next
  double phase;        // perform routine: how far from the frame reached to the next
  double at;           // perform routine: the file's frame reached, for the position outlet
  bool reached, next;  // perform routine: whether those frames are held (false after a restart)
  float speed;         // shared: the speed while no signal is connected
  RingGate playing;    // on while the perform routine takes frames from the ring
  int paused;          // atomic
  int ended;           // atomic: the file has been read to its end
  int looping;         // atomic
  double seekMs;       // under fileLock
  t_clock *fill;       // its function must call file_player_fill
  t_clock *done;       // set when the file has played out
  float *out[kMostFileChannels];
  const float *speedIn;  // the speed signal, or null
  float *positionOut;    // the position outlet's vector, or null
  long n;
};

// `fill` and `done` are the owner's clock functions. False (and logged) without memory.
bool file_player_init(FilePlayer &p, t_object *owner, long channels, method fill, method done);
void file_player_free(FilePlayer &p);
bool file_player_open(FilePlayer &p, t_symbol *file);  // the reason logged when it fails
void file_player_start(FilePlayer &p);                 // from the seek point
void file_player_stop(FilePlayer &p);
void file_player_seek(FilePlayer &p, double ms);  // jumps there while playing
void file_player_loop(FilePlayer &p, bool on);
void file_player_fill(FilePlayer &p);  // the fill clock's work
// "dsp": the outlets' vectors (`channels` of them), the speed signal (null: the speed number),
// the position outlet's vector (null: none) and the vector size; adds the perform routine.
void file_player_dsp(FilePlayer &p, t_signal **outlets, const float *speed, float *position, long n);

}  // namespace loom::rt::signal
