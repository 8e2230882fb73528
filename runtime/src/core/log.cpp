// The log, Loom's Max window: post, error and object lines go to one sink in order.
#include <cstdio>
#include <mutex>

#include "core/core.h"

namespace {

// Formats printf-style messages, puts the class name in front when an object is given, and hands
// each finished line to log_line. There a single lock covers the debug filter, the choice of
// target and the write, so lines from several threads come out whole and one after another. Until
// a sink is set, lines go to stderr.
struct LogState {
  std::recursive_mutex mutex;  // a sink may itself log
  loom::rt::LogSink sink;
  bool debug = false;
};

// Never deleted, so code that logs during static destruction still finds a live mutex and sink.
LogState &state() {
  static LogState *s = new LogState;
  return *s;
}

void write_stderr(loom::rt::LogKind kind, const std::string &text) {
  using loom::rt::LogKind;
  const char *prefix = kind == LogKind::Error ? "error: " : kind == LogKind::Debug ? "debug: " : "";
  std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
}

}  // namespace

namespace loom::rt {

void set_log_sink(LogSink sink) {
  LogState &s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // An empty sink brings back the stderr output.
  s.sink = std::move(sink);
}

void set_debug(bool on) {
  LogState &s = state();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.debug = on;
}

void log_line(LogKind kind, const std::string &text) {
  LogState &s = state();
  // Held while the sink runs, so a sink must not wait for another thread that logs.
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (kind == LogKind::Debug && !s.debug) return;
  if (s.sink)
    s.sink(kind, text);
  else
    write_stderr(kind, text);
}

std::string vformat(const char *fmt, va_list ap) {
  if (!fmt) return {};
  char small[512];
  va_list again;
  // The first vsnprintf uses up ap, so the second pass needs its own copy taken beforehand.
  va_copy(again, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  std::string text;
  if (n < 0) {
    // On a formatting error the raw format string is logged rather than nothing.
    text = fmt;
  } else if (static_cast<size_t>(n) < sizeof small) {
    // n excludes the terminating zero: 511 characters fit here, 512 need the second pass.
    text.assign(small, n);
  } else {
    // One extra char takes the terminator, and the last resize cuts it off again.
    text.resize(n + 1);
    std::vsnprintf(text.data(), n + 1, fmt, again);
    text.resize(n);
  }
  va_end(again);
  return text;
}

void log_object_error(t_object *x, const std::string &text) {
  t_symbol *cls = object_classname(x);
  log_line(LogKind::Error, cls ? std::string(cls->s_name) + ": " + text : text);
}

}  // namespace loom::rt

namespace {

void log_formatted(loom::rt::LogKind kind, t_object *x, const char *fmt, va_list ap) {
  std::string text = loom::rt::vformat(fmt, ap);
  t_symbol *cls = x ? object_classname(x) : nullptr;
  loom::rt::log_line(kind, cls ? std::string(cls->s_name) + ": " + text : text);
}

}  // namespace

void post(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  log_formatted(loom::rt::LogKind::Post, nullptr, fmt, ap);
  va_end(ap);
}

void error(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  log_formatted(loom::rt::LogKind::Error, nullptr, fmt, ap);
  va_end(ap);
}

void object_post(t_object *x, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  log_formatted(loom::rt::LogKind::Post, x, fmt, ap);
  va_end(ap);
}

void object_error(t_object *x, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  log_formatted(loom::rt::LogKind::Error, x, fmt, ap);
  va_end(ap);
}
