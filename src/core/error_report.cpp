/*
 * Joins a failure's values into one labelled text; they go in as given, so a line break inside a
 * description adds lines.
 */
#include "core/error_report.h"

#include "core/messages.h"
#include "core/utf.h"

namespace sorvel {

std::u16string ErrMsgText(std::int32_t number, const std::u16string& source,
                          const std::u16string& description, const std::u16string& last_error) {
  // A string object, because + cannot join two character arrays.
  const std::u16string crlf = kCrLf;
  return u"Error" + crlf + crlf + u"Number : " + DecimalText(number) + crlf + u"Source : " + source +
         crlf + u"Description : " + crlf + description + crlf + u"LastDllError : " + crlf +
         last_error + crlf;
}

}  // namespace sorvel
