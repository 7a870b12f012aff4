// vt_soundcheck: renders the game's synthesised sounds so an engineer can
// listen to them and look at them.
//
//   vt_soundcheck [--assets DIR] [--png] OUT_DIR [NAME...]
//
// Writes OUT_DIR/<name>.wav for every sound (or the named ones; "/" in a name
// becomes "_"), with --png also a spectrogram and waveform picture beside each,
// and prints length, peak, loudness and render time per sound.
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/App.h"
#include "platform/runtime/Runtime.h"

namespace {

using vt::AudioClip;

// ---- a PNG writer (uncompressed deflate blocks; no library needed)

uint32_t crc32(const unsigned char* p, size_t n, uint32_t c = 0xffffffffu) {
  // The table is filled on the first call and kept for later ones. The start value is all ones and
  // the final inversion is left to the caller, so a result can be passed back as c to carry on
  // over more bytes.
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t v = i;
      for (int k = 0; k < 8; ++k) v = (v & 1) ? 0xedb88320u ^ (v >> 1) : v >> 1;
      table[i] = v;
    }
    ready = true;
  }
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
  return c;
}

void put32(std::vector<unsigned char>& v, uint32_t x) {
  // Most significant byte first, as PNG wants its integers: 0x01020304 is pushed as 1, 2, 3, 4.
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
}

void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  // The length counts the data alone, while the checksum also covers the four type letters; that
  // is why type and data are joined in body first.
  put32(out, static_cast<uint32_t>(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(body.data(), body.size()) ^ 0xffffffffu);
}

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb) {
  std::vector<unsigned char> raw;
  for (int y = 0; y < h; ++y) {
    // PNG puts a filter byte before each row; 0 means the pixels are stored unfiltered. An 800 by
    // 400 picture gives 400 * (1 + 2400) = 960400 bytes.
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + static_cast<long>(y) * w * 3, rgb.begin() + static_cast<long>(y + 1) * w * 3);
  }
  // A zlib header: deflate with a 32K window, and a second byte that makes 0x7801 a multiple of
  // 31, as decoders check.
  std::vector<unsigned char> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    // Adler-32 of the bytes before packing. Reducing at each step keeps both sums below 65521, so
    // they fit the two 16-bit halves written at the end.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block has a 16-bit length, hence the step of 65535: 960400 bytes become 14 full
  // blocks and one of 42910. The test for off == 0 still gives empty input its one final block.
  for (size_t off = 0; off < raw.size() || off == 0; off += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - off);
    bool last = off + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<unsigned char>(n));
    z.push_back(static_cast<unsigned char>(n >> 8));
    // The length is followed by its complement, both low byte first: 42910 is 0xa79e, written 9e
    // a7, then 61 58.
    z.push_back(static_cast<unsigned char>(~n));
    z.push_back(static_cast<unsigned char>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(off), raw.begin() + static_cast<long>(off + n));
    if (last) break;
  }
  put32(z, (b << 16) | a);
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> ihdr;
  put32(ihdr, static_cast<uint32_t>(w));
  put32(ihdr, static_cast<uint32_t>(h));
  // 8 bits per sample, colour type 2 (RGB), then the standard compression and filter methods and
  // no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Closing comes first in the expression so that the file is closed even after a short write; a
  // failed final flush also counts as failure.
  return std::fclose(f) == 0 && ok;
}

// ---- spectrogram

void fft(std::vector<std::complex<double>>& a) {
  // Works in place and needs a power of two as length, since both the reordering and the doubling
  // stages halve it down to 1.
  const size_t n = a.size();
  // j runs through the indices with their bits reversed: for n = 8, i = 1 meets j = 4. Swapping
  // only when i < j keeps a pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * M_PI / static_cast<double>(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t j = 0; j < len / 2; ++j) {
        auto u = a[i + j], v = a[i + j + len / 2] * w;
        a[i + j] = u + v;
        a[i + j + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

// Top: the waveform; below: a spectrogram on a logarithmic frequency axis (30 Hz to 16 kHz).
bool picture(const std::string& path, const std::vector<int16_t>& pcm) {
  const int w = 800, wave = 100, spectrum = 300, h = wave + spectrum;
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3, 16);
  const size_t n = pcm.size();
  for (int x = 0; x < w; ++x) {
    // A column covers at least one sample, so a sound with fewer than 800 samples still fills the
    // width.
    size_t a = n * x / w, b = std::max(a + 1, n * (x + 1) / w);
    int lo = 0, hi = 0;
    for (size_t i = a; i < b && i < n; ++i) {
      lo = std::min<int>(lo, pcm[i]);
      hi = std::max<int>(hi, pcm[i]);
    }
    // lo and hi start at 0, so the bar always touches the centre line, row 50. Full scale reaches
    // 48 rows either way, rows 2 to 98, inside the waveform area.
    int y0 = wave / 2 - hi * (wave / 2 - 2) / 32767, y1 = wave / 2 - lo * (wave / 2 - 2) / 32767;
    for (int y = y0; y <= y1; ++y) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = 120; p[1] = 220; p[2] = 160;
    }
  }
  // The window doubles while eight of them are shorter than the sound: 5000 samples go from 256 to
  // 512 to 1024 and stop, as 8192 is not below 5000.
  size_t win = 256;  // short sounds get a shorter window: sharper in time
  while (win < 2048 && win * 8 < n) win <<= 1;
  std::vector<std::complex<double>> buf(win);
  for (int x = 0; x < w; ++x) {
    long centre = static_cast<long>(n * (x + 0.5) / w);
    for (size_t i = 0; i < win; ++i) {
      long k = centre - static_cast<long>(win / 2) + static_cast<long>(i);
      double s = (k >= 0 && k < static_cast<long>(n)) ? pcm[k] / 32768.0 : 0.0;
      // A Hann window fades the ends to zero, so the cut edges do not smear across the spectrum.
      // Positions outside the sound count as silence.
      buf[i] = s * (0.5 - 0.5 * std::cos(2 * M_PI * i / (win - 1)));
    }
    fft(buf);
    for (int y = 0; y < spectrum; ++y) {
      // Equal steps down the picture divide the frequency by equal factors; halfway down is about
      // 693 Hz.
      double f = 30.0 * std::pow(16000.0 / 30.0, 1.0 - (y + 0.5) / spectrum);
      size_t bin = std::min(win / 2 - 1, static_cast<size_t>(f * win / AudioClip::kFrequency));
      // A full-scale sine peaks near win / 4 after the Hann window, so it reads about 0 dB. The
      // small addend keeps silence away from the logarithm of zero. The next line maps -90..0 dB
      // to 0..1.
      double db = 20 * std::log10(std::abs(buf[bin]) / (win / 4.0) + 1e-9);
      double v = std::clamp((db + 90) / 90, 0.0, 1.0);
      unsigned char* p = &rgb[(static_cast<size_t>(wave + y) * w + x) * 3];
      p[0] = static_cast<unsigned char>(255 * std::min(1.0, v * 1.6));
      p[1] = static_cast<unsigned char>(255 * std::clamp(v * 1.6 - 0.5, 0.0, 1.0));
      p[2] = static_cast<unsigned char>(255 * std::clamp(v * 3 - 2, 0.0, 1.0) * 0.8 + 40 * (1 - v));
    }
  }
  return writePng(path, w, h, rgb);
}

}  // namespace

int main(int argc, char** argv) {
  vt::Runtime runtime;
  std::string out;
  std::vector<std::string> names;
  bool png = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) vt::Assets::setRoot(argv[++i]);
    else if (a == "--png") png = true;
    else if (a == "--help" || a == "-h") {
      std::puts("usage: vt_soundcheck [--assets DIR] [--png] OUT_DIR [NAME...]");
      return 0;
    } else if (out.empty()) out = a;
    else names.push_back(a);
  }
  if (out.empty()) {
    std::fputs("usage: vt_soundcheck [--assets DIR] [--png] OUT_DIR [NAME...]\n", stderr);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (names.empty()) names = AudioClip::available();
  int failed = 0;
  std::printf("%-28s %8s %8s %8s %9s\n", "sound", "seconds", "peak dB", "rms dB", "render ms");
  for (const std::string& name : names) {
    std::string err;
    AudioClip clip = AudioClip::tryLoad(name, err);
    if (!clip.valid()) {
      std::fprintf(stderr, "%s\n", err.c_str());
      ++failed;
      continue;
    }
    // The clock covers samples() alone; tryLoad() has already returned.
    auto t0 = std::chrono::steady_clock::now();
    const auto& pcm = clip.samples();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    double peak = 0, sum = 0;
    for (int16_t s : pcm) {
      peak = std::max(peak, std::abs(s / 32768.0));
      sum += (s / 32768.0) * (s / 32768.0);
    }
    // The divisor is at least 1, so an empty clip gives 0 instead of 0/0, printed as -240 dB
    // because of the 1e-12 below.
    double rms = std::sqrt(sum / std::max<size_t>(pcm.size(), 1));
    std::string file = name;
    for (char& c : file)
      if (c == '/') c = '_';
    const std::string base = out + "/" + file;
    // The picture is tried only with --png and after the WAV was written. A failure is counted and
    // the loop goes on, so one bad sound does not stop the rest.
    if (!vt::writeWav(base + ".wav", pcm) || (png && !picture(base + ".png", pcm))) {
      std::fprintf(stderr, "cannot write %s\n", base.c_str());
      ++failed;
      continue;
    }
    std::printf("%-28s %8.3f %8.1f %8.1f %9.1f\n", name.c_str(), clip.length(), 20 * std::log10(peak + 1e-12),
                20 * std::log10(rms + 1e-12), ms);
  }
  return failed ? 1 : 0;
}
