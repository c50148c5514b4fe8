// PopupEventDelegate — how a popup reports back to whoever opened it: button commands and its closing.
#pragma once

namespace engine {
class Node;
}

// Every call has a do-nothing default, so a listener overrides only what it cares about. A listener
// tells its popups apart by comparing `layer` with the scene's child of the popup's tag.
class PopupEventDelegate {
public:
    virtual ~PopupEventDelegate() = default;

    // The popup's entry effect has finished (no popup sends it today; kept for listeners).
    virtual void onPopupEventShowFinish(engine::Node* layer) { (void)layer; }
    // The popup has begun to leave (no popup sends it today; kept for listeners).
    virtual void onPopupEventDismissStart(engine::Node* layer) { (void)layer; }
    // The popup is going away; it is still in the scene while the listener runs.
    virtual void onPopupEventDismiss(engine::Node* layer) { (void)layer; }
    // Only the dim behind the popup should go. The double "ss" stays: listeners override this name. No
    // popup sends it today.
    virtual void onPopupEventDissmissOnlyDim(engine::Node* layer) { (void)layer; }
    // A button of `layer` was clicked; non-zero when the listener carried the command out (the pause
    // popup closes itself only when resuming was accepted).
    virtual int onPopupEventMenuCommand(engine::Node* layer, int command) {
        (void)layer;
        (void)command;
        return 0;
    }
};
