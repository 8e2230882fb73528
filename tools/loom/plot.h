// `loom plot`: a picture of a sound file, the waveform of each channel over a spectrogram.
#pragma once

#include <string>

namespace loom::tool {

struct PlotSize {
  int width = 1200, height = 800;
};

// Draws `input` into the PNG file `output`. False, with the reason, when the sound cannot be
// read or the picture cannot be written.
bool plot_sound_file(const std::string &input, const std::string &output, PlotSize size, std::string &why);

}  // namespace loom::tool
