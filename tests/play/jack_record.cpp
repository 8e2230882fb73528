// jack_record SERVER PORT SECONDS: a JACK client of the test's own. It waits for PORT to
// appear, records it for SECONDS and prints what the tests check: "frequency HZ rms R", from
// the median distance between rising zero crossings and the root mean square of the recording.
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Recorder {
  jack_port_t *port = nullptr;
  std::vector<float> samples;
  std::atomic<size_t> filled{0};
};

int record(jack_nframes_t n, void *arg) {
  auto *r = static_cast<Recorder *>(arg);
  const auto *in = static_cast<const float *>(jack_port_get_buffer(r->port, n));
  size_t at = r->filled.load();
  for (jack_nframes_t i = 0; i < n && at < r->samples.size(); ++i) r->samples[at++] = in[i];
  r->filled.store(at);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: jack_record SERVER PORT SECONDS\n");
    return 2;
  }
  jack_status_t status{};
  jack_client_t *client = jack_client_open("loomrecord", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                           &status, argv[1]);
  if (!client) {
    std::fprintf(stderr, "jack_record: no server %s\n", argv[1]);
    return 1;
  }
  Recorder r;
  const double rate = jack_get_sample_rate(client);
  r.samples.resize(static_cast<size_t>(std::atof(argv[3]) * rate));
  r.port = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client, record, &r);
  bool connected = false;
  for (int tries = 0; tries < 100 && !connected; ++tries) {  // the source may still be starting
    if (jack_port_by_name(client, argv[2])) {
      if (jack_activate(client) != 0) break;
      connected = jack_connect(client, argv[2], jack_port_name(r.port)) == 0;
      if (!connected) jack_deactivate(client);
    }
    if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!connected) {
    std::fprintf(stderr, "jack_record: cannot connect to %s\n", argv[2]);
    jack_client_close(client);
    return 1;
  }
  for (int waits = 0; r.filled.load() < r.samples.size() && waits < 1000; ++waits)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  jack_deactivate(client);
  jack_client_close(client);

  // The first tenth of a second may hold the moments before the connection took.
  const size_t skip = static_cast<size_t>(rate / 10), end = r.filled.load();
  if (end <= skip + 1) {
    std::fprintf(stderr, "jack_record: nothing recorded\n");
    return 1;
  }
  double sum = 0;
  std::vector<double> periods;
  double lastRise = -1;
  for (size_t i = skip; i < end; ++i) {
    sum += static_cast<double>(r.samples[i]) * r.samples[i];
    if (i > skip && r.samples[i - 1] < 0 && r.samples[i] >= 0) {
      // Where the rise crosses 0, between samples i - 1 and i.
      double at = static_cast<double>(i) - r.samples[i] / (r.samples[i] - r.samples[i - 1]);
      if (lastRise >= 0) periods.push_back(at - lastRise);
      lastRise = at;
    }
  }
  if (periods.empty()) {
    std::fprintf(stderr, "jack_record: no periods in the recording\n");
    return 1;
  }
  std::nth_element(periods.begin(), periods.begin() + static_cast<long>(periods.size() / 2), periods.end());
  const double period = periods[periods.size() / 2];
  std::printf("frequency %.1f rms %.3f\n", rate / period, std::sqrt(sum / static_cast<double>(end - skip)));
  return 0;
}
