// The picture of a sound file: one waveform panel per channel (the smallest and largest
// sample under each pixel column, so no peak is lost), then a spectrogram of the channels'
// sum with a time axis in seconds and a frequency axis in Hz. The file is read twice, once in
// order for the waveforms and once a window per column, so a long file needs no more memory
// than a short one.
#include "plot.h"

#include <cairo.h>
#include <fftw3.h>
#include <fontconfig/fontconfig.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace loom::tool {
namespace {

constexpr double kLeft = 64, kRight = 16, kTop = 12, kBottom = 40, kGap = 16;
constexpr double kLowestDb = -100;  // the darkest colour of the spectrogram
constexpr long kWindow = 2048;      // spectrogram frames per column, fewer for a shorter sound

struct Rect {
  double x, y, w, h;
};

struct Peaks {
  std::vector<float> low, high;  // per column
};

// Waveform peaks of every channel, `columns` columns over the whole file.
std::vector<Peaks> read_peaks(SNDFILE *file, const SF_INFO &info, int columns) {
  std::vector<Peaks> peaks(static_cast<size_t>(info.channels));
  for (Peaks &p : peaks) {
    p.low.assign(columns, 0.0f);
    p.high.assign(columns, 0.0f);
  }
  std::vector<float> block(4096 * static_cast<size_t>(info.channels));
  std::vector<bool> touched(columns, false);
  sf_count_t frame = 0;
  for (sf_count_t n; (n = sf_readf_float(file, block.data(), 4096)) > 0; frame += n)
    for (sf_count_t i = 0; i < n; ++i) {
      auto column = static_cast<int>((frame + i) * columns / std::max<sf_count_t>(1, info.frames));
      column = std::min(column, columns - 1);
      for (int c = 0; c < info.channels; ++c) {
        float v = block[static_cast<size_t>(i) * info.channels + c];
        Peaks &p = peaks[c];
        p.low[column] = touched[column] ? std::min(p.low[column], v) : v;
        p.high[column] = touched[column] ? std::max(p.high[column], v) : v;
      }
      touched[column] = true;
    }
  return peaks;
}

// A dark-to-bright colour for a level from 0 to 1, as 0xRRGGBB.
uint32_t heat(double level) {
  static constexpr std::array<std::array<double, 3>, 5> kStops = {
      {{0, 0, 0.02}, {0.25, 0.05, 0.45}, {0.75, 0.15, 0.4}, {0.98, 0.55, 0.1}, {1, 1, 0.75}}};
  level = std::clamp(level, 0.0, 1.0) * (kStops.size() - 1);
  size_t i = std::min(static_cast<size_t>(level), kStops.size() - 2);
  double t = level - static_cast<double>(i);
  uint32_t rgb = 0;
  for (int k = 0; k < 3; ++k) {
    double v = kStops[i][k] + (kStops[i + 1][k] - kStops[i][k]) * t;
    rgb = rgb << 8 | static_cast<uint32_t>(std::lround(v * 255));
  }
  return rgb;
}

struct FftwFree {
  void operator()(void *p) const { fftwf_free(p); }
};

// The spectrogram as a picture of `area`'s size: one column per pixel, low frequencies below.
cairo_surface_t *spectrogram(SNDFILE *file, const SF_INFO &info, int width, int height) {
  cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return image;
  long n = std::max<long>(2, std::min<long>(kWindow, static_cast<long>(info.frames)));
  long bins = n / 2 + 1;
  std::unique_ptr<float[], FftwFree> in(static_cast<float *>(fftwf_malloc(sizeof(float) * n)));
  std::unique_ptr<fftwf_complex[], FftwFree> out(
      static_cast<fftwf_complex *>(fftwf_malloc(sizeof(fftwf_complex) * bins)));
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE);
  std::vector<float> window(n), frames(static_cast<size_t>(n) * info.channels);
  double gain = 0;
  for (long i = 0; i < n; ++i) {
    window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1)));  // Hann
    gain += window[i];
  }
  std::vector<double> db(bins);
  unsigned char *pixels = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  cairo_surface_flush(image);
  for (int x = 0; x < width; ++x) {
    // Each column's window is centred on the column's middle, held inside the file.
    auto centre = static_cast<sf_count_t>((x + 0.5) * static_cast<double>(info.frames) / width);
    sf_count_t start = std::clamp<sf_count_t>(centre - n / 2, 0, std::max<sf_count_t>(0, info.frames - n));
    std::fill(frames.begin(), frames.end(), 0.0f);
    if (sf_seek(file, start, SEEK_SET) >= 0) sf_readf_float(file, frames.data(), n);
    for (long i = 0; i < n; ++i) {
      float sum = 0;
      for (int c = 0; c < info.channels; ++c) sum += frames[static_cast<size_t>(i) * info.channels + c];
      in[i] = sum * window[i];
    }
    fftwf_execute(plan);
    for (long k = 0; k < bins; ++k) {
      double magnitude = std::hypot(out[k][0], out[k][1]) * 2 / gain;  // a full-scale sine reads 0 dB
      db[k] = 20 * std::log10(std::max(magnitude, 1e-12));
    }
    for (int y = 0; y < height; ++y) {
      // Each row shows the loudest bin of the band it covers.
      long lo = static_cast<long>(static_cast<double>(height - 1 - y) / height * (bins - 1));
      long hi = std::max(lo, static_cast<long>(static_cast<double>(height - y) / height * (bins - 1)));
      double loudest = *std::max_element(db.begin() + lo, db.begin() + std::min(hi + 1, bins));
      auto *px = reinterpret_cast<uint32_t *>(pixels + static_cast<size_t>(y) * stride) + x;
      *px = heat((loudest - kLowestDb) / -kLowestDb);
    }
  }
  fftwf_destroy_plan(plan);
  cairo_surface_mark_dirty(image);
  return image;
}

// A step of 1, 2 or 5 times a power of ten giving at most about `most` ticks over `range`.
double tick_step(double range, int most) {
  double raw = range / std::max(1, most);
  double power = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

std::string number_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
  return text;
}

void text_at(cairo_t *cr, const std::string &text, double x, double y, double alignX, double alignY) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_move_to(cr, x - e.width * alignX - e.x_bearing, y - e.height * alignY - e.y_bearing);
  cairo_show_text(cr, text.c_str());
}

void frame(cairo_t *cr, const Rect &r) {
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1);
  cairo_stroke(cr);
}

void draw_waveform(cairo_t *cr, const Rect &r, const Peaks &p, int channel) {
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.13);
  cairo_rectangle(cr, r.x, r.y, r.w, r.h);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.36);
  cairo_move_to(cr, r.x, r.y + r.h / 2 + 0.5);
  cairo_line_to(cr, r.x + r.w, r.y + r.h / 2 + 0.5);
  cairo_stroke(cr);
  auto level_y = [&r](double v) { return r.y + r.h / 2 - std::clamp(v, -1.0, 1.0) * (r.h / 2 - 1); };
  cairo_set_source_rgb(cr, 0.35, 0.8, 0.95);
  for (size_t x = 0; x < p.low.size(); ++x) {
    double top = level_y(p.high[x]), bottom = std::max(level_y(p.low[x]), top + 1);
    cairo_rectangle(cr, r.x + static_cast<double>(x), top, 1, bottom - top);
  }
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.9);
  for (double v : {-1.0, 0.0, 1.0}) text_at(cr, number_text(v), r.x - 6, level_y(v), 1, 0.5);
  text_at(cr, "ch " + std::to_string(channel + 1), r.x + 6, r.y + 6, 0, 0);
  frame(cr, r);
}

void draw_axes(cairo_t *cr, const Rect &spectrum, double seconds, double nyquist) {
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.9);
  cairo_set_line_width(cr, 1);
  double step = tick_step(std::max(seconds, 1e-3), static_cast<int>(spectrum.w / 90));
  for (double t = 0; t <= seconds + step * 1e-6; t += step) {
    double x = spectrum.x + t / std::max(seconds, 1e-9) * spectrum.w;
    cairo_move_to(cr, std::round(x) + 0.5, spectrum.y + spectrum.h);
    cairo_line_to(cr, std::round(x) + 0.5, spectrum.y + spectrum.h + 5);
    cairo_stroke(cr);
    text_at(cr, number_text(t), x, spectrum.y + spectrum.h + 8, 0.5, 0);
  }
  text_at(cr, "time (s)", spectrum.x + spectrum.w, spectrum.y + spectrum.h + 24, 1, 0);
  double fstep = tick_step(nyquist, static_cast<int>(spectrum.h / 40));
  for (double f = 0; f <= nyquist + fstep * 1e-6; f += fstep) {
    double y = spectrum.y + spectrum.h - f / nyquist * spectrum.h;
    cairo_move_to(cr, spectrum.x - 5, std::round(y) + 0.5);
    cairo_line_to(cr, spectrum.x, std::round(y) + 0.5);
    cairo_stroke(cr);
    text_at(cr, f >= 1000 ? number_text(f / 1000) + "k" : number_text(f), spectrum.x - 8, y, 1, 0.5);
  }
  text_at(cr, "Hz", spectrum.x - 8, spectrum.y - 2, 1, 1);
  frame(cr, spectrum);
}

}  // namespace

bool plot_sound_file(const std::string &input, const std::string &output, PlotSize size, std::string &why) {
  SF_INFO info{};
  SNDFILE *file = sf_open(input.c_str(), SFM_READ, &info);
  if (!file) {
    why = "cannot read " + input + ": " + sf_strerror(nullptr);
    return false;
  }
  int columns = static_cast<int>(size.width - kLeft - kRight);
  double panels = size.height - kTop - kBottom;
  double waveHeight = (panels * 0.45 - kGap * info.channels) / info.channels;
  if (columns < 16 || waveHeight < 8) {
    sf_close(file);
    why = "a picture of " + std::to_string(size.width) + "x" + std::to_string(size.height) +
          " is too small for " + std::to_string(info.channels) + " channels";
    return false;
  }
  std::vector<Peaks> peaks = read_peaks(file, info, columns);
  Rect spectrum{kLeft, kTop + (waveHeight + kGap) * info.channels, static_cast<double>(columns), 0};
  spectrum.h = size.height - kBottom - spectrum.y;
  cairo_surface_t *sgram = spectrogram(file, info, columns, static_cast<int>(spectrum.h));
  sf_close(file);

  cairo_surface_t *picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
  cairo_t *cr = cairo_create(picture);
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.19);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  for (int c = 0; c < info.channels; ++c)
    draw_waveform(cr, {kLeft, kTop + (waveHeight + kGap) * c, static_cast<double>(columns), waveHeight},
                  peaks[c], c);
  cairo_set_source_surface(cr, sgram, spectrum.x, spectrum.y);
  cairo_paint(cr);
  draw_axes(cr, spectrum, static_cast<double>(info.frames) / info.samplerate, info.samplerate / 2.0);
  cairo_status_t status = cairo_status(cr);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png(picture, output.c_str());
  cairo_destroy(cr);
  cairo_surface_destroy(picture);
  cairo_surface_destroy(sgram);
  // The font caches (cairo's and fontconfig's, which cairo's text goes through) would outlive
  // the picture; the tool draws one, so they go with it.
  cairo_debug_reset_static_data();
  FcFini();
  if (status != CAIRO_STATUS_SUCCESS) {
    std::remove(output.c_str());  // a picture cut short is not left to pass for one
    why = "cannot write " + output + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace loom::tool
