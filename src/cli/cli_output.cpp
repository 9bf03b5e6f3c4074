/*
 * Writes results to one stream and messages for people to another, as tab-separated text or as
 * JSON objects depending on json_. Plans and files each have a fixed layout, while Line lets the
 * caller supply both forms and picks one.
 */
#include "cli/cli_output.h"

#include "core/utf.h"
#include "records/run_log_schema.h"
#include "system/system_path.h"

namespace sorvel::cli {

namespace run_log = platform::run_log;

std::string Output::Bytes(const std::u16string& path) { return platform::SystemBytes(path); }

void Output::Plan(const FilePlan& plan) {
  const FileOutcome outcome = plan.state;
  if (!json_) {
    out_ << run_log::OutcomeName(outcome) << '\t' << Bytes(plan.source) << '\t' << Bytes(plan.target) << '\n';
    return;
  }
  nlohmann::json line = {{"type", "plan"}, {"slot", plan.slot}, {"result", run_log::OutcomeName(outcome)}};
  run_log::PutPath(line, "source", plan.source);
  run_log::PutPath(line, "target", plan.target);
  line["number"] = plan.number;
  // The key is left out when the folder exists, so its absence means no.
  if (plan.destination_missing) line["creates_destination"] = true;
  out_ << run_log::Dump(line);
}

void Output::File(const FileResult& file) {
  if (!json_) {
    out_ << run_log::OutcomeName(file.outcome) << '\t' << Bytes(file.source) << '\t' << Bytes(file.target) << '\n';
    return;
  }
  nlohmann::json line = {{"type", "file"}, {"slot", file.slot}, {"result", run_log::OutcomeName(file.outcome)}};
  run_log::PutPath(line, "source", file.source);
  run_log::PutPath(line, "target", file.target);
  line["number"] = file.number;
  if (!file.error.empty()) line["error"] = ToUtf8(file.error);
  out_ << run_log::Dump(line);
}

void Output::Line(const nlohmann::json& object, const std::u16string& plain) {
  if (json_) {
    out_ << run_log::Dump(object);
  } else {
    out_ << ToUtf8(plain) << '\n';
  }
  // Plan and File leave their text in the buffer; here it is pushed out, along with whatever they
  // wrote before.
  out_.flush();
}

void Output::Error(const std::u16string& text) {
  // Results go out first so that, on a shared terminal, the message follows the lines it came
  // after.
  out_.flush();
  err_ << "sorvel-copy: " << ToUtf8(text) << '\n';
  err_.flush();
}

}  // namespace sorvel::cli
