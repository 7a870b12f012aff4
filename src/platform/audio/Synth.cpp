/*
 * Turns a JSON recipe into 16-bit mono samples in two separate stages. parseRecipe reads the text
 * into a Recipe, checking types, ranges and member names on the way, and works out the length when
 * none is given. render then needs only that Recipe: it adds the notes layer by layer into one
 * float buffer, then applies the overall filter, echo and drive, offset removal, fades and scaling
 * to the peak. Noise comes from seeded generators, so the same recipe renders the same way again.
 * In a looping recipe, tails run past the end and back into the beginning.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace vt::synth {

using json = nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kMaxSeconds = 120;  // longest sound a recipe may make

// ---------------------------------------------------------------- reading

struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string typeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "true or false";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "a number";
  }
}

[[noreturn]] void bad(const std::string& path, const std::string& what) {
  throw RecipeError("member \"" + path + "\": " + what);
}

std::string join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

std::string numberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// An object whose members are read by name; members never read are reported as unknown.
class Obj {
 public:
  // Keeps a reference, so the JSON value must outlive this object. Nested objects get the full
  // path, which is how a message can name "layers[0].env.attack".
  Obj(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j.is_object()) bad(path_.empty() ? "(top)" : path_, "expected an object, got " + typeName(j));
  }
  const std::string& path() const { return path_; }
  std::string at(const char* key) const { return join(path_, key); }
  // Marks the key as known even when it is absent. has does not, so a member that is only tested
  // with has is still reported by finish.
  const json* get(const char* key) {
    seen_.push_back(key);
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  bool has(const char* key) const { return j_.contains(key); }

  // The default is returned without a range check. Callers use that to tell a missing member from
  // a given one: a filter's "to" has the default 0 but accepts only 10 to 20000, so 0 can only
  // mean absent.
  float number(const char* key, float def, double lo, double hi) {
    const json* v = get(key);
    if (!v) return def;
    if (!v->is_number()) bad(at(key), "expected a number, got " + typeName(*v));
    double d = v->get<double>();
    if (!(d >= lo && d <= hi)) bad(at(key), numberText(d) + " is outside " + numberText(lo) + " to " + numberText(hi));
    return static_cast<float>(d);
  }
  int integer(const char* key, int def, int lo, int hi) {
    const json* v = get(key);
    if (!v) return def;
    if (!v->is_number_integer() && !v->is_number_unsigned())
      bad(at(key), "expected a whole number, got " + typeName(*v));
    long long d = v->get<long long>();
    if (d < lo || d > hi) bad(at(key), std::to_string(d) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(d);
  }
  bool boolean(const char* key, bool def) {
    const json* v = get(key);
    if (!v) return def;
    if (!v->is_boolean()) bad(at(key), "expected true or false, got " + typeName(*v));
    return v->get<bool>();
  }
  // One of the given words; returns its index.
  int choice(const char* key, int def, std::initializer_list<const char*> words) {
    const json* v = get(key);
    if (!v) return def;
    std::string list;
    int i = 0, found = -1;
    for (const char* w : words) {
      if (v->is_string() && v->get<std::string>() == w) found = i;
      list += (i ? (i + 1 == static_cast<int>(words.size()) ? " or " : ", ") : "") + std::string(w);
      ++i;
    }
    if (found < 0)
      bad(at(key), (v->is_string() ? "unknown value \"" + v->get<std::string>() + "\"" : "expected a string, got " + typeName(*v)) +
                       " (expected " + list + ")");
    return found;
  }
  // Reports the first member that nothing asked for.
  void finish() const {
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (std::find(seen_.begin(), seen_.end(), it.key()) == seen_.end()) bad(at(it.key().c_str()), "unknown member");
  }

 private:
  const json& j_;
  std::string path_;
  std::vector<std::string> seen_;
};

void readEnvelope(Obj& o, Envelope& e) {
  Obj eo(*o.get("env"), o.at("env"));
  e.attack = eo.number("attack", e.attack, 0, 10);
  e.decay = eo.number("decay", e.decay, 0, 30);
  e.sustain = eo.number("sustain", e.sustain, 0, 1);
  e.release = eo.number("release", e.release, 0, 30);
  e.curve = eo.number("curve", e.curve, 0.2, 12);
  eo.finish();
}

void readEcho(const json& j, const std::string& path, Echo& e) {
  Obj eo(j, path);
  // An echo counts as on when its delay is above 0, so the default and the lower limit both keep a
  // given echo on.
  e.delay = eo.number("delay", 0.1f, 0.001, 4);
  e.feedback = eo.number("feedback", 0.3f, 0, 0.95);
  e.mix = eo.number("mix", e.mix, 0, 2);
  e.damp = eo.number("damp", e.damp, 0, 1);
  eo.finish();
}

// Seconds the echoes ring on after the sound ends.
double echoTail(const Echo& e) {
  if (e.delay <= 0) return 0;
  // Leaving damping aside, echo number k has the level mix times feedback to the power k - 1; this
  // solves for the k that falls to 0.01. With delay 0.1, mix 0.5 and feedback 0.5, k is about 6.6,
  // giving 0.66 s. The floor on mix keeps the logarithm defined when mix is 0.
  double tail = e.feedback > 0.001 ? e.delay * (1 + std::log(0.01 / std::max(e.mix, 0.01f)) / std::log(e.feedback)) : e.delay;
  return std::clamp(tail, static_cast<double>(e.delay), 3.0);
}

void readFilter(const json& j, const std::string& path, Filter& f) {
  Obj fo(j, path);
  // The index is cast straight to the enum, so the words must keep the order of FilterType; the
  // added 1 skips its zero value.
  f.type = static_cast<FilterType>(1 + fo.choice("type", 0, {"lowpass", "highpass", "bandpass"}));
  if (!fo.has("type")) bad(fo.at("type"), "missing (lowpass, highpass or bandpass)");
  f.freq = fo.number("freq", f.freq, 10, 20000);
  f.to = fo.number("to", 0, 10, 20000);
  f.sweep = fo.number("sweep", 0, 0, 60);
  f.q = fo.number("q", f.q, 0.1, 30);
  fo.finish();
}

// Note name ("C4", "F#3", "Bb2") to Hz; 0 when it is not one.
float noteFrequency(const std::string& s) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.size() < 2) return 0;
  char l = s[0];
  if (l < 'A' || l > 'G') return 0;
  // Semitones above C. A4 gives 9, then 12 * 5 + 9 = 69 and 440 Hz; Bb2 gives 11 - 1 = 10, then 46
  // and about 116.5 Hz.
  int semi = base[l - 'A'];
  size_t i = 1;
  if (s[i] == '#') { ++semi; ++i; }
  else if (s[i] == 'b') { --semi; ++i; }
  if (i >= s.size()) return 0;
  bool neg = false;
  if (s[i] == '-') { neg = true; ++i; }
  if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return 0;
  int octave = (s[i] - '0') * (neg ? -1 : 1);
  int midi = 12 * (octave + 1) + semi;
  return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

// The caller has checked that "notes" exists and has read "freq" into the layer, which the token x
// uses.
void readNotes(Obj& o, Layer& layer, float bpm) {
  const std::string path = o.at("notes");
  const json* nj = o.get("notes");
  std::string text;
  if (nj->is_string()) text = nj->get<std::string>();
  else if (nj->is_array()) {
    for (size_t i = 0; i < nj->size(); ++i) {
      if (!(*nj)[i].is_string()) bad(path + "[" + std::to_string(i) + "]", "expected a string, got " + typeName((*nj)[i]));
      text += (*nj)[i].get<std::string>() + " ";
    }
  } else {
    bad(path, "expected a string or a list of strings, got " + typeName(*nj));
  }
  double step = 0;
  // "beat" wins over "step"; a "step" given beside it is not read and so is reported as unknown.
  if (o.has("beat")) {
    if (bpm <= 0) bad(o.at("beat"), "needs \"bpm\" at the top of the recipe");
    step = o.number("beat", 0.25f, 1.0 / 64, 64) * 60.0 / bpm;
  } else if (o.has("step")) {
    step = o.number("step", 0.1f, 0.001, 60);
  } else {
    bad(path, "needs \"step\" (seconds) or \"beat\" (beats) for each token");
  }
  float gate = o.number("gate", 1, 0.01, 16);
  int repeat = o.integer("repeat", 1, 1, 256);

  std::vector<Note> pattern;
  std::vector<size_t> sounding;  // notes of the last event, extended by "-"
  double t = 0;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    if (tok == "|") continue;
    if (tok == ".") {
      sounding.clear();
    } else if (tok == "-") {
      for (size_t k : sounding) pattern[k].gate += step;
    } else {
      float vel = 1;
      std::string notes = tok;
      if (auto colon = tok.find(':'); colon != std::string::npos) {
        notes = tok.substr(0, colon);
        char* end = nullptr;
        std::string v = tok.substr(colon + 1);
        vel = std::strtof(v.c_str(), &end);
        if (v.empty() || *end || !(vel >= 0 && vel <= 4)) bad(path, "bad velocity in \"" + tok + "\" (a number from 0 to 4)");
      }
      sounding.clear();
      size_t pos = 0;
      // The bound includes the end of the string, so "C4+" yields an empty last name, which has no
      // frequency and is refused.
      while (pos <= notes.size()) {
        size_t plus = notes.find('+', pos);
        std::string one = notes.substr(pos, plus == std::string::npos ? std::string::npos : plus - pos);
        float f = one == "x" ? layer.freq : noteFrequency(one);
        if (f <= 0) bad(path, "bad token \"" + tok + "\" (a note such as C4, F#3 or Bb2, x, a chord such as C4+E4, - or .)");
        sounding.push_back(pattern.size());
        pattern.push_back({t, step, f, vel});
        if (plus == std::string::npos) break;
        pos = plus + 1;
      }
    }
    t += step;
  }
  if (pattern.empty()) bad(path, "no notes");
  // Applied after the ties: "C4 -" at a step of 0.1 s holds for 0.2 s, and a gate of 0.5 makes
  // that 0.1 s.
  for (auto& n : pattern) n.gate *= gate;
  for (int r = 0; r < repeat; ++r)
    for (const Note& n : pattern) layer.notes.push_back({n.start + r * t, n.gate, n.freq, n.velocity});
  // t is the length of one pass, trailing rests included, so that repeats and loops keep the
  // rhythm.
  layer.span = t * repeat;
}

Layer readLayer(const json& j, const std::string& path, float bpm, size_t index) {
  Obj o(j, path);
  o.get("about");  // free text for the reader
  Layer l;
  l.seed = static_cast<uint32_t>(index * 7919 + 17);
  l.wave = static_cast<Wave>(o.choice("wave", 0, {"sine", "square", "saw", "triangle", "noise"}));
  l.noise = static_cast<NoiseColour>(o.choice("noise", 0, {"white", "pink", "brown"}));
  if (o.has("noise") && l.wave != Wave::Noise) bad(o.at("noise"), "only for \"wave\": \"noise\"");
  l.freq = o.number("freq", l.freq, 1, 20000);
  l.to = o.number("to", 0, 1, 20000);
  l.bend = o.number("bend", 0, -96, 96);
  if (o.has("to") && o.has("bend")) bad(o.at("bend"), "give either \"to\" or \"bend\", not both");
  l.sweep = o.number("sweep", 0, 0, 60);
  l.expSweep = o.choice("sweepShape", 0, {"exp", "linear"}) == 0;
  l.duty = o.number("duty", l.duty, 0.01, 0.99);
  l.start = o.number("start", 0, 0, kMaxSeconds);
  l.gain = o.number("gain", l.gain, 0, 16);
  if (o.has("env")) readEnvelope(o, l.env);
  if (o.has("filter")) readFilter(*o.get("filter"), o.at("filter"), l.filter);
  if (o.has("fm")) {
    if (l.wave != Wave::Sine) bad(o.at("fm"), "only for \"wave\": \"sine\"");
    Obj fo(*o.get("fm"), o.at("fm"));
    l.fmRatio = fo.number("ratio", 1, 0.01, 32);
    l.fmIndex = fo.number("index", 1, 0, 50);
    // -1 lies outside the accepted range and tells the renderer to hold the index still.
    l.fmIndexTo = fo.number("to", -1, 0, 50);
    fo.finish();
  }
  if (o.has("vibrato")) {
    Obj vo(*o.get("vibrato"), o.at("vibrato"));
    l.vibratoRate = vo.number("rate", 5, 0, 100);
    l.vibratoDepth = vo.number("depth", 0.01f, 0, 1);
    vo.finish();
  }
  if (o.has("tremolo")) {
    Obj to(*o.get("tremolo"), o.at("tremolo"));
    l.tremoloRate = to.number("rate", 5, 0, 100);
    l.tremoloDepth = to.number("depth", 0.5f, 0, 1);
    to.finish();
  }
  l.drive = o.number("drive", 0, 0, 50);
  if (o.has("echo")) readEcho(*o.get("echo"), o.at("echo"), l.echo);
  l.unison = o.integer("unison", 1, 1, 8);
  l.detune = o.number("detune", 0, 0, 200);
  l.seed = static_cast<uint32_t>(o.integer("seed", static_cast<int>(l.seed), 0, 1 << 30));
  if (o.has("notes")) {
    if (o.has("length")) bad(o.at("length"), "a note pattern takes its length from its tokens (use \"gate\" to shorten notes)");
    readNotes(o, l, bpm);
  } else {
    for (const char* k : {"step", "beat", "gate", "repeat"})
      if (o.has(k)) bad(o.at(k), "only with \"notes\"");
    float len = o.number("length", 0.2f, 0.001, kMaxSeconds);
    l.notes.push_back({0, len, l.freq, 1});
    l.span = len;
  }
  o.finish();
  return l;
}

}  // namespace

// Writes out only on success and error only on failure, so a recipe the caller already holds there
// survives a failed parse.
bool parseRecipe(const std::string& text, const std::string& file, Recipe& out, std::string& error) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    std::string what = e.what();
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    error = file + ": not valid JSON: " + what;
    return false;
  }
  try {
    Recipe r;
    Obj o(j, "");
    o.get("about");  // free text for the reader
    r.bpm = o.number("bpm", 0, 1, 1000);
    r.loop = o.boolean("loop", false);
    r.peak = o.number("peak", r.peak, 0.01, 0.98);
    r.drive = o.number("drive", 0, 0, 50);
    if (o.has("filter")) readFilter(*o.get("filter"), "filter", r.filter);
    if (o.has("echo")) readEcho(*o.get("echo"), "echo", r.echo);
    const json* lj = o.get("layers");
    if (!lj) bad("layers", "missing (a list of layers)");
    if (!lj->is_array()) bad("layers", "expected a list, got " + typeName(*lj));
    if (lj->empty()) bad("layers", "no layers");
    for (size_t i = 0; i < lj->size(); ++i)
      r.layers.push_back(readLayer((*lj)[i], "layers[" + std::to_string(i) + "]", r.bpm, i));

    double len = o.number("length", 0, 0.001, kMaxSeconds);
    if (len <= 0) {
      for (const Layer& l : r.layers) {
        if (r.loop) {
          // Releases and echoes are left out because render folds them back to the beginning. A
          // start of 0.5 s and a span of 2 s make a 2.5 s loop.
          len = std::max(len, static_cast<double>(l.start) + l.span);
        } else {
          double end = 0;
          for (const Note& n : l.notes) end = std::max(end, n.start + n.gate);
          len = std::max(len, l.start + end + l.env.release + echoTail(l.echo));
        }
      }
      if (!r.loop) len += echoTail(r.echo);
    }
    if (len > kMaxSeconds)
      bad("length", "the sound would last " + numberText(len) + " s (at most " + numberText(kMaxSeconds) + ")");
    r.length = len;
    o.finish();
    out = std::move(r);
    return true;
  } catch (const RecipeError& e) {
    error = file + ": " + e.what();
    return false;
  }
}

size_t sampleCount(const Recipe& r) { return std::max<size_t>(1, static_cast<size_t>(std::lround(r.length * kRate))); }

// ---------------------------------------------------------------- rendering

namespace {

// Topology-preserving state variable filter (stable under fast sweeps).
class Svf {
 public:
  // Changes only the coefficients and leaves the two integrator states alone, so the signal
  // carries on through a moving cutoff. The cap stays below half the sample rate, where the
  // tangent runs off to infinity.
  void set(double fc, double q) {
    fc = std::clamp(fc, 5.0, 0.45 * kRate);
    g_ = std::tan(kPi * fc / kRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  double process(double v0, FilterType t) {
    double v3 = v0 - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (t) {
      case FilterType::Lowpass: return v2;
      case FilterType::Bandpass: return v1 * k_;  // unity gain at the centre
      case FilterType::Highpass: return v0 - k_ * v1 - v2;
      default: return v0;
    }
  }

 private:
  double g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

struct Rng {
  uint32_t s;
  // A xorshift generator stuck at zero would return the same value for ever, hence the replacement
  // by 1.
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 0x9e3779b9u) {
    if (!s) s = 1;
  }
  double next() {  // uniform in [-1, 1)
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s * (2.0 / 4294967296.0) - 1.0;
  }
};

// Correction that rounds off an oscillator's jump within one sample on either side of it; t is the
// phase since the jump, dt the phase step per sample. It rises from 0 towards 1 just before the
// jump and goes from -1 back to 0 after it. For the saw at phase 0 it turns -1 into 0, the middle
// of the jump.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double envelopeAt(const Envelope& e, double t, double gate) {
  // An attack or decay of 0 skips its branch, so neither division can be by zero. With sustain 0
  // and curve 2, the level halfway through the decay is 0.25.
  auto held = [&](double x) {
    if (x < e.attack) return x / e.attack;
    x -= e.attack;
    if (x < e.decay) return e.sustain + (1.0 - e.sustain) * std::pow(1.0 - x / e.decay, e.curve);
    return static_cast<double>(e.sustain);
  };
  if (t < gate) return held(t);
  if (e.release <= 0) return 0;
  double x = (t - gate) / e.release;
  if (x >= 1) return 0;
  // Starts from the level reached at the gate, not from sustain: released halfway through its
  // attack, a note fades from 0.5.
  return held(gate) * std::pow(1.0 - x, e.curve);
}

// Frequency of a sweep from a to b at fraction x.
double sweepAt(double a, double b, double x, bool exponential) {
  // The exponential form moves by equal ratios and needs both ends above zero. From 100 to 400 its
  // halfway point is 200, against 250 for the straight line.
  return exponential ? a * std::pow(b / a, x) : a + (b - a) * x;
}

// Adds one note of a layer into mix at the given sample offset.
void renderNote(const Layer& l, const Note& n, std::vector<float>& mix, long offset, bool wrap, uint32_t seed) {
  const double dur = n.gate + l.env.release;
  const long count = static_cast<long>(std::ceil(dur * kRate)) + 1;
  const long total = static_cast<long>(mix.size());
  if (!wrap && offset >= total) return;

  const double f0 = n.freq;
  // A bend is in semitones from the note; "to" is given for the layer's own freq and is moved
  // along with the note. With freq 200 and to 100, a note at 400 slides to 200.
  double f1 = f0;
  if (l.bend != 0) f1 = f0 * std::pow(2.0, l.bend / 12.0);
  else if (l.to > 0) f1 = l.to * (f0 / l.freq);
  // Without a sweep time the slide lasts as long as the note is held; the floor keeps the later
  // division away from zero.
  const double pitchSweep = l.sweep > 0 ? l.sweep : std::max(n.gate, 1e-4);
  const bool sweeping = std::abs(f1 - f0) > 1e-6;

  const Filter& fl = l.filter;
  const bool filtered = fl.type != FilterType::None;
  const double cutSweep = fl.sweep > 0 ? fl.sweep : std::max(n.gate, 1e-4);
  const bool cutSweeping = filtered && fl.to > 0 && std::abs(fl.to - fl.freq) > 1e-3;
  Svf svf;
  if (filtered) svf.set(fl.freq, fl.q);

  const int voices = l.unison;
  std::vector<double> phase(voices), modPhase(voices, 0.0), ratio(voices, 1.0);
  Rng rng(seed);
  for (int v = 0; v < voices; ++v) {
    // Random starting phases keep unison voices from adding up to one loud peak at the start; a
    // lone voice begins at phase 0.
    phase[v] = voices > 1 ? (rng.next() + 1) * 0.5 : 0.0;
    // detune is the full spread in cents: three voices at 20 get -10, 0 and 10.
    double cents = voices > 1 ? l.detune * (static_cast<double>(v) / (voices - 1) - 0.5) : 0.0;
    ratio[v] = std::pow(2.0, cents / 1200.0);
  }
  // Voices of unrelated phase add in power, so four of them are scaled by 0.5 rather than 0.25.
  const double voiceGain = 1.0 / std::sqrt(static_cast<double>(voices));
  double pink[7] = {0, 0, 0, 0, 0, 0, 0};
  double brown = 0;
  const double driveNorm = l.drive > 0 ? 1.0 / std::tanh(1.0 + l.drive) : 1.0;

  // Pitch and level change slowly: work them out every kBlock samples and
  // interpolate in between.
  constexpr long kBlock = 16;
  auto control = [&](double t, double& f, double& lvl) {
    f = sweeping ? sweepAt(f0, f1, std::min(t / pitchSweep, 1.0), l.expSweep) : f0;
    if (l.vibratoDepth > 0) f *= 1.0 + l.vibratoDepth * std::sin(kTwoPi * l.vibratoRate * t);
    lvl = envelopeAt(l.env, t, n.gate);
    // Starts at full level and dips: a depth of 0.5 swings between 1 and 0.5.
    if (l.tremoloDepth > 0) lvl *= 1.0 - l.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * l.tremoloRate * t));
  };
  double fA = 0, fB = 0, lA = 0, lB = 0;
  // Fills the far end of the block for time 0; the first pass of the loop moves it to the near
  // end.
  control(0, fB, lB);
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (i % kBlock == 0) {
      fA = fB;
      lA = lB;
      control(static_cast<double>(i + kBlock) / kRate, fB, lB);
    }
    const double frac = static_cast<double>(i % kBlock) / kBlock;
    const double f = fA + (fB - fA) * frac;

    double s = 0;
    if (l.wave == Wave::Noise) {
      double w = rng.next();
      if (l.noise == NoiseColour::White) {
        s = w;
      } else if (l.noise == NoiseColour::Pink) {
        // White noise through several one-pole filters of staggered speed, summed to a spectrum
        // that falls by about 3 dB per octave. pink[6] carries a value from the previous sample,
        // so it is updated after the sum.
        pink[0] = 0.99886 * pink[0] + w * 0.0555179;
        pink[1] = 0.99332 * pink[1] + w * 0.0750759;
        pink[2] = 0.96900 * pink[2] + w * 0.1538520;
        pink[3] = 0.86650 * pink[3] + w * 0.3104856;
        pink[4] = 0.55000 * pink[4] + w * 0.5329522;
        pink[5] = -0.7616 * pink[5] - w * 0.0168980;
        s = (pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6] + w * 0.5362) * 0.11;
        pink[6] = w * 0.115926;
      } else {
        brown = (brown + 0.02 * w) / 1.02;
        s = brown * 3.5;
      }
    } else {
      double fmIdx = l.fmIndex;
      if (l.fmIndexTo >= 0) fmIdx += (l.fmIndexTo - l.fmIndex) * std::min(t / std::max(n.gate, 1e-4), 1.0);
      for (int v = 0; v < voices; ++v) {
        // The cap keeps the pitch below half the sample rate and means that one subtraction is
        // enough to wrap the phase.
        const double dt = std::min(f * ratio[v] / kRate, 0.49);
        const double p = phase[v];
        double o;
        switch (l.wave) {
          case Wave::Sine:
            if (l.fmRatio > 0) {
              o = std::sin(kTwoPi * p + fmIdx * std::sin(kTwoPi * modPhase[v]));
              modPhase[v] += dt * l.fmRatio;
              modPhase[v] -= std::floor(modPhase[v]);
            } else {
              o = std::sin(kTwoPi * p);
            }
            break;
          case Wave::Square: {
            o = p < l.duty ? 1.0 : -1.0;
            o += polyBlep(p, dt);
            // The wave jumps up at phase 0 and down at phase duty. q is the phase counted from the
            // second jump, so that each gets its own correction.
            double q = p + (1.0 - l.duty);
            q -= std::floor(q);
            o -= polyBlep(q, dt);
            break;
          }
          case Wave::Saw: o = 2.0 * p - 1.0 - polyBlep(p, dt); break;
          default: {  // triangle, starting at zero and rising
            double q = p + 0.25;
            q -= std::floor(q);
            o = 1.0 - 4.0 * std::abs(q - 0.5);
            break;
          }
        }
        s += o;
        phase[v] = p + dt;
        if (phase[v] >= 1.0) phase[v] -= 1.0;
      }
      s *= voiceGain;
    }

    if (filtered) {
      if (cutSweeping && (i & 15) == 0)
        svf.set(sweepAt(fl.freq, fl.to, std::min(t / cutSweep, 1.0), true), fl.q);
      s = svf.process(s, fl.type);
    }
    // The envelope comes after the filter and before the drive, so a fading note also loses its
    // distortion.
    s *= lA + (lB - lA) * frac;
    if (l.drive > 0) s = std::tanh(s * (1.0 + l.drive)) * driveNorm;
    s *= l.gain * n.velocity;

    // In a loop the tail lands at the beginning: with 1000 samples in all, a note at 900 writes
    // its sample 150 to place 50.
    long at = offset + i;
    if (wrap) {
      at %= total;
    } else if (at >= total) {
      break;
    }
    mix[at] += static_cast<float>(s);
  }
}

// Runs a stateful per-sample process over the buffer; loops run it twice so the
// state at the join is what it would be in endless playback.
template <class F>
void processBuffer(std::vector<float>& buf, bool loop, F&& step) {
  if (loop)
    for (float x : buf) step(x);
  for (float& x : buf) x = static_cast<float>(step(x));
}

void applyEcho(std::vector<float>& buf, const Echo& e, bool loop) {
  std::vector<double> line(std::max<long>(1, std::lround(e.delay * kRate)), 0.0);
  size_t w = 0;
  double lp = 0;
  processBuffer(buf, loop, [&](float x) {
    double delayed = line[w];
    // damp 0 lets the echo through unchanged, and values nearer to 1 take away more of the treble.
    // The filtered value is also what is fed back, so with damping each repeat comes out duller.
    lp += (1.0 - e.damp) * (delayed - lp);
    line[w] = x + e.feedback * lp;
    w = (w + 1) % line.size();
    return x + e.mix * lp;
  });
}

}  // namespace

std::vector<int16_t> render(const Recipe& r) {
  const size_t n = sampleCount(r);
  std::vector<float> mix(n, 0.0f);
  for (size_t li = 0; li < r.layers.size(); ++li) {
    const Layer& l = r.layers[li];
    std::vector<float> own;
    const bool echoed = l.echo.delay > 0;
    if (echoed) own.assign(n, 0.0f);
    for (size_t ni = 0; ni < l.notes.size(); ++ni) {
      const Note& note = l.notes[ni];
      long offset = std::lround((l.start + note.start) * kRate);
      // The seed depends on the note's index, so repeated noise hits differ from one another but
      // come out the same in every render.
      renderNote(l, note, echoed ? own : mix, offset, r.loop, l.seed + static_cast<uint32_t>(ni) * 101u);
    }
    if (echoed) {
      applyEcho(own, l.echo, r.loop);
      for (size_t i = 0; i < n; ++i) mix[i] += own[i];
    }
  }

  if (r.filter.type != FilterType::None) {
    Svf svf;
    svf.set(r.filter.freq, r.filter.q);
    const bool sweeping = r.filter.to > 0;
    const double sweep = r.filter.sweep > 0 ? r.filter.sweep : r.length;
    long i = 0;
    processBuffer(mix, r.loop, [&](float x) {
      // i runs on through both passes of a loop, and the modulo starts the sweep afresh in the
      // second.
      if (sweeping && (i & 15) == 0)
        svf.set(sweepAt(r.filter.freq, r.filter.to, std::min((i % static_cast<long>(n)) / (sweep * kRate), 1.0), true),
                r.filter.q);
      ++i;
      return svf.process(x, r.filter.type);
    });
  }

  if (r.echo.delay > 0) applyEcho(mix, r.echo, r.loop);

  if (r.drive > 0) {
    const double norm = 1.0 / std::tanh(1.0 + r.drive);
    for (float& x : mix) x = static_cast<float>(std::tanh(x * (1.0 + r.drive)) * norm);
  }

  // Remove any offset from zero, then normalise to the recipe's peak.
  {
    double x1 = 0, y1 = 0;
    processBuffer(mix, r.loop, [&](float x) {
      // A constant input cancels in x - x1, and what is left of it dies away by a factor of 0.9985
      // a sample, while faster changes pass.
      double y = x - x1 + 0.9985 * y1;
      x1 = x;
      y1 = y;
      return y;
    });
  }
  if (!r.loop) {
    // Start and end at silence: a very short fade in (attacks stay sharp) and a short fade out.
    const size_t in = std::min<size_t>(n / 4, kRate / 2500);
    const size_t out = std::min<size_t>(n / 4, kRate / 100);
    for (size_t i = 0; i < in; ++i) mix[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / in));
    for (size_t i = 0; i < out; ++i) mix[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / out));
  }
  float peak = 0;
  for (float x : mix) peak = std::max(peak, std::abs(x));
  const float scale = peak > 1e-9f ? r.peak / peak : 0.0f;

  std::vector<int16_t> pcm(n);
  for (size_t i = 0; i < n; ++i) {
    // A peak setting of 0.5 puts the loudest sample near 16384. The range is kept symmetric,
    // leaving out -32768.
    long v = std::lround(mix[i] * scale * 32767.0f);
    pcm[i] = static_cast<int16_t>(std::clamp<long>(v, -32767, 32767));
  }
  return pcm;
}

}  // namespace vt::synth
