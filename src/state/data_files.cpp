/*
 * Words a failed file operation for the user; a held lock gets its own sentence, and other faults
 * give the verb and the reason.
 */
#include "state/data_files.h"

#include "platform/text.h"

std::string file_failure_text(std::string_view file_name, const FileResult& result, std::string_view verb,
                              std::string_view consequence) {
  if (result.error == FileFault::in_use)
    return upper_case(file_name) + " is in use by another program; " + std::string(consequence) + ".";
  return upper_case(file_name) + " could not be " + std::string(verb) + " (" + result.reason() + "); " +
         std::string(consequence) + ".";
}
