// playlist~ without its display: a list of sound files (clips), played one at a time through
// Max's five outlets: two signal outlets, the position in the clip (0 to 1, a signal), the
// number of the clip that starts (and 0 when one has played out), and the display's dictionary
// outlet, kept so every saved cord loads. A saved patch's clips come as "@clips NAME PATH LOOP
// ..." (the loader's reading of the box's data): each is looked for by name in the search path,
// then at the path it was saved from; the clips found at neither are named in one message and
// keep their numbers, which then play nothing. "append FILE" adds one (a file that cannot be
// found is named in one message and left out), "clear" empties the list, "int" N plays the Nth
// (from 1), round and round when it was saved looping, 0 or "stop" stops.
#include <unistd.h>

#include <string>
#include <vector>

#include "creation_args.h"
#include "file_player.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

constexpr long kChannels = 2;

struct Clip {
  t_symbol *name;  // as the user knows it
  t_symbol *file;  // where it was found, or null when it was not
  bool loop;
};

struct Playlist {
  t_pxobject ob;
  FilePlayer player;
  std::vector<Clip> *clips;
  void *clipOut;
};

t_class *playlistClass = nullptr;

void playlist_fill(Playlist *x) { file_player_fill(x->player); }
void playlist_done(Playlist *x) { outlet_int(x->clipOut, 0); }

// A saved path is taken only when it is a regular file that opens for reading: a FIFO or a
// device there would block the player's reads.
bool readable_file(t_symbol *path) {
  if (!*path->s_name) return false;
  const int fd = loom_open_regular_file(path->s_name);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Triples of name, saved path and loop flag.
void add_saved_clips(Playlist *x, const std::vector<t_atom> &saved) {
  std::string missing;
  long missed = 0;
  for (size_t i = 0; i + 3 <= saved.size(); i += 3) {
    Clip clip{atom_getsym(&saved[i]), nullptr, atom_getlong(&saved[i + 2]) != 0};
    t_symbol *path = atom_getsym(&saved[i + 1]);
    std::string full;
    if (*clip.name->s_name && find_file(clip.name->s_name, full))
      clip.file = gensym(full.c_str());
    else if (readable_file(path))
      clip.file = path;
    if (!clip.file) {
      missing += (missed++ ? ", " : "") +
                 std::string(*clip.name->s_name ? clip.name->s_name : "a clip without a name");
      missing += " (" + std::to_string(x->clips->size() + 1) + ")";
    }
    x->clips->push_back(clip);
  }
  if (missed)
    object_error(&x->ob.z_ob, "can't find the saved clip%s %s; %s nothing", missed > 1 ? "s" : "",
                 missing.c_str(), missed > 1 ? "their numbers play" : "its number plays");
}

void *playlist_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<Playlist *>(object_alloc(playlistClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  outlet_new(x, nullptr);  // the display's clip dictionaries: never sent
  x->clipOut = intout(x);
  for (long c = 0; c <= kChannels; ++c) outlet_new(x, "signal");  // the position, then the channels
  x->clips = new std::vector<Clip>;
  file_player_init(x->player, &x->ob.z_ob, kChannels, LOOM_METHOD(playlist_fill), LOOM_METHOD(playlist_done));
  const CreationArgs args(argc, argv);
  if (const std::vector<t_atom> *saved = args.find("clips")) add_saved_clips(x, *saved);
  return x;
}

void playlist_free(Playlist *x) {
  z_dsp_free(&x->ob);
  file_player_free(x->player);
  delete x->clips;
}

void playlist_append(Playlist *x, t_symbol *, long argc, t_atom *argv) {
  for (long i = 0; i < argc; ++i) {
    t_symbol *file = atom_getsym(argv + i);
    std::string full;
    if (!*file->s_name || !find_file(file->s_name, full))
      object_error(&x->ob.z_ob, "can't find %s; it is left out of the list",
                   *file->s_name ? file->s_name : "a file without a name");
    else
      x->clips->push_back(Clip{file, gensym(full.c_str()), false});
  }
}

void playlist_clear(Playlist *x) {
  file_player_stop(x->player);
  x->clips->clear();
}

void playlist_int(Playlist *x, t_atom_long n) {
  if (n == 0) {
    file_player_stop(x->player);
    return;
  }
  if (n < 0 || size_t(n) > x->clips->size()) {
    object_error(&x->ob.z_ob, "no file %ld in a list of %zu", long(n), x->clips->size());
    return;
  }
  const Clip &clip = (*x->clips)[size_t(n - 1)];
  if (!clip.file) {  // named when the patch loaded
    file_player_stop(x->player);
    return;
  }
  if (!file_player_open(x->player, clip.file)) return;
  file_player_loop(x->player, clip.loop);
  file_player_seek(x->player, 0);
  file_player_start(x->player);
  outlet_int(x->clipOut, n);
}
void playlist_stop(Playlist *x) { file_player_stop(x->player); }

// sp: the message inlet, the two channels' outlets, the position outlet
void playlist_dsp(Playlist *x, t_signal **sp, short *) {
  file_player_dsp(x->player, sp + 1, nullptr, sp[1 + kChannels]->s_vec, sp[0]->s_n);
}

void playlist_assist(Playlist *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(append/clear/int/stop) Files to Play"},
              {"(signal) Left Output", "(signal) Right Output", "(signal) Position in the Clip (0-1)",
               "(int) Clip Starting, 0 When It Ends", "(dictionary) Clips, Not Sent Here"});
}

}  // namespace

void register_playlist_class() {
  playlistClass = make_class("playlist~", LOOM_METHOD(playlist_new), LOOM_METHOD(playlist_free),
                             sizeof(Playlist), LOOM_METHOD(playlist_dsp), LOOM_METHOD(playlist_assist));
  class_addmethod(playlistClass, LOOM_METHOD(playlist_append), "append", A_GIMME, 0);
  class_addmethod(playlistClass, LOOM_METHOD(playlist_clear), "clear", 0);
  class_addmethod(playlistClass, LOOM_METHOD(playlist_int), "int", A_LONG, 0);
  class_addmethod(playlistClass, LOOM_METHOD(playlist_stop), "stop", 0);
}

}  // namespace loom::rt::signal
