/*
 * Binds the file commands of the protocol to the functions that do the work. Each handler takes
 * its arguments by name, passes them on with the shared AllowedPaths state, and turns the outcome
 * into a reply.
 */
#include "commands/fs/fs_commands.h"

#include <cerrno>
#include <new>

#include "commands/fs/atomic_write.h"
#include "commands/fs/base64.h"
#include "commands/fs/file_read.h"
#include "commands/fs/file_stat.h"
#include "commands/fs/path_authorization.h"

namespace zarvel {

void register_fs_commands(Dispatcher& dispatcher, HostContext& context) {
  // The handlers capture this object by reference, so it must outlive them.
  AllowedPaths& allowed = context.states.get<AllowedPaths>();

  dispatcher.add(protocol::command::kAuthorizePath, [&allowed](const Args& args) {
    return reply_from(declare_path(allowed, args.text("path")));
  });

  dispatcher.add(protocol::command::kFsRead, [&allowed](const Args& args) {
    return reply_from(read_text_file(allowed, args.text("path")));
  });

  dispatcher.add(protocol::command::kFsStat, [&allowed](const Args& args) {
    const std::string path = args.text("path");
    // file_stat does no authorisation of its own, unlike read_text_file, which checks inside. It
    // is given the canonical path that was checked, not the text the caller sent.
    auto checked = check_authorised(allowed, path);
    if (auto* error = std::get_if<HostError>(&checked)) return Reply::error(*error);
    return reply_from(file_stat(std::get<std::string>(checked)));
  });

  dispatcher.add(protocol::command::kFsWrite, [&allowed](const Args& args) {
    const std::string path = args.text("path");
    const std::string content = args.text("content");
    const auto expected = args.optional_integer("expectedMtime");
    return reply_from(write_document(allowed, path, content, expected));
  });

  dispatcher.add(protocol::command::kFsWriteBytes, [&allowed](const Args& args) {
    const std::string path = args.text("path");
    const std::string base64 = args.text("base64");
    const auto expected = args.optional_integer("expectedMtime");
    std::variant<std::string, Base64Error> decoded;
    // Running out of memory while decoding becomes an ordinary error reply; the exception does not
    // leave the handler.
    try {
      decoded = decode_base64(base64);
    } catch (const std::bad_alloc&) {
      decoded = Base64Error{system_error_detail(ENOMEM)};
    }
    // Decoding comes before write_document, so malformed base64 is answered as a decode error
    // whatever the path is, and nothing has been written by then.
    if (auto* error = std::get_if<Base64Error>(&decoded)) {
      return Reply::error(HostError::io(io_op::kDecodeBase64, error->message));
    }
    return reply_from(write_document(allowed, path, std::get<std::string>(decoded), expected));
  });
}

}  // namespace zarvel
