/*
 * Converts points, rotations and scales between a transform's own space and the world by recursing
 * up the parent chain; nothing is cached, so a change to a parent shows in the next query. The
 * plain queries ignore the visual pose, while the Visual ones fold it in at each level. SetParent
 * keeps parent_ and the parent's children_ in step.
 */
#include "platform/core/transform.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"

namespace eng {

// Scales, rotates, then moves the point and passes it up to the root: scale 2, no rotation and
// position (5, 0, 0) take (1, 0, 0) to (7, 0, 0).
Vec3 Transform::Apply(Vec3 p, bool visual) const {
  Vec3 s = localScale;
  Quat r = localRotation;
  Vec3 t = localPosition;
  if (visual) {
    s = s.Scaled(this->visual.scale);
    r = r * Quat::Euler(this->visual.euler);
    t = t + this->visual.offset;
  }
  Vec3 out = r.Rotate(p.Scaled(s)) + t;
  return parent_ ? parent_->Apply(out, visual) : out;
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Apply(local, false); }

Vec3 Transform::position() const { return parent_ ? parent_->Apply(localPosition, false) : localPosition; }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  // Undoes Apply backwards, so the outermost parent comes off first.
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = p - localPosition;
  // The conjugate is the inverse only for a unit quaternion.
  Quat inv{-localRotation.x, -localRotation.y, -localRotation.z, localRotation.w};
  p = inv.Rotate(p);
  // An axis scaled to zero can't be undone; it yields 0 instead of infinity or NaN.
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(p.x, localScale.x), div(p.y, localScale.y), div(p.z, localScale.z)};
}

void Transform::SetPosition(Vec3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quat world) {
  if (!parent_) {
    localRotation = world;
    return;
  }
  Quat p = parent_->rotation();
  localRotation = Quat{-p.x, -p.y, -p.z, p.w} * world;
}

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale().Scaled(localScale) : localScale; }

Vec3 Transform::VisualPosition() const {
  Vec3 t = localPosition + visual.offset;
  return parent_ ? parent_->Apply(t, true) : t;
}

Quat Transform::VisualRotation() const {
  Quat r = localRotation * Quat::Euler(visual.euler);
  return parent_ ? parent_->VisualRotation() * r : r;
}

Vec3 Transform::VisualScale() const {
  Vec3 s = localScale.Scaled(visual.scale);
  return parent_ ? parent_->VisualScale().Scaled(s) : s;
}

float Transform::VisualAlpha() const { return parent_ ? parent_->VisualAlpha() * visual.alpha : visual.alpha; }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  // Read while the old parent is still linked; localScale is not adjusted, so the world scale may
  // change.
  Vec3 world = position();
  Quat worldRot = rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(world);
    SetRotation(worldRot);
  }
  if (Engine::Exists()) Engine::Get().OnParentChanged();
  if (owner_) owner_->SyncActiveInHierarchy();
}

Transform* Transform::Find(const std::string& childName) const {
  for (auto* c : children_)
    if (c->gameObject()->name == childName) return c;
  return nullptr;
}

void Transform::DetachChildren() {
  // A copy, because each SetParent erases from children_ during the loop.
  auto kids = children_;
  for (auto* c : kids) c->SetParent(nullptr);
}

}  // namespace eng
