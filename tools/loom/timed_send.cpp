// --send messages, delivered by the runtime's scheduler so that they fall between clocks due
// at the same time exactly as a clock set then would.
#include "timed_send.h"

#include "objects/receivers.h"
#include "options.h"
#include "patcher/box_text.h"
#include "session.h"

namespace loom::tool {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

// The next word of `text` from `at`, moving `at` past it.
std::string next_word(const std::string &text, size_t &at) {
  while (at < text.size() && is_space(text[at])) ++at;
  size_t start = at;
  while (at < text.size() && !is_space(text[at])) ++at;
  return text.substr(start, at - start);
}

// What a name is bound to, when it is an object: the runtime binds some names to records of its
// own, which take no messages.
t_object *bound_object(t_symbol *name) {
  auto *x = static_cast<t_object *>(name->s_thing);
  return x && object_valid(x) ? x : nullptr;
}

}  // namespace

bool parse_timed_send(const std::string &text, TimedSend &out, std::string &why) {
  out = TimedSend{};
  out.text = text;
  size_t at = 0;
  std::string first = next_word(text, at);
  double ms;
  if (parse_double(first, ms)) {
    // At most a day, as for a render: a later time would never come.
    if (ms < 0 || ms > 86400000.0) {
      why = "--send \"" + text + "\": the time must be 0 to 86400000 ms";
      return false;
    }
    out.ms = ms;
    first = next_word(text, at);
  }
  out.target = first;
  std::string reason;
  if (out.target.empty() || !rt::parse_message(text.substr(at), &out.selector, out.args, &reason) ||
      !out.selector) {
    why = "--send \"" + text + "\" is not [MS] TARGET MESSAGE" + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  return true;
}

TimedSends::TimedSends(rt::Session &session, std::vector<TimedSend> sends)
    : session_(session), sends_(std::move(sends)) {
  entries_.reserve(sends_.size());  // the scheduler holds pointers to the entries
  for (size_t i = 0; i < sends_.size(); ++i) entries_.push_back({this, i, false});
}

TimedSends::~TimedSends() {
  for (Entry &e : entries_) schedule_cancel(&e);
}

void TimedSends::start() {
  for (Entry &e : entries_)
    schedule_fdelay(&e, LOOM_METHOD(&TimedSends::deliver), sends_[e.index].ms, nullptr, 0, nullptr);
}

std::string TimedSends::missing(const TimedSend &send) const {
  t_symbol *name = gensym(send.target.c_str());
  if (session_.find(send.target) || rt::receiver_count(name) > 0 || bound_object(name)) return "";
  return "--send \"" + send.text + "\": no box or receive name " + send.target;
}

std::vector<const TimedSend *> TimedSends::undelivered() const {
  std::vector<const TimedSend *> waiting;
  for (const Entry &e : entries_)
    if (!e.delivered) waiting.push_back(&sends_[e.index]);
  return waiting;
}

void TimedSends::deliver(void *self, t_symbol *, short, t_atom *) {
  auto *e = static_cast<Entry *>(self);
  e->delivered = true;
  TimedSend &send = e->owner->sends_[e->index];
  auto argc = static_cast<long>(send.args.size());
  if (t_object *box = e->owner->session_.find(send.target)) {
    std::string why;
    if (e->owner->session_.send(box, 0, send.selector, argc, send.args.data(), &why)) return;
    error("loom: --send \"%s\": %s", send.text.c_str(), why.c_str());
  } else if (rt::send_to_name(gensym(send.target.c_str()), send.selector, argc, send.args.data()) > 0) {
    return;  // the receive boxes of that name took it
  } else if (t_object *bound = bound_object(gensym(send.target.c_str()))) {
    typedmess(bound, send.selector, static_cast<short>(argc), send.args.data());
    return;
  } else {
    error("loom: %s", e->owner->missing(send).c_str());
  }
  e->owner->failed_ = true;
}

}  // namespace loom::tool
