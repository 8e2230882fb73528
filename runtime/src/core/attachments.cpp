// Attachments: clients that hear of an object through their "notify" method, and above all
// hear "free" before the object goes, so that a reference kept past a name's binding never
// outlives what it refers to.
#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/core.h"

namespace loom::rt {
namespace {

using notify_fn = t_max_err (*)(void *client, t_symbol *s, t_symbol *msg, void *sender, void *data);

// Both ways round, so that freeing an object without attachments costs two look-ups.
struct Attachments {
  std::mutex lock;
  std::unordered_map<void *, std::vector<void *>> clients;  // by server, in attaching order
  std::unordered_map<void *, std::vector<void *>> servers;  // by client

  static void drop(std::unordered_map<void *, std::vector<void *>> &map, void *key, void *item) {
    auto at = map.find(key);
    if (at == map.end()) return;
    std::erase(at->second, item);
    if (at->second.empty()) map.erase(at);
  }
  bool attached(void *client, void *server) const {
    auto at = clients.find(server);
    return at != clients.end() && std::find(at->second.begin(), at->second.end(), client) != at->second.end();
  }
};

Attachments &attachments() {
  static Attachments a;
  return a;
}

}  // namespace

void detach_everywhere(void *x) {
  Attachments &a = attachments();
  std::lock_guard<std::mutex> hold(a.lock);
  if (auto at = a.servers.find(x); at != a.servers.end()) {
    for (void *server : at->second) Attachments::drop(a.clients, server, x);
    a.servers.erase(at);
  }
  if (auto at = a.clients.find(x); at != a.clients.end()) {
    for (void *client : at->second) Attachments::drop(a.servers, client, x);
    a.clients.erase(at);
  }
}

}  // namespace loom::rt

using namespace loom::rt;

t_max_err object_attach_byptr(void *client, void *server) {
  if (!object_valid(client) || !object_valid(server) || client == server) return MAX_ERR_INVALID_PTR;
  Attachments &a = attachments();
  std::lock_guard<std::mutex> hold(a.lock);
  if (a.attached(client, server)) return MAX_ERR_NONE;
  a.clients[server].push_back(client);
  a.servers[client].push_back(server);
  return MAX_ERR_NONE;
}

t_max_err object_detach_byptr(void *client, void *server) {
  Attachments &a = attachments();
  std::lock_guard<std::mutex> hold(a.lock);
  if (!a.attached(client, server)) return MAX_ERR_GENERIC;
  Attachments::drop(a.clients, server, client);
  Attachments::drop(a.servers, client, server);
  return MAX_ERR_NONE;
}

// A client may detach, attach or be freed while it hears: each is looked up again before it
// is called.
t_max_err object_notify(void *server, t_symbol *msg, void *data) {
  if (!object_valid(server) || !msg) return MAX_ERR_INVALID_PTR;
  Attachments &a = attachments();
  std::vector<void *> clients;
  {
    std::lock_guard<std::mutex> hold(a.lock);
    auto at = a.clients.find(server);
    if (at != a.clients.end()) clients = at->second;
  }
  t_symbol *sender = object_classname(server);
  for (void *client : clients) {
    {
      std::lock_guard<std::mutex> hold(a.lock);
      if (!a.attached(client, server)) continue;
    }
    if (auto fn = fn_cast<notify_fn>(zgetfn(static_cast<t_object *>(client), gensym("notify"))))
      fn(client, sender, msg, server, data);
  }
  return MAX_ERR_NONE;
}
