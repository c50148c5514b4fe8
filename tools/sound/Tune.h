// Tune — a looping background tune read from the tune sheet and played by the synthesiser
#pragma once

#include "Synth.h"

#include <string>
#include <vector>

namespace synth {

// A section of a tune: its chords and melody, and the patterns its band plays under them.
struct TunePart {
    std::string name;
    std::string lead = "chip";       // lead instrument: bell, chip, flute, pluck, marimba
    std::vector<std::string> chords; // one a bar: "C", "Am", "F#m", "Bb", "G7"
    std::vector<std::string> melody; // one token an eighth: note name, "." holds, "-" rests
    std::vector<std::string> bass;   // one bar of eighths: R root, 5 fifth, 8 octave, ".", "-"
    std::vector<std::string> arp;    // one bar of sixteenths: chord tone index 0..3, "-" rests
    std::string kick, snare, hat;    // one bar of sixteenths: "x" hits, "o" soft hits
    int transpose = 0;               // semitones the part is played up (or down), chords and all
};

struct Tune {
    std::string name;
    float bpm = 120.f;
    std::vector<TunePart> parts;   // in the order of the sheet
    std::vector<std::string> form; // part names in playing order; empty: the sheet's order

    // Seconds of one bar (four beats).
    double barSeconds() const { return 240.0 / bpm; }
    // The parts in playing order.
    std::vector<const TunePart*> arrangement() const;
    int bars() const;
    // Renders the whole loop: every part in order, the room echo, normalised. The loop is rendered
    // round: what rings on past the end (releases, echoes) sounds again over the start, so the last
    // sample leads into the first as if the tune went on.
    Track render() const;
};

// Reads every "tune NAME ... end" block of the sheet; false with a message on the first bad line.
bool parseTunes(const std::string& text, std::vector<Tune>& tunes, std::string& error);

} // namespace synth
