// The rest of the system services: the instance and its resource folder,
// plain files, text case, sound, help, the clock and the generator.
//
// Sections:
//   1. Layer state, instances and resource files
//   2. Plain files and text case
//   3. Sound
//   4. Help
//   5. Clock and generator
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "layer.h"

#ifdef ZV_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

// ---------------------------------------------------------------------------
// 1. Layer state, instances and resource files
// ---------------------------------------------------------------------------

Layer& layer() {
  // Made on first use, so other static initialisers may call this, and never deleted, so code that
  // runs during exit still finds it.
  static auto* state = new Layer();
  return *state;
}

// Empty means no override. CreateInstance reads it once, so a change affects only instances made
// afterwards.
std::string& resource_dir_override() {
  static auto* dir = new std::string();
  return *dir;
}

std::string& config_dir_override() {
  static auto* dir = new std::string();
  return *dir;
}

namespace {

// The instance made last; resource_file falls back on it when a caller passes null.
HINSTANCE& current_instance() {
  static HINSTANCE instance = nullptr;
  return instance;
}

// Every instance made, so that a test that starts the program many times in
// one process can free them (free_instances).
std::vector<HINSTANCE>& made_instances() {
  static auto* instances = new std::vector<HINSTANCE>();
  return *instances;
}

bool is_folder(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as one.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string executable_folder() {
  char buffer[4096];
  // readlink adds no terminator, so the string below is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  // For /opt/game/bin/prog this gives /opt/game/bin, without a trailing slash.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool same_name(const char* a, const char* b) {
  // A null name matches nothing, not even another null.
  if (a == nullptr || b == nullptr) return false;
  for (;; ++a, ++b) {
    auto x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    // Only A to Z are folded, independent of the locale: "Miss.WAV" equals "miss.wav", while other
    // bytes must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

bool live_window(HWND window) {
  if (window == nullptr) return false;
  auto& all = layer().windows;
  // The list is searched by address first, and alive is read only when the pointer was found, so a
  // handle to a deleted window that has left the list is not dereferenced.
  return std::find(all.begin(), all.end(), window) != all.end() && window->alive;
}

namespace {

// A file of the resource table that the folder lacks is told on stderr, one
// line each, when the real program starts: the program itself only shows a
// panic box for a missing hand picture, and a missing sound or help page
// would go unnoticed.
void report_missing_files(const Instance& instance) {
  // Scripted runs stay quiet.
  if (layer().scripted || instance.resources == nullptr) return;
  for (int i = 0; i < instance.resources->file_count; ++i) {
    const FileResource& file = instance.resources->files[i];
    if (file.path == nullptr) continue;
    std::string path = instance.folder + "/" + file.path;
    if (::access(path.c_str(), R_OK) != 0)
      std::fprintf(stderr, "zorvanta: missing resource file %s\n", path.c_str());
  }
}

}  // namespace

HINSTANCE CreateInstance(const ResourceTable* resources) {
  auto* instance = new Instance();
  instance->resources = resources;
  std::string installed = executable_folder() + "/../share/zorvanta";
  // An override wins, then the installed folder next to the executable's own, then the source
  // tree. The test for an empty executable folder matters because the installed path would
  // otherwise start at the file system root.
  if (!resource_dir_override().empty()) {
    instance->folder = resource_dir_override();
  } else if (!executable_folder().empty() && is_folder(installed)) {
    instance->folder = installed;
  } else {
    instance->folder = ZV_SOURCE_RESOURCES;
  }
  current_instance() = instance;
  made_instances().push_back(instance);
  report_missing_files(*instance);
  return instance;
}

// Also ends the life of the strings that ResourcePath handed out, since they belong to the
// instances. The current instance is set to null so that a later resource_file call returns an
// empty string instead of reading freed memory.
void free_instances() {
  for (HINSTANCE instance : made_instances()) delete instance;
  made_instances().clear();
  current_instance() = nullptr;
}

const char* ResourcePath(HINSTANCE instance, const char* relative) {
  if (instance == nullptr || instance->folder.empty()) return "";
  // The string is stored in the instance because the caller receives only a pointer to its
  // characters. A null relative name gives the folder with a slash after it.
  instance->paths.push_back(instance->folder + "/" + (relative != nullptr ? relative : ""));
  return instance->paths.back().c_str();
}

// The full path of the named file resource of that kind ("" when the table
// has none). Names match regardless of case.
std::string resource_file(HINSTANCE instance, FileResourceKind kind, const char* name) {
  if (instance == nullptr) instance = current_instance();
  if (instance == nullptr || instance->resources == nullptr || name == nullptr) return std::string();
  const ResourceTable& table = *instance->resources;
  for (int i = 0; i < table.file_count; ++i) {
    const FileResource& file = table.files[i];
    // The first match in table order wins; entries without a name or a path are passed over. The
    // result is not checked against the disk.
    if (file.kind == kind && file.name != nullptr && file.path != nullptr && same_name(file.name, name)) {
      return instance->folder + "/" + file.path;
    }
  }
  return std::string();
}

// ---------------------------------------------------------------------------
// 2. Plain files and text case
// ---------------------------------------------------------------------------

HFILE _lopen(const char* path, int mode) {
  if (path == nullptr) return HFILE_ERROR;
  // The low two bits hold the Windows access mode: 1 writes, 2 reads and writes, anything else
  // reads. Higher bits, such as sharing modes, are ignored, and a missing file is not created.
  int flags = (mode & 3) == 1 ? O_WRONLY : (mode & 3) == 2 ? O_RDWR : O_RDONLY;
  int fd = ::open(path, flags | O_CLOEXEC);
  return fd < 0 ? HFILE_ERROR : fd;
}

// Keeps reading until the buffer is full or the file ends, because one read may return less than
// was asked for. A short count therefore means the end of the file or an error after some bytes;
// 0xFFFFFFFF means an error before the first.
UINT _lread(HFILE file, void* buffer, UINT size) {
  if (file < 0 || (buffer == nullptr && size > 0)) return 0xFFFFFFFF;
  auto* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < size) {
    ssize_t n = ::read(file, out + done, size - done);
    // A signal interrupted the call before any byte was moved, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : 0xFFFFFFFF;
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

HFILE _lclose(HFILE file) {
  return file >= 0 && ::close(file) == 0 ? 0 : HFILE_ERROR;
}

UINT AnsiUpperBuff(char* buffer, UINT length) {
  if (buffer == nullptr) return 0;
  for (UINT i = 0; i < length; ++i) {
    auto c = static_cast<unsigned char>(buffer[i]);
    // These are the Shift-JIS lead bytes. A trail byte may have the value of a small letter: in
    // the pair 0x83 0x61, raising 0x61 to 0x41 would turn it into another character.
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;  // the trail byte of a double-byte character stays as it is
    } else if (c >= 'a' && c <= 'z') {
      buffer[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return length;
}

// ---------------------------------------------------------------------------
// 3. Sound
// ---------------------------------------------------------------------------

namespace {

// One worker thread plays; a new sound cuts the one playing, as the
// asynchronous wave call does. The caller only hands over a path.
struct SoundPlayer {
  // Guards the four fields below, which the callers and the worker share.
  std::mutex lock;
  std::condition_variable wake;
  // Holds only the newest request; an empty path asks for silence.
  std::string next;
  // Goes up with every request, so a worker that remembers an older number knows that its sound
  // has been replaced.
  unsigned generation = 0;
  bool running = false;
};

SoundPlayer& player() {
  // Never deleted, because the detached worker may still use the lock while the process exits.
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
  // The bytes are read as unsigned so that values from 0x80 do not turn negative, and the top one
  // is widened before the shift to stay clear of the sign bit of int. The bytes 44 AC 00 00 give
  // 44100.
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t le16(const char* p) {
  auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

// PCM wave files of 8 or 16 bits; anything else is not played.
bool read_wave(const std::string& path, Wave& wave) {
  constexpr off_t MAX_WAVE_BYTES = 32 * 1024 * 1024;
  // O_NONBLOCK keeps the open from hanging on a named pipe before the check for a regular file can
  // refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MAX_WAVE_BYTES || info.st_size < 12) {
    ::close(fd);
    return false;
  }
  std::string data(static_cast<size_t>(info.st_size), '\0');
  UINT got = _lread(fd, data.data(), static_cast<UINT>(data.size()));
  ::close(fd);
  if (got == 0xFFFFFFFF) return false;
  // The file may have shrunk since fstat, so only the bytes that arrived are kept and the header
  // length is tested again.
  data.resize(got);
  if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0) return false;
  bool have_format = false;
  // Each chunk is a four-byte name, a four-byte size and a body. The condition guarantees a
  // complete chunk header, so the subtraction for the available bytes cannot go below zero.
  for (size_t at = 12; at + 8 <= data.size();) {
    uint32_t size = le32(&data[at + 4]);
    size_t body = at + 8;
    // A size larger than the rest of the file is cut to what is there, so a truncated data chunk
    // still plays.
    size_t available = std::min<size_t>(size, data.size() - body);
    if (data.compare(at, 4, "fmt ") == 0 && available >= 16) {
      uint16_t format = le16(&data[body]);
      wave.channels = le16(&data[body + 2]);
      wave.rate = static_cast<int>(le32(&data[body + 4]));
      wave.bits = le16(&data[body + 14]);
      // 1 is plain PCM and 0xFFFE the extensible form of the header.
      have_format = format == 1 || format == 0xFFFE;
    } else if (data.compare(at, 4, "data") == 0) {
      wave.samples = data.substr(body, available);
    }
    // Bodies of odd length are followed by a pad byte: a 5-byte body at 20 puts the next chunk at
    // 26.
    at = body + available + (available & 1);
  }
  // Besides refusing other formats, these limits keep the frame size in play from being zero,
  // which it divides by.
  return have_format && (wave.bits == 8 || wave.bits == 16) && wave.channels >= 1 && wave.channels <= 8 &&
         wave.rate >= 1000 && wave.rate <= 192000 && !wave.samples.empty();
}

void silent_alsa(const char*, int, const char*, int, const char*, ...) {}

// Runs on the worker until the samples end, the device fails or the shared generation differs from
// the one given. Failures end it silently.
void play(const std::string& path, unsigned generation) {
  Wave wave;
  if (!read_wave(path, wave)) return;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
  // Wave files store 8-bit samples unsigned and 16-bit samples signed, low byte first.
  snd_pcm_format_t format = wave.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  // The last two arguments allow ALSA to resample and ask for a latency of 100000 microseconds, a
  // tenth of a second.
  if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(wave.channels),
                         static_cast<unsigned>(wave.rate), 1, 100000) < 0) {
    snd_pcm_close(pcm);
    return;
  }
  // 16-bit stereo gives 2 * 16 / 8 = 4 bytes. The division below drops an incomplete frame at the
  // end.
  size_t frame_bytes = static_cast<size_t>(wave.channels * wave.bits / 8);
  size_t frames = wave.samples.size() / frame_bytes;
  size_t done = 0;
  bool cut = false;
  while (done < frames) {
    {
      // Held only for the comparison, not for the write, so start_sound does not wait for the
      // audio device.
      std::lock_guard<std::mutex> hold(player().lock);
      if (player().generation != generation) {
        cut = true;
        break;
      }
    }
    // The size of a chunk bounds the work between two checks for a newer sound: 1024 frames at
    // 44100 a second last about 23 milliseconds.
    size_t chunk = std::min<size_t>(frames - done, 1024);
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, wave.samples.data() + done * frame_bytes, chunk);
    // A successful recovery returns 0, so done stays where it was and the same chunk is written
    // again.
    if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
    if (n < 0) break;
    done += static_cast<size_t>(n);
  }
  // Dropping discards what is still buffered, so the new sound starts promptly; draining waits
  // until the buffer has been heard.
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
      // The condition is tested before sleeping, so a request made while the thread was starting
      // or playing is not lost. Several requests in that time collapse into the newest.
      p.wake.wait(hold, [&] { return p.generation != played; });
      path = p.next;
      // Taken under the same lock as the path, so the number belongs to that path and play can
      // tell when it is out of date.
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
  // Tested and set under the lock, so two callers cannot start two workers. The thread is made at
  // the first request and serves all later ones.
  if (!p.running) {
    p.running = true;
    std::thread(sound_worker).detach();
  }
#endif
  p.wake.notify_one();
}

}  // namespace

// The name is a wave resource of the program or a path. Playing happens on
// the worker thread; without an audio device nothing is heard.
BOOL sndPlaySound(const char* name, UINT) {
  if (name == nullptr) {
    // The empty path raises the generation, which cuts the current sound without starting another.
    // A scripted run records nothing for it.
    if (!layer().scripted) start_sound(std::string());
    return TRUE;
  }
  // Recorded before the name is looked up, so a test sees names that have no file too.
  if (layer().scripted) {
    layer().sounds.push_back(name);
    return TRUE;
  }
  std::string path = resource_file(nullptr, FileResourceKind::Other, name);
  if (path.empty()) path = name;
  // A file that cannot be read is reported here, before start_sound, so the sound already playing
  // goes on.
  if (::access(path.c_str(), R_OK) != 0) return FALSE;
  start_sound(path);
  return TRUE;
}

// ---------------------------------------------------------------------------
// 4. Help
// ---------------------------------------------------------------------------

namespace {

// Null until the first page is shown; afterwards the same window is used again for later requests.
QTextBrowser*& help_window() {
  static QTextBrowser* window = nullptr;
  return window;
}

constexpr UINT HELP_QUIT = 2;

}  // namespace

void close_help_window() {
  // Closing only hides the window, as it is not set to delete itself, so the pointer stays valid
  // for the next WinHelp.
  if (help_window() != nullptr) help_window()->close();
}

// The help file is a page of the program's resources, shown in a window of
// the program at its top.
BOOL WinHelp(HWND, const char* file, UINT command, DWORD) {
  // Counted ahead of every early return, so scripted runs and quit commands are recorded as well.
  ++layer().help_requests;
  layer().help_file = file != nullptr ? file : "";
  if (layer().scripted || qApp == nullptr) return TRUE;
  if (command == HELP_QUIT) {
    close_help_window();
    return TRUE;
  }
  std::string path = resource_file(nullptr, FileResourceKind::Other, file);
  if (path.empty() && file != nullptr) path = file;
  QTextBrowser*& browser = help_window();
  if (browser == nullptr) {
    browser = new QTextBrowser();
    // An open help window does not keep the program running once its other windows are closed.
    browser->setAttribute(Qt::WA_QuitOnClose, false);
    browser->setOpenExternalLinks(true);
    browser->resize(640, 560);
  }
  if (::access(path.c_str(), R_OK) == 0) {
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    browser->setWindowTitle(browser->documentTitle());
  } else {
    browser->setPlainText(QString::fromUtf8("ヘルプファイルが見つかりません: ") +
                          QString::fromStdString(path));
  }
  // The window is reused, so it could otherwise keep the scroll position of an earlier visit.
  browser->verticalScrollBar()->setValue(0);
  browser->show();
  browser->raise();
  browser->activateWindow();
  return TRUE;
}

// ---------------------------------------------------------------------------
// 5. Clock and generator
// ---------------------------------------------------------------------------

namespace {

struct Clock {
  // A separate flag, because 0 is a valid time to set.
  bool set = false;
  long seconds = 0;
};

Clock& test_clock() {
  static Clock clock;
  return clock;
}

uint32_t& generator_state() {
  static uint32_t state = 1;
  return state;
}

}  // namespace

// From here on platform_time returns this value and stands still until the next call.
void set_layer_clock(long seconds) {
  test_clock().set = true;
  test_clock().seconds = seconds;
}

// 1 is also the starting state, so the numbers repeat those of a fresh process that has not been
// seeded.
void reset_generator() {
  generator_state() = 1;
}

long platform_time() {
  return test_clock().set ? test_clock().seconds : static_cast<long>(std::time(nullptr));
}

void platform_srand(unsigned seed) {
  generator_state() = seed;
}

int platform_rand() {
  uint32_t& state = generator_state();
  // The state wraps modulo 2 to the 32nd. Bits 16 to 30 form the result, from 0 to 32767, because
  // the low bits of such a generator repeat quickly. From state 1 the new state is 22695478 and
  // the result 346.
  state = state * 22695477u + 1u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}
