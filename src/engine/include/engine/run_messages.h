#pragma once

#include <string>

namespace sorvel {

struct CopyRunResult;

// The texts of the copy run's message boxes, which its caller shows.

/// Start was pressed with no destination given.
std::u16string NoDestinationText();
/// The question for a missing destination (Yes, No, Cancel and Help; Yes the default).
std::u16string MissingDestinationText(const std::u16string& destination);
/// The destination still did not exist after its creation.
std::u16string CreationFailedText();
/// The closing message about the files that got no copy for want of a name; empty when none.
std::u16string NoNameText(const CopyRunResult& result);

}  // namespace sorvel
