#pragma once

// The run log's JSON form, shared by its writer, its readers and the command line's JSON lines.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/copy_run.h"
#include "records/run_log.h"

namespace sorvel::platform::run_log {

using nlohmann::json;

inline constexpr int kVersion = 2;

const char* OutcomeName(FileOutcome outcome);
std::optional<FileOutcome> OutcomeOf(const std::string& name);
const char* EndName(RunEnd end);
std::optional<RunEnd> EndOf(const std::string& name);

/// A path under `key` as UTF-8 text and, when its bytes on disk are not UTF-8, those bytes in
/// hex under `key` + "_bytes".
void PutPath(json& line, const char* key, const std::u16string& path);
std::u16string PathOf(const json& line, const char* key);

void PutStamp(json& line, const CopyStamp& stamp);
/// Nothing for a line without a whole stamp, as lines of the first version have.
std::optional<CopyStamp> StampOf(const json& line);

json FolderIdJson(const FolderId& id);
std::optional<FolderId> FolderIdOf(const json& line, const char* key);

/// One line of the log, ended by "\n"; text that is not UTF-8 is replaced, never thrown on.
std::string Dump(const json& line);

/// The line of a file done, its paths made absolute by the caller.
json FileLine(const FileResult& file, const std::u16string& source, const std::u16string& target);
/// Appends Dump(FileLine(...)), byte for byte, written straight rather than through a document:
/// a run of 100,000 files builds 100,000 of them beside its copies.
void AppendFileLine(std::string& out, const FileResult& file, const std::u16string& source,
                    const std::u16string& target);

/// Now in UTC, to the millisecond: "2026-12-20T08:30:00.123Z".
std::string UtcNow();

}  // namespace sorvel::platform::run_log
