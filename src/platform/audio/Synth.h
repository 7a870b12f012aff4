#pragma once
// Sound synthesis from recipe files. A recipe is a JSON object of layers
// (oscillators or noise, each with a pitch sweep, an envelope, a filter and
// optional FM, vibrato, unison and drive; a layer may play a note pattern),
// mixed, run through an optional echo and master filter, normalised to a peak
// and rendered as 16-bit mono PCM at 44.1 kHz. assets/sounds/README.md
// documents the members.
#include <cstdint>
#include <string>
#include <vector>

namespace vt::synth {

constexpr int kRate = 44100;

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class NoiseColour { White, Pink, Brown };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

struct Envelope {
  float attack = 0.002f;  // seconds to full level
  float decay = 0;        // seconds from full level down to sustain
  float sustain = 1;      // level held until the gate closes
  float release = 0.01f;  // seconds to silence after the gate closes
  float curve = 1;        // 1: straight decay and release; larger: faster falling (percussive)
};

struct Filter {
  FilterType type = FilterType::None;
  float freq = 1000;  // cutoff or centre, Hz
  float to = 0;       // > 0: the frequency sweeps to this over `sweep`
  float sweep = 0;    // seconds; 0: over the whole gate
  float q = 0.707f;
};

// One sounding event of a layer: a note of a pattern, or the whole layer.
struct Note {
  double start = 0;  // seconds from the layer's start
  double gate = 0;   // seconds held before the release
  float freq = 0;    // Hz
  float velocity = 1;
};

struct Echo {
  float delay = 0;     // seconds; 0: no echo
  float feedback = 0;  // 0..0.95
  float mix = 0.3f;    // level of the echoes against the dry sound
  float damp = 0.2f;   // 0..1: high frequencies lost on each repeat
};

struct Layer {
  Wave wave = Wave::Sine;
  NoiseColour noise = NoiseColour::White;
  float freq = 440;
  float to = 0;      // > 0: pitch sweeps to this frequency
  float bend = 0;    // semitones of sweep relative to each note (note patterns)
  float sweep = 0;   // seconds of the pitch sweep; 0: the whole gate
  bool expSweep = true;
  float duty = 0.5f;  // square wave
  float start = 0;    // seconds
  float gain = 1;
  Envelope env;
  Filter filter;
  float fmRatio = 0, fmIndex = 0, fmIndexTo = -1;  // phase modulation of a sine
  float vibratoRate = 0, vibratoDepth = 0;          // depth: fraction of the frequency
  float tremoloRate = 0, tremoloDepth = 0;          // depth: fraction of the level
  float drive = 0;                                  // tanh saturation amount
  int unison = 1;
  float detune = 0;  // cents between the outermost unison voices
  Echo echo;  // this layer's own echo
  std::vector<Note> notes;
  double span = 0;  // seconds from start to the last gate's end
  uint32_t seed = 1;
};

struct Recipe {
  double length = 0;  // seconds; 0 before parsing fills it in
  float peak = 0.85f;
  bool loop = false;
  float bpm = 0;
  std::vector<Layer> layers;
  Echo echo;
  Filter filter;
  float drive = 0;
};

// Reads recipe JSON. On a bad member returns false and sets error to one line
// naming the file and the member.
bool parseRecipe(const std::string& text, const std::string& file, Recipe& out, std::string& error);

// Number of samples the recipe renders to.
size_t sampleCount(const Recipe& r);

// Renders the recipe. One-shots start and end at silence; loops join seamlessly.
std::vector<int16_t> render(const Recipe& r);

}  // namespace vt::synth
