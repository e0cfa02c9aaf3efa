/*
 * Finds, reads, writes and removes files under a root folder, taking CP932 names whose case need
 * not match the disk. A name is split into components, and each is looked up in a cached listing
 * of its folder that gives the spelling on disk. Writing fills a temporary file beside the target
 * and renames it over the target, so readers see the old contents or the new. A write or removal
 * drops the listing of the folder it changes. The listings, iconv descriptors and write fault are
 * globals without a lock, so calls must not overlap.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

struct PLTFile {
  int fd;  // -1 for a memory file
  // Borrowed: the caller keeps these bytes alive until PLTclose, which frees only the PLTFile.
  const unsigned char* mem = nullptr;
  uint64_t size = 0, pos = 0;
};

namespace {

// Lead byte of a two-byte CP932 character. The second byte may equal a backslash or a letter, as
// in 0x83 0x5C, so scans must step over both.
bool isLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool isAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// One iconv direction, opened on first use. Returns false when the text does not convert whole.
bool convert(iconv_t& cd, const char* to, const char* from, const std::string& in, std::string& out) {
  // A failed iconv_open leaves -1 here for good, so it is not tried again for each name.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  if (!cd) {
    cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Three bytes out per byte in is the worst case: one half-width katakana byte becomes three in
  // UTF-8.
  out.assign(in.size() * 3 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  out.resize(out.size() - dstLeft);
  return true;
}

iconv_t toCp932Cd = nullptr;
iconv_t toUtf8Cd = nullptr;

// The name to create on disk for a CP932 component: UTF-8 when it converts, else the raw bytes.
std::string diskName(const std::string& cp932) {
  std::string utf8;
  if (isAscii(cp932) || !convert(toUtf8Cd, "UTF-8", "CP932", cp932, utf8)) return cp932;
  return utf8;
}

std::string foldKey(std::string s) {
  PLTfoldName(s.data(), s.size());
  return s;
}

// A folder's names by case-blind CP932 key. Checked against the folder's inode and change time on every use,
// and re-read when the folder changed within the file system's timestamp granularity of the listing.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  bool racy = false;
  std::unordered_map<std::string, std::string> byKey;
};
std::unordered_map<std::string, Listing> listings;

void addName(Listing& l, const std::string& native, const std::string& cp932) {
  auto [it, fresh] = l.byKey.emplace(foldKey(cp932), native);
  if (!fresh && native < it->second) it->second = native;  // two names equal but for case: keep one, stably
}

bool readListing(const std::string& dir, const struct stat& st, Listing& l) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  l = Listing{};
  l.dev = st.st_dev;
  l.ino = st.st_ino;
  // Taken from the stat made before the read, so that a change during the read can still be
  // noticed at the next use.
  l.mtime = st.st_mtim;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t sinceChange = (now.tv_sec - st.st_mtim.tv_sec) * 1000000000LL + (now.tv_nsec - st.st_mtim.tv_nsec);
  l.racy = sinceChange < 100000000LL;  // a change in the same clock tick would not move the time
  while (dirent* e = readdir(d)) {
    std::string native = e->d_name;
    if (native == "." || native == "..") continue;
    std::string cp932;
    if (!isAscii(native) && convert(toCp932Cd, "CP932", "UTF-8", native, cp932)) addName(l, native, cp932);
    addName(l, native, native);  // also as raw CP932 bytes
  }
  closedir(d);
  return true;
}

const Listing* listingOf(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    listings.erase(dir);
    return nullptr;
  }
  // A first use inserts an empty Listing, which does not match the folder and so is read below; a
  // failed read takes it out again.
  Listing& l = listings[dir];
  bool same = !l.racy && l.dev == st.st_dev && l.ino == st.st_ino && l.mtime.tv_sec == st.st_mtim.tv_sec &&
              l.mtime.tv_nsec == st.st_mtim.tv_nsec;
  if (!same && !readListing(dir, st, l)) {
    listings.erase(dir);
    return nullptr;
  }
  return &l;
}

bool lookup(const std::string& dir, const std::string& component, std::string& native) {
  const Listing* l = listingOf(dir);
  if (!l) return false;
  auto it = l->byKey.find(foldKey(component));
  if (it == l->byKey.end()) return false;
  native = it->second;
  return true;
}

// Splits a name into components at '\' and '/' outside double-byte characters. '.' is dropped and '..' takes
// the previous component away; absolute and drive-letter names, and a '..' above the root, are refused.
bool splitName(const char* name, std::vector<std::string>& parts) {
  parts.clear();
  if (!name || !*name || name[0] == '\\' || name[0] == '/' || name[1] == ':') return false;
  std::string part;
  // Closes the component gathered so far: data\..\save/1.dat ends as save and 1.dat, and an empty
  // part from a doubled separator adds nothing.
  auto finish = [&]() {
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
    return true;
  };
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\' || c == '/') {
      if (!finish()) return false;
    } else if (isLead(c) && p[1]) {
      part += *p++;
      part += *p;
    } else {
      part += *p;
    }
  }
  // The last component has no separator after it. A name that cancels out, such as a\.., is
  // refused.
  return finish() && !parts.empty();
}

// Resolves every component under root to its name on disk.
bool mapPath(const char* root, const char* name, std::string& path) {
  std::vector<std::string> parts;
  if (!root || !*root || !splitName(name, parts)) return false;
  path = root;
  for (const std::string& part : parts) {
    std::string native;
    if (!lookup(path, part, native)) return false;
    path += '/';
    path += native;
  }
  return true;
}

void forget(const std::string& dir) { listings.erase(dir); }

// The step at which writing is made to fail; it stays set until PLTsetWriteFault changes it.
int writeFault = PLT_FAULT_NONE;

// A write's temporary file: this prefix and mkstemp's six letters or digits.
constexpr char kTempPrefix[] = ".mivo-";
constexpr size_t kTempPrefixLen = sizeof kTempPrefix - 1, kTempRandomLen = 6;

bool isTemporaryName(const char* name) {
  if (std::strncmp(name, kTempPrefix, kTempPrefixLen) != 0 || std::strlen(name) != kTempPrefixLen + kTempRandomLen)
    return false;
  for (const char* p = name + kTempPrefixLen; *p; ++p)
    if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
  return true;
}

bool makeFolder(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool makeRoot(const std::string& root) {
  // Each prefix that ends before a slash is made in turn: /a/b makes /a, then /a/b. Starting at 1
  // keeps the leading slash from giving an empty path.
  for (size_t i = 1; i <= root.size(); ++i) {
    if (i < root.size() && root[i] != '/') continue;
    if (!makeFolder(root.substr(0, i))) return false;
  }
  return true;
}

bool writeAll(int fd, const unsigned char* data, size_t size) {
  if (writeFault == PLT_FAULT_WRITE) return false;
  // A write may take only part of the data, so the loop goes on from where it stopped. Size 0
  // succeeds and leaves the file empty.
  while (size) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Lowers ASCII letters in place, never changing the length. Second bytes stay: in 0x83 0x41 the
// 0x41 is half of a character, not an A.
void PLTfoldName(char* name, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (isLead(c) && i + 1 < n)
      ++i;
    else if (c >= 'A' && c <= 'Z')
      name[i] = static_cast<char>(c + ('a' - 'A'));
  }
}

PLTFile* PLTopenRead(const char* root, const char* name) {
  std::string path;
  if (!mapPath(root, name, path)) return nullptr;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // A read-only open also succeeds on a folder, so anything but a regular file is turned away
  // here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return new PLTFile{fd};
}

PLTFile* PLTopenMemory(const void* data, size_t size) {
  return new PLTFile{-1, static_cast<const unsigned char*>(data), size, 0};
}

int64_t PLTfileSize(PLTFile* file) {
  if (file && file->fd < 0) return static_cast<int64_t>(file->size);
  struct stat st;
  if (!file || fstat(file->fd, &st) != 0) return -1;
  return st.st_size;
}

// A position past the end is accepted; a later PLTread there returns 0 bytes.
int PLTseek(PLTFile* file, uint64_t pos) {
  if (!file || pos > static_cast<uint64_t>(INT64_MAX)) return 0;
  if (file->fd < 0) {
    file->pos = pos;
    return 1;
  }
  return lseek(file->fd, static_cast<off_t>(pos), SEEK_SET) >= 0;
}

int PLTskip(PLTFile* file, uint64_t count) {
  if (!file || count > static_cast<uint64_t>(INT64_MAX)) return 0;
  // Both terms are at most INT64_MAX, so the unsigned sum cannot wrap, and PLTseek refuses one
  // that is too large.
  if (file->fd < 0) return PLTseek(file, file->pos + count);
  return lseek(file->fd, static_cast<off_t>(count), SEEK_CUR) >= 0;
}

int64_t PLTread(PLTFile* file, void* buffer, size_t count) {
  if (!file) return -1;
  auto* out = static_cast<unsigned char*>(buffer);
  if (file->fd < 0) {
    uint64_t n = file->pos < file->size ? std::min<uint64_t>(count, file->size - file->pos) : 0;
    if (n) std::memcpy(out, file->mem + file->pos, n);
    file->pos += n;
    return static_cast<int64_t>(n);
  }
  size_t done = 0;
  // Repeats short reads, so a result below count means the end of the file. An error gives -1 even
  // after some bytes arrived.
  while (done < count) {
    ssize_t n = read(file->fd, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

void PLTclose(PLTFile* file) {
  if (!file) return;
  if (file->fd >= 0) close(file->fd);
  delete file;
}

// A null or empty folder means the root itself. A write still in progress has a matching name too,
// so this must not run beside one.
int PLTremoveTemporaries(const char* root, const char* folder) {
  std::string dir = root ? root : "";
  if (dir.empty() || (folder && *folder && !mapPath(root, folder, dir))) return 0;
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (isTemporaryName(e->d_name) && fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && unlinkat(dirfd(d), e->d_name, 0) == 0)
      ++removed;
  }
  closedir(d);
  if (removed) forget(dir);
  return removed;
}

int PLTremoveFile(const char* root, const char* name) {
  std::string path;
  if (!mapPath(root, name, path) || unlink(path.c_str()) != 0) return 0;
  forget(path.substr(0, path.rfind('/')));
  return 1;
}

int PLTmapName(const char* root, const char* name, char* out, size_t cap) {
  std::string path;
  if (!out || !mapPath(root, name, path) || path.size() >= cap) return 0;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}

int PLTwriteFile(const char* root, const char* name, const void* data, size_t size, int makeDirs) {
  std::vector<std::string> parts;
  if (writeFault == PLT_FAULT_CREATE || !root || !*root || !splitName(name, parts)) return PLT_WRITE_CREATE;
  if (writeFault == PLT_FAULT_DENIED && !(makeDirs & PLT_MAKE_ROOT)) return PLT_WRITE_DENIED;
  std::string dir = root;
  if ((makeDirs & PLT_MAKE_ROOT) && !makeRoot(dir)) return PLT_WRITE_DENIED;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string native;
    if (!lookup(dir, parts[i], native)) {
      if (!(makeDirs & PLT_MAKE_FOLDERS)) return PLT_WRITE_CREATE;
      native = diskName(parts[i]);
      if (!makeFolder(dir + '/' + native)) return PLT_WRITE_DENIED;
      // The failed lookup may have cached a listing without the new folder.
      forget(dir);
    }
    dir += '/';
    dir += native;
  }
  std::string target;
  // An existing file keeps its spelling: writing SAVE.DAT over save.dat replaces it and adds no
  // second file.
  if (!lookup(dir, parts.back(), target)) target = diskName(parts.back());
  target = dir + '/' + target;

  // rename cannot cross file systems, so the temporary file goes in the target's own folder.
  std::string temp = dir + '/' + kTempPrefix + std::string(kTempRandomLen, 'X');
  int fd = mkstemp(temp.data());
  if (fd < 0) return errno == EACCES || errno == EPERM || errno == EROFS ? PLT_WRITE_DENIED : PLT_WRITE_CREATE;
  forget(dir);
  struct stat old;
  // mkstemp creates the file with mode 0600; the old file's mode is carried over, or 0644 used for
  // a new one.
  fchmod(fd, stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  bool ok = writeAll(fd, static_cast<const unsigned char*>(data), size);
  // Data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  ok = ok && writeFault != PLT_FAULT_SYNC && fsync(fd) == 0;
  // close stands first so that it runs even after a failure.
  ok = close(fd) == 0 && ok;
  ok = ok && writeFault != PLT_FAULT_RENAME && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return PLT_WRITE_IO;
  }
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);  // the rename itself reaches the disk
    close(dfd);
  }
  return PLT_WRITE_OK;
}

int PLTfolderTakesWrites(const char* root) {
  if (writeFault == PLT_FAULT_DENIED || !root || !*root) return 0;
  // Adding an entry to a folder takes both write and search permission; AT_EACCESS checks the
  // effective ids.
  return faccessat(AT_FDCWD, root, W_OK | X_OK, AT_EACCESS) == 0;
}

void PLTforgetListings() { listings.clear(); }

int PLTdataHome(char* out, size_t cap) {
  std::string home;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    home = xdg;
  } else {
    const char* h = std::getenv("HOME");
    if (!h || h[0] != '/') return 0;
    home = std::string(h) + "/.local/share";
  }
  if (!out || home.size() >= cap) return 0;
  std::memcpy(out, home.c_str(), home.size() + 1);
  return 1;
}

void PLTsetWriteFault(int fault) { writeFault = fault; }
