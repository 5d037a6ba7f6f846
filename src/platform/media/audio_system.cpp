/*
 * Holds a runtime's audio bookkeeping: clip lengths read on first use, a bounded log of started
 * sounds and a queue of delayed starts. AudioSource calls in to look up, record and schedule;
 * OnFrame calls back into StartNow when a queued start falls due, and that start lands in the same
 * log.
 */
#include "platform/media/audio_system.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/time.h"
#include "platform/media/audio_source.h"

namespace kora {

AudioSystem::AudioSystem() {
    plays_.reserve(256);
    pending_.reserve(16);
    Runtime::Get().AddSystem(this);
}

AudioSystem::~AudioSystem() {
    // Current can be null, and then there is nothing to unregister from.
    if (Runtime* r = Runtime::Current()) r->RemoveSystem(this);
}

AudioSystem& AudioSystem::Get() {
    return Runtime::Get().Service<AudioSystem>();
}

void AudioSystem::SetMasterVolume(float volume) {
    masterVolume_ = Mathf::Clamp01(volume);
}

void AudioSystem::LoadClips() {
    // Set before reading, so a missing or malformed file is not tried again at each lookup; the
    // table just stays empty.
    clipsLoaded_ = true;
    Runtime& rt = Runtime::Get();
    if (!rt.content().Exists("AudioClips.json")) return;
    std::string error;
    JsonPtr json = rt.content().ReadJson("AudioClips.json", &error);
    if (!json || !json->is_object()) {
        Debug::LogError("content/AudioClips.json: " + (json ? std::string("expected an object") : error));
        return;
    }
    for (auto it = json->begin(); it != json->end(); ++it) {
        if (!it.value().is_number() || it.value().get<float>() < 0) {
            Debug::LogError("content/AudioClips.json: " + it.key() + ": expected a length in seconds");
            // A bad entry is skipped alone; the other clips still load.
            continue;
        }
        clipLengths_[it.key()] = it.value().get<float>();
    }
}

bool AudioSystem::HasClip(std::string_view clip) {
    if (!clipsLoaded_) LoadClips();
    return clipLengths_.find(clip) != clipLengths_.end();
}

float AudioSystem::ClipLength(std::string_view clip) {
    if (!clipsLoaded_) LoadClips();
    auto it = clipLengths_.find(clip);
    if (it != clipLengths_.end()) return it->second;
    if (std::find(warned_.begin(), warned_.end(), clip) == warned_.end()) {
        warned_.emplace_back(clip);
        Debug::LogWarning("Audio: no clip named '" + std::string(clip) + "' in content/AudioClips.json");
    }
    return 0.0f;
}

void AudioSystem::Record(AudioPlay play) {
    play.masterVolume = masterVolume_;
    // Checking for empty keeps a recordLimit of 0 from erasing out of an empty vector; the log
    // then holds just the latest play.
    if (plays_.size() >= recordLimit && !plays_.empty()) plays_.erase(plays_.begin());
    plays_.push_back(std::move(play));
}

void AudioSystem::ScheduleStart(AudioSource* source, float at) {
    // A source has at most one pending start; the newest request replaces the earlier one.
    CancelStart(source);
    pending_.push_back({Ref<AudioSource>(source), at});
}

void AudioSystem::CancelStart(AudioSource* source) {
    // Also sweeps out entries whose source no longer exists.
    std::erase_if(pending_, [source](const Pending& p) { return !p.source || p.source.get() == source; });
}

void AudioSystem::OnFrame() {
    if (pending_.empty()) return;
    float now = Time::time();
    for (size_t i = 0; i < pending_.size();) {
        Pending p = pending_[i];
        if (!p.source) {
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (p.at > now) {
            ++i;
            continue;
        }
        // Copied and erased before the start, so the entry cannot fire twice. The index stays put
        // because the next entry slides into this slot.
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        p.source->StartNow();
    }
}

}  // namespace kora
