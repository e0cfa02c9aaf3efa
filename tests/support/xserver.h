#pragma once
// Tests of the real binary on a private X server. Every outside command runs with a deadline and every
// process started here is killed at the end, so a stuck server or program fails the test instead of
// hanging it.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class XServer {
 public:
  // Xvfb at w x h x 24 on a free display; a white root when asked, so an unpainted area shows.
  XServer(int w, int h, bool whiteRoot);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // ":N", or empty when no server answered (the log says why).
  const std::string& display() const { return display_; }
  const std::string& log() const { return log_; }
  // The whole screen as rows of RGB; false when the screenshot failed.
  bool Screenshot(int* w, int* h, std::vector<uint8_t>* rgb) const;
  // One window (an X window id) as a PNG file; false when it failed.
  bool WindowPng(const std::string& window, const std::string& png) const;

 private:
  pid_t pid_ = -1;
  std::string display_, log_, dir_;
};

// A window manager (openbox) on the display, for the focus and placement a desktop gives; killed at the end.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  // True once it manages the screen (it owns the window-manager selection).
  bool Running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

// xdotool on the display with the given arguments ("key alt+Return", "mousemove 10 10"); true on success.
bool XDo(const std::string& display, const std::string& args);
// The same, and its first line of output ("search --class mivo" gives a window id); empty on failure.
std::string XDoLine(const std::string& display, const std::string& args);
// Where the pointer is on the screen; false when it cannot be read.
bool XPointer(const std::string& display, int* x, int* y);

// The mivo binary on a game folder under the given display, its stderr in the game folder's "mivo.log".
class MivoProcess {
 public:
  MivoProcess(const std::string& binary, const std::string& game, const std::string& display);
  ~MivoProcess() { Stop(); }
  MivoProcess(const MivoProcess&) = delete;
  MivoProcess& operator=(const MivoProcess&) = delete;
  // True once the program has ended by itself; its wait status in *status.
  bool Ended(int* status);
  // Asks it to end, then kills it if it has not within two seconds.
  void Stop();
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  std::string game_;
};

// Reads a binary PPM of any size into rows of RGB.
bool ReadPpm(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgb);
// True when every named program is on PATH.
bool HaveTools(const std::vector<std::string>& tools);
