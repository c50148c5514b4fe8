/*
 * Keeps one focused target among the touch layers of the running scene and turns key commands into
 * focus moves or simulated taps. Most commands begin with refresh, which collects the targets in
 * touch order, forgets sources that have left, picks a new focus if the old target is gone, and
 * places the ring. The focus is stored as source pointer plus key, not as an index, because the
 * entry list is rebuilt each time. _lastRect records where the focus stood, so a replacement can
 * be found near that spot.
 */
#include "anim/KeyFocus.h"

#include "anim/KeyFocusRing.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace engine;

namespace {

Vec2 centreOf(const Rect& r) {
    return Vec2(r.getMidX(), r.getMidY());
}

bool contains(const std::vector<KeyFocusSource*>& list, const KeyFocusSource* s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

KeyFocus::KeyFocus() = default;

KeyFocus::~KeyFocus() {
    // The ring is taken out of its parent only while a director still exists; otherwise just the
    // reference is dropped.
    if (_ring && Director::peekInstance()) {
        _ring->removeFromParent(true);
    }
}

int KeyFocus::chooseInDirection(const Rect& from, KeyDirection direction, const std::vector<Rect>& rects) {
    const bool horizontal = direction == KeyDirection::Left || direction == KeyDirection::Right;
    // World y points up, so Up shares the positive sign with Right, and `ahead` is positive for
    // anything lying in the wanted direction.
    const float sign = (direction == KeyDirection::Right || direction == KeyDirection::Up) ? 1.0f : -1.0f;
    const Vec2 f = centreOf(from);
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        const Vec2 c = centreOf(r);
        const float ahead = sign * (horizontal ? c.x - f.x : c.y - f.y);
        // This also rules out the starting rectangle, which is 0 ahead of itself, so callers may
        // leave it in the list.
        if (ahead < kMinStep) {
            continue;
        }
        // Sideways, what counts is the gap between the two rectangles: buttons in one row or column
        // overlap and are straight ahead of each other whatever their sizes.
        const float across = std::fabs(horizontal ? c.y - f.y : c.x - f.x);
        const float halfExtents =
            horizontal ? (from.size.height + r.size.height) / 2 : (from.size.width + r.size.width) / 2;
        const float sideways = std::max(0.0f, across - halfExtents);
        if (sideways > ahead) {
            continue; // more beside than ahead: another direction leads there
        }
        // Going right from a 100 x 40 button centred on (0, 0), one of the same size at (150, 60)
        // is 60 across, less 40 of half heights leaves 20 sideways, and scores 150 + 2 * 20 = 190.
        // One at (180, 0) scores 180 and wins, although it is further ahead.
        const float score = ahead + kSidewaysWeight * sideways;
        const float distance = std::hypot(c.x - f.x, c.y - f.y);
        // Equal scores go to the shorter centre distance; both comparisons are strict, so a
        // complete tie keeps the earlier index.
        if (score < bestScore || (score == bestScore && distance < bestDistance)) {
            best = static_cast<int>(i);
            bestScore = score;
            bestDistance = distance;
        }
    }
    return best;
}

void KeyFocus::tapAt(Vec2 point) {
    TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
    touches->touchBegan(kKeyTouchId, point);
    touches->touchEnded(kKeyTouchId, point);
}

std::vector<KeyFocusSource*> KeyFocus::sourcesInTouchOrder() const {
    std::vector<KeyFocusSource*> sources;
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    TouchDispatcher* touches = d->getTouchDispatcher();
    // While a screen changes nothing takes touches, so nothing can be focused.
    if (!scene || scene->isTransition() || !touches->isDispatchEvents()) {
        return sources;
    }
    // A delegate qualifies only if it is both a key source and a running node; the climb to its
    // root then leaves out nodes that do not hang under the running scene.
    for (TouchDelegate* delegate : touches->getDelegatesInOrder()) {
        auto* source = dynamic_cast<KeyFocusSource*>(delegate);
        auto* node = dynamic_cast<Node*>(delegate);
        if (!source || !node || !node->isRunning()) {
            continue;
        }
        const Node* root = node;
        while (root->getParent()) {
            root = root->getParent();
        }
        if (root == scene) {
            sources.push_back(source);
        }
    }
    return sources;
}

// A modal source still contributes its own targets; only those after it are left out. They stay in
// `live` so that refresh can tell a covered layer, whose focus is worth remembering, from one that
// has left.
std::vector<KeyFocus::Entry> KeyFocus::collect(std::vector<KeyFocusSource*>& live) const {
    std::vector<Entry> entries;
    bool covered = false;
    std::vector<KeyFocusTarget> targets;
    for (KeyFocusSource* source : sourcesInTouchOrder()) {
        live.push_back(source);
        if (covered) {
            continue;
        }
        targets.clear();
        source->collectKeyTargets(targets);
        for (const KeyFocusTarget& t : targets) {
            entries.push_back(Entry{source, t});
        }
        covered = source->isKeyModal();
    }
    return entries;
}

// Source and key must both match, which keeps equal keys in two different layers apart.
int KeyFocus::findFocused(const std::vector<Entry>& entries) const {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].source == _source && entries[i].target.key == _key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Gives -1 when no entry belongs to `source`. At equal distances the earlier entry wins, which is
// the one a touch would reach first.
int KeyFocus::nearestToLast(const std::vector<Entry>& entries, const KeyFocusSource* source) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    const Vec2 last = centreOf(_lastRect);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (source && entries[i].source != source) {
            continue;
        }
        const Vec2 c = centreOf(entries[i].target.rect);
        const float distance = std::hypot(c.x - last.x, c.y - last.y);
        if (distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Only records the focus; callers follow it with placeRing to bring the ring along.
void KeyFocus::focusOn(const Entry& e) {
    _source = e.source;
    _key = e.target.key;
    _lastRect = e.target.rect;
    _hasLast = true;
}

std::vector<KeyFocus::Entry> KeyFocus::refresh() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene != _scene) {
        // A new screen: nothing of the old one's focus applies.
        _scene = scene;
        _source = nullptr;
        _hasLast = false;
        _remembered.clear();
    }
    std::vector<KeyFocusSource*> live;
    std::vector<Entry> entries = collect(live);
    // Layers that left are forgotten before anything could take their place in memory.
    std::erase_if(_remembered, [&live](const auto& m) { return !contains(live, m.first); });
    // _source is only compared here, not dereferenced, because its layer may already be destroyed.
    if (_source && !contains(live, _source)) {
        _source = nullptr;
    }
    // A live source that has no reachable targets at the moment keeps _source and _key, so
    // findFocused can match again when they return. When sourcesInTouchOrder gave nothing, the
    // checks above have already dropped the focus and all remembered ones.
    if (entries.empty()) {
        placeRing(entries);
        return entries;
    }
    // A lost focus is replaced by the first of these that exists: the nearest target in the same
    // layer, a remembered one, a preferred one, entry 0. The at < 0 tests keep a later choice from
    // overriding an earlier one.
    int at = findFocused(entries);
    if (at < 0) {
        const bool sourceOnTop =
            _source && std::any_of(entries.begin(), entries.end(),
                                   [this](const Entry& e) { return e.source == _source; });
        if (_source && !sourceOnTop) {
            // Covered by a popup: come back to this button when the popup goes.
            std::erase_if(_remembered, [this](const auto& m) { return m.first == _source; });
            // The source's previous record was just erased, so it never has more than one.
            _remembered.emplace_back(_source, _key);
        }
        if (sourceOnTop && _hasLast) {
            // The button went (hidden, or a page turned): the one now nearest to where it stood.
            at = nearestToLast(entries, _source);
        }
        for (std::size_t i = 0; at < 0 && i < entries.size(); ++i) {
            for (auto m = _remembered.begin(); m != _remembered.end(); ++m) {
                if (m->first == entries[i].source && m->second == entries[i].target.key) {
                    at = static_cast<int>(i);
                    // The record is used up once the focus is back. The break has to follow, since
                    // erasing invalidates the iterator.
                    _remembered.erase(m);
                    break;
                }
            }
        }
        for (std::size_t i = 0; at < 0 && i < entries.size(); ++i) {
            if (entries[i].target.preferred) {
                at = static_cast<int>(i);
            }
        }
        if (at < 0) {
            at = 0;
        }
    }
    // Done even when the focus was found unchanged, so that _lastRect follows a moving button.
    focusOn(entries[static_cast<std::size_t>(at)]);
    placeRing(entries);
    return entries;
}

void KeyFocus::placeRing(const std::vector<Entry>& entries) {
    const bool visible = _shown && !entries.empty() && _scene;
    if (!visible) {
        if (_ring) {
            _ring->setVisible(false);
        }
        // Makes the next appearance jump to its button instead of gliding from the old spot.
        _ringPlaced = false;
        return;
    }
    if (!_ring) {
        _ring = KeyFocusRing::create();
    }
    // A ring still hanging in another scene is carried over; _ring holds a reference, so leaving
    // its parent does not destroy it.
    if (_ring->getParent() != _scene) {
        if (_ring->getParent()) {
            _ring->removeFromParent(false);
        }
        _scene->addChild(_ring.get(), kRingZ);
        _ringPlaced = false;
    }
    // Appearing, the ring stands on its button at once; from then on it glides between buttons.
    _ring->setTargetRect(_lastRect, !_ringPlaced || !_ring->isVisible());
    // Only on a fresh placement, since each refresh passes through here.
    if (!_ringPlaced) {
        _ring->scheduleUpdate();
    }
    _ring->setVisible(true);
    _ringPlaced = true;
}

void KeyFocus::update() {
    refresh();
}

// Collects the targets afresh, so the rectangle and tap point are current, and gives nothing while
// a popup covers the focused layer. Unlike refresh, it does not choose a replacement.
std::optional<KeyFocusTarget> KeyFocus::getFocused() const {
    if (!_source || !_hasLast) {
        return std::nullopt;
    }
    std::vector<KeyFocusSource*> live;
    std::vector<Entry> entries = collect(live);
    const int at = findFocused(entries);
    if (at < 0) {
        return std::nullopt;
    }
    return entries[static_cast<std::size_t>(at)].target;
}

void KeyFocus::show() {
    _shown = true;
    refresh();
}

// Only the ring goes: _source and _key stay, so the next key can show the focus where it was.
void KeyFocus::hide() {
    _shown = false;
    placeRing({});
}

void KeyFocus::move(KeyDirection direction) {
    // Read before refresh, which would make the ring visible and so hide that this is the first
    // press.
    const bool wasShown = _shown && _ring && _ring->isVisible();
    _shown = true;
    std::vector<Entry> entries = refresh();
    if (!wasShown || entries.empty()) {
        return; // the first press shows where the focus is
    }
    const int at = findFocused(entries);
    std::vector<Rect> rects;
    rects.reserve(entries.size());
    for (const Entry& e : entries) {
        rects.push_back(e.target.rect);
    }
    // The focused layer may take the key before any target is searched. A found index also means
    // _source is not null, since it matched an entry's source.
    if (at >= 0 && _source->onKeyMove(direction, _key)) {
        followTurn();
        return;
    }
    const Rect from = at >= 0 ? entries[static_cast<std::size_t>(at)].target.rect : _lastRect;
    // `rects` was filled in the order of `entries`, so the returned index fits both.
    int next = chooseInDirection(from, direction, rects);
    if (next >= 0) {
        focusOn(entries[static_cast<std::size_t>(next)]);
        placeRing(entries);
        return;
    }
    // Nothing that way: the focused layer first, then the others, may use the direction.
    bool used = _source && _source->onKeyEdge(direction);
    // Starting with _source keeps the focused layer from being asked twice, and the list reduces a
    // layer's many entries to one call.
    std::vector<KeyFocusSource*> tried{_source};
    for (const Entry& e : entries) {
        if (used) {
            break;
        }
        if (!contains(tried, e.source)) {
            tried.push_back(e.source);
            used = e.source->onKeyEdge(direction);
        }
    }
    if (used) {
        followTurn();
    }
}

void KeyFocus::followTurn() {
    // Where the focus stood before the turn: the target that rests there now takes it, even while the
    // one it was on is still in sight somewhere else.
    const Rect before = _lastRect;
    std::vector<Entry> entries = refresh();
    // refresh has just moved _lastRect along with the old target. If that target scrolled from x =
    // 100 to x = 40, restoring 100 lets the search pick whatever now stands at 100.
    _lastRect = before;
    if (int near = nearestToLast(entries, nullptr); near >= 0) {
        focusOn(entries[static_cast<std::size_t>(near)]);
        placeRing(entries);
    }
}

// Layers are asked in touch order, once each, until one turns. The loop runs over entries, so a
// layer that offers no targets is not asked.
void KeyFocus::page(int step) {
    _shown = true;
    std::vector<Entry> entries = refresh();
    std::vector<KeyFocusSource*> tried;
    for (const Entry& e : entries) {
        if (contains(tried, e.source)) {
            continue;
        }
        tried.push_back(e.source);
        if (e.source->onKeyPage(step)) {
            followTurn();
            return;
        }
    }
}

// Goes through sources rather than entries, so a popup without focusable targets can still be
// closed.
bool KeyFocus::close() {
    for (KeyFocusSource* source : sourcesInTouchOrder()) {
        if (const std::optional<Vec2> point = source->getKeyClosePoint()) {
            tapAt(*point);
            return true;
        }
        // Tested after the close point, so a popup's own button works, while a popup without one
        // shields the layers beneath it.
        if (source->isKeyModal()) {
            return false;
        }
    }
    return false;
}

void KeyFocus::press() {
    _shown = true;
    std::vector<Entry> entries = refresh();
    const int at = findFocused(entries);
    // Happens only when there are no targets on top; otherwise refresh has just focused one.
    if (at < 0) {
        return;
    }
    tapAt(entries[static_cast<std::size_t>(at)].target.point);
}
