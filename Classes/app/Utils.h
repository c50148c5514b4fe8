// Utils — the game's shared static helpers: text rules every parser relies on, random draws, colour mapping.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

// Used by the animation helpers at the end of the class (UtilsAnim.cpp).
namespace engine {
class Node;
class ParticleSystem;
} // namespace engine
class AnimButton;
class AnimText;
// Used by the play-field helpers (UtilsPlayfield.cpp).
class AnimSprite;
class BubbleGroup;
class GridBubble;

class Utils {
public:
    // ---- Text ---------------------------------------------------------------------------------
    // Strips leading and trailing spaces (0x20 only) from s itself and returns a copy of the result.
    static std::string stringByTrimmingWhiteSpace(std::string& s);
    // A copy without leading and trailing tabs; a string of tabs only (or empty) comes back unchanged.
    static std::string stringByTrimmingTab(const std::string& s);
    // Words split at runs of isspace() characters; never holds an empty word.
    static std::vector<std::string> componentsSeparatedBySpace(const std::string& s);
    // n separators give n + 1 parts, empty ones included; sep must not be empty.
    static std::vector<std::string> componentsSeparatedByString(const std::string& s, const std::string& sep);
    // "x,y" read as two decimals; a text without a comma gives (x, 0).
    static engine::Vec2 parseVector(const std::string& s);
    static bool hasPrefix(const std::string& s, const std::string& prefix);
    // Equality after folding ASCII letters to lower case (not an ordering).
    static bool caseInsensitiveStringCompare(const std::string& a, const std::string& b);
    // Replaces every target in s from the left, never searching the inserted text again; returns a copy.
    static std::string stringByReplacingOccurrencesOfString(std::string& s, const std::string& target,
                                                            const std::string& replacement);
    // Level texts write a line break as "$$"; turns each into a line feed in s and returns a copy.
    static std::string processTextLineBreak(std::string& s);
    static std::string int2str(int n);
    // Numbers are read leniently everywhere: atoi / strtod rules, garbage reads as 0.
    static int readInt(const std::string& s);
    static float readFloat(const std::string& s);
    // The level-file line preparation: false for a comment ("//" at the very start) or a blank line
    // (a tabs-only line is not blank); otherwise `line` is left trimmed of spaces, ready for key matching.
    static bool prepareLine(std::string& line);
    // Splits file text into lines at line feeds; a carriage return stays in its line and a last line
    // without a line feed still counts.
    static std::vector<std::string> splitLines(const std::string& text);

    // ---- Random draws -------------------------------------------------------------------------
    // Uniform integer in [lo, hi), or lo when hi == lo; every random choice of the game uses it.
    static int randomIntInRange(int lo, int hi);
    // Uniform float in [lo, hi).
    static float randomFloatInRange(float lo, float hi);

    // ---- Level colours ------------------------------------------------------------------------
    // Identity when random is false, else a fresh random permutation of the six plain colours.
    static void setupBubbleMapping(bool random);
    // Colours 1..6 through the current mapping; every other type unchanged.
    static int randomMapBubbleType(int type);
    // Index (0..5) of a colour drawn among those whose count is above 0, or of any colour when none is.
    // stats holds one count per colour, index 0 for colour 1; weighted draws in proportion to counts.
    static int randomBubbleFromStats(const std::vector<int>& stats, bool weighted);
    // A plain colour no longer present is replaced by one that is (logged); anything else is unchanged.
    static int validateBubbleFromStats(int type, const std::vector<int>& stats);

    // ---- Awards -------------------------------------------------------------------------------
    // Adds each (item type, count) to the stock and saves that item, in list order.
    static void saveAwardItems(const std::vector<std::pair<int, int>>& items);

    // ---- Host requests ------------------------------------------------------------------------
    static void setPackageName(const std::string& name);

    // ---- Screen geometry and application flow (UtilsScreen.cpp) --------------------------------
    // Screen-ratio profile (KScreenRatioProfile3v4 .. 10v17) of a window size.
    static int calScreenRatioProfile(engine::Size size);
    // Profile of the running window, computed once.
    static int getScreenRatioProfile();
    // (0, 0, W, H): the window in design units.
    static engine::Rect getScreenBounds();
    // W: every layout is a fraction of it.
    static float getScreenAdaptSize();
    // True when the screen is taller than 2:3.
    static bool isScreenRatioBeyond23();
    // 0 on a 2:3 screen up to 1 on a 640 x 1136 or taller one, computed once.
    static float getScreenHeightRatio();
    // x * W * contentScaleFactor / 480: the scale of every label and text effect.
    static float getAdaptFontScale(float x);
    // The art is drawn for a 480-wide screen: wider screens (3:4) enlarge sprites, plates and hit areas by
    // W / 480 so every widget keeps its layout. Never below 1.
    static float getArtScale();
    // Ends the audio and the director; the host then finishes the process.
    static void exitApp();
    // The host asks to start the daily challenge from the screen that is showing.
    static void startChallengeQuest();
    // Lines of the text asset "level/" + name + ".txt" (empty when it cannot be read).
    static std::vector<std::string> LoadResources(const std::string& name);
    // Forgets the cached profile and height ratio (tests that change the window).
    static void resetScreenCachesForTesting();

    // ---- Effects, buttons and hit tests (Classes/anim/UtilsAnim.cpp) --------------------------
    // Floating text: pops up with a spring, rises and fades after 1 s, gone after 2 s. Added to
    // `parent` at z 10; null when the effect font cannot be loaded.
    static AnimText* playScreenTextEffect(const std::string& text, float scale, engine::Vec2 position,
                                          engine::Node* parent);
    // The star burst of a win, removed when it has finished.
    static void playFireworkEffect(engine::Node* parent, engine::Vec2 position, int z);
    // Particle files are made for a 320-wide screen: scales them to this one.
    static void adaptParticleScale(engine::ParticleSystem* particles);
    // Disabled buttons stay shown, dimmed to 0.2, and are no longer hit.
    static void setAllButtonsVisible(bool enable, const std::vector<AnimButton*>& buttons);
    // Index of the last rectangle containing the point (later ones lie on top); -1 when none does.
    static int hitTest(engine::Vec2 point, const std::vector<engine::Rect>& rects);
    // The same over the buttons' world hit rectangles (hidden or disabled ones never hit).
    static int hitTestButtons(engine::Vec2 point, const std::vector<AnimButton*>& buttons);
    static bool isRectIntersect(const engine::Rect& a, const engine::Rect& b);

    // ---- Aiming and falling bubbles (Classes/playfield/UtilsShooter.cpp) ----------------------
    // a + (b - a) * t.
    static engine::Vec2 lerpVector(engine::Vec2 a, engine::Vec2 b, float t);
    // (cos, sin) of an angle in degrees; 90 points straight up.
    static engine::Vec2 angleToDir(float degrees);
    // Degrees in (-180, 180] from +x, negative below the axis; 0 for a zero vector.
    static float dirToAngle(engine::Vec2 v);
    // v mirrored on the line whose normal is n (n need not be unit length; a zero n leaves v).
    static engine::Vec2 reflectVector(engine::Vec2 v, engine::Vec2 n);
    // A unit vector at an angle drawn uniformly in [fromDegrees, toDegrees).
    static engine::Vec2 createRandomUnitVector(float fromDegrees, float toDegrees);
    // "bumper_normal", "bumper_double", "bumper_split" for 1..3, else "bumper_none".
    static std::string getBumperFrameName(int type);
    // The power bar's pig pictures for 1..3, else "bumper_none".
    static std::string getBumperUIFrameName(int type);
    // The score label to use from a pool: the first hidden one, or null when none may start yet (both
    // showing, or one started less than half its fade ago, so a new one would cover it).
    static AnimText* takeScoreLabel(const std::vector<engine::RefPtr<AnimText>>& pool);
    // `count` score labels for such a pool, hidden, added to `parent` at `z`: the yellow points a falling
    // bubble shows where it scores.
    static std::vector<engine::RefPtr<AnimText>> createScoreLabelPool(engine::Node* parent, int z, int count);
    // How far a score label rises as it fades, in adapt-size units.
    static constexpr float kScoreLabelRise = 0.0469f;
    // Shows `text` on a label of such a pool at `from`, `scale` times its size, rising and fading in 0.8 s.
    static void playScoreLabel(AnimText* label, const std::string& text, float scale, engine::Vec2 from);

    // ---- Bubbles, the grid and guide positions (Classes/playfield/UtilsPlayfield.cpp) ---------
    // Atlas frame of a bubble type; "bubble_none" for a type the game does not know.
    static std::string getBubbleFrameName(int type);
    // Aim-dot frame of a bubble type; "line_dot_white" for all but the colours, rainbow and bomb.
    static std::string getLineDotFrameName(int type);
    // Builds the animated overlay of thunder, power-clear, coin and pandora types on `sprite` (normally
    // a bubble's overlay); other types leave it untouched.
    static void configBubbleEffect(AnimSprite* sprite, int type);
    // Index of the bubble whose world position is nearest to world point p (the first on ties); -1 when
    // the list is empty.
    static int getClosestBubbleIdx(engine::Vec2 p, const std::vector<engine::RefPtr<GridBubble>>& bubbles);
    // That smallest distance; the largest float for an empty list.
    static float getClosestBubbleDistance(engine::Vec2 p,
                                          const std::vector<engine::RefPtr<GridBubble>>& bubbles);
    // A guide's encoded position as a screen point: 10000 + column / row points at a grid cell, 20000 +
    // row half-way between that row and the launcher, 0..1 a fraction of the screen width, and negative
    // values count from the far edge.
    static engine::Vec2 mapGuideActionPosToScreen(engine::Vec2 p, BubbleGroup* group);
};

// While it lives, random draws made meanwhile do not count: the generator is put back as it was. Reading a
// level file draws numbers (the order of its groups, their random cells); a file read only to look at it
// (its awards, whether it has a grid) must not change the game being played or a seeded run.
class RandomDrawsUndone {
public:
    RandomDrawsUndone();
    ~RandomDrawsUndone();
    RandomDrawsUndone(const RandomDrawsUndone&) = delete;
    RandomDrawsUndone& operator=(const RandomDrawsUndone&) = delete;

private:
    unsigned short _state[3] = {0, 0, 0};
};
