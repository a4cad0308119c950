// The languages the editor knows, in a table that names them without making
// their parsers.
#pragma once

#include <memory>

#include "editor/SyntaxParser.h"

namespace corvatine {

// The program's languages and the creators of their parsers, both in the
// order of the languages' numbers: a file's language is chosen from the first
// table, and only the parser chosen is made.
constexpr int kSyntaxLanguageCount = 44;
extern const SyntaxLanguage kSyntaxLanguages[kSyntaxLanguageCount];
using SyntaxParserCreator = std::unique_ptr<CSyntaxParser> (*)();
extern const SyntaxParserCreator kSyntaxParserCreators[kSyntaxLanguageCount];

}  // namespace corvatine
