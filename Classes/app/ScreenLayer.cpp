// ScreenLayer — the switching rule: the first request wins and goes through the loading screen.
#include "app/ScreenLayer.h"

#include "app/ScreenFlow.h"

void ScreenLayer::gotoScreen(int id, int arg) {
    if (_nextScreen != -1) {
        return;
    }
    _nextScreen = id;
    if (id == KScreenIdExit) {
        onExitRequested();
        return;
    }
    ScreenFlow::switchToLoading(id, arg, fadeDurationTo(id));
}

void ScreenLayer::switchBetweenScreen(int direct) {
    gotoScreen(direct, 0);
}

float ScreenLayer::fadeDurationTo(int) const {
    return 0.2f;
}
