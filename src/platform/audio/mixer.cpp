/*
 * Mixes playing clips into 16-bit output, with a limiter that keeps loud sums from clipping.
 * Render works in blocks: each voice adds its resampled, gain-ramped samples to a float buffer,
 * finished voices are removed, and the limiter runs over the sum before it is converted. Play,
 * Stop and SetVolume only set up a voice or its target; the sound follows during later Render
 * calls. The limiter carries its delay and gain from block to block, so it must see the blocks in
 * order.
 */
#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

// ------------------------------------------------------------ limiter

Limiter::Limiter(int channels, int sampleRate, float ceiling, float lookaheadSeconds, float releaseSeconds)
    : channels_(std::max(1, channels)),
      window_(std::max(1, static_cast<int>(std::lround(lookaheadSeconds * static_cast<float>(sampleRate))))),
      ceiling_(ceiling),
      release_(1 - std::exp(-1 / std::max(1.0f, releaseSeconds * static_cast<float>(sampleRate)))),
      delay_(static_cast<std::size_t>(window_ * channels_), 0.0f),
      floor_(static_cast<std::size_t>(window_), 1.0f),
      floorSum_(window_),
      queue_(static_cast<std::size_t>(window_)) {}

// Works in place and delays the sound by window_ - 1 frames, which is the time it has to lower the
// gain before a peak comes out.
void Limiter::Process(float* samples, int frames) {
  const std::size_t w = static_cast<std::size_t>(window_), ch = static_cast<std::size_t>(channels_);
  for (int f = 0; f < frames; ++f) {
    float* frame = samples + static_cast<std::size_t>(f) * ch;
    float peak = 0;
    for (std::size_t c = 0; c < ch; ++c) peak = std::max(peak, std::abs(frame[c]));
    // One gain serves all channels, so the stereo image stays put. A peak of 1.8 under a ceiling
    // of 0.9 needs 0.5.
    float need = peak > ceiling_ ? ceiling_ / peak : 1.0f;

    // The smallest need over the window, by a queue whose gains rise front to back.
    while (qSize_ > 0 && queue_[static_cast<std::size_t>(qFront_)].first <= n_ - window_) {
      qFront_ = (qFront_ + 1) % window_;
      --qSize_;
    }
    while (qSize_ > 0 && queue_[static_cast<std::size_t>(qFront_ + qSize_ - 1) % w].second >= need) --qSize_;
    queue_[static_cast<std::size_t>(qFront_ + qSize_) % w] = {n_, need};
    ++qSize_;
    float lowest = queue_[static_cast<std::size_t>(qFront_)].second;
    // Drops at once but recovers gradually: with a release_ of 0.001, a gain of 0.5 moves to
    // 0.5005 in the next frame.
    held_ = std::min(lowest, held_ + (1 - held_) * release_);

    // The mean of the last window of floors: no more than the need of the
    // frame that comes out now, since each of them covers it.
    std::size_t slot = static_cast<std::size_t>(n_ % window_);
    floorSum_ += held_ - floor_[slot];
    floor_[slot] = held_;
    // Adding and subtracting gathers rounding errors, so the sum is rebuilt once per window.
    if (slot == 0) {
      floorSum_ = 0;
      for (float v : floor_) floorSum_ += v;
    }
    gain_ = static_cast<float>(floorSum_ / static_cast<double>(window_));

    float* held = delay_.data() + slot * ch;
    const float* out = delay_.data() + static_cast<std::size_t>((n_ + 1) % window_) * ch;
    // Stores the new frame before reading the oldest one: with a window of one frame both are the
    // same slot.
    for (std::size_t c = 0; c < ch; ++c) held[c] = frame[c];
    for (std::size_t c = 0; c < ch; ++c) frame[c] = out[c] * gain_;
    ++n_;
  }
}

// ------------------------------------------------------------ mixer

namespace {
constexpr float kRampSeconds = 0.004f;
constexpr int kBlock = 512;
}  // namespace

SoftMixer::SoftMixer(int channels, int sampleRate)
    : channels_(std::max(1, channels)),
      rate_(std::max(1, sampleRate)),
      ramp_(1 / (kRampSeconds * static_cast<float>(rate_))),
      buf_(static_cast<std::size_t>(kBlock * channels_)),
      limiter_(channels_, rate_) {}

bool SoftMixer::Play(VoiceId id, const ClipPtr& clip, float volume, bool loop) {
  if (!clip || clip->frames() == 0 || clip->channels <= 0) return false;
  Voice v;
  v.id = id;
  v.clip = clip;
  // Source frames per output frame: a 22050 clip on a 44100 mixer advances by 0.5.
  v.step = static_cast<double>(clip->sampleRate) / rate_;
  v.loop = loop;
  v.target = std::clamp(volume, 0.0f, 1.0f);
  // A clip's own attack starts it cleanly; a loop restarted mid-wave has none.
  v.gain = loop ? 0 : v.target;
  voices_.push_back(std::move(v));
  return true;
}

// Only marks the voice, which fades out over the next rendered frames; cutting it dead would
// click. IsPlaying reports false straight away.
void SoftMixer::Stop(VoiceId voice) {
  for (auto& v : voices_)
    if (v.id == voice) v.stopping = true;
}

void SoftMixer::SetVolume(VoiceId voice, float volume) {
  for (auto& v : voices_)
    if (v.id == voice) v.target = std::clamp(volume, 0.0f, 1.0f);
}

bool SoftMixer::IsPlaying(VoiceId voice) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice && !v.stopping; });
}

void SoftMixer::StopAll() {
  for (auto& v : voices_) v.stopping = true;
}

int SoftMixer::voices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.stopping; }));
}

void SoftMixer::MixVoice(Voice& v, float* buf, int frames) {
  const AudioClip& c = *v.clip;
  const int n = c.frames(), cc = c.channels;
  const float scale = 1.0f / 32768.0f;
  for (int f = 0; f < frames; ++f) {
    if (v.position >= n) {
      if (!v.loop) return;
      // Keeps the fraction past the end, so a resampled loop stays in time.
      v.position = std::fmod(v.position, static_cast<double>(n));
    }
    float want = v.stopping ? 0 : v.target;
    // Moves by at most ramp_ a frame and stops exactly at the target. At 44100 a full fade takes
    // about 177 frames.
    v.gain = v.gain < want ? std::min(want, v.gain + ramp_) : std::max(want, v.gain - ramp_);
    if (v.stopping && v.gain <= 0) return;
    int i = static_cast<int>(v.position);
    float frac = static_cast<float>(v.position - i);
    // A loop blends its last frame into its first; a one-shot blends it into silence.
    int next = i + 1 < n ? i + 1 : v.loop ? 0 : -1;
    for (int ch = 0; ch < channels_; ++ch) {
      // Mono feeds every output channel; outputs beyond the clip's channels repeat its last one.
      int sc = cc == 1 ? 0 : std::min(ch, cc - 1);
      float a = c.samples[static_cast<std::size_t>(i * cc + sc)];
      float b = next >= 0 ? c.samples[static_cast<std::size_t>(next * cc + sc)] : 0.0f;
      buf[static_cast<std::size_t>(f * channels_ + ch)] += (a + (b - a) * frac) * scale * v.gain;
    }
    v.position += v.step;
  }
}

void SoftMixer::Render(std::int16_t* out, int frames) {
  while (frames > 0) {
    int block = std::min(frames, kBlock);
    std::fill(buf_.begin(), buf_.begin() + block * channels_, 0.0f);
    for (auto& v : voices_) MixVoice(v, buf_.data(), block);
    // Done after mixing, so a stopped voice stays until its fade has reached zero.
    std::erase_if(voices_, [](const Voice& v) {
      return (v.stopping && v.gain <= 0) || (!v.loop && v.position >= v.clip->frames());
    });
    // Runs even when no voice is left, since the tail of the last sound is still in its delay.
    limiter_.Process(buf_.data(), block);
    for (int i = 0; i < block * channels_; ++i)
      out[i] = static_cast<std::int16_t>(std::lround(std::clamp(buf_[static_cast<std::size_t>(i)], -1.0f, 1.0f) * 32767));
    out += block * channels_;
    frames -= block;
  }
}

}  // namespace eng
