/*
 * Starts an X server, a window manager and the game as child processes and looks at the result
 * through command-line tools. An XServer comes first, and its display name is then handed to the
 * other classes and helpers. Each object keeps its child's process id and ends that child in its
 * destructor. Screenshots go through files in the server's temporary folder and are read back as
 * PPM.
 */
#include "support/xserver.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/runner.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits up to ms for the child to end; true when it did.
bool WaitFor(pid_t pid, int ms, int* status) {
  // Polls every 20 ms, because waitpid has no timeout of its own. A true result means the child
  // has been reaped, so its id must not be waited for or signalled again.
  for (int waited = 0; waited <= ms; waited += 20) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The child gets two seconds to end after SIGTERM. SIGKILL cannot be ignored, so the last wait may
// block, and it leaves no zombie behind.
void Kill(pid_t pid) {
  int status = 0;
  kill(pid, SIGTERM);
  if (WaitFor(pid, 2000, &status)) return;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// Returns the raw status from system, where 0 means success. The command is sent SIGTERM after 20
// seconds and SIGKILL 2 seconds later. In a pipeline the display setting and the deadline cover
// just the first program.
int Run(const std::string& command, const std::string& display = "") {
  const std::string env = display.empty() ? "" : "DISPLAY=" + display + " ";
  return std::system((env + "timeout -k 2 20 " + command).c_str());
}

// Xvfb writes its display number once it listens; the number is read with a deadline.
pid_t StartXvfb(int w, int h, bool whiteRoot, const std::string& dir, std::string* display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    // The child drops the read end but keeps the write end open across exec, as the server reports
    // its display number through it.
    close(fds[0]);
    // Append mode keeps the messages of earlier attempts in the same log.
    if (std::FILE* log = std::freopen((dir + "/xvfb.log").c_str(), "a", stderr)) (void)log;
    const std::string fd = std::to_string(fds[1]), screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    // No reset when the last client leaves: a resetting server refuses the next client for a moment.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           whiteRoot ? "-wr" : "-br", static_cast<char*>(nullptr));
    // Reached when exec fails. Unlike exit, _exit skips the static destructors, which would delete
    // the temporary root the parent is still using.
    _exit(127);
  }
  // With the parent's copy closed, a server that dies early gives end of file on the pipe instead
  // of a wait for the full deadline.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1) number += c;
  close(fds[0]);
  // The number counts only once its line is complete: "99" and a newline become ":99", while a
  // part-read number leaves display empty.
  if (!number.empty() && number.back() == '\n') *display = ":" + number.substr(0, number.size() - 1);
  return pid;
}

}  // namespace

XServer::XServer(int w, int h, bool whiteRoot) : dir_(MivoTempDir()) {
  for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
    std::string d;
    pid_ = StartXvfb(w, h, whiteRoot, dir_, &d);
    // Having a number is not enough: the server must also answer a real client before the display
    // is accepted.
    if (pid_ > 0 && !d.empty() && Run("xwd -root -silent -display " + d + " >/dev/null 2>&1") == 0) {
      display_ = d;
    } else if (pid_ > 0) {
      Kill(pid_);
      // Marks the child as gone, so the destructor does not signal an id that has been reaped.
      pid_ = -1;
    }
  }
  log_ = Slurp(dir_ + "/xvfb.log");
}

XServer::~XServer() {
  if (pid_ > 0) Kill(pid_);
}

bool XServer::WindowPng(const std::string& window, const std::string& png) const {
  return Run("xwd -silent -id " + window + " -display " + display_ + " >" + dir_ + "/window.xwd 2>/dev/null") == 0 &&
         Run("convert " + dir_ + "/window.xwd " + png + " 2>/dev/null") == 0;
}

bool XServer::Screenshot(int* w, int* h, std::vector<uint8_t>* rgb) const {
  const std::string shot = dir_ + "/shot.ppm";
  // An earlier picture must not be mistaken for this one.
  std::remove(shot.c_str());
  if (Run("xwd -root -silent -display " + display_ + " >" + dir_ + "/shot.xwd 2>/dev/null") != 0) return false;
  if (Run("convert " + dir_ + "/shot.xwd -depth 8 " + shot + " 2>/dev/null") != 0) return false;
  return ReadPpm(shot, w, h, rgb);
}

WindowManager::WindowManager(const std::string& display) {
  pid_ = fork();
  if (pid_ == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    if (std::FILE* log = std::freopen("/dev/null", "w", stderr)) (void)log;
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The selection owner answers once it manages the screen.
  for (int i = 0; i < 100 && pid_ > 0 && !running_; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The pipeline's status is that of grep, so 0 means the property was found. With 100 tries 50
    // ms apart, the pauses add up to at most 5 seconds.
    running_ = Run("xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0;
  }
}

WindowManager::~WindowManager() {
  if (pid_ > 0) Kill(pid_);
}

bool XDo(const std::string& display, const std::string& args) {
  return Run("xdotool " + args + " >/dev/null 2>&1 </dev/null", display) == 0;
}

std::string XDoLine(const std::string& display, const std::string& args) {
  std::FILE* p = popen(("DISPLAY=" + display + " timeout -k 2 20 xdotool " + args + " 2>/dev/null </dev/null").c_str(), "r");
  if (!p) return "";
  // Holds 255 characters and the closing zero; a longer line is cut there.
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  // pclose stands first so that the child is reaped whether or not a line was read.
  if (pclose(p) != 0 || !got) return "";
  std::string s = line;
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

bool XPointer(const std::string& display, int* x, int* y) {
  std::FILE* p = popen(("DISPLAY=" + display + " timeout -k 2 20 xdotool getmouselocation 2>/dev/null").c_str(), "r");
  if (!p) return false;
  const int got = std::fscanf(p, "x:%d y:%d", x, y);
  return pclose(p) == 0 && got == 2;
}

MivoProcess::MivoProcess(const std::string& binary, const std::string& game, const std::string& display)
    : game_(game) {
  pid_ = fork();
  // The parent, or a failed fork, leaves here; everything below runs in the child, so the
  // environment changes do not touch the test process.
  if (pid_ != 0) return;
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_RUNTIME_DIR", game.c_str(), 1);  // its own single-instance lock: a game may be running
  setenv("XDG_DATA_HOME", game.c_str(), 1);    // and its own written files
  // Under a sanitizer build, the X11 and D-Bus client libraries keep allocations to the end that the leak
  // check cannot place (some from modules unloaded by then), so it would fail every clean exit here; the
  // engine's own leaks are checked in the in-process suites.
  setenv("LSAN_OPTIONS", "detect_leaks=0", 0);
  if (std::FILE* log = std::freopen((game + "/mivo.log").c_str(), "w", stderr)) (void)log;
  execl(binary.c_str(), binary.c_str(), game.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

bool MivoProcess::Ended(int* status) {
  // A status can be collected once only, so it is kept in status_ and later calls return the same
  // value.
  if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
  *status = status_;
  return pid_ <= 0;
}

// May be called again, as the destructor does: once pid_ is -1 nothing is signalled.
void MivoProcess::Stop() {
  if (pid_ > 0) Kill(pid_);
  pid_ = -1;
}

std::string MivoProcess::Log() const { return Slurp(game_ + "/mivo.log"); }

// A header field, past white space and "#" comments (ImageMagick writes one).
static int PpmField(std::istream& in) {
  while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
  int v = 0;
  // A missing number gives -1, which the caller's range checks turn down.
  return in >> v ? v : -1;
}

bool ReadPpm(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgb) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  in.read(magic, 2);
  if (magic[0] != 'P' || magic[1] != '6') return false;
  *w = PpmField(in);
  *h = PpmField(in);
  const int max = PpmField(in);
  // Exactly one white-space byte parts the header from the pixels. Skipping more could eat pixel
  // bytes that look like white space.
  in.get();
  if (*w <= 0 || *h <= 0 || max != 255) return false;
  rgb->resize(size_t(*w) * *h * 3);
  in.read(reinterpret_cast<char*>(rgb->data()), std::streamsize(rgb->size()));
  // A file with too few pixel bytes fails here, after rgb has already been resized.
  return bool(in);
}

bool HaveTools(const std::vector<std::string>& tools) {
  for (const std::string& t : tools)
    if (std::system(("command -v " + t + " >/dev/null 2>&1").c_str()) != 0) return false;
  return true;
}
