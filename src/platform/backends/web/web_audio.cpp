/*
 * Plays the mixer's output through a browser script node. The constructor opens the audio context,
 * builds the mixer at the context's sample rate and sets g_device; from then on the node's
 * callback calls cascade_audio_fill, which has that device render the next block. Voice calls go
 * to the mixer, or to fallback_ when no context could be opened.
 */
#include "platform/backends/web/web_audio.hpp"

#include <emscripten.h>

#include "platform/core/log.hpp"

namespace eng::web {

namespace {

WebAudioDevice* g_device = nullptr;

// Makes the context and its script node; the sample rate, or 0 without Web Audio.
EM_JS(int, OpenContext, (int blockFrames), {
  var Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return 0;
  var ctx;
  try {
    ctx = new Ctx();
  } catch (e) {
    return 0;
  }
  var node = ctx.createScriptProcessor(blockFrames, 0, 2);
  node.onaudioprocess = function(ev) {
    var out = ev.outputBuffer;
    var n = out.length;
    // The call returns a byte address, while HEAP16 counts in 16-bit samples, hence the halving:
    // address 4096 is index 2048.
    var p = _cascade_audio_fill(n) >> 1;
    var l = out.getChannelData(0), r = out.getChannelData(1);
    for (var i = 0; i < n; i++) {
      // Samples alternate left and right, and dividing by 32768 brings them into the range from -1
      // to just under 1: 16384 becomes 0.5.
      l[i] = HEAP16[p + 2 * i] / 32768;
      r[i] = HEAP16[p + 2 * i + 1] / 32768;
    }
  };
  node.connect(ctx.destination);
  var wake = function() {
    if (ctx.state === "suspended" && !document.hidden) ctx.resume();
  };
  ["pointerdown", "touchstart", "mousedown", "keydown"].forEach(function(t) {
    window.addEventListener(t, wake, true);
  });
  document.addEventListener("visibilitychange", function() {
    if (document.hidden)
      ctx.suspend();
    else
      wake();
  });
  Module.cascadeAudio = {ctx : ctx, node : node};
  return ctx.sampleRate | 0;
});

// The callback is cleared before the node and context go, so no further block is asked for. A
// second call finds null and does nothing.
EM_JS(void, CloseContext, (), {
  var a = Module.cascadeAudio;
  if (!a) return;
  a.node.onaudioprocess = null;
  a.node.disconnect();
  a.ctx.close();
  Module.cascadeAudio = null;
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* cascade_audio_fill(int frames) {
  static const std::int16_t silence[2 * 16384] = {};
  if (!g_device || frames > 16384) return silence;
  return g_device->Render(frames);
}

WebAudioDevice::WebAudioDevice() {
  // 2048 frames (about 43 ms): the node runs between animation frames on the
  // page's one thread, so it needs some slack.
  const int rate = OpenContext(2048);
  if (rate <= 0) {
    Log::Warning("Audio: no Web Audio here, playing silently");
    return;
  }
  open_ = true;
  mixer_ = std::make_unique<SoftMixer>(2, rate);
  g_device = this;
  Log::Info(Str("Audio: Web Audio at ", rate, " Hz, 2 channels"));
}

WebAudioDevice::~WebAudioDevice() {
  if (!open_) return;
  g_device = nullptr;
  CloseContext();
}

// Two samples a frame, so 2048 frames fill 4096. The pointer leads into block_ and holds only
// until the next Render or the device's end.
const std::int16_t* WebAudioDevice::Render(int frames) {
  block_.resize(static_cast<std::size_t>(frames) * 2);
  mixer_->Render(block_.data(), frames);
  return block_.data();
}

VoiceId WebAudioDevice::Play(const ClipPtr& clip, float volume, bool loop) {
  if (!clip) return 0;
  if (!open_) return fallback_.Play(clip, volume, loop);
  VoiceId id = NextVoice();
  return mixer_->Play(id, clip, volume, loop) ? id : 0;
}

// open_ is settled in the constructor, so a voice id always goes back to the side that Play took
// it to.
void WebAudioDevice::Stop(VoiceId voice) {
  if (!open_) return fallback_.Stop(voice);
  mixer_->Stop(voice);
}

void WebAudioDevice::SetVolume(VoiceId voice, float volume) {
  if (!open_) return fallback_.SetVolume(voice, volume);
  mixer_->SetVolume(voice, volume);
}

bool WebAudioDevice::IsPlaying(VoiceId voice) const {
  if (!open_) return fallback_.IsPlaying(voice);
  return mixer_->IsPlaying(voice);
}

void WebAudioDevice::StopAll() {
  if (!open_) return fallback_.StopAll();
  mixer_->StopAll();
}

}  // namespace eng::web
