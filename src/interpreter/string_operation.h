// The parts of the string command (122) that reach outside the variables: text files, the
// Base64 of a file, folder listings and the "<<...>>" queries about the running game.
// Shared by commands_string.cpp and string_operation_files.cpp only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Game_Interpreter;

namespace string_operation {

// What a file step leaves for the command: the operand it computed, or nothing when the
// command ends there with the target untouched.
using Outcome = std::optional<std::string>;

// Reading: a name with ":" or "..", or one that starts at the root ("/" or "\"), is refused;
// the box of the first two shows in test play only. The first byte of `encoding` is the
// command's argument 4 when it has one (else absent).
Outcome ReadTextFile(const std::string& operand, std::optional<int32_t> encoding);
Outcome ReadFileAsBase64(const std::string& operand);
// Writes `content` (the target's text) to the file the operand names. Always ends the
// command; every refusal and failure is reported as the command's boxes say.
void WriteTextFile(const std::string& operand, const std::string& content,
                   std::optional<int32_t> encoding);
Outcome ListFolder(const std::string& operand);

// The answer of a query ("<<GET_...>>" form plus argument), or nothing when the operand is
// no query (it is then a file name).
Outcome AnswerQuery(Game_Interpreter& context, const std::string& operand);

}  // namespace string_operation
