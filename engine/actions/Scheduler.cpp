// Scheduler — entries live in stable boxes; removal marks them dead and the walk sweeps them afterwards.
#include "engine/actions/Scheduler.h"

#include <algorithm>

namespace engine {

struct Scheduler::Entry {
    const void* target = nullptr;
    std::string key;
    bool isUpdate = false;
    bool dead = false;
    bool paused = false;
    std::function<void(float)> fn;
    float interval = 0;
    unsigned int repeat = 0; // firings left after the next one, or the forever mark
    bool forever = false;
    float delay = 0;
    bool inDelay = false;
    float elapsed = 0;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Entry* Scheduler::find(const void* target, const std::string& key, bool isUpdate) const {
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) {
        return nullptr;
    }
    for (Entry* e : it->second) {
        if (!e->dead && e->isUpdate == isUpdate && (isUpdate || e->key == key)) {
            return e;
        }
    }
    return nullptr;
}

void Scheduler::kill(Entry* e) {
    if (e->dead) {
        return;
    }
    e->dead = true;
    auto it = _byTarget.find(e->target);
    if (it != _byTarget.end()) {
        std::erase(it->second, e);
        if (it->second.empty()) {
            _byTarget.erase(it);
        }
    }
    if (_walking) {
        // The callback may be running right now: keep the box alive until the walk ends.
        _needsCompaction = true;
    } else {
        compact();
    }
}

void Scheduler::compact() {
    auto dead = [](const std::unique_ptr<Entry>& e) { return e->dead; };
    std::erase_if(_entries, dead);
    std::erase_if(_pending, dead);
    _needsCompaction = false;
}

void Scheduler::scheduleUpdate(const void* target, std::function<void(float)> fn, bool paused) {
    if (Entry* e = find(target, {}, true)) {
        if (e != _current) {
            e->fn = std::move(fn);
            return;
        }
        // Never overwrite the callback that is running: retire its entry instead.
        kill(e);
    }
    auto e = std::make_unique<Entry>();
    e->target = target;
    e->isUpdate = true;
    e->paused = paused;
    e->fn = std::move(fn);
    _byTarget[target].push_back(e.get());
    (_walking ? _pending : _entries).push_back(std::move(e));
}

void Scheduler::unscheduleUpdate(const void* target) {
    if (Entry* e = find(target, {}, true)) {
        kill(e);
    }
}

void Scheduler::schedule(const void* target, const std::string& key, std::function<void(float)> fn,
                         float interval, unsigned int repeat, float delay, bool paused) {
    Entry* e = find(target, key, false);
    if (e == _current && e) {
        // Never overwrite the callback that is running: retire its entry instead.
        kill(e);
        e = nullptr;
    }
    if (!e) {
        auto box = std::make_unique<Entry>();
        e = box.get();
        e->target = target;
        e->key = key;
        e->paused = paused;
        _byTarget[target].push_back(e);
        (_walking ? _pending : _entries).push_back(std::move(box));
    }
    e->fn = std::move(fn);
    e->interval = std::max(0.0f, interval);
    e->forever = repeat >= 0xFFFFFFFEu;
    e->repeat = repeat;
    e->delay = std::max(0.0f, delay);
    e->inDelay = delay > 0;
    e->elapsed = 0;
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    if (Entry* e = find(target, key, false)) {
        kill(e);
    }
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    return find(target, key, false) != nullptr;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = _byTarget.find(target);
    if (it == _byTarget.end()) {
        return;
    }
    std::vector<Entry*> list = it->second;
    for (Entry* e : list) {
        kill(e);
    }
}

void Scheduler::unscheduleAll() {
    std::vector<Entry*> all;
    for (auto& [t, list] : _byTarget) {
        all.insert(all.end(), list.begin(), list.end());
    }
    for (Entry* e : all) {
        kill(e);
    }
}

void Scheduler::pauseTarget(const void* target) {
    auto it = _byTarget.find(target);
    if (it != _byTarget.end()) {
        for (Entry* e : it->second) {
            e->paused = true;
        }
    }
}

void Scheduler::resumeTarget(const void* target) {
    auto it = _byTarget.find(target);
    if (it != _byTarget.end()) {
        for (Entry* e : it->second) {
            e->paused = false;
        }
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = _byTarget.find(target);
    if (it == _byTarget.end() || it->second.empty()) {
        return false;
    }
    return it->second.front()->paused;
}

std::size_t Scheduler::getTimerCount() const {
    std::size_t n = 0;
    for (const auto& [t, list] : _byTarget) {
        n += list.size();
    }
    return n;
}

void Scheduler::update(float dt) {
    _walking = true;
    // Updates first, then timers, each in the order they were registered.
    for (int pass = 0; pass < 2; ++pass) {
        bool wantUpdates = pass == 0;
        // Index loop: entries added meanwhile go to _pending, so _entries does not grow under us.
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            Entry* e = _entries[i].get();
            if (e->dead || e->paused || e->isUpdate != wantUpdates) {
                continue;
            }
            if (e->isUpdate) {
                _current = e;
                e->fn(dt);
                _current = nullptr;
                continue;
            }
            e->elapsed += dt;
            // Fire as often as the elapsed time covers; stop early if the timer was cancelled or its
            // target paused by its own callback.
            while (!e->dead && !e->paused) {
                float due = e->inDelay ? e->delay : e->interval;
                if (e->elapsed < due) {
                    break;
                }
                float step = due > 0 ? due : e->elapsed;
                e->elapsed -= step;
                bool last = !e->forever && e->repeat == 0;
                e->inDelay = false;
                if (!e->forever && e->repeat > 0) {
                    --e->repeat;
                }
                if (last) {
                    // A finished timer is gone before its last call, so the callback may re-arm its key.
                    std::function<void(float)> fn = std::move(e->fn);
                    kill(e);
                    fn(step);
                    break;
                }
                _current = e;
                e->fn(step);
                _current = nullptr;
                if (due <= 0) {
                    break;
                }
            }
        }
    }
    _walking = false;
    for (auto& p : _pending) {
        _entries.push_back(std::move(p));
    }
    _pending.clear();
    if (_needsCompaction) {
        compact();
    }
}

} // namespace engine
