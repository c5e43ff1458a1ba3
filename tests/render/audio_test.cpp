/*
 * Checks the sound path from synthesis to mixed output without a sound device. The first tests
 * synthesize the game's clips and measure their length, level and ends. The mixer tests then load
 * simple clips of constant level, so the loudness of the output tells which part of a clip is
 * playing and at what gain. Changes to sources and to the listener reach the mixer through
 * follow(), which therefore has to run before mix().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "game/core/audio_clips.h"
#include "engine/engine.h"
#include "render/mixer.h"
#include "render/synth.h"

namespace cs::render {
namespace {

constexpr int kRate = 48000;

float peak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    return m;
}

// Reads n samples, stride apart; a stride of 2 picks one channel out of interleaved stereo. Zero
// samples give 0 instead of a division by zero.
float rms(const float* s, std::size_t n, std::size_t stride = 1) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i * stride]) * s[i * stride];
    return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.f;
}

// The render:: prefix is needed: without it the lookup would stop at this one-argument function
// and not find the real one.
SynthClip synthesize(const clips::ClipInfo& c) { return render::synthesize(c.voice, c.seconds, c.loops, kRate); }

TEST(Synth, EveryGameClipHasAVoiceItsLengthAndASoftPeak) {
    for (const auto& c : clips::kAll) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(knowsVoice(c.voice)) << c.voice;
        const SynthClip clip = synthesize(c);
        EXPECT_EQ(clip.samples.size(), static_cast<std::size_t>(std::lround(c.seconds * kRate)));
        const float p = peak(clip.samples);
        EXPECT_GT(p, 0.2f);  // it is heard
        EXPECT_LE(p, 0.6f);  // and never near clipping
        // peak() cannot catch a NaN, because std::max keeps the old value when the comparison is
        // false, so each sample is tested by itself.
        for (float v : clip.samples) ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(Synth, LoopingClipsJoinEndToStartWithoutAJump) {
    for (const auto& c : clips::kAll) {
        if (!c.loops) continue;
        SCOPED_TRACE(std::string(c.name));
        const auto s = synthesize(c).samples;
        // The step across the seam is no bigger than the steps inside the clip.
        float biggest = 0;
        for (std::size_t i = 1; i < s.size(); ++i) biggest = std::max(biggest, std::fabs(s[i] - s[i - 1]));
        // The seam is measured against the clip's own largest step, with 5 percent to spare, so
        // bright and dull sounds are judged alike.
        EXPECT_LE(std::fabs(s.front() - s.back()), biggest * 1.05f);
    }
}

TEST(Synth, OneShotsEndInSilence) {
    for (const auto& c : clips::kAll) {
        if (c.loops) continue;
        SCOPED_TRACE(std::string(c.name));
        const auto s = synthesize(c).samples;
        // The last 10 ms, 480 samples at this rate.
        const std::size_t tail = kRate / 100;
        EXPECT_LT(rms(s.data() + s.size() - tail, tail), 0.03f);
    }
}

TEST(Synth, UnknownVoicesGetASoftBlip) {
    const auto s = render::synthesize("no such voice", 0.3f, false, kRate).samples;
    // An unknown voice still fills the length asked for, here 14400 samples, while the bare blip
    // has a length of its own.
    EXPECT_EQ(s.size(), static_cast<std::size_t>(std::lround(0.3f * kRate)));
    EXPECT_EQ(synthesizeBlip(kRate).samples.size(), static_cast<std::size_t>(std::lround(kBlipSeconds * kRate)));
    EXPECT_GT(peak(s), 0.1f);
    EXPECT_LE(peak(s), 0.5f);
}

// A mixer on a headless engine with test clips whose shape tells where a voice is.
class MixerTest : public ::testing::Test {
protected:
    MixerTest() : mixer(kRate) {
        // 0.4 s of sound, then 0.6 s of silence: a voice that restarts is loud again.
        SynthClip head{std::vector<float>(kRate, 0.f), kRate};
        // The first 19200 of 48000 samples are loud.
        std::fill(head.samples.begin(), head.samples.begin() + kRate * 2 / 5, 0.5f);
        mixer.addClip("head", head);
        // 0.2 s at a constant 0.5, so the RMS of the output is simply 0.5 times the volumes
        // applied.
        mixer.addClip("tone", {std::vector<float>(kRate / 5, 0.5f), kRate});
        obj = &engine.world().create("speaker");
        src = &obj->add<AudioSource>();
    }

    // Mixes `seconds` and returns the RMS of its last 10 ms.
    float run(double seconds) {
        // Picks up whatever the test has just changed on the source or the engine; without it the
        // mixer would go on with the earlier state.
        mixer.follow(engine);
        const auto n = static_cast<std::size_t>(seconds * kRate);
        out.assign(2 * n, 0.f);
        mixer.mix(out.data(), static_cast<int>(n));
        // Measuring only the end leaves out the short fades that follow a change. The buffer is
        // stereo, so offsets into it are doubled.
        const std::size_t tail = std::min<std::size_t>(n, kRate / 100);
        return rms(out.data() + 2 * (n - tail), tail, 2);
    }

    Engine engine;
    Mixer mixer;
    // The engine's world holds the object and its source; these are plain pointers to them.
    Object* obj;
    AudioSource* src;
    std::vector<float> out;
};

TEST_F(MixerTest, APlayingSourceSoundsAndStoppingFadesItOut) {
    src->clip = "head";
    src->play();
    EXPECT_NEAR(run(0.05), 0.5f, 0.02f);
    src->stop();
    EXPECT_LT(run(0.1), 0.001f);
    mixer.follow(engine);  // the faded voice is dropped
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(MixerTest, PlayAgainRestartsTheVoiceFromTheStart) {
    src->clip = "head";
    src->loop = true;
    src->play();
    // Moves to 0.5 s, so the next 0.05 s falls in the silent part. Only a restart can make the
    // clip loud again.
    run(0.5);
    EXPECT_LT(run(0.05), 0.001f);  // in the silent part
    src->play();                   // playCount changes
    EXPECT_NEAR(run(0.05), 0.5f, 0.02f);
}

TEST_F(MixerTest, ListenerVolumeAndSourceVolumeScaleTheOutput) {
    src->clip = "tone";
    // The tone lasts 0.2 s, so without looping the later silences could simply be the end of the
    // clip.
    src->loop = true;
    src->volume = 0.5f;
    src->play();
    EXPECT_NEAR(run(0.05), 0.25f, 0.01f);
    engine.audio().setListenerVolume(0.5f);
    // Both volumes multiply: 0.5 x 0.5 x 0.5 = 0.125.
    EXPECT_NEAR(run(0.05), 0.125f, 0.01f);
    engine.audio().setListenerVolume(0);
    EXPECT_LT(run(0.05), 0.001f);
    // Muted before the listener is turned up again, so the silence that follows is due to the mute
    // alone.
    src->mute = true;
    engine.audio().setListenerVolume(1);
    EXPECT_LT(run(0.05), 0.001f);
}

TEST_F(MixerTest, PitchChangesThePlaybackRate) {
    for (float pitch : {1.f, 2.f}) {
        SCOPED_TRACE(pitch);
        // A fresh mixer for each pitch, so no voice from the pass before is heard.
        Mixer m(kRate);
        m.addClip("tone", {std::vector<float>(kRate / 5, 0.5f), kRate});
        src->clip = "tone";
        src->pitch = pitch;
        src->play();
        m.follow(engine);
        std::vector<float> buf(2 * kRate / 4);
        // At pitch 2 these 0.125 s use up 0.25 s of clip, but at pitch 1 only 0.125 s, which is
        // still inside the tone.
        m.mix(buf.data(), kRate / 8);  // 0.125 s: past the end of a 0.2 s clip played twice as fast
        const float tail = rms(buf.data() + 2 * (kRate / 8 - kRate / 100), kRate / 100, 2);
        if (pitch == 1.f)
            EXPECT_GT(tail, 0.4f);
        else
            EXPECT_LT(tail, 0.001f);
    }
}

TEST_F(MixerTest, PauseAndTheBackgroundHoldThePlaceInTheClip) {
    src->clip = "head";
    src->play();
    run(0.05);
    src->pause();
    EXPECT_LT(run(0.2), 0.001f);
    src->resume();
    EXPECT_NEAR(run(0.05), 0.5f, 0.01f);  // still within the loud first 0.4 s
    engine.setForeground(false);
    EXPECT_LT(run(0.3), 0.001f);
    // Had the clip run on through these 1.3 s of background, it would be over by now. Held in
    // place, it continues at about 0.1 s, in the loud part.
    run(1.0);
    engine.setForeground(true);
    EXPECT_NEAR(run(0.05), 0.5f, 0.01f);
}

TEST_F(MixerTest, HiddenOrDestroyedSourcesFallSilent) {
    src->clip = "tone";
    src->loop = true;
    src->play();
    EXPECT_GT(run(0.05), 0.4f);
    obj->setActive(false);
    EXPECT_LT(run(0.05), 0.001f);
    obj->setActive(true);
    // The source is played again after being shown, since the test does not count on it resuming
    // by itself.
    src->play();
    EXPECT_GT(run(0.05), 0.4f);
    engine.world().destroy(*obj);
    engine.frame();
    EXPECT_LT(run(0.05), 0.001f);
}

TEST_F(MixerTest, OneShotsPlayOnceAndUnknownClipsBlip) {
    engine.audio().pushOneShot({"tone", 1, 1});
    EXPECT_GT(run(0.05), 0.4f);
    EXPECT_LT(run(0.3), 0.001f);  // over after its 0.2 s
    engine.audio().pushOneShot({"nothing by this name", 1, 1});
    // Mixed by hand so that the blip is measured over its first 0.1 s; run() would look at the
    // last 10 ms only.
    mixer.follow(engine);
    std::vector<float> buf(2 * kRate / 10);
    mixer.mix(buf.data(), kRate / 10);
    EXPECT_GT(rms(buf.data(), kRate / 10, 2), 0.02f);
}

TEST_F(MixerTest, LoudMixesAreSoftClipped) {
    // Eight tones of 0.5 add up to 4, far over full scale. The output has to stay within 1 and
    // still be loud, above 0.9.
    for (int i = 0; i < 8; ++i) engine.audio().pushOneShot({"tone", 1, 1});
    mixer.follow(engine);
    std::vector<float> buf(2 * kRate / 20);
    mixer.mix(buf.data(), kRate / 20);
    EXPECT_LE(peak(buf), 1.f);
    EXPECT_GT(peak(buf), 0.9f);
}

}  // namespace
}  // namespace cs::render
