#include "playfield/ShootPath.h"

#include "anim/AnimBody.h"
#include "app/Utils.h"
#include "engine/base/Log.h"
#include "engine/resources/SpriteFrameCache.h"
#include "playfield/BubbleGroup.h"
#include "playfield/GridBubble.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace engine;

namespace {
// The long aim line puts a dot every cell width.
constexpr float kDotSpacing = 41.04f;
constexpr int kSpareDots = 5;
// However far away the grid is, a path stops after this many times its nominal samples (a bound for
// shots aimed almost flat, which the aim limits never let through).
constexpr float kMaxSampleFactor = 16;

void showDotFrame(Sprite* dot, SpriteFrame* frame) {
    if (frame) {
        dot->setDisplayFrame(frame);
    }
}

void startGhostPulse(AnimBubble* ghost) {
    AnimBody* body = ghost->playAnim();
    body->clearAnimation();
    body->zoom(AnimBody::KZoomAxisXY, 1, 1.2f, 0.5f, AnimBody::PingPong, 0, AnimBody::Loop);
}
} // namespace

RefPtr<ShootPath> ShootPath::create(Node* layer, Vec2 origin, float step, int maxSteps, int z) {
    RefPtr<ShootPath> path(new ShootPath());
    if (!path->init(layer, origin, step, maxSteps, z)) {
        return nullptr;
    }
    return path;
}

bool ShootPath::init(Node* layer, Vec2 origin, float step, int maxSteps, int z) {
    _origin = origin;
    _step = step;
    _maxSteps = maxSteps;
    _enable = true;
    _points.clear();
    _points.push_back(origin);
    _endPoint = origin;
    _dotSpacing = kDotSpacing;

    SpriteFrame* dotFrame = SpriteFrameCache::getInstance()->spriteFrameByName("line_dot_white");
    if (!dotFrame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", "line_dot_white");
        return false;
    }
    _dotBatch = SpriteBatchNode::createWithTexture(dotFrame->getTexture(), 50);
    if (!_dotBatch) {
        return false;
    }
    addChild(_dotBatch, 0);
    // A small allowance keeps 400 x 4.104 / 41.04 at 40 despite rounding.
    const int dotCount =
        std::max(0, static_cast<int>(std::floor(static_cast<float>(maxSteps) * step / kDotSpacing + 1e-3f))) +
        kSpareDots;
    for (int i = 0; i < dotCount; ++i) {
        RefPtr<Sprite> dot = Sprite::createWithSpriteFrame(dotFrame);
        dot->setScale(0.5f);
        dot->setVisible(false);
        _dotBatch->addChild(dot, 0);
        _dots.push_back(dot);
    }

    _attachPreview = AnimBubble::create(0);
    _hitPreview = AnimBubble::create(0);
    for (AnimBubble* ghost : {_attachPreview.get(), _hitPreview.get()}) {
        if (!ghost) {
            return false;
        }
        ghost->setVisible(false);
        if (layer) {
            layer->addChild(ghost, z);
        }
    }
    return true;
}

void ShootPath::createPath(Vec2 direction, Rect wallRect, BubbleGroup* grid) {
    _points.clear();
    _points.push_back(_origin);
    _endType = KEndNone;
    _endPoint = _origin;
    _hitBubbleIdx = -1;
    Vec2 p = _origin;
    Vec2 d = direction;
    // The cell the previous sample was in; every cell the path passed through so far is empty.
    int prevX = -1, prevY = -1;

    // An upward shot always meets the ceiling row once its centre passes the grid's top edge, so it is
    // sampled at least that far: on a tall screen the grid sits further away than maxSteps samples reach,
    // and a shot that ran out of samples would hang in mid-air. Wall bounces only flip d.x, so d.y holds.
    int sampleCount = _maxSteps;
    if (grid && d.y > 0 && _step > 0) {
        const float rise = std::max(0.0f, grid->getOrigin().y - _origin.y);
        const float needed = std::ceil(rise / (d.y * _step)) + 2;
        sampleCount = std::max(sampleCount, static_cast<int>(std::min(needed, kMaxSampleFactor * _maxSteps)));
    }

    const int contentRows = grid ? grid->getGrid().getContentRowCount() : 0;
    for (int i = 1; i < sampleCount; ++i) {
        const Vec2 q = p + d * _step;
        if (q.y < wallRect.getMinY()) {
            _points.push_back(q);
            _endType = KEndBelow;
            _endPoint = q;
            return;
        }
        if (grid) {
            const Vec2 under = grid->worldPointToGrid(q);
            const int ux = static_cast<int>(under.x), uy = static_cast<int>(under.y);
            // More than a row below the lowest bubble nothing is near enough to stick to.
            auto [attach, hit] = uy > contentRows ? std::pair(-1, -1) : grid->testHitBubbles(q);
            int attachX = -1, attachY = -1;
            if (attach >= 0) {
                const Vec2 cell = grid->idxToGrid(attach);
                attachX = static_cast<int>(cell.x);
                attachY = static_cast<int>(cell.y);
            }
            // A sample that grazed past a bubble by less than a step can land inside its cell, or on an
            // occupied ceiling cell: the shot then stops in the empty cell it came from, against that
            // bubble, instead of overlapping or passing through it.
            const bool intoBubble = grid->getBubble(ux, uy) != nullptr;
            const bool ontoBubble = attach >= 0 && grid->getBubble(attachX, attachY) != nullptr;
            if ((intoBubble || ontoBubble) && prevY >= 0) {
                hit = intoBubble ? grid->gridToIdx(ux, uy) : attach;
                attach = grid->gridToIdx(prevX, prevY);
                attachX = prevX;
                attachY = prevY;
            }
            if (attach >= 0) {
                _points.push_back(grid->gridToWorldPoint(attachX, attachY));
                _endType = KEndGrid;
                _endPoint = q;
                _hitBubbleIdx = hit;
                if (_hitPreview) {
                    int hitType = 0;
                    if (hit >= 0) {
                        const Vec2 cell = grid->idxToGrid(hit);
                        const int hx = static_cast<int>(cell.x), hy = static_cast<int>(cell.y);
                        if (GridBubble* bubble = grid->getBubble(hx, hy)) {
                            hitType = bubble->getType();
                        }
                        _hitPreview->setPosition(grid->gridToWorldPoint(hx, hy));
                    }
                    _hitPreview->setType(hitType);
                }
                return;
            }
            if (uy >= 0) {
                prevX = ux;
                prevY = uy;
            }
        }
        _points.push_back(q);
        p = q;
        if (d.x <= 0 && q.x < wallRect.getMinX()) {
            d.x = std::fabs(d.x);
        } else if (d.x > 0 && q.x > wallRect.getMaxX()) {
            d.x = -std::fabs(d.x);
        }
    }
}

HelperShootPathInterpolatePoint ShootPath::interpolateOnPath(float distance) const {
    HelperShootPathInterpolatePoint r;
    if (_points.empty()) {
        return r;
    }
    const int last = static_cast<int>(_points.size()) - 1;
    int k = _step > 0 ? static_cast<int>(std::floor(distance / _step)) : last;
    k = std::clamp(k, 0, last);
    if (k == last) {
        r.pointOriginal = _endPoint;
        r.pointAlign = _points.back();
        r.endType = _endType;
        r.hitGridFirstBubbleIdx = _hitBubbleIdx;
        return r;
    }
    const float t = (distance - static_cast<float>(k) * _step) / _step;
    const Vec2 at =
        Utils::lerpVector(_points[static_cast<std::size_t>(k)], _points[static_cast<std::size_t>(k + 1)], t);
    r.pointOriginal = at;
    r.pointAlign = at;
    r.endType = 0;
    r.hitGridFirstBubbleIdx = -1;
    return r;
}

void ShootPath::updateAimDots(bool show, bool) {
    if (!_attachPreview || !_hitPreview) {
        return;
    }
    _attachPreview->setVisible(false);
    _hitPreview->setVisible(false);
    const bool wasShown = !_dots.empty() && _dots.front()->isVisible();
    if (!show) {
        for (const RefPtr<Sprite>& dot : _dots) {
            dot->setVisible(false);
        }
        return;
    }
    auto showGhosts = [&](const HelperShootPathInterpolatePoint& at) {
        _attachPreview->setPosition(at.pointAlign);
        _attachPreview->setVisible(true);
        if (!wasShown) {
            startGhostPulse(_attachPreview);
        }
        if (at.hitGridFirstBubbleIdx >= 0) {
            _hitPreview->setVisible(true);
            if (!wasShown) {
                startGhostPulse(_hitPreview);
            }
        }
    };
    for (std::size_t i = 0; i < _dots.size(); ++i) {
        const HelperShootPathInterpolatePoint at = interpolateOnPath(static_cast<float>(i + 1) * _dotSpacing);
        Sprite* dot = _dots[i].get();
        if (at.endType == 0) {
            dot->setPosition(at.pointAlign);
            dot->setVisible(true);
            continue;
        }
        dot->setVisible(false);
        if (at.endType == KEndGrid && !_attachPreview->isVisible()) {
            showGhosts(at);
        }
    }
    // A path longer than the dots reach (a tall screen) still shows where it lands.
    if (_endType == KEndGrid && !_attachPreview->isVisible()) {
        showGhosts(interpolateOnPath(static_cast<float>(_points.size()) * _step));
    }
}

void ShootPath::setShootBubble(int type) {
    if (_attachPreview) {
        _attachPreview->setType(type);
    }
    const std::string name = Utils::getLineDotFrameName(type);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        ELOG_ERROR("Invalid spriteFrameName: %s", name.c_str());
        return;
    }
    for (const RefPtr<Sprite>& dot : _dots) {
        showDotFrame(dot, frame);
    }
}

int ShootPath::getLastTwoPointsDirectionInX() const {
    if (_points.size() < 2) {
        return 0;
    }
    const int dx = static_cast<int>(_points.back().x - _points[_points.size() - 2].x);
    if (dx > 0) {
        return -1;
    }
    if (dx < 0) {
        return 1;
    }
    return 0;
}

RefPtr<ShootPath> ShootPath::clone() const {
    RefPtr<ShootPath> copy(new ShootPath());
    copy->_origin = _origin;
    copy->_step = _step;
    copy->_maxSteps = _maxSteps;
    copy->_enable = _enable;
    copy->_points = _points;
    copy->_endType = _endType;
    copy->_endPoint = _endPoint;
    copy->_hitBubbleIdx = _hitBubbleIdx;
    return copy;
}
