#include "platform/backends/headless/headless_backend.hpp"

#include "platform/render/frame_builder.hpp"
#include "platform/render/text.hpp"

namespace eng {

const FrameRecord& HeadlessBackend::Screen(Engine& e) {
  if (builtAt_ != frames_ || screen_.screenSize != e.screenSize) {
    BuildFrame(e, screen_);
    FontCache::Instance().EndFrame();  // layouts age out as they do when drawn
    builtAt_ = frames_;
  }
  return screen_;
}

}  // namespace eng
