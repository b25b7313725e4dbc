#pragma once
// Position, rotation and scale relative to a parent. Animators write only the
// separate visual pose, so they never fight the game's own movement.
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace eng {

class GameObject;

// Pose layered on top of the transform by animation states; drawing includes
// it, physics does not.
struct VisualPose {
  Vec3 offset;
  Vec3 scale = Vec3::One();
  Vec3 euler;
  float alpha = 1;
  bool operator==(const VisualPose&) const = default;
};

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }

  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale = Vec3::One();
  VisualPose visual;

  Vec3 localEulerAngles() const { return localRotation.ToEuler(); }
  void SetLocalEulerAngles(Vec3 deg) { localRotation = Quat::Euler(deg); }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 lossyScale() const;
  Vec3 up() const { return rotation().Rotate({0, 1, 0}); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // With the visual pose of this transform and its parents: what is drawn.
  Vec3 VisualPosition() const;
  Quat VisualRotation() const;
  Vec3 VisualScale() const;
  float VisualAlpha() const;

  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world position (as in a re-parent during play).
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(i); }
  Transform* Find(const std::string& childName) const;
  void DetachChildren();
  // Drops parent and child links without touching the others; the engine
  // calls it on a whole subtree it is about to free.
  void ForgetLinks() {
    parent_ = nullptr;
    children_.clear();
  }

 private:
  Vec3 Apply(Vec3 local, bool visual) const;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace eng
