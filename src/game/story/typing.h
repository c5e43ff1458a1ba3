#pragma once
// A typewriter for labels: writes `writer` out one character (16-bit unit) at a time in game
// time, optionally with a cursor text running ahead of it. Drives a plain label, a rich label,
// or both.
#include <string>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

class Typing : public Component {
public:
    enum class options { clear = 0, complete = 1 };

    static Ref<Typing> instance;

    Ref<Label> text;
    // The same behaviour on a label whose text carries markup.
    Ref<Label> richText;
    std::string writer;
    float delayBeforeStart = 0;
    float timeBtwChars = 0.1f;
    std::string leadingChar;
    bool leadingCharBeforeDelay = false;
    bool clearAtStart = false;
    options collisionExitOptions = options::clear;

    void onCreate() override;
    void onStart() override;
    // Also when only this component is switched off.
    void onDisable() override { stopSequences(); }
    void onTriggerExit(Object& other) override;

    // Types `writer` (not str: callers store the line in `writer` first).
    void StartTypewriter(const std::string& str);
    Sequence TypeWriterText() { return typeOn(text); }
    Sequence TypeWriterRich() { return typeOn(richText); }

private:
    Sequence typeOn(Ref<Label> label);
};

}  // namespace cs
