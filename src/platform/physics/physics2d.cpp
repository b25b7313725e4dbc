#include "platform/physics/physics2d.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <typeinfo>

#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"

namespace eng {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Inverted, so it contains no point and overlaps nothing (a zero box at the
// origin would still "contain" the origin).
constexpr Rect2 kEmptyRect{{kInf, kInf}, {-kInf, -kInf}};

bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }

// Pairs are keyed lower instanceId first so callbacks run in creation order.
std::pair<Collider2D*, Collider2D*> PairKey(Collider2D* a, Collider2D* b) {
  return a->instanceId() < b->instanceId() ? std::pair{a, b} : std::pair{b, a};
}

bool ByCreation(const std::pair<Collider2D*, Collider2D*>& a, const std::pair<Collider2D*, Collider2D*>& b) {
  if (a.first->instanceId() != b.first->instanceId()) return a.first->instanceId() < b.first->instanceId();
  return a.second->instanceId() < b.second->instanceId();
}

// Calls every live component of self's object with the other collider. The
// list is copied first: a handler may add components.
void Notify(Collider2D& self, Collider2D& other, bool begin) {
  GameObject* go = self.gameObject();
  if (!go) return;
  std::vector<Component*> targets;
  targets.reserve(go->components().size());
  for (auto& c : go->components()) targets.push_back(c.get());
  for (Component* c : targets) {
    if (!c->alive()) continue;
    const char* hook = begin ? "OnContactBegin2D" : "OnContactEnd2D";
    try {
      if (begin)
        c->OnContactBegin2D(other);
      else
        c->OnContactEnd2D(other);
    } catch (const std::exception& e) {
      Log::Error(Str("Exception in ", typeid(*c).name(), "::", hook, ": ", e.what()));
    } catch (...) {
      Log::Error(Str("Exception in ", typeid(*c).name(), "::", hook));
    }
  }
}

// An end only ever names a live collider: each side hears it only if the
// other side is still alive. Destroying an object normally ends its contacts
// properly, since the engine calls OnDisable before it kills the collider;
// only a pair still held when the collider is freed ends silently.
void SendEnd(Collider2D* a, Collider2D* b) {
  if (b->alive()) Notify(*a, *b, false);
  if (a->alive()) Notify(*b, *a, false);
}

struct Hit {
  float area;
  std::uint64_t id;
  Collider2D* collider;
};

}  // namespace

// ---- colliders ----

Collider2D::Collider2D() {
  if (Engine::Exists())
    Engine::Get().physics().Register(this);
  else
    Log::Warning("Collider2D created with no engine; it will never be found");
}

Collider2D::~Collider2D() {
  // During engine teardown Exists() may already be false; nothing to tell then.
  if (Engine::Exists()) Engine::Get().physics().Unregister(this);
}

void Collider2D::OnDisable() {
  if (Engine::Exists()) Engine::Get().physics().EndContactsOf(this);
}

Rect2 BoxCollider2D::bounds() const {
  if (!active()) return kEmptyRect;
  const Transform& t = transform();
  Vec3 c = t.TransformPoint(Vec3(offset));
  Vec3 s = t.lossyScale();
  Vec2 half{size.x * std::abs(s.x) * 0.5f, size.y * std::abs(s.y) * 0.5f};
  return {{c.x - half.x, c.y - half.y}, {c.x + half.x, c.y + half.y}};
}

// ---- 3D body ----

Rigidbody::Rigidbody() {
  if (Engine::Exists())
    Engine::Get().physics().Register(this);
  else
    Log::Warning("Rigidbody created with no engine; it will not move");
}

Rigidbody::~Rigidbody() {
  if (Engine::Exists()) Engine::Get().physics().Unregister(this);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  float m = mass;
  if ((mode == ForceMode::Force || mode == ForceMode::Impulse) && !(m > 0)) {
    Log::Warning(Str("Rigidbody on ", gameObject() ? gameObject()->name : std::string("?"), " has mass ", mass,
                     "; using 1"));
    m = 1;
  }
  switch (mode) {
    case ForceMode::Force: pendingForce_ += force / m; break;
    case ForceMode::Acceleration: pendingForce_ += force; break;
    case ForceMode::Impulse: velocity += force / m; break;
    case ForceMode::VelocityChange: velocity += force; break;
  }
}

void Rigidbody::Integrate(float dt, Vec3 gravity) {
  Vec3 accel = pendingForce_;
  pendingForce_ = {};
  if (isKinematic || !(dt > 0)) return;
  if (useGravity) accel += gravity;
  velocity += accel * dt;
  velocity = velocity * (1.0f / (1.0f + std::max(0.0f, drag) * dt));
  if (gameObject()) transform().SetPosition(transform().position() + velocity * dt);
}

// ---- world ----

void Physics2D::Register(Collider2D* c) {
  if (c && std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

// Called from the collider's destructor: any pair still held is dropped with
// no end sent to either side, since the collider is being freed and handlers
// must never be handed a collider that is going away (see SendEnd).
void Physics2D::Unregister(Collider2D* c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  for (auto it = touching_.begin(); it != touching_.end();)
    it = (it->first == c || it->second == c) ? touching_.erase(it) : std::next(it);
}

void Physics2D::Register(Rigidbody* b) {
  if (b && std::find(bodies_.begin(), bodies_.end(), b) == bodies_.end()) bodies_.push_back(b);
}

void Physics2D::Unregister(Rigidbody* b) { bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end()); }

int Physics2D::OverlapCollider(const Collider2D& c, const ContactFilter2D& filter, std::vector<Collider2D*>& results,
                               int cap) {
  results.clear();
  if (cap <= 0 || !c.active()) return 0;
  thread_local std::vector<Hit> hits;
  hits.clear();
  Rect2 box = c.bounds();
  const GameObject* self = c.gameObject();
  for (Collider2D* o : colliders_) {
    if (o == &c || !o->active()) continue;
    const GameObject* go = o->gameObject();
    if (go == self || !filter.Accepts(go->layer)) continue;
    float area = Rect2::OverlapArea(box, o->bounds());
    if (area > 0) hits.push_back({area, o->instanceId(), o});
  }
  auto order = [](const Hit& a, const Hit& b) { return a.area != b.area ? a.area > b.area : a.id < b.id; };
  std::size_t n = std::min(hits.size(), static_cast<std::size_t>(cap));
  std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(n), hits.end(), order);
  for (std::size_t i = 0; i < n; ++i) results.push_back(hits[i].collider);
  return static_cast<int>(n);
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, std::uint32_t layerMask) {
  Collider2D* best = nullptr;
  float bestZ = 0;
  for (Collider2D* o : colliders_) {
    if (!o->active() || !(LayerBit(o->gameObject()->layer) & layerMask)) continue;
    if (!o->bounds().Contains(point)) continue;
    float z = o->transform().position().z;
    // Colliders are held in creation order, so a later one wins a tie.
    if (!best || z <= bestZ) {
      best = o;
      bestZ = z;
    }
  }
  return best;
}

void Physics2D::SetLayerCollision(int a, int b, bool collide) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Warning(Str("SetLayerCollision: layer out of range (", a, ", ", b, ")"));
    return;
  }
  if (collide) {
    ignore_[a] &= ~LayerBit(b);
    ignore_[b] &= ~LayerBit(a);
  } else {
    ignore_[a] |= LayerBit(b);
    ignore_[b] |= LayerBit(a);
  }
}

bool Physics2D::LayersCollide(int a, int b) const {
  if (!ValidLayer(a) || !ValidLayer(b)) return true;
  return (ignore_[a] & LayerBit(b)) == 0;
}

void Physics2D::Step(float dt) {
  // Handlers below may create or switch off things: work on copies and
  // re-check state before every call.
  std::vector<Rigidbody*> bodies = bodies_;
  for (Rigidbody* b : bodies)
    if (b->alive() && b->isActiveAndEnabled()) b->Integrate(dt, gravity3D);

  struct Entry {
    Collider2D* c;
    Rect2 box;
    int layer;
    bool moving;
  };
  std::vector<Entry> live;
  live.reserve(colliders_.size());
  for (Collider2D* c : colliders_) {
    if (!c->active()) continue;
    GameObject* go = c->gameObject();
    live.push_back({c, c->bounds(), go->layer, go->GetComponent<Rigidbody2D>() != nullptr});
  }

  std::set<std::pair<Collider2D*, Collider2D*>> now;
  // Only pairs with a moving side count: a few movers against many still boxes.
  for (std::size_t i = 0; i < live.size(); ++i) {
    if (!live[i].moving) continue;
    for (std::size_t j = 0; j < live.size(); ++j) {
      if (j == i || (live[j].moving && j < i)) continue;  // moving pairs once
      const Entry& a = live[i];
      const Entry& b = live[j];
      if (a.c->gameObject() == b.c->gameObject()) continue;
      if (!LayersCollide(a.layer, b.layer)) continue;
      if (Rect2::OverlapArea(a.box, b.box) > 0) now.insert(PairKey(a.c, b.c));
    }
  }

  std::vector<std::pair<Collider2D*, Collider2D*>> ended, begun;
  for (const auto& p : touching_)
    if (!now.count(p)) ended.push_back(p);
  for (const auto& p : now)
    if (!touching_.count(p)) begun.push_back(p);
  std::sort(ended.begin(), ended.end(), ByCreation);
  std::sort(begun.begin(), begun.end(), ByCreation);

  for (const auto& p : ended)
    if (touching_.erase(p)) SendEnd(p.first, p.second);
  for (const auto& p : begun) {
    if (!p.first->active() || !p.second->active() || touching_.count(p)) continue;
    // Both sides hear the begin before the pair is recorded, so a handler that
    // switches one off cannot end it for a side that never saw it begin.
    Notify(*p.first, *p.second, true);
    Notify(*p.second, *p.first, true);
    if (p.first->active() && p.second->active())
      touching_.insert(p);
    else
      SendEnd(p.first, p.second);
  }
}

void Physics2D::EndContactsOf(Collider2D* c) {
  std::vector<std::pair<Collider2D*, Collider2D*>> mine;
  for (const auto& p : touching_)
    if (p.first == c || p.second == c) mine.push_back(p);
  std::sort(mine.begin(), mine.end(), ByCreation);
  for (const auto& p : mine)
    if (touching_.erase(p)) SendEnd(p.first, p.second);
}

}  // namespace eng
