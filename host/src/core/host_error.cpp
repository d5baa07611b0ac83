#include "core/host_error.h"

#include <algorithm>
#include <system_error>

#include "core/utf8.h"

namespace zarvel {
namespace {

// Fills "{name}" placeholders of a template in one pass, so a value that
// itself looks like a placeholder is never expanded again.
std::string fill(std::string_view pattern,
                 const std::vector<std::pair<std::string, std::string>>& vars) {
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const size_t open = pattern.find('{', i);
    const size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(pattern.substr(i, open - i));
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    auto found = std::find_if(vars.begin(), vars.end(),
                              [&](const auto& entry) { return entry.first == name; });
    if (found != vars.end()) {
      out += found->second;
    } else {
      out.append(pattern.substr(open, close - open + 1));
    }
    i = close + 1;
  }
  out.append(pattern.substr(std::min(i, pattern.size())));
  return out;
}

HostError make(ErrorCode code, std::string_view pattern,
               std::vector<std::pair<std::string, std::string>> vars) {
  for (auto& entry : vars) entry.second = to_valid_utf8(entry.second);
  HostError error{code, fill(pattern, vars), std::nullopt, std::move(vars)};
  return error;
}

HostError with_path(ErrorCode code, std::string_view pattern, std::string_view path) {
  return make(code, pattern, {{"path", std::string(path)}});
}

}  // namespace

std::string_view error_code_name(ErrorCode code) {
  switch (code) {
    case ErrorCode::NotFound:
      return "not_found";
    case ErrorCode::NotPermitted:
      return "not_permitted";
    case ErrorCode::NotAFile:
      return "not_a_file";
    case ErrorCode::InvalidUtf8:
      return "invalid_utf8";
    case ErrorCode::Conflict:
      return "conflict";
    case ErrorCode::TooLarge:
      return "too_large";
    case ErrorCode::UnsupportedImage:
      return "unsupported_image";
    case ErrorCode::UnsupportedModel:
      return "unsupported_model";
    case ErrorCode::Io:
      return "io";
  }
  return "io";
}

const std::vector<std::string_view>& io_operations() {
  using namespace io_op;
  static const std::vector<std::string_view> all = {kCanonicalizeParent,
                                                    kStat,
                                                    kRead,
                                                    kCreateTemp,
                                                    kWriteTemp,
                                                    kSyncTemp,
                                                    kRenameTemp,
                                                    kDecodeBase64,
                                                    kReadDir,
                                                    kReadImage,
                                                    kReadModel,
                                                    kCreateImageDir,
                                                    kNameImage,
                                                    kCreateImageTemp,
                                                    kWriteImageTemp,
                                                    kSyncImageTemp,
                                                    kRenameImageTemp,
                                                    kSpawnWatch,
                                                    kSpawnSearch,
                                                    kReadRecent,
                                                    kWriteRecent,
                                                    kSerializeRecent,
                                                    kCreateConfigDir,
                                                    kResolveConfigDir,
                                                    kOpenClipboard,
                                                    kReadClipboardImage,
                                                    kDecodeClipboardImage,
                                                    kWriteClipboardImage,
                                                    kExportPdf,
                                                    kPrint};
  return all;
}

Json HostError::to_json() const {
  Json out = Json::object();
  out["code"] = std::string(error_code_name(code));
  out["message"] = message;
  if (code == ErrorCode::Conflict && actual_mtime) out["actualMtime"] = *actual_mtime;
  Json var_object = Json::object();
  for (const auto& [name, value] : vars) var_object[name] = value;
  out["vars"] = std::move(var_object);
  return out;
}

HostError HostError::not_found(std::string_view path) {
  return with_path(ErrorCode::NotFound, "路径不存在: {path}", path);
}

HostError HostError::not_permitted(std::string_view path) {
  return with_path(ErrorCode::NotPermitted, "路径未获授权，拒绝访问: {path}", path);
}

HostError HostError::not_a_file(std::string_view path) {
  return with_path(ErrorCode::NotAFile, "不是普通文件: {path}", path);
}

HostError HostError::invalid_utf8(std::string_view path) {
  return with_path(ErrorCode::InvalidUtf8, "内容不是有效 UTF-8（MVP 只支持 UTF-8）: {path}", path);
}

HostError HostError::conflict(int64_t expected, int64_t actual) {
  HostError error =
      make(ErrorCode::Conflict, "磁盘文件已被外部修改（期望 mtime {expected}，实际 {actual}）",
           {{"expected", std::to_string(expected)}, {"actual", std::to_string(actual)}});
  error.actual_mtime = actual;
  return error;
}

HostError HostError::too_large(std::string_view path, uint64_t size, uint64_t limit) {
  return make(ErrorCode::TooLarge, "文件过大（{size} 字节，上限 {limit} 字节）: {path}",
              {{"path", std::string(path)},
               {"size", std::to_string(size)},
               {"limit", std::to_string(limit)}});
}

HostError HostError::unsupported_image(std::string_view path) {
  return with_path(ErrorCode::UnsupportedImage, "不是可显示的图片类型: {path}", path);
}

HostError HostError::unsupported_model(std::string_view path) {
  return with_path(ErrorCode::UnsupportedModel, "不是可显示的 3D 模型（仅支持 .glb）: {path}",
                   path);
}

HostError HostError::io(std::string_view operation, std::string_view detail) {
  return make(ErrorCode::Io, "{operation} 失败: {detail}",
              {{"operation", std::string(operation)}, {"detail", std::string(detail)}});
}

std::string system_error_detail(int error_number) {
  // generic_category is thread-safe, unlike strerror; the watcher reports from its own thread.
  return std::generic_category().message(error_number) + " (os error " +
         std::to_string(error_number) + ")";
}

}  // namespace zarvel
