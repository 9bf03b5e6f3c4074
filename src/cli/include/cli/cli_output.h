#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "engine/copy_plan.h"
#include "engine/copy_run.h"

namespace sorvel::cli {

/// What the command writes: plain lines, or one JSON object a line. Paths are written as their
/// bytes on disk; in JSON, those that are not UTF-8 also in hex under "<key>_bytes".
class Output {
 public:
  Output(bool json, std::ostream& out, std::ostream& err) : json_(json), out_(out), err_(err) {}

  bool json() const { return json_; }
  /// A plan row: "RESULT<TAB>SOURCE<TAB>TARGET".
  void Plan(const FilePlan& plan);
  /// A file's result, in the same form.
  void File(const FileResult& file);
  /// One JSON object, or the plain line given.
  void Line(const nlohmann::json& object, const std::u16string& plain);
  /// An error: one line on the error stream, "sorvel-copy: " and the text.
  void Error(const std::u16string& text);

  /// A path in a plain line: its bytes.
  static std::string Bytes(const std::u16string& path);

 private:
  bool json_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace sorvel::cli
