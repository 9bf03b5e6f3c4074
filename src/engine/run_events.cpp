/*
 * Forwards run events to a list of listeners, one after another in list order, on the calling
 * thread. A listener that throws keeps the later ones from hearing that event. The pointers are
 * used without a check, so they must be non-null and outlive the fan-out's use.
 */
#include "engine/run_events.h"

namespace sorvel {

void RunEventsFanOut::RunBegins(const CopyRequest& request) {
  for (RunEvents* listener : listeners_) listener->RunBegins(request);
}
void RunEventsFanOut::Yield(YieldPoint where) {
  for (RunEvents* listener : listeners_) listener->Yield(where);
}
void RunEventsFanOut::ProgressChanged(const Progress& progress) {
  for (RunEvents* listener : listeners_) listener->ProgressChanged(progress);
}
void RunEventsFanOut::FileStarted(const std::u16string& source) {
  for (RunEvents* listener : listeners_) listener->FileStarted(source);
}
void RunEventsFanOut::FileBytes(std::uint64_t done, std::uint64_t total) {
  for (RunEvents* listener : listeners_) listener->FileBytes(done, total);
}
void RunEventsFanOut::FileDone(const FileResult& file) {
  for (RunEvents* listener : listeners_) listener->FileDone(file);
}
void RunEventsFanOut::FolderCreated(const std::u16string& path) {
  for (RunEvents* listener : listeners_) listener->FolderCreated(path);
}
void RunEventsFanOut::RunEnds(const CopyRunResult& result) {
  for (RunEvents* listener : listeners_) listener->RunEnds(result);
}

// Gives the same answer whatever the path, which is why the parameter stays unnamed.
Answer RunQuestions::MissingDestination(const std::u16string& /*destination*/) { return Answer::kCancel; }

}  // namespace sorvel
