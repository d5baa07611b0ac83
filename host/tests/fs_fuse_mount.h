/*
 * Speaks the kernel's FUSE wire protocol directly: mounting opens the device and starts a detached
 * thread that reads one request at a time, handles it under a lock and writes back one reply
 * frame. Files live in memory, in a map from node id to name, contents and mode, all directly
 * under the root. The lock covers both this map and the operation log, so a test can copy the log
 * while the server runs. The server thread keeps using the object and is not joined, so the object
 * must outlive it.
 */
#pragma once

// A tiny in-memory file system served over /dev/fuse, one flat folder with
// lookups, attributes, create, read, write, unlink and rename. It records the
// operations it is asked for, and can make every flush of a file to the
// device (fsync) fail with EIO, as a dying disk would. Mount it only inside a
// private mount namespace.

#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zarvel::testing {

class FuseTestMount {
 public:
  explicit FuseTestMount(bool fail_file_sync) : fail_file_sync_(fail_file_sync) {}

  // The operation codes received so far, in order.
  std::vector<uint32_t> operations() {
    std::lock_guard lock(mutex_);
    return operations_;
  }

  // Mounts at the folder and starts serving; the reason when that is impossible.
  std::optional<std::string> mount_at(const std::string& folder) {
    fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) return std::string("opening /dev/fuse: ") + std::strerror(errno);
    // The kernel needs all four options: fd ties the mount to the device opened above, and
    // rootmode is octal, 40000 being the directory type.
    const std::string options =
        "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
    if (::mount("zarvel-flaky", folder.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
      return std::string("mounting a FUSE file system: ") + std::strerror(errno);
    }
    // The server lives as long as the process; the mount dies with its namespace.
    std::thread([this] { serve(); }).detach();
    return std::nullopt;
  }

 private:
  struct Node {
    std::string name;
    std::string data;
    uint32_t mode = S_IFREG | 0644;
  };

  static constexpr uint64_t kRoot = FUSE_ROOT_ID;

  void serve() {
    // The kernel refuses a read into a buffer that could not hold its largest write request. 2 MiB
    // is well above the 128 KiB of max_write plus the headers.
    std::vector<char> buffer(1 << 21);
    for (;;) {
      const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got < 0) {
        // ENOENT here means that the request was aborted before it could be read, so the loop goes
        // on to the next one.
        if (errno == EINTR || errno == ENOENT) continue;
        return;  // unmounted
      }
      const auto* in = reinterpret_cast<const fuse_in_header*>(buffer.data());
      handle(*in, buffer.data() + sizeof(fuse_in_header),
             static_cast<size_t>(got) - sizeof(fuse_in_header));
    }
  }

  void reply(uint64_t unique, int error, const void* body = nullptr, size_t size = 0) {
    fuse_out_header out{};
    // The length must match the bytes written exactly. An error reply is the bare header, and the
    // positive errno passed in goes out negated.
    out.len = static_cast<uint32_t>(sizeof out + (error ? 0 : size));
    out.error = -error;
    out.unique = unique;
    // Header and body are joined first because the kernel takes each write to the device as one
    // complete reply.
    std::string frame(reinterpret_cast<const char*>(&out), sizeof out);
    if (!error && size) frame.append(static_cast<const char*>(body), size);
    [[maybe_unused]] ssize_t ignored = ::write(fd_, frame.data(), frame.size());
  }

  // An id missing from the map would make at() throw, so callers pass the root or an id they have
  // just found, checked or added.
  fuse_attr attributes(uint64_t id) {
    fuse_attr attr{};
    attr.ino = id;
    attr.mtime = attr.atime = attr.ctime = 1700000000;
    attr.blksize = 4096;
    if (id == kRoot) {
      attr.mode = S_IFDIR | 0755;
      attr.nlink = 2;
    } else {
      const Node& node = nodes_.at(id);
      attr.mode = node.mode;
      attr.nlink = 1;
      attr.size = node.data.size();
      // Blocks are units of 512 bytes, rounded up: 0 bytes give 0, 1 byte gives 1 and 513 bytes
      // give 2.
      attr.blocks = (node.data.size() + 511) / 512;
    }
    return attr;
  }

  // At most one node can match, since CREATE refuses a taken name and RENAME first removes the
  // holder of the new one.
  std::optional<uint64_t> find(const std::string& name) {
    for (const auto& [id, node] : nodes_) {
      if (node.name == name) return id;
    }
    return std::nullopt;
  }

  void entry(uint64_t unique, uint64_t id, const fuse_open_out* open = nullptr) {
    // The zeroed validity times keep the kernel from caching the name or its attributes, so it
    // asks again. For CREATE the open reply must follow directly in the same body.
    fuse_entry_out out{};
    out.nodeid = id;
    out.attr = attributes(id);
    std::string body(reinterpret_cast<const char*>(&out), sizeof out);
    if (open) body.append(reinterpret_cast<const char*>(open), sizeof *open);
    reply(unique, 0, body.data(), body.size());
  }

  void handle(const fuse_in_header& in, const char* arg, size_t size) {
    std::lock_guard lock(mutex_);
    // Logged before the switch, so refused and unsupported requests appear in the log too.
    operations_.push_back(in.opcode);
    switch (in.opcode) {
      case FUSE_INIT: {
        const auto* init = reinterpret_cast<const fuse_init_in*>(arg);
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        // The answer must not claim a newer minor version than the kernel offered.
        out.minor = std::min<uint32_t>(init->minor, FUSE_KERNEL_MINOR_VERSION);
        out.max_write = 1 << 17;
        out.max_pages = 32;
        out.time_gran = 1;
        return reply(in.unique, 0, &out, sizeof out);
      }
      case FUSE_LOOKUP: {
        if (in.nodeid != kRoot) return reply(in.unique, ENOENT);
        auto id = find(std::string(arg, strnlen(arg, size)));
        if (!id) return reply(in.unique, ENOENT);
        return entry(in.unique, *id);
      }
      case FUSE_GETATTR:
      case FUSE_SETATTR: {
        if (in.nodeid != kRoot && !nodes_.count(in.nodeid)) return reply(in.unique, ENOENT);
        if (in.opcode == FUSE_SETATTR && in.nodeid != kRoot) {
          const auto* set = reinterpret_cast<const fuse_setattr_in*>(arg);
          Node& node = nodes_.at(in.nodeid);
          // Only mode and size are applied. Owner and time changes still succeed, with those
          // attributes unchanged.
          if (set->valid & FATTR_MODE) node.mode = S_IFREG | (set->mode & 07777);
          if (set->valid & FATTR_SIZE) node.data.resize(set->size);
        }
        fuse_attr_out out{};
        out.attr = attributes(in.nodeid);
        return reply(in.unique, 0, &out, sizeof out);
      }
      case FUSE_CREATE: {
        const auto* create = reinterpret_cast<const fuse_create_in*>(arg);
        const std::string name(arg + sizeof *create);
        if (find(name)) return reply(in.unique, EEXIST);
        const uint64_t id = next_id_++;
        nodes_[id] = Node{name, "", S_IFREG | (create->mode & 0777)};
        fuse_open_out open{};
        open.fh = id;
        return entry(in.unique, id, &open);
      }
      case FUSE_OPEN:
      case FUSE_OPENDIR: {
        fuse_open_out open{};
        open.fh = in.nodeid;
        return reply(in.unique, 0, &open, sizeof open);
      }
      case FUSE_READ: {
        const auto* read = reinterpret_cast<const fuse_read_in*>(arg);
        const std::string& data = nodes_.at(in.nodeid).data;
        // Clamped so that a read past the end returns no bytes, which means end of file. With 10
        // bytes stored, offset 8 and size 4096 give a count of 2.
        const size_t from = std::min<size_t>(read->offset, data.size());
        const size_t count = std::min<size_t>(read->size, data.size() - from);
        return reply(in.unique, 0, data.data() + from, count);
      }
      case FUSE_WRITE: {
        const auto* write = reinterpret_cast<const fuse_write_in*>(arg);
        std::string& data = nodes_.at(in.nodeid).data;
        // A write beyond the end fills the gap with zeros: 5 bytes stored and 4 written at offset
        // 8 give 12 bytes, with 5 to 7 zero.
        if (data.size() < write->offset + write->size) data.resize(write->offset + write->size);
        std::memcpy(data.data() + write->offset, arg + sizeof *write, write->size);
        fuse_write_out out{};
        out.size = write->size;
        return reply(in.unique, 0, &out, sizeof out);
      }
      case FUSE_FSYNC:
        return reply(in.unique, fail_file_sync_ ? EIO : 0);
      case FUSE_UNLINK: {
        auto id = find(std::string(arg, strnlen(arg, size)));
        if (!id) return reply(in.unique, ENOENT);
        nodes_.erase(*id);
        return reply(in.unique, 0);
      }
      case FUSE_RENAME: {
        // Two NUL-terminated names follow the fixed part, old then new. The target folder id in
        // that part is not read, as there is only one folder.
        const char* from = arg + sizeof(fuse_rename_in);
        const char* to = from + std::strlen(from) + 1;
        auto id = find(from);
        if (!id) return reply(in.unique, ENOENT);
        if (auto old = find(to)) nodes_.erase(*old);
        nodes_.at(*id).name = to;
        return reply(in.unique, 0);
      }
      case FUSE_FSYNCDIR:
      case FUSE_FLUSH:
      case FUSE_RELEASE:
      case FUSE_RELEASEDIR:
      case FUSE_ACCESS:
      case FUSE_DESTROY:
        return reply(in.unique, 0);
      case FUSE_FORGET:
      case FUSE_BATCH_FORGET:
      case FUSE_INTERRUPT:
        return;  // never answered
      default:
        return reply(in.unique, ENOSYS);
    }
  }

  const bool fail_file_sync_;
  int fd_ = -1;
  std::mutex mutex_;
  std::vector<uint32_t> operations_;
  std::map<uint64_t, Node> nodes_;
  // Starts after the root's id, which is 1. Ids are not reused, even after an unlink.
  uint64_t next_id_ = 2;
};

}  // namespace zarvel::testing
