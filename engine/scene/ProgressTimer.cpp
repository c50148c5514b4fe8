// ProgressTimer — crops the sprite's quad (corners and texture coordinates alike) to the bar.
#include "engine/scene/ProgressTimer.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
} // namespace

RefPtr<ProgressTimer> ProgressTimer::create(Sprite* sprite) {
    RefPtr<ProgressTimer> t(new ProgressTimer());
    if (!t->initWithSprite(sprite)) {
        return nullptr;
    }
    return t;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!init()) {
        return false;
    }
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    _sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setMidpoint(Vec2 m) {
    _midpoint = Vec2(clamp01(m.x), clamp01(m.y));
}
void ProgressTimer::setBarChangeRate(Vec2 r) {
    _barChangeRate = Vec2(clamp01(r.x), clamp01(r.y));
}

void ProgressTimer::setPercentage(float p) {
    _percentage = std::isfinite(p) ? std::clamp(p, 0.0f, 100.0f) : 0.0f;
}

void ProgressTimer::setColor(Color3B c) {
    Node::setColor(c);
    if (_sprite) {
        _sprite->setColor(c);
    }
}

void ProgressTimer::setOpacity(std::uint8_t o) {
    Node::setOpacity(o);
    if (_sprite) {
        _sprite->setOpacity(o);
    }
}

void ProgressTimer::getRevealedBounds(Vec2& min, Vec2& max) const {
    float alpha = _percentage / 100;
    // The share of each axis shown: the whole of an axis that does not follow the bar, alpha of one that
    // does.
    Vec2 extent((1 - _barChangeRate.x) + alpha * _barChangeRate.x,
                (1 - _barChangeRate.y) + alpha * _barChangeRate.y);
    min = _midpoint - extent * 0.5f;
    max = _midpoint + extent * 0.5f;
    // Centred on the midpoint, then slid back inside the sprite: a midpoint on an edge grows from that edge.
    if (min.x < 0) {
        max.x -= min.x;
        min.x = 0;
    }
    if (max.x > 1) {
        min.x -= max.x - 1;
        max.x = 1;
    }
    if (min.y < 0) {
        max.y -= min.y;
        min.y = 0;
    }
    if (max.y > 1) {
        min.y -= max.y - 1;
        max.y = 1;
    }
    min = Vec2(clamp01(min.x), clamp01(min.y));
    max = Vec2(clamp01(max.x), clamp01(max.y));
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!_sprite || !_sprite->getTexture() || _percentage <= 0 || _sprite->getOpacity() == 0) {
        return;
    }
    Vec2 lo, hi;
    getRevealedBounds(lo, hi);
    Size size = _contentSize;
    Quad q = _sprite->getLocalQuad();
    // The sprite's quad is an axis-aligned box in its own space (flips swap the texture coordinates, not
    // the corners); cut it to the revealed box and move the texture coordinates with the cut.
    float qx0 = q.bl.x, qx1 = q.br.x, qy0 = q.bl.y, qy1 = q.tl.y;
    float cx0 = std::max(qx0, lo.x * size.width), cx1 = std::min(qx1, hi.x * size.width);
    float cy0 = std::max(qy0, lo.y * size.height), cy1 = std::min(qy1, hi.y * size.height);
    if (cx1 <= cx0 || cy1 <= cy0 || qx1 <= qx0 || qy1 <= qy0) {
        return;
    }
    float tx0 = (cx0 - qx0) / (qx1 - qx0), tx1 = (cx1 - qx0) / (qx1 - qx0);
    float ty0 = (cy0 - qy0) / (qy1 - qy0), ty1 = (cy1 - qy0) / (qy1 - qy0);
    // uv(tx, ty) over the box: bilinear between the four corner UVs (exact, the box is affine in UV).
    auto uvAt = [&](float tx, float ty) {
        Vec2 bottom(lerp(q.uvBl.x, q.uvBr.x, tx), lerp(q.uvBl.y, q.uvBr.y, tx));
        Vec2 top(lerp(q.uvTl.x, q.uvTr.x, tx), lerp(q.uvTl.y, q.uvTr.y, tx));
        return Vec2(lerp(bottom.x, top.x, ty), lerp(bottom.y, top.y, ty));
    };
    Quad c;
    c.color = q.color;
    c.bl = {cx0, cy0};
    c.br = {cx1, cy0};
    c.tl = {cx0, cy1};
    c.tr = {cx1, cy1};
    c.uvBl = uvAt(tx0, ty0);
    c.uvBr = uvAt(tx1, ty0);
    c.uvTl = uvAt(tx0, ty1);
    c.uvTr = uvAt(tx1, ty1);
    renderer.drawQuad(_sprite->getTexture(), c.transformed(nodeToWorld));
}

} // namespace engine
