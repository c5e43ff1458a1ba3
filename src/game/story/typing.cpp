/*
 * Types a line with one sequence per label, each adding a piece and then waiting timeBtwChars.
 * StartTypewriter stops what is running and starts typeOn for each label that is set. Disabling
 * the component stops the typing where it stands, while leaving a trigger also fills or clears the
 * labels.
 */
#include "game/story/typing.h"

#include <algorithm>

#include "engine/text.h"

namespace cs {

Ref<Typing> Typing::instance;

namespace {

void setLabel(const Ref<Label>& l, const std::string& s) {
    l.with([&](Label& label) { label.setText(s); });
}

// The text without its last n 16-bit units.
std::string cutEnd(const std::string& s, int n) { return text::utf16Prefix(s, std::max(0, text::utf16Length(s) - n)); }

}  // namespace

void Typing::onCreate() {
    if (!instance) instance = this;
    // With both labels set, the rich label's text is the one that stays in writer.
    text.with([&](Label& l) { writer = l.text(); });
    richText.with([&](Label& l) { writer = l.text(); });
}

void Typing::onStart() {
    if (!clearAtStart) return;
    setLabel(text, "");
    setLabel(richText, "");
}

void Typing::onTriggerExit(Object& /*other*/) {
    const std::string shown = collisionExitOptions == options::complete ? writer : std::string();
    setLabel(text, shown);
    setLabel(richText, shown);
    stopSequences();
}

void Typing::StartTypewriter(const std::string& str) {
    // Two runs on one label would cut and append to each other's text, so the old one ends first.
    stopSequences();
    if (text) {
        setLabel(text, str);
        start(TypeWriterText());
    }
    if (richText) {
        setLabel(richText, "");
        start(TypeWriterRich());
    }
}

Sequence Typing::typeOn(Ref<Label> label) {
    setLabel(label, leadingCharBeforeDelay ? leadingChar : std::string());
    co_await seconds(delayBeforeStart);
    // Copied once the delay is over, so a later change to writer does not alter a line being
    // typed.
    const std::string line = writer;
    const int cursor = text::utf16Length(leadingChar);
    const int units = text::utf16Length(line);
    std::string typed;
    for (int i = 1; i <= units; ++i) {
        // Half of a pair adds nothing yet; its second unit adds the whole character.
        const std::string upTo = text::utf16Prefix(line, i);
        const std::string piece = upTo.substr(typed.size());
        typed = upTo;
        // Takes the cursor off, adds the piece and puts the cursor back: with "|" and "Hi" the
        // label reads "H|", then "Hi|", and the cut after the loop leaves "Hi".
        label.with([&](Label& l) {
            std::string s = l.text();
            if (!s.empty()) s = cutEnd(s, cursor);
            l.setText(s + piece + leadingChar);
        });
        co_await seconds(timeBtwChars);
    }
    if (!leadingChar.empty()) label.with([&](Label& l) { l.setText(cutEnd(l.text(), cursor)); });
}

}  // namespace cs
