// Helpers for the tests that run the loom program.
#include "tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace loom::test {

// A file that cannot be opened reads as an empty string, just like an empty one. Binary mode keeps
// the bytes exact, so two reads can be compared.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string write_file(const std::string &path, const std::string &text) {
  // The unnamed stream closes when this statement ends, so the text is on disk before a caller
  // starts the program.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

Outcome run_loom(const std::string &dir, const std::string &args) {
  std::string errFile = dir + "/stderr.txt";
  int status = std::system((std::string(LOOM_BINARY) + " " + args + " 2>" + errFile).c_str());
  // An end other than a normal exit gives -1, which no exit code (0 to 255) can equal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(errFile)};
}

bool read_sound(const std::string &path, Sound &s) {
  // libsndfile wants the format zeroed before opening for reading, and a caller may reuse the same
  // Sound.
  s.info = SF_INFO{};
  SNDFILE *f = sf_open(path.c_str(), SFM_READ, &s.info);
  if (!f) return false;
  s.samples.resize(static_cast<size_t>(s.info.frames) * s.info.channels);
  // Counts frames, not samples: 2205 frames of 3 channels fill 6615 floats.
  sf_readf_float(f, s.samples.data(), s.info.frames);
  sf_close(f);
  return true;
}

std::string row_patch(const std::vector<std::string> &boxes, const std::vector<std::array<int, 4>> &cords) {
  std::string text = R"({"patcher": {"boxes": [)";
  // Box texts go in unescaped, so they must hold no quotes or backslashes.
  for (size_t i = 0; i < boxes.size(); ++i)
    text += (i ? "," : "") + std::string(R"({"box": {"id": "b)") + std::to_string(i) +
            R"(", "maxclass": "newobj", "text": ")" + boxes[i] + R"("}})";
  text += R"(], "lines": [)";
  for (size_t i = 0; i < cords.size(); ++i)
    text += (i ? "," : "") + std::string(R"({"patchline": {"source": ["b)") + std::to_string(cords[i][0]) +
            R"(", )" + std::to_string(cords[i][1]) + R"(], "destination": ["b)" +
            std::to_string(cords[i][2]) + R"(", )" + std::to_string(cords[i][3]) + "]}}";
  return text + "]}}";
}

}  // namespace loom::test
