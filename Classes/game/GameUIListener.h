// GameUIListener — what the HUD and its item panel ask of the game screen they sit on.
#pragma once

// The game screen implements this and registers itself while it lives; tests register a fake. Every
// caller checks instance() for null, so a tap that lands after the screen has gone does nothing.
class GameUIListener {
public:
    virtual ~GameUIListener() = default;

    // The current game screen, or null; not owned. Whoever registers must clear it before it dies.
    static GameUIListener* instance() { return _instance; }
    static void setInstance(GameUIListener* listener) { _instance = listener; }

    // A HUD button or an item of the panel was pressed; non-zero when the game carried it out (the item
    // panel closes only then).
    virtual int onMenuCommand(int command) = 0;
    // The player confirmed the HUD's exit question: -1 leaves the game. The game screen's own
    // switchBetweenScreen(direct) answers this one too.
    virtual void switchBetweenScreen(int direct) = 0;

private:
    static inline GameUIListener* _instance = nullptr;
};
