/*
 * Throws an error number as a failure naming the path.
 */
#include "system/files.h"

#include "core/failure.h"

namespace sorvel::platform {

// `err` is a copy, so building the text cannot change it.
void FailOn(int err, Message what, const std::string& path) { ThrowErrno(err, what + path); }

}  // namespace sorvel::platform
