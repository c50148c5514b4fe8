/*
 * Turns a text sheet into checked tunes and renders a tune into a round stereo track. The parser
 * fills a tune line by line and checks its parts at the "end" line; rendering takes those checks
 * for granted, above all the step counts and the known chords. It then lays the parts end to end
 * by a running count of bars, one chord to a bar, and treats the whole mix with echo and gain.
 * Checking and playing look up notes and chords through the same functions, so they agree on which
 * names exist.
 */
#include "Tune.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace synth {

namespace {

// Semitones of the chord above its root, and the root's frequency in octave 3.
bool chordTones(const std::string& chord, float& root, std::vector<int>& tones) {
    // On false, root and tones may be left unset or half set, so callers must not use them then.
    if (chord.empty())
        return false;
    std::string note(1, chord[0]);
    size_t i = 1;
    // "F#m" splits into the note "F#" and the quality "m"; "Bb" leaves an empty quality, which
    // means major.
    if (i < chord.size() && (chord[i] == '#' || chord[i] == 'b'))
        note += chord[i++];
    // The added octave makes the root a full note name, so noteFreq also rejects a wrong letter.
    // "C" becomes C3, about 131 Hz.
    root = noteFreq((note + "3").c_str());
    if (root <= 0.f)
        return false;
    const std::string quality = chord.substr(i);
    // Each quality lists four tones, the plain triads by repeating the root an octave up, so
    // arpeggio steps 0 to 3 work over any chord.
    if (quality.empty())
        tones = {0, 4, 7, 12};
    else if (quality == "m")
        tones = {0, 3, 7, 12};
    else if (quality == "7")
        tones = {0, 4, 7, 10};
    else if (quality == "m7")
        tones = {0, 3, 7, 10};
    else if (quality == "maj7")
        tones = {0, 4, 7, 11};
    else if (quality == "sus4")
        tones = {0, 5, 7, 12};
    else
        return false;
    return true;
}

// Starts from the defaults of Voice and sets what differs. A name that matches no branch gets the
// chip sound. The envelope values are attack, decay, sustain and release, in that order.
Voice leadVoice(const std::string& lead, float freq) {
    Voice v;
    v.freq = freq;
    if (lead == "bell") { // a music box: bright FM tine that rings out
        v.wave = Wave::Sine;
        v.fmRatio = 3.5f, v.fmIndex = 1.6f, v.fmDecay = 0.25f;
        // With no sustain the bell dies away in about 0.9 seconds, however long the note is held.
        v.env = {0.002f, 0.9f, 0.f, 0.25f};
        v.amp = 0.32f;
    } else if (lead == "flute") { // a soft breathy whistle with a slow vibrato
        v.wave = Wave::Triangle;
        v.vibratoHz = 5.2f, v.vibratoDepth = 0.18f;
        v.env = {0.04f, 0.2f, 0.75f, 0.12f};
        v.amp = 0.34f;
    } else if (lead == "pluck") { // a plucked string: saw through a closing low-pass
        v.wave = Wave::Saw;
        // The cutoff falls over the whole note including its release, so a long note closes more
        // slowly than a short one.
        v.filter = Filter::LowPass, v.cutoff = 3800.f, v.cutoffEnd = 500.f, v.resonance = 1.1f;
        v.env = {0.002f, 0.35f, 0.15f, 0.12f};
        v.amp = 0.3f;
    } else if (lead == "marimba") { // a wooden bar: sine with a quickly fading fourth-harmonic knock
        v.wave = Wave::Sine;
        v.fmRatio = 4.f, v.fmIndex = 1.1f, v.fmDecay = 0.04f;
        v.env = {0.001f, 0.45f, 0.f, 0.15f};
        v.amp = 0.38f;
    } else { // chip: a narrow pulse with a light vibrato, the classic cheerful game lead
        v.wave = Wave::Pulse;
        v.pulseWidth = 0.25f;
        v.vibratoHz = 6.f, v.vibratoDepth = 0.12f;
        v.filter = Filter::LowPass, v.cutoff = 4200.f, v.resonance = 0.7f;
        v.env = {0.004f, 0.15f, 0.6f, 0.08f};
        v.amp = 0.2f;
    }
    return v;
}

} // namespace

// The pointers lead into this tune's own parts, so they hold only while the tune lives and its
// list of parts is unchanged. A part named twice in the form appears twice.
std::vector<const TunePart*> Tune::arrangement() const {
    std::vector<const TunePart*> order;
    if (form.empty()) {
        for (const TunePart& part : parts)
            order.push_back(&part);
        return order;
    }
    for (const std::string& name : form) {
        for (const TunePart& part : parts) {
            if (part.name == name) {
                order.push_back(&part);
                // Each name in the form adds at most one entry: the first part of that name.
                break;
            }
        }
    }
    return order;
}

// Counts a repeated part each time it is played. Render sizes the track from this number and
// advances by the same chord counts, so the last part ends where the loop does.
int Tune::bars() const {
    int n = 0;
    for (const TunePart* part : arrangement())
        n += static_cast<int>(part->chords.size());
    return n;
}

namespace {

// One part from bar `firstBar` of the loop: its melody, then its band bar by bar.
void renderPart(Track& track, const TunePart& part, int firstBar, double bar) {
    // At 120 bpm a bar is 2 seconds, an eighth 0.25 and a sixteenth 0.125.
    const double eighth = bar / 8.0, sixteenth = bar / 16.0;
    const double t0 = firstBar * bar;
    // Melody: a note lasts over the "." tokens that follow it.
    const std::vector<std::string>& melody = part.melody;
    for (size_t i = 0; i < melody.size(); ++i) {
        const float note = noteFreq(melody[i].c_str());
        // Rests and holds are no note names and give 0. A hold needs nothing here, since the note
        // before it has already counted it.
        if (note <= 0.f)
            continue;
        const float f = transpose(note, static_cast<float>(part.transpose));
        // "C4 . . D4" gives C4 a length of 3. The melody is one list for the whole part, so a note
        // can be held across a bar line but not into the next part.
        size_t len = 1;
        while (i + len < melody.size() && melody[i + len] == ".")
            ++len;
        Voice v = leadVoice(part.lead, f);
        v.pan = 0.1f;
        // The gate closes a little early, so the release begins before the next note and repeated
        // notes stay distinct: three eighths of 0.25 seconds sound for 0.69.
        track.play(v, t0 + i * eighth, len * eighth * 0.92);
    }

    for (int b = 0; b < static_cast<int>(part.chords.size()); ++b) {
        float root = 0.f;
        std::vector<int> tones;
        // The result can be ignored because checkPart has accepted every chord of a parsed tune.
        // The arpeggio below counts on tones not being empty.
        chordTones(part.chords[b], root, tones);
        // Melody and root are transposed separately by the same amount, so they stay in tune with
        // each other. Bass and arpeggio follow from the root.
        root = transpose(root, static_cast<float>(part.transpose));
        const double tb = t0 + b * bar;
        // Bass: a round triangle an octave below the chord.
        for (size_t i = 0; i < part.bass.size(); ++i) {
            const std::string& tok = part.bass[i];
            if (tok == "." || tok == "-")
                continue;
            // Any token other than the fifth and the octave plays the root.
            const int semis = tok == "5" ? 7 : tok == "8" ? 12 : 0;
            size_t len = 1;
            // The pattern starts afresh with every chord, so a bass note can be held to the end of
            // its bar at most, and a "." on the first step is silent.
            while (i + len < part.bass.size() && part.bass[i + len] == ".")
                ++len;
            Voice v;
            v.wave = Wave::Triangle;
            // Over a C chord the root sounds at about 65 Hz, and "5" gives 7 - 12 = -5 semitones,
            // about 98 Hz.
            v.freq = transpose(root, semis - 12.f);
            v.env = {0.004f, 0.25f, 0.55f, 0.06f};
            v.amp = 0.42f;
            v.pan = -0.05f;
            track.play(v, tb + i * eighth, len * eighth * 0.85);
        }
        // Arpeggio: quiet chord tones an octave up, panned apart from the lead.
        for (size_t i = 0; i < part.arp.size(); ++i) {
            if (part.arp[i] == "-" || part.arp[i] == ".")
                continue;
            // Higher numbers wrap round the four tones: "5" gives 5 % 4 = 1, the second tone of
            // the chord.
            const int idx = std::atoi(part.arp[i].c_str()) % static_cast<int>(tones.size());
            Voice v;
            v.wave = Wave::Square;
            v.freq = transpose(root, tones[idx] + 12.f);
            v.filter = Filter::LowPass, v.cutoff = 1800.f, v.resonance = 0.7f;
            v.env = {0.003f, 0.12f, 0.f, 0.04f};
            v.amp = 0.09f;
            v.pan = -0.45f;
            track.play(v, tb + i * sixteenth, sixteenth * 0.8);
        }
        // Drums: a soft round kick, a snappy snare and a tiny closed hat.
        for (int s = 0; s < 16; ++s) {
            const double t = tb + s * sixteenth;
            // Depends only on the place in the tune, so every render is alike while each step has
            // its own noise. Step 4 of bar 3 gives 3 * 16 + 4 + 1 = 53.
            const uint32_t seed = static_cast<uint32_t>((firstBar + b) * 16 + s + 1);
            auto hit = [&](const std::string& pattern) -> float {
                // A pattern shorter than the bar is silent for the steps it lacks, and an empty
                // one leaves the drum out.
                if (s >= static_cast<int>(pattern.size()))
                    return 0.f;
                return pattern[s] == 'x' ? 1.f : pattern[s] == 'o' ? 0.55f : 0.f;
            };
            if (const float k = hit(part.kick); k > 0.f) {
                Voice v;
                v.freq = 130.f, v.freqEnd = 48.f, v.glideTime = 0.12f;
                v.env = {0.001f, 0.22f, 0.f, 0.02f};
                v.amp = 0.6f * k;
                track.play(v, t, 0.2);
            }
            if (const float sn = hit(part.snare); sn > 0.f) {
                Voice n;
                n.wave = Wave::Noise, n.seed = seed;
                n.filter = Filter::BandPass, n.cutoff = 2600.f, n.resonance = 0.8f;
                n.env = {0.001f, 0.13f, 0.f, 0.02f};
                n.amp = 0.5f * sn;
                n.pan = 0.15f;
                track.play(n, t, 0.12);
                // The snare is two voices: the noise above and this short falling tone, both
                // scaled by the same hit strength.
                Voice body;
                body.freq = 240.f, body.freqEnd = 170.f;
                body.env = {0.001f, 0.07f, 0.f, 0.02f};
                body.amp = 0.22f * sn;
                track.play(body, t, 0.07);
            }
            if (const float h = hit(part.hat); h > 0.f) {
                Voice n;
                // The offset gives a hat that falls on the same step as a snare a different
                // stretch of noise.
                n.wave = Wave::Noise, n.seed = seed + 7777u;
                n.filter = Filter::HighPass, n.cutoff = 7500.f, n.resonance = 0.7f;
                n.env = {0.001f, 0.035f, 0.f, 0.01f};
                n.amp = 0.16f * h;
                n.pan = 0.35f;
                track.play(n, t, 0.035);
            }
        }
    }
}

// Stops at the first problem and puts it in error, with `where` in front. What passes here is what
// renderPart needs in order to index steps and chords without checks of its own.
bool checkPart(const TunePart& part, const std::string& where, std::string& error) {
    const std::string what = where + "part " + (part.name.empty() ? "(whole tune)" : part.name) + ": ";
    const size_t bars = part.chords.size();
    // The melody runs through the whole part, while bass and arpeggio are one bar repeated under
    // each chord: 4 chords need 32 melody tokens but still 8 bass steps. The arpeggio may be left
    // out.
    if (bars == 0 || part.melody.size() != bars * 8 || part.bass.size() != 8 ||
        (!part.arp.empty() && part.arp.size() != 16)) {
        error = what + "needs 8 melody eighths a chord, 8 bass and 16 arp steps";
        return false;
    }
    for (const std::string& c : part.chords) {
        float root = 0.f;
        std::vector<int> tones;
        if (!chordTones(c, root, tones)) {
            error = what + "unknown chord " + c;
            return false;
        }
    }
    for (const std::string& m : part.melody) {
        if (m != "." && m != "-" && noteFreq(m.c_str()) <= 0.f) {
            error = what + "unknown note " + m;
            return false;
        }
    }
    // Only too many steps are refused, as hit() treats missing ones as silence.
    for (const std::string* drum : {&part.kick, &part.snare, &part.hat}) {
        if (drum->size() > 16) {
            error = what + "a drum line has more than 16 steps";
            return false;
        }
    }
    return true;
}

} // namespace

Track Tune::render() const {
    const double bar = barSeconds();
    Track track(bar * bars(), true);
    int firstBar = 0;
    for (const TunePart* part : arrangement()) {
        renderPart(track, *part, firstBar, bar);
        // Moves on by the bars just played, so a part that comes again is rendered at its new
        // place.
        firstBar += static_cast<int>(part->chords.size());
    }
    // The delay is an eighth and a half, 0.375 seconds at 120 bpm, so the first echo of a note on
    // an eighth falls between two later ones. It must come before the gain, which has to measure
    // the echoes as well.
    track.echo(bar / 8.0 * 1.5, 0.28f, 0.22f);
    // No fades: the loop is round, and a fade would dip at every repeat.
    track.finish(0.89f, 0, 0);
    return track;
}

// Adds to the tunes already in the list. On false the list may hold a tune that was only partly
// read or failed its check, so the caller should drop the result.
bool parseTunes(const std::string& text, std::vector<Tune>& tunes, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    Tune* cur = nullptr;
    // The lines before a tune's first part: what every part starts from (and, with no parts, the tune).
    TunePart defaults;
    TunePart* part = nullptr;
    // Chords and melody lines add up within a part; the first one in a part replaces what it started from.
    bool chordsFresh = false, melodyFresh = false;
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string key;
        // Skips blank lines and those whose first word starts with #. Further along a line # is
        // ordinary text, as in "C#5".
        if (!(words >> key) || key[0] == '#')
            continue;
        std::vector<std::string> values;
        for (std::string w; words >> w;) {
            // Bar lines in the sheet are for the reader only and do not count as steps.
            if (w != "|")
                values.push_back(w);
        }
        const std::string where = "tune sheet line " + std::to_string(lineNo) + ": ";
        if (key == "tune") {
            if (values.size() != 1) {
                error = where + "expected one name";
                return false;
            }
            tunes.push_back({});
            // Taken after the push, which may move the whole list. The pointer then holds, since
            // the list grows only at a "tune" line.
            cur = &tunes.back();
            cur->name = values[0];
            defaults = TunePart{};
            part = &defaults;
            // The defaults start empty, so there is nothing to replace and their lines simply add
            // up.
            chordsFresh = melodyFresh = false;
            continue;
        }
        if (cur == nullptr) {
            error = where + "outside a tune";
            return false;
        }
        if (key == "end") {
            // A tune without "part" lines becomes a single part with an empty name, so the rest of
            // the code needs no special case.
            if (cur->parts.empty())
                cur->parts.push_back(defaults);
            for (const TunePart& p : cur->parts) {
                if (!checkPart(p, where + "tune " + cur->name + " ", error))
                    return false;
            }
            // Checked only now, so a form line may name parts that come further down.
            for (const std::string& name : cur->form) {
                bool known = false;
                for (const TunePart& p : cur->parts)
                    known = known || p.name == name;
                if (!known) {
                    error = where + "tune " + cur->name + " plays part " + name + ", which it does not have";
                    return false;
                }
            }
            // Until the next "tune" line, any other line is now refused as outside a tune.
            cur = nullptr;
            part = nullptr;
        } else if (key == "part") {
            // "part NAME" starts from the tune's defaults; "part NAME from OTHER" from an earlier part.
            if (!(values.size() == 1 || (values.size() == 3 && values[1] == "from"))) {
                error = where + "expected part NAME or part NAME from OTHER";
                return false;
            }
            // A copy. From the first "part" line on, settings go to the current part, so the
            // defaults no longer change.
            TunePart start = defaults;
            if (values.size() == 3) {
                const TunePart* other = nullptr;
                for (const TunePart& p : cur->parts)
                    other = p.name == values[2] ? &p : other;
                if (other == nullptr) {
                    error = where + "no earlier part " + values[2];
                    return false;
                }
                // Copied before the push below, which may move the parts and leave `other`
                // pointing nowhere.
                start = *other;
            }
            start.name = values[0];
            cur->parts.push_back(start);
            part = &cur->parts.back();
            // If the part inherits the chords "C G", a line "Am F" replaces them, and a second
            // line "C G" then makes "Am F C G".
            chordsFresh = melodyFresh = true;
        } else if (key == "form") {
            cur->form = values;
        } else if (key == "transpose" && values.size() == 1) {
            part->transpose = std::atoi(values[0].c_str());
            if (part->transpose < -12 || part->transpose > 12) {
                error = where + "transpose by -12 to 12 semitones";
                return false;
            }
        } else if (key == "bpm" && values.size() == 1) {
            // The tempo belongs to the tune, so even inside a part this line sets it for all
            // parts.
            cur->bpm = std::strtof(values[0].c_str(), nullptr);
        } else if (key == "lead" && values.size() == 1) {
            part->lead = values[0];
        } else if (key == "chords") {
            // Reads the flag and lowers it in one go, so only the first chords line of a part
            // clears what it inherited.
            if (std::exchange(chordsFresh, false))
                part->chords.clear();
            part->chords.insert(part->chords.end(), values.begin(), values.end());
        } else if (key == "melody") {
            if (std::exchange(melodyFresh, false))
                part->melody.clear();
            part->melody.insert(part->melody.end(), values.begin(), values.end());
        } else if (key == "bass") {
            // Bass, arpeggio and drum lines replace the earlier pattern instead of adding to it.
            part->bass = values;
        } else if (key == "arp") {
            part->arp = values;
        } else if ((key == "kick" || key == "snare" || key == "hat") && values.size() == 1) {
            (key == "kick" ? part->kick : key == "snare" ? part->snare : part->hat) = values[0];
        } else {
            // Also reached by a known key with the wrong number of values, such as a bpm line with
            // two numbers.
            error = where + "unknown line " + key;
            return false;
        }
    }
    // The checks run at the "end" line, so a tune without one has not been checked and cannot be
    // accepted.
    if (cur != nullptr) {
        error = "tune sheet: tune " + cur->name + " has no end";
        return false;
    }
    return true;
}

} // namespace synth
