// playlist~ without its display: a list of sound files, played one at a time through two
// signal outlets. "append FILE" adds one (a file that cannot be found is named in one message
// and left out), "clear" empties the list, "int" N plays the Nth (from 1), 0 or "stop" stops.
// The third outlet sends the number of the file that starts, and 0 when one has played out.
#include <vector>

#include "file_player.h"
#include "signal_objects_internal.h"

namespace loom::rt::signal {
namespace {

constexpr long kChannels = 2;

struct Playlist {
  t_pxobject ob;
  FilePlayer player;
  std::vector<t_symbol *> *files;
  void *clipOut;
};

t_class *playlistClass = nullptr;

void playlist_fill(Playlist *x) { file_player_fill(x->player); }
void playlist_done(Playlist *x) { outlet_int(x->clipOut, 0); }

void *playlist_new(t_symbol *, long, t_atom *) {
  auto *x = static_cast<Playlist *>(object_alloc(playlistClass));
  if (!x) return nullptr;
  z_dsp_setup(&x->ob, 1);
  x->clipOut = intout(x);
  for (long c = 0; c < kChannels; ++c) outlet_new(x, "signal");
  x->files = new std::vector<t_symbol *>;
  file_player_init(x->player, &x->ob.z_ob, kChannels, LOOM_METHOD(playlist_fill), LOOM_METHOD(playlist_done));
  return x;
}

void playlist_free(Playlist *x) {
  z_dsp_free(&x->ob);
  file_player_free(x->player);
  delete x->files;
}

void playlist_append(Playlist *x, t_symbol *, long argc, t_atom *argv) {
  for (long i = 0; i < argc; ++i) {
    t_symbol *file = atom_getsym(argv + i);
    std::string full;
    if (!*file->s_name || !find_file(file->s_name, full))
      object_error(&x->ob.z_ob, "can't find %s; it is left out of the list",
                   *file->s_name ? file->s_name : "a file without a name");
    else
      x->files->push_back(file);
  }
}

void playlist_clear(Playlist *x) {
  file_player_stop(x->player);
  x->files->clear();
}

void playlist_int(Playlist *x, t_atom_long n) {
  if (n == 0) {
    file_player_stop(x->player);
    return;
  }
  if (n < 0 || size_t(n) > x->files->size()) {
    object_error(&x->ob.z_ob, "no file %ld in a list of %zu", long(n), x->files->size());
    return;
  }
  if (!file_player_open(x->player, (*x->files)[size_t(n - 1)])) return;
  x->player.seekMs = 0;
  file_player_start(x->player);
  outlet_int(x->clipOut, n);
}
void playlist_stop(Playlist *x) { file_player_stop(x->player); }

// sp: the message inlet, the two outlets
void playlist_dsp(Playlist *x, t_signal **sp, short *) { file_player_dsp(x->player, sp + 1, sp[0]->s_n); }

void playlist_assist(Playlist *, void *, long which, long index, char *text) {
  assist_from(which, index, text, {"(append/clear/int/stop) Files to Play"},
              {"(signal) Left Output", "(signal) Right Output", "(int) File Starting, 0 When It Ends"});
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
