// The miss sound: one worker thread plays a wave file through ALSA, so that
// the caller never waits; a new sound cuts the one playing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "backend.h"

#ifdef ZV_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace {

// One worker thread plays; a new sound cuts the one playing, as the
// asynchronous wave call does. The caller only hands over a path.
struct SoundPlayer {
  std::mutex lock;
  std::condition_variable wake;
  std::string next;
  unsigned generation = 0;
  bool running = false;
};

SoundPlayer& player() {
  static auto* p = new SoundPlayer();
  return *p;
}

#ifdef ZV_HAVE_ALSA

struct Wave {
  int channels = 0, rate = 0, bits = 0;
  std::string samples;
};

uint32_t le32(const char* p) {
  auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t le16(const char* p) {
  auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

// PCM wave files of 8 or 16 bits; anything else is not played.
bool read_wave(const std::string& path, Wave& wave) {
  constexpr size_t MAX_WAVE_BYTES = 32 * 1024 * 1024;
  std::string data;
  if (read_outside_file(path, MAX_WAVE_BYTES, OutsideCap::Whole, data) != OutsideRead::Ok) return false;
  if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0) return false;
  bool have_format = false;
  for (size_t at = 12; at + 8 <= data.size();) {
    uint32_t size = le32(&data[at + 4]);
    size_t body = at + 8;
    size_t available = std::min<size_t>(size, data.size() - body);
    if (data.compare(at, 4, "fmt ") == 0 && available >= 16) {
      uint16_t format = le16(&data[body]);
      wave.channels = le16(&data[body + 2]);
      wave.rate = static_cast<int>(le32(&data[body + 4]));
      wave.bits = le16(&data[body + 14]);
      have_format = format == 1 || format == 0xFFFE;
    } else if (data.compare(at, 4, "data") == 0) {
      wave.samples = data.substr(body, available);
    }
    at = body + available + (available & 1);
  }
  return have_format && (wave.bits == 8 || wave.bits == 16) && wave.channels >= 1 && wave.channels <= 8 &&
         wave.rate >= 1000 && wave.rate <= 192000 && !wave.samples.empty();
}

void silent_alsa(const char*, int, const char*, int, const char*, ...) {}

void play(const std::string& path, unsigned generation) {
  Wave wave;
  if (!read_wave(path, wave)) return;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
  snd_pcm_format_t format = wave.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(wave.channels),
                         static_cast<unsigned>(wave.rate), 1, 100000) < 0) {
    snd_pcm_close(pcm);
    return;
  }
  size_t frame_bytes = static_cast<size_t>(wave.channels * wave.bits / 8);
  size_t frames = wave.samples.size() / frame_bytes;
  size_t done = 0;
  bool cut = false;
  while (done < frames) {
    {
      std::lock_guard<std::mutex> hold(player().lock);
      if (player().generation != generation) {
        cut = true;
        break;
      }
    }
    size_t chunk = std::min<size_t>(frames - done, 1024);
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, wave.samples.data() + done * frame_bytes, chunk);
    if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
    if (n < 0) break;
    done += static_cast<size_t>(n);
  }
  if (cut) {
    snd_pcm_drop(pcm);
  } else {
    snd_pcm_drain(pcm);
  }
  snd_pcm_close(pcm);
}

void sound_worker() {
  snd_lib_error_set_handler(silent_alsa);
  SoundPlayer& p = player();
  unsigned played = 0;
  for (;;) {
    std::string path;
    unsigned generation;
    {
      std::unique_lock<std::mutex> hold(p.lock);
      p.wake.wait(hold, [&] { return p.generation != played; });
      path = p.next;
      generation = played = p.generation;
    }
    if (!path.empty()) play(path, generation);
  }
}

#endif

void start_sound(const std::string& path) {
  SoundPlayer& p = player();
  std::lock_guard<std::mutex> hold(p.lock);
  p.next = path;
  ++p.generation;
#ifdef ZV_HAVE_ALSA
  if (!p.running) {
    p.running = true;
    std::thread(sound_worker).detach();
  }
#endif
  p.wake.notify_one();
}

}  // namespace

BOOL sndPlaySound(const char* name, UINT) {
  return backend().play_sound(name);
}

// The name is a wave resource of the program or a path; none stops the
// sound playing. Playing happens on the worker thread; without an audio
// device nothing is heard.
BOOL play_sound_file(const char* name) {
  if (name == nullptr) {
    start_sound(std::string());
    return TRUE;
  }
  std::string path = resource_file(nullptr, FileResourceKind::Other, name);
  if (path.empty()) path = name;
  if (::access(path.c_str(), R_OK) != 0) return FALSE;
  start_sound(path);
  return TRUE;
}
