/*
 * Builds short mono sounds in memory by mixing sines and filtered noise into a float buffer.
 * synthesize looks a voice up in the table, makes a Track of the requested length and passes it to
 * that voice's build function, which layers notes through Track::add. The sums may go far beyond 1
 * on the way, so a build function has to end with normalize, which sets the final level.
 * Oscillators, decays and noise advance by one sample per call and ignore t, so a note function
 * must call them exactly once per sample. An unknown voice falls through to blip.
 */
#include "render/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>


namespace cs::render {

namespace {

constexpr double kTau = 6.283185307179586;

// Equal temperament with note 69 at 440 Hz: twelve steps double the pitch, so 81 gives 880 Hz and
// 57 gives 220 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Deterministic noise so every start sounds the same.
class Noise {
public:
    // Steps a linear congruential generator; the unsigned arithmetic wraps at 32 bits by design.
    // Each new Noise starts from the same seed, so two bursts carry the same sequence and differ
    // just by filter and envelope.
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, which keeps the result at -1 or above and strictly
        // below 1.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2.f - 1.f;
    }

private:
    uint32_t state_ = 0x2545F491u;
};

// A clip under construction. A looping clip wraps note tails round to its start.
class Track {
public:
    Track(float seconds, int rate, bool loop)
        : rate_(rate),
          loop_(loop),
          s_(static_cast<std::size_t>(std::lround(seconds * static_cast<float>(rate))), 0.f) {}

    int rate() const { return rate_; }
    std::size_t size() const { return s_.size(); }
    // Taken from the rounded sample count, not from the requested length, so it matches the
    // buffer.
    double seconds() const { return static_cast<double>(s_.size()) / rate_; }

    // Adds fn(t) for t in [0, length) seconds starting at `start` seconds, t increasing, so
    // fn may keep running state.
    template <class F>
    void add(double start, double length, F fn) {
        // start must not be negative, because neither branch below brings a negative index back
        // into the buffer.
        const auto first = static_cast<long>(std::lround(start * rate_));
        const auto count = static_cast<long>(length * rate_);
        const long n = static_cast<long>(s_.size());
        for (long i = 0; i < count; ++i) {
            long k = first + i;
            if (loop_) {
                // With 1000 samples, a note that begins at 900 puts its sample 150 at 1050 % 1000
                // = 50. A note longer than the clip goes round more than once and adds to itself.
                k %= n;
            } else if (k >= n) {
                // The index just grows, so the rest of the note lies past the end too and is
                // dropped.
                break;
            }
            // Adds to what is there, so notes mix in any order. The time passed to fn counts from
            // the note's own start, not the clip's.
            s_[static_cast<std::size_t>(k)] += static_cast<float>(fn(static_cast<double>(i) / rate_));
        }
    }

    // The buffer itself, not a copy: motorHum mixes into it directly and synthesize moves it out,
    // after which the Track is spent.
    std::vector<float>& samples() { return s_; }

    // Scales the loudest sample to `peak`.
    void normalize(float peak) {
        float m = 0;
        for (float v : s_) m = std::max(m, std::fabs(v));
        // A silent clip stays silent instead of being divided by zero.
        if (m > 0)
            for (float& v : s_) v *= peak / m;
    }

private:
    int rate_;
    bool loop_;
    std::vector<float> s_;
};

// Linear rise from 0 to 1 over the first `a` seconds, so a note does not start with a click. With
// a = 0 the result is 1 at once, without a division.
double attack(double t, double a) { return t < a ? t / a : 1.0; }

// A sine by rotating a phasor: far cheaper than std::sin for every sample of long notes.
class Osc {
public:
    // The cosine and sine of the angle turned per sample; they are computed once and reused by
    // next().
    Osc(double freq, int rate) : c_(std::cos(kTau * freq / rate)), s_(std::sin(kTau * freq / rate)) {}
    // Returns the sine before turning, so the first value is 0. At a quarter of the sample rate
    // the outputs run 0, 1, 0, -1.
    double next() {
        const double v = y_;
        // Held aside because the next line still needs the old x_.
        const double nx = x_ * c_ - y_ * s_;
        y_ = x_ * s_ + y_ * c_;
        x_ = nx;
        return v;
    }

private:
    double c_, s_, x_ = 1, y_ = 0;
};

// exp(-t / tau), one multiplication a sample.
class Decay {
public:
    // The factor per sample is chosen so that tau * rate calls multiply to 1/e: after tau seconds
    // about 37 % is left. The first call returns 1.
    Decay(double tau, int rate) : k_(std::exp(-1.0 / (tau * rate))) {}
    double next() {
        const double v = v_;
        v_ *= k_;
        return v;
    }

private:
    double k_, v_ = 1;
};

// A struck bell-like tone: a few partials dying away, the higher ones faster.
void bell(Track& tr, double start, double freq, double gain, double decay = 0.5) {
    const int r = tr.rate();
    // Seven decay times leave about 0.1 % of the level, so the cut at the end is not heard; a
    // decay of 0.5 rings for 3.5 s. The third partial sits slightly off three times the pitch,
    // which keeps the tone from being purely harmonic. The oscillators are captured by value and
    // the lambda is mutable, so each note owns its running state.
    tr.add(start, decay * 7,
           [=, o1 = Osc(freq, r), o2 = Osc(freq * 2, r), o3 = Osc(freq * 3.01, r), d1 = Decay(decay, r),
            d2 = Decay(decay * 0.5, r), d3 = Decay(decay * 0.3, r)](double t) mutable {
               return gain * attack(t, 0.003) *
                      (o1.next() * d1.next() + 0.35 * o2.next() * d2.next() + 0.12 * o3.next() * d3.next());
           });
}

// A soft plucked tone (odd harmonics, quick decay).
void pluck(Track& tr, double start, double freq, double gain, double decay = 0.25) {
    const int r = tr.rate();
    tr.add(start, decay * 6,
           [=, o1 = Osc(freq, r), o3 = Osc(freq * 3, r), o5 = Osc(freq * 5, r), d = Decay(decay, r)](double t) mutable {
               // The harmonics weigh one over their number squared, the proportions of a triangle
               // wave, hence the soft sound.
               return gain * attack(t, 0.004) * d.next() * (o1.next() + o3.next() / 9 + o5.next() / 25);
           });
}

// A slow, warm chord tone held for `length` seconds.
void pad(Track& tr, double start, double length, double freq, double gain) {
    // Short tones get shorter ramps: a length of 1 s rises in 0.3 s and falls in 0.4 s. The fall
    // comes after `length`, so the tone sounds for 1.4 s in all.
    const double rise = std::min(0.35, length * 0.3), fall = std::min(0.5, length * 0.4);
    const int r = tr.rate();
    tr.add(start, length + fall,
           [=, o1 = Osc(freq, r), o2 = Osc(freq * 1.004, r), o3 = Osc(freq * 2, r)](double t) mutable {
               const double env = attack(t, rise) * (t > length ? std::max(0.0, 1 - (t - length) / fall) : 1.0);
               // The second oscillator is 0.4 % sharp and beats slowly against the first: at 250
               // Hz, once a second.
               return gain * env * (o1.next() + 0.6 * o2.next() + 0.25 * o3.next());
           });
}

// A sine with a quieter octave above it, released over 60 ms after `length`.
void bass(Track& tr, double start, double length, double freq, double gain) {
    const int r = tr.rate();
    tr.add(start, length + 0.06, [=, o1 = Osc(freq, r), o2 = Osc(freq * 2, r), d = Decay(0.08, r)](double t) mutable {
        // Starts at full level and settles to 0.6 for a slight pluck; after 80 ms it stands near
        // 0.75.
        const double env =
            attack(t, 0.006) * (0.6 + 0.4 * d.next()) * (t > length ? std::max(0.0, 1 - (t - length) / 0.06) : 1.0);
        return gain * env * (o1.next() + 0.25 * o2.next());
    });
}

void kick(Track& tr, double start, double gain) {
    tr.add(start, 0.3, [=](double t) {
        // The pitch drops from 110 to 45 Hz. This is the integral of 45 + 65 * exp(-t / 0.04);
        // multiplying that changing frequency by t directly would give the wrong pitch.
        const double phase = kTau * (45 * t + (110 - 45) * 0.04 * (1 - std::exp(-t / 0.04)));
        return gain * attack(t, 0.002) * std::exp(-t / 0.09) * std::sin(phase);
    });
}

// Noise through a one-pole low-pass; `cutoff` in Hz.
template <class Env>
void rumble(Track& tr, double start, double length, double cutoff, double gain, Env envelope) {
    // Captured by reference below, which works because add finishes calling the lambda before it
    // returns.
    Noise n;
    double y = 0;
    // Share of the gap to the input closed per sample: 300 Hz at a rate of 48000 gives about 0.04,
    // and a higher cutoff follows the noise more closely.
    const double k = 1 - std::exp(-kTau * cutoff / tr.rate());
    tr.add(start, length, [=, &n](double t) mutable {
        y += k * (n.next() - y);
        return gain * envelope(t) * y;
    });
}

void hat(Track& tr, double start, double gain) {
    Noise n;
    float prev = 0;
    tr.add(start, 0.06, [=, &n](double t) mutable {
        const float v = n.next();
        // The difference of neighbouring samples removes the low end: a constant input would give
        // 0.
        const float hp = v - prev;
        prev = v;
        return gain * std::exp(-t / 0.012) * hp;
    });
}

// ---- the clips ----

void motorHum(Track& tr) {
    // Whole-number frequencies repeat exactly once a second: the loop has no seam.
    const double f0 = 48;
    // The partials and the 24 Hz throb are multiples of 24 Hz, so the hum repeats every 1/24 s. A
    // looping clip needs a length that is a multiple of that, or the ends do not meet.
    tr.add(0, tr.seconds(), [=](double t) {
        const double firing = 1 + 0.3 * std::sin(kTau * 24 * t);
        return firing * (std::sin(kTau * f0 * t) + 0.5 * std::sin(kTau * 2 * f0 * t + 0.7) +
                         0.3 * std::sin(kTau * 3 * f0 * t + 1.3) + 0.15 * std::sin(kTau * 4 * f0 * t + 2.1) +
                         0.07 * std::sin(kTau * 5 * f0 * t));
    });
    // Breath of the exhaust: low noise, cross-faded over the loop point.
    const std::size_t n = tr.size();
    // A tenth of the clip. Below ten samples it is 0; the blend below is then skipped, and so is
    // its division.
    const std::size_t fade = n / 10;
    std::vector<float> noise(n + fade);
    Noise src;
    double y = 0;
    const double k = 1 - std::exp(-kTau * 300 / tr.rate());
    // One filter run covers the clip and the extra tail, so noise[n] follows directly on noise[n -
    // 1].
    for (float& v : noise) v = static_cast<float>(y += k * (src.next() - y));
    auto& s = tr.samples();
    for (std::size_t i = 0; i < n; ++i) {
        float v = noise[i];
        if (i < fade) {
            // At i = 0 the weight is 0 and the tail sample noise[n] is used, which continues the
            // clip's last sample; by i = fade the plain noise has taken over.
            const float w = static_cast<float>(i) / static_cast<float>(fade);
            v = noise[i] * w + noise[n + i] * (1 - w);
        }
        // The low-pass removes most of the noise's level, so it is raised before mixing with the
        // hum.
        s[i] += 1.6f * v;
    }
    tr.normalize(0.35f);
}

void twoToneHorn(Track& tr) {
    // A major third, like a two-tone truck horn; whole-number rates loop seamlessly.
    for (double f : {349.0, 440.0})
        tr.add(0, tr.seconds(), [=](double t) {
            // A gentle 5 Hz vibrato of 0.15 radians. The clip must last whole seconds for both
            // horns and the vibrato to close the loop.
            const double phase = kTau * f * t + 0.15 * std::sin(kTau * 5 * t);
            double v = 0;
            // Multiplying the whole phase keeps the harmonics locked together through the vibrato.
            // They fall from 1 to about 0.08 at the sixth.
            for (int h = 1; h <= 6; ++h) v += std::sin(h * phase) / std::pow(h, 1.4);
            return v;
        });
    tr.normalize(0.42f);
}

void tick(Track& tr) {
    tr.add(0, tr.seconds(), [](double t) {
        return attack(t, 0.001) * (0.6 * std::sin(kTau * 1500 * t) * std::exp(-t / 0.010) +
                                   0.4 * std::sin(kTau * 750 * t) * std::exp(-t / 0.02));
    });
    tr.normalize(0.5f);
}

void doubleChime(Track& tr) {
    // With a decay of 0.03 a note lasts 0.21 s, so the pair is over after 0.25 s. The second note
    // is seven semitones higher.
    bell(tr, 0, noteHz(84), 1, 0.03);
    bell(tr, 0.04, noteHz(91), 0.8, 0.03);
    tr.normalize(0.45f);
}

void upGlide(Track& tr) {
    const double d = tr.seconds();
    // A quick upward glide from 600 to 1000 Hz.
    tr.add(0, d, [=](double t) {
        // Used squared below, so the level leaves and reaches zero without a corner.
        const double env = std::sin(3.14159265 * t / d);
        // The phase is the integral of 600 + 400 * t / d, which is why the second term has 200 and
        // not 400.
        return std::sin(kTau * (600 * t + 200 * t * t / d)) * env * env;
    });
    tr.normalize(0.4f);
}

void sparkle(Track& tr) {
    const int notes[] = {84, 88, 91, 96};
    // Starts 0.08 s apart at gains 1, 0.88, 0.76 and 0.64. The last note rings until 1.08 s; a
    // shorter clip without looping cuts it off.
    for (int i = 0; i < 4; ++i) bell(tr, 0.08 * i, noteHz(notes[i]), 1 - 0.12 * i, 0.12);
    tr.normalize(0.45f);
}

void ding(Track& tr) {
    bell(tr, 0, noteHz(79), 1, 0.12);
    bell(tr, 0.12, noteHz(84), 1, 0.16);
    tr.normalize(0.5f);
}

void airBrakeChime(Track& tr) {
    // An air-brake hiss under a falling two-note chime.
    rumble(tr, 0, 0.55, 2500, 0.5, [](double t) { return attack(t, 0.02) * std::exp(-t / 0.18); });
    // About 880 Hz, then 659 Hz below; the second note enters while the first still rings.
    bell(tr, 0.02, noteHz(81), 0.8, 0.14);
    bell(tr, 0.2, noteHz(76), 0.8, 0.2);
    tr.normalize(0.45f);
}

void hatchOpen(Track& tr) {
    tr.add(0, 0.3, [](double t) { return std::sin(kTau * 90 * t) * std::exp(-t / 0.07) * attack(t, 0.002); });
    rumble(tr, 0, 0.2, 900, 0.8, [](double t) { return std::exp(-t / 0.03); });
    // Half a sine as envelope: the hiss swells and is gone at 0.68 s.
    rumble(tr, 0.08, 0.6, 2500, 0.35, [](double t) { return std::sin(3.14159265 * t / 0.6); });
    // The phase is again an integral: the whirr climbs from 180 to 260 Hz in its half second.
    tr.add(0.1, 0.5,
           [](double t) { return 0.15 * std::sin(kTau * (180 * t + 80 * t * t)) * std::sin(3.14159265 * t / 0.5); });
    tr.normalize(0.55f);
}

void hatchClose(Track& tr) {
    rumble(tr, 0, 0.3, 2500, 0.35, [](double t) { return std::sin(3.14159265 * t / 0.3); });
    // The thud lands 20 ms before the hiss ends, so the two join without a gap.
    tr.add(0.28, 0.22, [](double t) { return std::sin(kTau * 70 * t) * std::exp(-t / 0.06) * attack(t, 0.002); });
    rumble(tr, 0.28, 0.2, 700, 0.9, [](double t) { return std::exp(-t / 0.035); });
    tr.normalize(0.55f);
}

void winch(Track& tr) {
    tr.add(0, 0.62, [](double t) {
        // The second factor brings the motor down to zero over its last 50 ms, just as the clank
        // starts at 0.62 s.
        const double env = attack(t, 0.06) * std::min(1.0, (0.62 - t) / 0.05);
        return env * 0.5 * (1 + 0.35 * std::sin(kTau * 30 * t)) *
               (std::sin(kTau * (110 + 30 * t) * t) + 0.4 * std::sin(kTau * (220 + 60 * t) * t));
    });
    // The three pitches are not multiples of one another, which makes the strike sound metallic.
    tr.add(0.62, 0.28, [](double t) {
        return attack(t, 0.001) *
               (std::sin(kTau * 620 * t) * std::exp(-t / 0.09) + 0.5 * std::sin(kTau * 1580 * t) * std::exp(-t / 0.05) +
                0.25 * std::sin(kTau * 2710 * t) * std::exp(-t / 0.03));
    });
    tr.normalize(0.5f);
}

void rubble(Track& tr) {
    const double times[] = {0, 0.11, 0.27, 0.4, 0.58, 0.83};
    // Six knocks at uneven times, getting weaker (gain 1 down to 0.35) and higher (70 up to 115
    // Hz). Each is a low burst, a tone and, 30 ms later, a short brighter scatter.
    for (int i = 0; i < 6; ++i) {
        const double g = 1 - 0.13 * i;
        rumble(tr, times[i], 0.3, 600, g, [](double t) { return attack(t, 0.003) * std::exp(-t / 0.06); });
        const double f = 70 + 9 * i;
        tr.add(times[i], 0.35, [=](double t) { return 0.5 * g * std::sin(kTau * f * t) * std::exp(-t / 0.09); });
        rumble(tr, times[i] + 0.03, 0.12, 3000, 0.2 * g, [](double t) { return std::exp(-t / 0.02); });
    }
    tr.normalize(0.5f);
}

// The beats are placed once and not repeated to fill the clip, so the rhythm is even just for a
// loop of one second.
void wingBeats(Track& tr) {
    // Three soft whooshes a second: low noise swelling and falling with each downstroke; every
    // beat ends before the loop point, so the loop is seamless.
    for (double beat : {0.0, 1.0 / 3, 2.0 / 3})
        rumble(tr, beat, 0.3, 380, 1, [](double t) { return std::sin(3.14159265 * t / 0.3) * (1 - t / 0.3 * 0.5); });
    tr.normalize(0.35f);
}

void fanfare(Track& tr) {
    const int arp[] = {72, 76, 79};
    // Three rising notes lead to the full chord at 0.5 s, which bells strike and pads hold an
    // octave lower.
    for (int i = 0; i < 3; ++i) bell(tr, 0.14 * i, noteHz(arp[i]), 0.8, 0.18);
    for (int n : {72, 76, 79, 84}) {
        bell(tr, 0.5, noteHz(n), 0.5, 0.35);
        pad(tr, 0.5, 1.0, noteHz(n - 12), 0.12);
    }
    tr.normalize(0.5f);
}

void lament(Track& tr) {
    const int notes[] = {67, 66, 65};
    // Notes start every 0.34 s but last 0.4 s, so each fades under the next. The fourth, at 3 *
    // 0.34 = 1.02 s, is the long one below.
    for (int i = 0; i < 3; ++i)
        tr.add(0.34 * i, 0.4, [f = noteHz(notes[i])](double t) {
            const double env = attack(t, 0.02) * std::max(0.0, 1 - t / 0.4);
            return env * (std::sin(kTau * f * t) + std::sin(kTau * 3 * f * t) / 9);
        });
    tr.add(1.02, 0.95, [f = noteHz(64)](double t) {
        const double env = attack(t, 0.03) * std::max(0.0, 1 - t / 0.95);
        // The vibrato deepens over the first 0.3 s, so the held note starts steady.
        const double phase = kTau * f * t + 0.6 * std::sin(kTau * 5.5 * t) * std::min(1.0, t / 0.3);
        return env * (std::sin(phase) + std::sin(3 * phase) / 9);
    });
    pad(tr, 1.02, 0.5, noteHz(52), 0.15);
    tr.normalize(0.45f);
}

// Note numbers as noteHz takes them.
struct Chord {
    int root;
    int third;
    int fifth;
};

void calmTune(Track& tr) {
    // C - Am - F - G, four seconds each: pads, a gentle bass and a slow bell arpeggio.
    const Chord chords[] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // The tune stretches with the clip: a bar is a quarter of it, so four seconds need a clip of
    // sixteen.
    const double bar = tr.seconds() / 4;
    for (int c = 0; c < 4; ++c) {
        const double t0 = c * bar;
        const Chord& ch = chords[c];
        // In a four-second bar the pad holds 3.7 s and fades for 0.5 s, so it overlaps the next
        // chord by 0.2 s. In a looping clip the last one fades into the first bar.
        for (int n : {ch.root, ch.third, ch.fifth}) pad(tr, t0, bar - 0.3, noteHz(n), 0.06);
        bass(tr, t0, bar * 0.45, noteHz(ch.root - 24), 0.35);
        bass(tr, t0 + bar * 0.5, bar * 0.45, noteHz(ch.root - 24), 0.28);
        const int pattern[] = {ch.root, ch.third, ch.fifth, ch.root + 12, ch.fifth, ch.third, ch.fifth, ch.third};
        const double step = bar / 16;
        // The eight-note pattern runs twice a bar, an octave up, with the first of every four
        // notes louder.
        for (int i = 0; i < 16; ++i) bell(tr, t0 + i * step, noteHz(pattern[i % 8] + 12), i % 4 == 0 ? 0.2 : 0.13, 0.3);
    }
    tr.normalize(0.3f);
}

void drivingTune(Track& tr) {
    // Am - F - C - G at 160 beats a minute: plucked bass in eighths, soft kick and hats, bells.
    const Chord chords[] = {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}};
    const double bar = tr.seconds() / 4;
    // 160 beats a minute need 0.375 s a beat, so a bar of 3 s and a clip of 12 s; another length
    // changes the tempo.
    const double beat = bar / 8;
    for (int c = 0; c < 4; ++c) {
        const double t0 = c * bar;
        const Chord& ch = chords[c];
        // Two notes a beat, two octaves below the chord; the third of every four jumps up an
        // octave, so root 57 plays 33, 33, 45, 33.
        for (int i = 0; i < 16; ++i)
            pluck(tr, t0 + i * beat / 2, noteHz(ch.root - 24 + (i % 4 == 2 ? 12 : 0)), 0.45, 0.12);
        for (int b = 0; b < 8; ++b) {
            // Kick on every second beat, hat halfway between beats.
            if (b % 2 == 0) kick(tr, t0 + b * beat, 0.5);
            hat(tr, t0 + b * beat + beat / 2, 0.08);
        }
        const int melody[] = {ch.fifth, ch.root + 12, ch.third + 12, ch.fifth,
                              ch.third, ch.fifth,     ch.root + 12,  ch.third};
        for (int b = 0; b < 8; ++b) bell(tr, t0 + b * beat, noteHz(melody[b] + 12), b % 2 ? 0.1 : 0.16, 0.22);
        for (int n : {ch.root, ch.third, ch.fifth}) pad(tr, t0, bar - 0.2, noteHz(n), 0.035);
    }
    tr.normalize(0.3f);
}

void blip(Track& tr) {
    const double d = tr.seconds();
    // The decay follows the clip's length, so about 4 % of the level is left at the end whatever
    // the length.
    tr.add(0, d, [=](double t) { return std::sin(kTau * 660 * t) * attack(t, 0.005) * std::exp(-t / (d * 0.3)); });
    tr.normalize(0.35f);
}

struct Recipe {
    void (*build)(Track&);
};

// The voices by name; what each game clip sounds like is the game's choice (its clip table).
const std::unordered_map<std::string_view, Recipe>& recipes() {
    // Built on the first call and kept. The keys are views of string literals, which live as long
    // as the program; a key made from a temporary string would dangle.
    static const std::unordered_map<std::string_view, Recipe> r = {
        {"motor_hum", {motorHum}},   {"two_tone_horn", {twoToneHorn}}, {"tick", {tick}},
        {"double_chime", {doubleChime}}, {"up_glide", {upGlide}},     {"sparkle", {sparkle}},
        {"ding", {ding}},             {"hatch_open", {hatchOpen}},    {"hatch_close", {hatchClose}},
        {"winch", {winch}},           {"rubble", {rubble}},           {"fanfare", {fanfare}},
        {"lament", {lament}},         {"calm_tune", {calmTune}},      {"driving_tune", {drivingTune}},
        {"air_brake_chime", {airBrakeChime}},
        {"wing_beats", {wingBeats}},
    };
    return r;
}

}  // namespace

bool knowsVoice(std::string_view voice) { return recipes().count(voice) > 0; }

SynthClip synthesize(std::string_view voice, float seconds, bool loop, int sampleRate) {
    const auto& r = recipes();
    const auto it = r.find(voice);
    // Wrapping is on just for a known voice; the fallback blip is a single sound that fades out.
    Track tr(seconds, sampleRate, loop && it != r.end());
    if (it != r.end())
        it->second.build(tr);
    else
        blip(tr);
    // Moves the buffer into the result instead of copying it; tr is not used afterwards.
    return {std::move(tr.samples()), sampleRate};
}

SynthClip synthesizeBlip(int sampleRate) {
    Track tr(kBlipSeconds, sampleRate, false);
    blip(tr);
    return {std::move(tr.samples()), sampleRate};
}

}  // namespace cs::render
