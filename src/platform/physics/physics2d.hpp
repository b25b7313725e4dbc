#pragma once
// 2D boxes on layers: overlap tests, the collider at a point, and contact
// begin/end between a moving body and the others. Boxes are axis aligned in
// world space (rotation is ignored), sized by the object's scale.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace eng {

constexpr std::uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

struct ContactFilter2D {
  bool useLayerMask = false;
  std::uint32_t layerMask = ~0u;
  void SetLayerMask(std::uint32_t mask) {
    useLayerMask = true;
    layerMask = mask;
  }
  bool Accepts(int layer) const { return !useLayerMask || (layerMask & LayerBit(layer)) != 0; }
};

class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;
  Vec2 offset;
  // World-space box; empty for a collider that is off.
  virtual Rect2 bounds() const = 0;
  bool active() const { return alive() && isActiveAndEnabled(); }
  void OnDisable() override;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  Rect2 bounds() const override;
};

// Marks an object as moving: contacts are reported between moving bodies and
// every other collider.
class Rigidbody2D : public Component {
 public:
  bool isKinematic = true;
};

enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

// A simple 3D body: forces, mass, linear drag and gravity, integrated each
// physics step (used for flying effects).
class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;
  float mass = 1;
  float drag = 0;
  bool useGravity = true;
  bool isKinematic = false;
  Vec3 velocity;
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void Integrate(float dt, Vec3 gravity);

 private:
  Vec3 pendingForce_;  // summed Force/Acceleration for this step (as acceleration)
};

class Physics2D {
 public:
  Vec3 gravity3D{0, -9.81f, 0};

  void Register(Collider2D* c);
  void Unregister(Collider2D* c);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);

  // Colliders overlapping c (not c itself), filtered, ordered by overlap area
  // (largest first, then by creation). Returns how many were written, at most cap.
  int OverlapCollider(const Collider2D& c, const ContactFilter2D& filter, std::vector<Collider2D*>& results, int cap);
  // The topmost collider containing the point: nearest the camera (smallest
  // world z), then the most recently created.
  Collider2D* OverlapPoint(Vec2 point, std::uint32_t layerMask = ~0u);

  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;

  // Integrates 3D bodies, then reports contact begin/end for this frame.
  void Step(float dt);
  // Called when a collider turns off while touching others: sends the ends.
  void EndContactsOf(Collider2D* c);

 private:
  std::vector<Collider2D*> colliders_;
  std::vector<Rigidbody*> bodies_;
  std::set<std::pair<Collider2D*, Collider2D*>> touching_;
  std::uint32_t ignore_[32] = {};
};

}  // namespace eng
