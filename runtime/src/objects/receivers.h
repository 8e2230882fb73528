// Names that messages are sent to, global for the whole run as in Max: `receive` boxes bind
// an outlet to a name, and `send`, message-box "; name message" lines and the loader's
// senders deliver to every outlet bound to it, in the order they were bound.
#pragma once

#include "loom/loom.h"

namespace loom::rt {

void receiver_bind(t_symbol *name, t_object *owner, void *outlet);
// Returns once no other thread is delivering into the owner's outlets under the name, so that
// the owner may be freed; no delivery begins into them after it is called.
void receiver_unbind(t_symbol *name, t_object *owner);
// Delivers to each bound outlet; one unbound while this runs is skipped. Returns how many
// receivers there were.
long send_to_name(t_symbol *name, t_symbol *s, long argc, t_atom *argv);
long receiver_count(t_symbol *name);  // how many outlets are bound to the name now

}  // namespace loom::rt
