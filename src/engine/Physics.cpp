// Physics-lite: collider shapes in world space, ray casts, trigger bookkeeping and the character
// controller's sliding, stepping and falling.
#include "engine/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// How far above the feet the ground probe starts when falling: a body resting on a surface is
// found again even after rounding.
constexpr float kSkin = 0.05f;
constexpr float kTerminalSpeed = 50.0f;
constexpr int kResolvePasses = 8;
constexpr int kMaxSubsteps = 256;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A collider placed in the world. Boxes keep an orthonormal frame and half extents; spheres and
// capsules are a segment with a radius (a sphere's segment is a point).
struct WorldShape {
    bool valid = false;
    bool round = false;
    glm::vec3 c{0.0f};
    std::array<glm::vec3, 3> axis{glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    glm::vec3 half{0.0f};
    glm::vec3 a{0.0f}, b{0.0f};
    float r = 0;

    float BoundRadius() const { return round ? glm::length(b - a) * 0.5f + r : glm::length(half); }
};

glm::vec3 Perpendicular(const glm::vec3& v) {
    glm::vec3 other = std::abs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, other));
}

// An orthonormal frame from a world matrix's columns, whatever the scale (zero included).
std::array<glm::vec3, 3> Frame(const glm::mat4& m) {
    glm::vec3 x(m[0]), y(m[1]);
    float lx = glm::length(x);
    x = lx > 1e-8f ? x / lx : glm::vec3(1, 0, 0);
    y -= glm::dot(y, x) * x;
    float ly = glm::length(y);
    y = ly > 1e-8f ? y / ly : Perpendicular(x);
    return {x, y, glm::cross(x, y)};
}

WorldShape BodyShape(const CharacterController& cc) {
    WorldShape s;
    glm::vec3 feet = cc.gameObject().WorldPosition();
    float r = std::max(cc.radius, 0.0f);
    float h = std::max(cc.height, 0.0f);
    float halfSeg = std::max(0.0f, h * 0.5f - r);
    s.round = true;
    s.c = feet + glm::vec3(0, h * 0.5f, 0);
    s.a = s.c - glm::vec3(0, halfSeg, 0);
    s.b = s.c + glm::vec3(0, halfSeg, 0);
    s.r = r;
    s.valid = Finite(feet) && std::isfinite(r) && std::isfinite(h);
    return s;
}

WorldShape ShapeOf(const Collider& col) {
    if (CharacterController* cc = col.BodyOf()) return BodyShape(*cc);
    WorldShape s;
    glm::mat4 m = col.gameObject().WorldMatrix();
    glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                    glm::length(glm::vec3(m[2])));
    s.axis = Frame(m);
    s.c = glm::vec3(m * glm::vec4(col.center, 1.0f));
    switch (col.kind) {
        case ColliderKind::Box:
            s.half = glm::abs(col.size) * 0.5f * scale;
            break;
        case ColliderKind::Sphere:
            s.round = true;
            s.r = std::abs(col.radius) * std::max({scale.x, scale.y, scale.z});
            s.a = s.b = s.c;
            break;
        case ColliderKind::Capsule: {
            s.round = true;
            s.r = std::abs(col.radius) * std::max(scale.x, scale.z);
            float halfSeg = std::max(0.0f, std::abs(col.height) * scale.y * 0.5f - s.r);
            s.a = s.c - s.axis[1] * halfSeg;
            s.b = s.c + s.axis[1] * halfSeg;
            break;
        }
    }
    s.valid = Finite(s.c) && Finite(s.half) && Finite(s.a) && Finite(s.b) && std::isfinite(s.r);
    return s;
}

glm::vec3 ClosestOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 <= 1e-12f) return a;
    float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Closest points between segments p1-q1 and p2-q2.
void ClosestSegmentSegment(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                           const glm::vec3& q2, glm::vec3& c1, glm::vec3& c2) {
    const float eps = 1e-10f;
    glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= eps && e <= eps) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

glm::vec3 ClosestOnBox(const WorldShape& s, const glm::vec3& p) {
    glm::vec3 d = p - s.c;
    glm::vec3 q = s.c;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        float along = glm::dot(d, s.axis[i]);
        float v = std::clamp(along, -s.half[i], s.half[i]);
        inside = inside && v == along;
        q += s.axis[i] * v;
    }
    return inside ? p : q;
}

// Closest point of the solid shape to p (p itself when inside).
glm::vec3 ClosestOnShape(const WorldShape& s, const glm::vec3& p) {
    if (!s.round) return ClosestOnBox(s, p);
    glm::vec3 q = ClosestOnSegment(s.a, s.b, p);
    glm::vec3 v = p - q;
    float d = glm::length(v);
    if (d <= s.r) return p;
    return q + v * (s.r / d);
}

// Parameter on segment a-b nearest to the shape. The distance to a convex set along a segment is
// convex, so a golden-section search finds it.
float NearestParam(const WorldShape& s, const glm::vec3& a, const glm::vec3& b) {
    auto f = [&](float t) {
        glm::vec3 p = a + (b - a) * t;
        glm::vec3 q = ClosestOnShape(s, p);
        return glm::dot(p - q, p - q);
    };
    const float g = 0.6180339887f;
    float lo = 0, hi = 1;
    float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    float f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 40; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = f(x2);
        }
    }
    float t = (lo + hi) * 0.5f;
    // The ends are candidates too (the search never evaluates them exactly).
    float best = f(t);
    if (f(0.0f) < best) t = 0.0f, best = f(0.0f);
    if (f(1.0f) < best) t = 1.0f;
    return t;
}

bool BoxesOverlap(const WorldShape& A, const WorldShape& B) {
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A.axis[i], B.axis[j]);
            AbsR[i][j] = std::abs(R[i][j]) + 1e-6f;
        }
    glm::vec3 d = B.c - A.c;
    float t[3] = {glm::dot(d, A.axis[0]), glm::dot(d, A.axis[1]), glm::dot(d, A.axis[2])};
    const glm::vec3& ea = A.half;
    const glm::vec3& eb = B.half;
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::abs(tj) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            float tv = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::abs(tv) > ra + rb) return false;
        }
    }
    return true;
}

bool Overlap(const WorldShape& A, const WorldShape& B) {
    if (!A.valid || !B.valid) return false;
    if (A.round && B.round) {
        glm::vec3 p, q;
        ClosestSegmentSegment(A.a, A.b, B.a, B.b, p, q);
        float reach = A.r + B.r;
        return glm::dot(p - q, p - q) <= reach * reach;
    }
    if (!A.round && !B.round) return BoxesOverlap(A, B);
    const WorldShape& box = A.round ? B : A;
    const WorldShape& cap = A.round ? A : B;
    float t = NearestParam(box, cap.a, cap.b);
    glm::vec3 p = cap.a + (cap.b - cap.a) * t;
    glm::vec3 q = ClosestOnBox(box, p);
    return glm::dot(p - q, p - q) <= cap.r * cap.r;
}

// Entry distance of a ray (unit dir) into a sphere; the origin is known to be outside.
std::optional<float> RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c,
                               float r) {
    glm::vec3 m = o - c;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - r * r;
    if (cc > 0 && b > 0) return std::nullopt;
    float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    return std::max(0.0f, -b - std::sqrt(disc));
}

std::optional<float> RayShape(const WorldShape& s, const glm::vec3& o, const glm::vec3& d,
                              float maxDistance) {
    if (!s.valid) return std::nullopt;
    if (!s.round) {
        // Slab test in the box's frame.
        float tmin = 0, tmax = maxDistance;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            float oi = glm::dot(o - s.c, s.axis[i]);
            float di = glm::dot(d, s.axis[i]);
            float h = s.half[i];
            if (std::abs(oi) >= h) inside = false;
            if (std::abs(di) < 1e-12f) {
                if (std::abs(oi) > h) return std::nullopt;
                continue;
            }
            float t1 = (-h - oi) / di, t2 = (h - oi) / di;
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return std::nullopt;
        }
        if (inside) return std::nullopt;
        return tmin;
    }
    glm::vec3 onSeg = ClosestOnSegment(s.a, s.b, o);
    if (glm::dot(o - onSeg, o - onSeg) < s.r * s.r) return std::nullopt;
    float best = kInf;
    glm::vec3 ab = s.b - s.a;
    float len = glm::length(ab);
    if (len > 1e-6f) {
        // The side of the cylinder between the two caps.
        glm::vec3 n = ab / len;
        glm::vec3 oc = o - s.a;
        glm::vec3 dp = d - n * glm::dot(d, n);
        glm::vec3 op = oc - n * glm::dot(oc, n);
        float A = glm::dot(dp, dp);
        if (A > 1e-12f) {
            float B = 2 * glm::dot(op, dp);
            float C = glm::dot(op, op) - s.r * s.r;
            float disc = B * B - 4 * A * C;
            if (disc >= 0) {
                float t = (-B - std::sqrt(disc)) / (2 * A);
                float along = glm::dot(oc + d * t, n);
                if (t >= 0 && along >= 0 && along <= len) best = t;
            }
        }
    }
    for (const glm::vec3& cap : {s.a, s.b}) {
        if (auto t = RaySphere(o, d, cap, s.r)) best = std::min(best, *t);
    }
    if (best > maxDistance) return std::nullopt;
    return best;
}

// The outward normal of a shape at a point on its surface: a box's face whose plane the point is
// nearest (relative to the half extent), a round shape's direction from its core segment.
glm::vec3 SurfaceNormal(const WorldShape& s, const glm::vec3& p) {
    if (!s.round) {
        int best = 1;
        float bestGap = kInf;
        float sign = 1;
        for (int i = 0; i < 3; ++i) {
            float local = glm::dot(p - s.c, s.axis[i]);
            float gap = std::abs(s.half[i] - std::abs(local));
            if (gap < bestGap) best = i, bestGap = gap, sign = local < 0 ? -1.0f : 1.0f;
        }
        return s.axis[best] * sign;
    }
    glm::vec3 out = p - ClosestOnSegment(s.a, s.b, p);
    float len = glm::length(out);
    return len > 1e-8f ? out / len : glm::vec3(0, 1, 0);
}

bool NormaliseRay(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                  glm::vec3& unit) {
    if (!Finite(origin) || !Finite(dir) || std::isnan(maxDistance) || maxDistance < 0) return false;
    float len = glm::length(dir);
    if (!(len > 1e-8f) || !std::isfinite(len)) return false;
    unit = dir / len;
    return true;
}

bool InSubtree(const GameObject& obj, const GameObject& root) {
    for (const GameObject* o = &obj; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}

// ---- The character controller's world ----

struct Solid {
    const Collider* collider;
    WorldShape shape;
};

// One move's view of the world: the body's size and the solids near it.
struct Walker {
    float r;
    float h;
    float step;
    std::vector<Solid> solids;

    // Horizontal push that takes the body's wall band (above the step height) out of one solid.
    std::optional<glm::vec2> Push(const WorldShape& s, const glm::vec3& p) const;
    void Resolve(glm::vec3& p) const;
    // Highest solid top under the body's footprint in [feet - down, feet + up].
    std::optional<float> Ground(const glm::vec3& p, float up, float down) const;
};

std::optional<glm::vec2> DiskPush(const glm::vec2& c, float reach, const glm::vec2& p) {
    glm::vec2 d = p - c;
    float dist = glm::length(d);
    if (dist >= reach) return std::nullopt;
    glm::vec2 dir = dist > 1e-6f ? d / dist : glm::vec2(1, 0);
    return dir * (reach - dist);
}

std::optional<glm::vec2> Walker::Push(const WorldShape& s, const glm::vec3& p) const {
    const float yLo = p.y + step, yHi = p.y + h;
    glm::vec2 pxz(p.x, p.z);
    if (!s.round) {
        // A box with one axis straight up: its cross-section is the same rectangle at every
        // height, which is what walls and furniture are.
        int up = -1;
        for (int i = 0; i < 3; ++i)
            if (std::abs(s.axis[i].y) > 0.9999f) up = i;
        if (up >= 0) {
            float ey = s.half[up];
            if (!(s.c.y + ey > yLo + 1e-4f && s.c.y - ey < yHi)) return std::nullopt;
            int i = (up + 1) % 3, j = (up + 2) % 3;
            glm::vec2 u = glm::normalize(glm::vec2(s.axis[i].x, s.axis[i].z));
            glm::vec2 w = glm::normalize(glm::vec2(s.axis[j].x, s.axis[j].z));
            glm::vec2 d = pxz - glm::vec2(s.c.x, s.c.z);
            glm::vec2 q(glm::dot(d, u), glm::dot(d, w));
            glm::vec2 hw(s.half[i], s.half[j]);
            glm::vec2 cq = glm::clamp(q, -hw, hw);
            glm::vec2 off = q - cq;
            float dist = glm::length(off);
            if (dist > 1e-6f) {
                if (dist >= r) return std::nullopt;
                glm::vec2 local = off / dist * (r - dist);
                return u * local.x + w * local.y;
            }
            // The axis is inside the rectangle: leave by the nearest side.
            float px = hw.x - std::abs(q.x), pz = hw.y - std::abs(q.y);
            if (px <= pz) return u * ((q.x >= 0 ? 1.0f : -1.0f) * (px + r));
            return w * ((q.y >= 0 ? 1.0f : -1.0f) * (pz + r));
        }
    } else if (std::abs(s.a.x - s.b.x) < 1e-4f && std::abs(s.a.z - s.b.z) < 1e-4f) {
        // Sphere or upright capsule: the cross-section is a disk, widest where the band is
        // nearest to the segment.
        float lo = std::min(s.a.y, s.b.y), hi = std::max(s.a.y, s.b.y);
        float gap = std::max({0.0f, yLo - hi, lo - yHi});
        if (gap >= s.r) return std::nullopt;
        float rc = std::sqrt(s.r * s.r - gap * gap);
        return DiskPush(glm::vec2(s.a.x, s.a.z), rc + r, pxz);
    }
    // Tilted shapes: the nearest point to the band's axis, pushed off horizontally by as much as
    // the slope of the contact needs.
    glm::vec3 a(p.x, yLo, p.z), b(p.x, yHi, p.z);
    float t = NearestParam(s, a, b);
    glm::vec3 q = a + (b - a) * t;
    glm::vec3 cp = ClosestOnShape(s, q);
    glm::vec3 v = q - cp;
    float d3 = glm::length(v);
    if (d3 >= r) return std::nullopt;
    if (d3 < 1e-6f) {
        glm::vec3 from = s.round ? (s.a + s.b) * 0.5f : s.c;
        glm::vec2 dir(p.x - from.x, p.z - from.z);
        float len = glm::length(dir);
        return (len > 1e-6f ? dir / len : glm::vec2(1, 0)) * r;
    }
    glm::vec2 hv(v.x, v.z);
    float hl = glm::length(hv);
    if (hl / d3 < 0.3f) return std::nullopt;  // mostly below or above: ground, not wall
    return hv / hl * ((r - d3) * d3 / hl);
}

void Walker::Resolve(glm::vec3& p) const {
    for (int pass = 0; pass < kResolvePasses; ++pass) {
        bool moved = false;
        for (const Solid& s : solids) {
            if (auto push = Push(s.shape, p)) {
                p.x += push->x;
                p.z += push->y;
                moved = true;
            }
        }
        if (!moved) return;
    }
}

std::optional<float> Walker::Ground(const glm::vec3& p, float up, float down) const {
    // Vertical probes over the footprint: the centre and two rings.
    static const std::array<glm::vec2, 17> kProbes = [] {
        std::array<glm::vec2, 17> out{};
        out[0] = glm::vec2(0.0f);
        for (int i = 0; i < 8; ++i) {
            float ang = static_cast<float>(i) * 0.7853982f;
            out[1 + i] = glm::vec2(std::cos(ang), std::sin(ang)) * 0.5f;
            out[9 + i] = glm::vec2(std::cos(ang + 0.3926991f), std::sin(ang + 0.3926991f)) * 0.95f;
        }
        return out;
    }();
    std::optional<float> best;
    const glm::vec3 down3(0, -1, 0);
    for (const Solid& s : solids) {
        float reach = s.shape.BoundRadius() + r;
        glm::vec3 sc = s.shape.round ? (s.shape.a + s.shape.b) * 0.5f : s.shape.c;
        glm::vec2 off(sc.x - p.x, sc.z - p.z);
        if (glm::dot(off, off) > reach * reach) continue;
        for (const glm::vec2& k : kProbes) {
            glm::vec3 o(p.x + k.x * r, p.y + up, p.z + k.y * r);
            if (auto t = RayShape(s.shape, o, down3, up + down)) {
                float y = o.y - *t;
                if (!best || y > *best) best = y;
            }
        }
    }
    return best;
}

}  // namespace

bool LayerInMask(int layer, unsigned mask) {
    if (layer < 0 || layer > 31) return false;
    return ((mask >> static_cast<unsigned>(layer)) & 1u) != 0;
}

int LayerByName(std::string_view name) {
    if (name == "Default") return 0;
    if (name == "Furniture") return kLayerFurniture;
    if (name == "Wall") return kLayerWall;
    if (name == "Floor") return kLayerFloor;
    return -1;
}

// ---- Collider ----

Collider::~Collider() {
    if (bodyOf_ && bodyOf_->body_ == this) bodyOf_->body_ = nullptr;
    if (physics_) physics_->Forget(this);
}

void Collider::OnEnable() {
    engine().physics().Add(this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Remove(this);
}

glm::vec3 Collider::ClosestPoint(const glm::vec3& p) const {
    WorldShape s = ShapeOf(*this);
    if (!s.valid || !Finite(p)) return p;
    return ClosestOnShape(s, p);
}

std::optional<float> Collider::Raycast(const glm::vec3& origin, const glm::vec3& dir,
                                       float maxDistance) const {
    glm::vec3 d;
    if (!NormaliseRay(origin, dir, maxDistance, d)) return std::nullopt;
    return RayShape(ShapeOf(*this), origin, d, maxDistance);
}

// ---- Physics: registry ----

struct Physics::Membership {
    Collider* trigger;
    std::uint64_t triggerSerial;
    Collider* body;
    std::uint64_t bodySerial;
};

struct Physics::Raising {
    const Collider* trigger;
    const Collider* body;
    std::vector<std::pair<Component*, bool>> told;  // component, on the trigger's side
    bool dropped = false;
};

Physics::~Physics() {
    for (auto& [c, serial] : known_) const_cast<Collider*>(c)->physics_ = nullptr;
    for (CharacterController* b : bodies_) b->registeredWith_ = nullptr;
}

void Physics::Add(Collider* c) {
    if (!c || c->registered_) return;
    if (c->physics_ != this) {
        c->physics_ = this;
        known_[c] = ++nextSerial_;
    }
    c->registered_ = true;
    colliders_.push_back(c);
}

void Physics::Remove(Collider* c) {
    if (!c || c->physics_ != this || !c->registered_) return;
    DropMemberships(c, true);
}

void Physics::Forget(Collider* c) {
    // From a destructor: nothing may be raised with a collider that is going away.
    std::erase(colliders_, c);
    known_.erase(c);
    for (Collider* t : colliders_) t->inside_.erase(c);
    c->inside_.clear();
    c->registered_ = false;
    c->physics_ = nullptr;
}

void Physics::Add(CharacterController* c) {
    if (!c || c->registeredWith_ == this) return;
    c->registeredWith_ = this;
    bodies_.push_back(c);
}

void Physics::Remove(CharacterController* c) {
    if (!c || c->registeredWith_ != this) return;
    std::erase(bodies_, c);
    c->registeredWith_ = nullptr;
    if (c->body_ && c->body_->physics_ == this) DropMemberships(c->body_, false);
}

void Physics::Forget(CharacterController* c) {
    std::erase(bodies_, c);
    c->registeredWith_ = nullptr;
}

bool Physics::Known(const Collider* c, std::uint64_t serial) const {
    auto it = known_.find(c);
    return it != known_.end() && it->second == serial;
}

std::uint64_t Physics::Serial(const Collider* c) const {
    auto it = known_.find(c);
    return it == known_.end() ? 0 : it->second;
}

bool Physics::CountsAsTrigger(const Collider* c) const {
    return c->registered_ && c->isTrigger && !c->bodyOf_ && c->IsActiveAndEnabled();
}

bool Physics::CountsAsBody(const Collider* c) const {
    if (!c->registered_ || !c->IsActiveAndEnabled()) return false;
    if (CharacterController* cc = c->bodyOf_)
        return cc->registeredWith_ == this && cc->IsActiveAndEnabled();
    const GameObject& obj = c->gameObject();
    // An object with a controller is represented by the controller's capsule alone.
    return !c->isTrigger && obj.HasTag("Player") && !obj.GetComponent<CharacterController>();
}

// ---- Physics: queries ----

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& dir,
                                           float maxDistance, unsigned mask,
                                           bool hitTriggers) const {
    glm::vec3 d;
    if (!NormaliseRay(origin, dir, maxDistance, d)) return std::nullopt;
    std::optional<RaycastHit> best;
    for (Collider* c : colliders_) {
        if (c->bodyOf_ || (c->isTrigger && !hitTriggers)) continue;
        if (!c->IsActiveAndEnabled() || !LayerInMask(c->gameObject().Layer(), mask)) continue;
        float limit = best ? best->distance : maxDistance;
        WorldShape shape = ShapeOf(*c);
        auto t = RayShape(shape, origin, d, limit);
        if (!t || (best && *t >= best->distance)) continue;
        glm::vec3 p = origin + d * *t;
        best = RaycastHit{c, p, SurfaceNormal(shape, p), *t};
    }
    return best;
}

std::vector<Collider*> Physics::Overlapping(const std::vector<Collider*>& mine, unsigned mask,
                                            const GameObject* ignore) const {
    std::vector<Collider*> out;
    std::vector<WorldShape> shapes;
    shapes.reserve(mine.size());
    for (const Collider* m : mine)
        if (m && m->IsActiveAndEnabled()) shapes.push_back(ShapeOf(*m));
    if (shapes.empty()) return out;
    for (Collider* c : colliders_) {
        if (c->bodyOf_ || c->isTrigger || !c->IsActiveAndEnabled()) continue;
        if (!LayerInMask(c->gameObject().Layer(), mask)) continue;
        if (ignore && InSubtree(c->gameObject(), *ignore)) continue;
        WorldShape other = ShapeOf(*c);
        for (const WorldShape& s : shapes) {
            // A cheap sphere test first: most of a room is far from the piece.
            glm::vec3 gap = s.c - other.c;
            float reach = s.BoundRadius() + other.BoundRadius();
            if (glm::dot(gap, gap) > reach * reach) continue;
            if (Overlap(s, other)) {
                out.push_back(c);
                break;
            }
        }
    }
    return out;
}

// ---- Physics: triggers ----

void Physics::RaiseEnter(const Membership& m) {
    Raising r{m.trigger, m.body, {}, false};
    raising_.push_back(&r);
    auto valid = [&] {
        return !r.dropped && Known(m.trigger, m.triggerSerial) && Known(m.body, m.bodySerial);
    };
    for (bool triggerSide : {true, false}) {
        if (!valid()) break;
        GameObject& obj = (triggerSide ? m.trigger : m.body)->gameObject();
        Collider& other = triggerSide ? *m.body : *m.trigger;
        std::vector<Component*> comps;
        for (auto& c : obj.Components()) comps.push_back(c.get());
        for (Component* c : comps) {
            if (!valid()) break;
            if (!c->IsActiveAndEnabled()) continue;
            r.told.emplace_back(c, triggerSide);
            c->OnTriggerEnter(other);
        }
    }
    std::erase(raising_, &r);
}

void Physics::RaiseExit(const Membership& m) {
    auto valid = [&] { return Known(m.trigger, m.triggerSerial) && Known(m.body, m.bodySerial); };
    if (!valid()) return;
    // Leaving while the enter is still being raised: only those who heard it hear the exit.
    for (Raising* r : raising_) {
        if (r->trigger != m.trigger || r->body != m.body || r->dropped) continue;
        r->dropped = true;
        auto told = r->told;
        for (auto& [c, triggerSide] : told) {
            if (!valid()) return;
            if (c->IsActiveAndEnabled()) c->OnTriggerExit(triggerSide ? *m.body : *m.trigger);
        }
        return;
    }
    for (bool triggerSide : {true, false}) {
        GameObject& obj = (triggerSide ? m.trigger : m.body)->gameObject();
        Collider& other = triggerSide ? *m.body : *m.trigger;
        std::vector<Component*> comps;
        for (auto& c : obj.Components()) comps.push_back(c.get());
        for (Component* c : comps) {
            if (!valid()) return;
            if (c->IsActiveAndEnabled()) c->OnTriggerExit(other);
        }
    }
}

void Physics::DropMemberships(Collider* c, bool unregister) {
    // Settle the bookkeeping first, then raise: a callback sees the state after the change.
    std::vector<Membership> gone;
    for (Collider* b : c->inside_) gone.push_back({c, Serial(c), b, Serial(b)});
    c->inside_.clear();
    for (Collider* t : colliders_) {
        if (t != c && t->inside_.erase(c)) gone.push_back({t, Serial(t), c, Serial(c)});
    }
    if (unregister) {
        std::erase(colliders_, c);
        c->registered_ = false;
    }
    for (const Membership& m : gone) RaiseExit(m);
}

void Physics::UpdateTriggers() {
    struct Body {
        Collider* c;
        WorldShape shape;
    };
    std::vector<Body> bodies;
    for (CharacterController* cc : bodies_) {
        if (cc->body_ && CountsAsBody(cc->body_)) bodies.push_back({cc->body_, BodyShape(*cc)});
    }
    for (Collider* c : colliders_) {
        if (!c->bodyOf_ && CountsAsBody(c)) bodies.push_back({c, ShapeOf(*c)});
    }

    std::vector<Membership> exits, enters;
    for (Collider* t : colliders_) {
        // In the bodies' order, not by address: bodies arriving in one step enter in the
        // order they were made, whatever the heap did.
        std::vector<Collider*> want;
        if (CountsAsTrigger(t) && !bodies.empty()) {
            WorldShape ts = ShapeOf(*t);
            for (const Body& b : bodies) {
                // A body never enters a trigger it carries (a sensor under the avatar).
                if (InSubtree(t->gameObject(), b.c->gameObject())) continue;
                if (Overlap(ts, b.shape) && std::find(want.begin(), want.end(), b.c) == want.end())
                    want.push_back(b.c);
            }
        }
        for (Collider* b : t->inside_)
            if (std::find(want.begin(), want.end(), b) == want.end())
                exits.push_back({t, Serial(t), b, Serial(b)});
        for (Collider* b : want)
            if (!t->inside_.count(b)) enters.push_back({t, Serial(t), b, Serial(b)});
    }

    // Exits first, so stepping from one area into the next reads as leave, then arrive. Each
    // change is applied just before it is raised, and only if both sides still take part:
    // callbacks may have disabled, moved or freed colliders since the list was made.
    for (const Membership& m : exits) {
        if (!Known(m.trigger, m.triggerSerial) || !Known(m.body, m.bodySerial)) continue;
        if (m.trigger->inside_.erase(m.body)) RaiseExit(m);
    }
    for (const Membership& m : enters) {
        if (!Known(m.trigger, m.triggerSerial) || !Known(m.body, m.bodySerial)) continue;
        if (!CountsAsTrigger(m.trigger) || !CountsAsBody(m.body)) continue;
        if (m.trigger->inside_.insert(m.body).second) RaiseEnter(m);
    }
}

std::vector<const Collider*> Physics::SolidsFor(const CharacterController& cc) const {
    std::vector<const Collider*> out;
    const GameObject& self = cc.gameObject();
    for (Collider* c : colliders_) {
        if (c->isTrigger || c->bodyOf_ || !c->IsActiveAndEnabled()) continue;
        if (!LayerInMask(c->gameObject().Layer(), cc.collisionMask)) continue;
        if (InSubtree(c->gameObject(), self)) continue;  // the body's own parts
        out.push_back(c);
    }
    return out;
}

// ---- CharacterController ----

namespace {
// Lands on a surface, leaving the height alone when it is already there up to rounding: a body
// standing still must not count as moved every frame.
void SnapTo(float& y, float ground) {
    if (std::abs(y - ground) > 1e-5f) y = ground;
}

Walker MakeWalker(const std::vector<const Collider*>& solids, const CharacterController& cc,
                  const glm::vec3& feet, const glm::vec3& delta) {
    Walker w;
    w.r = std::isfinite(cc.radius) ? std::max(cc.radius, 0.01f) : 0.3f;
    w.h = std::isfinite(cc.height) ? std::max(cc.height, w.r * 2) : 1.7f;
    w.step = std::isfinite(cc.stepOffset) ? std::clamp(cc.stepOffset, 0.0f, w.h) : 0.0f;
    // Only solids that the swept body (with its probes) can reach.
    glm::vec3 mid = feet + delta * 0.5f + glm::vec3(0, w.h * 0.5f, 0);
    float reach = glm::length(delta) * 0.5f + w.h * 0.5f + w.r + w.step + kSkin + 0.1f;
    for (const Collider* c : solids) {
        WorldShape s = ShapeOf(*c);
        if (!s.valid) continue;
        glm::vec3 sc = s.round ? (s.a + s.b) * 0.5f : s.c;
        float lim = reach + s.BoundRadius();
        if (glm::dot(sc - mid, sc - mid) > lim * lim) continue;
        w.solids.push_back({c, s});
    }
    return w;
}
}  // namespace

CharacterController::~CharacterController() {
    if (body_ && body_->bodyOf_ == this) body_->bodyOf_ = nullptr;
    if (registeredWith_) registeredWith_->Forget(this);
}

void CharacterController::Awake() {
    body_ = &gameObject().AddComponent<Collider>();
    body_->bodyOf_ = this;
    body_->kind = ColliderKind::Capsule;
}

void CharacterController::OnEnable() {
    engine().physics().Add(this);
}

void CharacterController::OnDisable() {
    if (registeredWith_) registeredWith_->Remove(this);
}

void CharacterController::Move(const glm::vec3& delta) {
    if (!IsActiveAndEnabled()) return;
    GameObject& obj = gameObject();
    if (!Finite(delta)) {
        Log::Error("CharacterController.Move on \"" + obj.Path() + "\": delta is not a number");
        return;
    }
    const glm::vec3 start = obj.WorldPosition();
    if (!Finite(start)) return;
    glm::vec3 p = start;
    Physics& physics = engine().physics();
    Walker w = MakeWalker(physics.SolidsFor(*this), *this, p, delta);

    glm::vec2 flat(delta.x, delta.z);
    float len = glm::length(flat);
    if (len > 0) {
        // Steps of at most half the radius: a wall is always met before the axis crosses it.
        int n = std::clamp(static_cast<int>(std::ceil(len / (w.r * 0.5f))), 1, kMaxSubsteps);
        glm::vec2 step = flat / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            p.x += step.x;
            p.z += step.y;
            w.Resolve(p);
            if (grounded_) {
                // Follow the ground up a step or down a slope; off an edge, start to fall.
                if (auto g = w.Ground(p, w.step, w.step)) {
                    SnapTo(p.y, *g);
                } else {
                    grounded_ = false;
                }
            } else if (auto g = w.Ground(p, w.step, 0.0f); g && *g >= p.y) {
                SnapTo(p.y, *g);  // caught a ledge while in the air
                grounded_ = true;
                vy_ = 0;
            }
        }
    }
    if (p != start) obj.SetWorldPosition(p);
    if (delta.y != 0) MoveVertical(delta.y);
}

void CharacterController::MoveVertical(float dy) {
    GameObject& obj = gameObject();
    const glm::vec3 start = obj.WorldPosition();
    if (!Finite(start) || !std::isfinite(dy)) return;
    glm::vec3 p = start;
    if (dy > 0) {
        p.y += dy;
        grounded_ = false;
    } else if (dy < 0) {
        Physics& physics = engine().physics();
        Walker w = MakeWalker(physics.SolidsFor(*this), *this, p, glm::vec3(0, dy, 0));
        // The probe covers the whole fall, so no speed falls through a floor.
        if (auto g = w.Ground(p, kSkin, -dy)) {
            SnapTo(p.y, *g);
            grounded_ = true;
        } else {
            p.y += dy;
            grounded_ = false;
        }
    }
    if (p != start) obj.SetWorldPosition(p);
}

void CharacterController::FixedUpdate(float dt) {
    if (!std::isfinite(dt) || dt <= 0) return;
    float g = std::isfinite(gravity) ? gravity : 0.0f;
    vy_ = constantFall ? -std::min(g, kTerminalSpeed) : std::max(vy_ - g * dt, -kTerminalSpeed);
    MoveVertical(vy_ * dt);
    if (grounded_) vy_ = 0;
}

}  // namespace engine
