/*
 * Plays synthesised clips through a list of voices shared by two entry points. follow() compares
 * the sources in the world with the voices and sets their targets; mix() glides the gains towards
 * those targets, steps through the samples and sums them. mix() only flags a finished voice as
 * done, and the next follow() removes it. A voice whose source stops, restarts or disappears is
 * marked releasing and fades out in mix().
 */
#include "render/mixer.h"

#include <algorithm>
#include <cmath>

#include "render/walk.h"

namespace cs::render {

namespace {

// Gains glide with a 5 ms time constant: no clicks when a voice starts, stops or changes.
float glide(int rate) { return 1.f - std::exp(-1.f / (0.005f * static_cast<float>(rate))); }

// Leaves samples up to 0.7 untouched and bends louder ones towards 1. The slope is 1 on both sides
// of the knee, so it adds no corner: 1.0 gives 0.7 + 0.3 * tanh(1), about 0.93.
float softClip(float x) {
    const float a = std::fabs(x);
    if (a <= 0.7f) return x;
    return std::copysign(0.7f + 0.3f * std::tanh((a - 0.7f) / 0.3f), x);
}

constexpr char kBlipName[] = "";

}  // namespace

Mixer::Mixer(int sampleRate) : rate_(sampleRate) {}

// Voices keep raw pointers to clips, so each Clip has its own heap block that stays put when the
// map rehashes. Adding a name again frees the old Clip, so no voice may still be using it.
void Mixer::addClip(const std::string& name, SynthClip clip) {
    auto c = std::make_unique<Clip>();
    c->rateRatio = static_cast<double>(clip.sampleRate) / rate_;
    c->samples = std::move(clip.samples);
    clips_[name] = std::move(c);
}

void Mixer::loadClips(const std::vector<ClipSpec>& clips) {
    for (const ClipSpec& c : clips) addClip(c.name, synthesize(c.voice, c.seconds, c.loops, rate_));
    addClip(kBlipName, synthesizeBlip(rate_));
}

const Mixer::Clip& Mixer::clipFor(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return *it->second;
    if (auto it = clips_.find(kBlipName); it != clips_.end()) return *it->second;
    addClip(kBlipName, synthesizeBlip(rate_));
    return *clips_.at(kBlipName);
}

// The sign of the pitch is dropped and the step stays above zero, so a voice can't stall or run
// backwards. A 22050 Hz clip at 44100 Hz output and pitch 2 steps 0.5 * 2 = 1 sample.
double Mixer::step(const Clip& c, float pitch) { return c.rateRatio * std::clamp(std::fabs(pitch), 0.05f, 4.f); }

void Mixer::follow(Engine& e) {
    suspended_ = !e.foreground();
    masterTarget_ = suspended_ ? 0.f : e.audio().listenerVolume();

    // Must come before the indices below are taken: they hold only while voices_ keeps its size,
    // which is why new voices wait in `started`.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.done; }), voices_.end());

    std::unordered_map<const AudioSource*, std::size_t> bySource;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        // A released voice still holds its source; matching it would stop a restarted source from
        // getting its fresh voice.
        if (!voices_[i].attached) continue;
        if (AudioSource* s = voices_[i].source.get()) bySource[s] = i;
    }

    std::vector<bool> seen(voices_.size(), false);
    std::vector<Voice> started;
    walkShown(e.world(), [&](const Object& o, const glm::mat4&) {
        for (const auto& c : o.components()) {
            auto* s = dynamic_cast<AudioSource*>(c.get());
            if (!s) continue;
            Voice* v = nullptr;
            if (auto it = bySource.find(s); it != bySource.end()) {
                v = &voices_[it->second];
                seen[it->second] = true;
                if (v->playCount != s->playCount() || v->clipName != s->clip) {
                    // play() again or another clip: a fresh voice from the start.
                    v->releasing = true;
                    v->attached = false;
                    v = nullptr;
                }
            }
            if (!v) {
                if (!s->isPlaying() || !s->enabled()) continue;
                started.push_back({});
                v = &started.back();
                v->clipName = s->clip;
                v->clip = &clipFor(s->clip);
                v->source = s;
                v->attached = true;
                v->playCount = s->playCount();
            }
            if (!s->isPlaying() && !s->paused()) {
                v->releasing = true;
                v->attached = false;
                continue;
            }
            v->target = s->mute ? 0.f : std::max(0.f, s->volume);
            v->step = step(*v->clip, s->pitch);
            v->loop = s->loop;
            v->paused = s->paused();
        }
    });
    // Sources hidden or destroyed since the last frame.
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (!seen[i] && voices_[i].attached) {
            voices_[i].releasing = true;
            voices_[i].attached = false;
        }
    // Appending keeps the list in order of age, which the search for the oldest voice below relies
    // on.
    for (auto& v : started) voices_.push_back(std::move(v));

    for (const auto& shot : e.audio().takeOneShots()) {
        Voice v;
        v.clipName = shot.clip;
        v.clip = &clipFor(shot.clip);
        v.target = std::max(0.f, shot.volume);
        v.step = step(*v.clip, shot.pitch);
        voices_.push_back(std::move(v));
    }
    // Too many voices: the oldest one-shots and released tails make way.
    while (voices_.size() > static_cast<std::size_t>(kMaxVoices)) {
        auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.attached; });
        voices_.erase(it == voices_.end() ? voices_.begin() : it);
    }
}

void Mixer::mix(float* out, int frames) {
    const auto n = static_cast<std::size_t>(frames);
    scratch_.assign(n, 0.f);
    const float k = glide(rate_);
    const float startMaster = master_;
    if (suspended_ && master_ < 1e-4f) {
        master_ = 0;
        std::fill(out, out + 2 * n, 0.f);
        return;
    }
    // Going to the background, voices run on only while the master fades out, so they resume
    // where the sound stopped.
    std::size_t live = n;
    // Solves master * (1 - k)^frames = 1e-4. From 1 at 48000 Hz that is 9.21 * 240, about 2211
    // frames.
    if (suspended_ && master_ > 0)
        live = std::min(n, static_cast<std::size_t>(std::ceil(std::log(1e-4 / master_) / std::log(1.0 - k))));
    const double fade = 0.01 * rate_;  // a non-looping clip's last 10 ms fade out
    for (Voice& v : voices_) {
        if (v.done) continue;
        const auto& s = v.clip->samples;
        const double len = static_cast<double>(s.size());
        if (s.empty()) {
            v.done = true;
            continue;
        }
        const float target = (v.releasing || v.paused) ? 0.f : v.target;
        for (std::size_t i = 0; i < live; ++i) {
            v.gain += (target - v.gain) * k;
            // A paused voice keeps its position and place in the list, so it resumes where it
            // faded out.
            if ((v.releasing || v.paused) && v.gain < 1e-5f) {
                if (v.releasing) v.done = true;
                v.gain = 0;
                break;
            }
            const auto i0 = static_cast<std::size_t>(v.pos);
            const double frac = v.pos - static_cast<double>(i0);
            // Past the last sample a loop blends into its first one; other clips hold the last.
            const std::size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
            float smp = static_cast<float>(s[i0] + (s[i1] - s[i0]) * frac);
            if (!v.loop && len - v.pos < fade) smp *= static_cast<float>((len - v.pos) / fade);
            scratch_[i] += smp * v.gain;
            v.pos += v.step;
            if (v.pos >= len) {
                if (v.loop) {
                    // The remainder also copes with a step longer than the clip: length 3,
                    // position 7.5 gives 1.5.
                    v.pos = std::fmod(v.pos, len);
                } else {
                    v.done = true;
                    break;
                }
            }
        }
    }
    master_ = startMaster;
    for (std::size_t i = 0; i < n; ++i) {
        master_ += (masterTarget_ - master_) * k;
        const float y = softClip(scratch_[i] * master_);
        out[2 * i] = y;
        out[2 * i + 1] = y;
    }
}

}  // namespace cs::render
